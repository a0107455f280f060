#include "platform/freetype/ft_text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <string>

#include "base/utf8.h"

namespace dovorez {
namespace {

struct FcPatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;

class FtFont : public Font {
 public:
  FtFont(FT_Library lib, const std::string& file, int index, int pixels) {
    if (FT_New_Face(lib, file.c_str(), index, &face_) != 0) {
      face_ = nullptr;
      return;
    }
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixels));
    // A line box as GDI measures it: ascent plus descent.
    ascent_ = static_cast<int>((face_->size->metrics.ascender + 63) >> 6);
    height_ = ascent_ + static_cast<int>((-face_->size->metrics.descender + 63) >> 6);
    if (height_ <= 0) height_ = ascent_ = pixels;
  }
  ~FtFont() override {
    if (face_) FT_Done_Face(face_);
  }
  FtFont(const FtFont&) = delete;
  FtFont& operator=(const FtFont&) = delete;

  int TextWidth(std::string_view utf8) override {
    if (!face_) return 0;
    long w = 0;
    for (char32_t c : Utf8ToU32(utf8)) {
      if (FT_Load_Char(face_, c, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0)
        w += (face_->glyph->advance.x + 32) >> 6;
    }
    return static_cast<int>(w);
  }
  int TextHeight(std::string_view) override { return height_; }

  void Draw(PixelView canvas, int x, int y, std::string_view utf8) override {
    if (!face_) return;
    for (char32_t c : Utf8ToU32(utf8)) {
      if (FT_Load_Char(face_, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
        continue;
      FT_GlyphSlot g = face_->glyph;
      const FT_Bitmap& bm = g->bitmap;
      int left = x + g->bitmap_left, top = y + ascent_ - g->bitmap_top;
      for (unsigned row = 0; row < bm.rows; ++row) {
        const unsigned char* bits = bm.buffer + static_cast<long>(row) * bm.pitch;
        for (unsigned col = 0; col < bm.width; ++col) {
          bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (bits[col / 8] >> (7 - col % 8)) & 1
                                                        : bits[col] >= 128;
          if (on)
            SetPixel(canvas, left + static_cast<int>(col), top + static_cast<int>(row), kBlack);
        }
      }
      x += static_cast<int>((g->advance.x + 32) >> 6);
    }
  }

 private:
  FT_Face face_ = nullptr;
  int ascent_ = 0, height_ = 0;
};

class FtRasteriser : public TextRasteriser {
 public:
  FtRasteriser() {
    FcInit();
    if (FT_Init_FreeType(&lib_) != 0) lib_ = nullptr;
  }
  ~FtRasteriser() override {
    if (lib_) FT_Done_FreeType(lib_);
  }
  FtRasteriser(const FtRasteriser&) = delete;
  FtRasteriser& operator=(const FtRasteriser&) = delete;

  std::unique_ptr<Font> OpenFont(const std::string& face, double points, double dpi) override {
    int pixels = static_cast<int>(std::lround(points * dpi / 72.0));
    if (pixels < 1) pixels = 1;
    std::string file;
    int index = 0;
    Match(face, file, index);
    return std::make_unique<FtFont>(lib_, file, index, pixels);
  }

 private:
  static void Match(const std::string& face, std::string& file, int& index) {
    PatternPtr pat(FcPatternCreate());
    if (!face.empty())
      FcPatternAddString(pat.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    FcLangSet* ja = FcLangSetCreate();
    FcLangSetAdd(ja, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(pat.get(), FC_LANG, ja);
    FcLangSetDestroy(ja);
    FcConfigSubstitute(nullptr, pat.get(), FcMatchPattern);
    FcDefaultSubstitute(pat.get());
    FcResult result;
    PatternPtr match(FcFontMatch(nullptr, pat.get(), &result));
    if (!match) return;
    FcChar8* path = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &path) == FcResultMatch)
      file = reinterpret_cast<const char*>(path);
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
  }

  FT_Library lib_ = nullptr;
};

}  // namespace

std::unique_ptr<TextRasteriser> MakeFreeTypeRasteriser() {
  return std::make_unique<FtRasteriser>();
}

}  // namespace dovorez
