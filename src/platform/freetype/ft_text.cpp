// Provides the Linux text rasteriser: fontconfig matching and fallback,
// FreeType monochrome glyphs, and GDI's line metrics for TrueType faces.
#include "platform/freetype/ft_text.h"

#include <ft2build.h>
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <iostream>
#include <map>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "base/utf8.h"
#include "platform/freetype/fc_handles.h"
#include "platform/freetype/ft_bitmap.h"

namespace dovorez {
namespace {

using fc::FacePtr;
using fc::FontSetPtr;
using fc::LibraryPtr;
using fc::ObjectSetPtr;
using fc::PatternPtr;

int EmPixels(double points, double dpi) {
  int pixels = static_cast<int>(std::lround(points * dpi / 72.0));
  return pixels < 1 ? 1 : pixels;
}

struct Box {
  int ascent, descent;
};

// GDI's text metrics for a TrueType or OpenType face at `ppem` pixels per em:
// tmAscent and tmDescent are the OS/2 table's Windows ascent and descent
// (the hhea ascender and descender when those are both 0), each scaled with
// MulDiv; tmHeight is their sum. FreeType's own ascender and descender come
// from hhea and round outwards, which makes the Japanese faces' lines 1 to 2
// pixels shorter than on Windows (IPA Gothic: descender 246 units in hhea,
// 401 in OS/2). Other formats keep FreeType's values.
Box LineBoxOf(FT_Face face, int ppem) {
  if (FT_IS_SFNT(face) && face->units_per_EM > 0) {
    long ascent = 0, descent = 0;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && (os2->usWinAscent != 0 || os2->usWinDescent != 0)) {
      ascent = os2->usWinAscent;
      descent = os2->usWinDescent;
    } else if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA))) {
      ascent = hhea->Ascender;
      descent = -hhea->Descender;
    }
    if (ascent + descent > 0)
      return {MulDiv(ascent, ppem, face->units_per_EM), MulDiv(descent, ppem, face->units_per_EM)};
  }
  const FT_Size_Metrics& m = face->size->metrics;
  return {static_cast<int>((m.ascender + 63) >> 6), static_cast<int>((-m.descender + 63) >> 6)};
}

// The request for a face: its family, and Japanese, so that a family that is
// not installed becomes an installed Japanese face.
PatternPtr Request(const std::string& face) {
  PatternPtr pat(FcPatternCreate());
  if (!face.empty())
    FcPatternAddString(pat.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
  fc::AddJapanese(pat.get());
  FcConfigSubstitute(nullptr, pat.get(), FcMatchPattern);
  FcDefaultSubstitute(pat.get());
  return pat;
}

std::pair<std::string, int> FileOf(FcPattern* font) {
  FcChar8* path = nullptr;
  int index = 0;
  if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch) return {};
  FcPatternGetInteger(font, FC_INDEX, 0, &index);
  return {reinterpret_cast<const char*>(path), index};
}

// The face at `pixels` per em, or none when it cannot be drawn at that size
// (a face of bitmaps only, without a bitmap of that size).
FacePtr OpenFace(FT_Library lib, const std::pair<std::string, int>& file, int pixels) {
  FT_Face f = nullptr;
  if (!lib || file.first.empty() || FT_New_Face(lib, file.first.c_str(), file.second, &f) != 0)
    return nullptr;
  FacePtr face(f);
  if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixels)) != 0) return nullptr;
  return face;
}

class FtFont : public Font {
 public:
  FtFont(FT_Library lib, PatternPtr request, int pixels)
      : lib_(lib), request_(std::move(request)), pixels_(pixels) {
    FcResult result;
    PatternPtr match(FcFontMatch(nullptr, request_.get(), &result));
    if (match) primary_ = OpenFace(lib_, FileOf(match.get()), pixels_);
    if (!primary_) {
      ascent_ = height_ = pixels_;
      return;
    }
    Box box = LineBoxOf(primary_.get(), pixels_);
    ascent_ = box.ascent;
    height_ = box.ascent + box.descent;
    if (height_ <= 0) height_ = ascent_ = pixels_;
  }

  int TextWidth(std::string_view utf8) override {
    long w = 0;
    for (char32_t c : Utf8ToU32(utf8)) {
      auto [face, glyph] = GlyphFor(c);
      if (face && FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0)
        w += (face->glyph->advance.x + 32) >> 6;
    }
    return static_cast<int>(w);
  }
  int TextHeight(std::string_view) override { return height_; }

  // Every glyph on the primary face's baseline, the fallback ones too.
  void Draw(PixelView canvas, int x, int y, std::string_view utf8) override {
    for (char32_t c : Utf8ToU32(utf8)) {
      auto [face, glyph] = GlyphFor(c);
      if (!face || FT_Load_Glyph(face, glyph,
                                 FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
        continue;
      FT_GlyphSlot g = face->glyph;
      const FT_Bitmap& bm = g->bitmap;
      int left = x + g->bitmap_left, top = y + ascent_ - g->bitmap_top;
      for (unsigned row = 0; row < bm.rows; ++row) {
        for (unsigned col = 0; col < bm.width; ++col) {
          if (ft::Inked(bm, row, col))
            SetPixel(canvas, left + static_cast<int>(col), top + static_cast<int>(row), kBlack);
        }
      }
      x += static_cast<int>((g->advance.x + 32) >> 6);
    }
  }

 private:
  // The face that draws c: the chosen one when it has c, else the first face
  // in fontconfig's order for the same request that has it, else the chosen
  // face's missing-glyph box.
  std::pair<FT_Face, FT_UInt> GlyphFor(char32_t c) {
    if (!primary_) return {nullptr, 0};
    if (FT_UInt g = FT_Get_Char_Index(primary_.get(), c)) return {primary_.get(), g};
    auto known = fallback_.find(c);
    if (known != fallback_.end()) return known->second;
    std::pair<FT_Face, FT_UInt> found{primary_.get(), 0};
    if (!sorted_) {
      FcResult result;
      sorted_.reset(FcFontSort(nullptr, request_.get(), FcFalse, nullptr, &result));
    }
    for (int i = 0; sorted_ && i < sorted_->nfont; ++i) {
      FcCharSet* chars = nullptr;
      if (FcPatternGetCharSet(sorted_->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch ||
          !FcCharSetHasChar(chars, c))
        continue;
      auto file = FileOf(sorted_->fonts[i]);
      auto open = faces_.find(file);
      if (open == faces_.end()) open = faces_.emplace(file, OpenFace(lib_, file, pixels_)).first;
      if (!open->second) continue;
      if (FT_UInt g = FT_Get_Char_Index(open->second.get(), c)) {
        found = {open->second.get(), g};
        break;
      }
    }
    fallback_.emplace(c, found);
    return found;
  }

  FT_Library lib_;
  PatternPtr request_;
  int pixels_;
  FacePtr primary_;
  int ascent_ = 0, height_ = 0;
  // Fallback: fontconfig's faces in order (asked for at the first character
  // the chosen face lacks), the ones opened so far, and the answer per
  // character.
  FontSetPtr sorted_;
  std::map<std::pair<std::string, int>, FacePtr> faces_;
  std::unordered_map<char32_t, std::pair<FT_Face, FT_UInt>> fallback_;
};

class FtRasteriser : public TextRasteriser {
 public:
  FtRasteriser() {
    FcInit();
    FT_Library raw = nullptr;
    if (FT_Init_FreeType(&raw) == 0) lib_.reset(raw);
  }

  std::unique_ptr<Font> OpenFont(const std::string& face, double points, double dpi) override {
    if (!checkedJapanese_) {
      checkedJapanese_ = true;
      if (!JapaneseFaceInstalled()) std::cerr << "dovorez: " << kNoJapaneseFaceNotice << "\n";
    }
    return std::make_unique<FtFont>(lib_.get(), Request(face), EmPixels(points, dpi));
  }

 private:
  LibraryPtr lib_;
  bool checkedJapanese_ = false;
};

}  // namespace

int MulDiv(long a, long b, long c) {
  const long long n = static_cast<long long>(a) * b;
  return static_cast<int>((n >= 0 ? n + c / 2 : n - c / 2) / c);
}

std::unique_ptr<TextRasteriser> MakeFreeTypeRasteriser() {
  return std::make_unique<FtRasteriser>();
}

LineBox MeasureLineBox(const std::string& face, double points, double dpi) {
  FcInit();
  FT_Library raw = nullptr;
  if (FT_Init_FreeType(&raw) != 0) return {};
  LibraryPtr lib(raw);
  FcResult result;
  PatternPtr match(FcFontMatch(nullptr, Request(face).get(), &result));
  auto file = match ? FileOf(match.get()) : std::pair<std::string, int>();
  const int pixels = EmPixels(points, dpi);
  FacePtr f = OpenFace(lib.get(), file, pixels);
  if (!f) return {};
  Box box = LineBoxOf(f.get(), pixels);
  return {file.first, box.ascent, box.descent};
}

bool JapaneseFaceInstalled() {
  FcInit();
  PatternPtr pat(FcPatternCreate());
  fc::AddJapanese(pat.get());
  ObjectSetPtr os(FcObjectSetBuild(FC_FILE, nullptr));
  FontSetPtr set(FcFontList(nullptr, pat.get(), os.get()));
  return set && set->nfont > 0;
}

}  // namespace dovorez
