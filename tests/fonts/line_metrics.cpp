// Prints the line box the platform's rasteriser gives the sign's fonts, one
// line per face, size and resolution, in the same form on both platforms, so
// that the Windows build under Wine (GDI) and the Linux build (FreeType) can
// be compared line by line for the same font files:
//   face <TAB> use <TAB> points <TAB> dpi <TAB> height of "永" <TAB> height of
//   the title <TAB> ascent <TAB> descent
// and, per face, which font file it came from (its 'head' checkSumAdjustment).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "display/sign.h"
#include "resources/strings.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/win32_text.h"
#else
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include "platform/freetype/ft_text.h"
#endif

namespace {

using namespace dovorez;

struct Ascent {
  int ascent = 0, descent = 0;
  uint32_t fileSum = 0;  // the font file's checkSumAdjustment
};

uint32_t BigEndian(const unsigned char* b) {
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

#ifdef _WIN32
Ascent Measure(const std::string& face, double points, double dpi) {
  Ascent a;
  LOGFONTW lf = SignLogFont(face, points, dpi);
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  a.ascent = tm.tmAscent;
  a.descent = tm.tmDescent;
  unsigned char sum[4] = {};
  if (GetFontData(dc, 0x64616568 /* 'head' */, 8, sum, 4) == 4) a.fileSum = BigEndian(sum);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return a;
}
std::unique_ptr<TextRasteriser> Rasteriser() { return MakeGdiRasteriser(); }
#else
Ascent Measure(const std::string& face, double points, double dpi) {
  LineBox box = MeasureLineBox(face, points, dpi);
  Ascent a{box.ascent, box.descent, 0};
  FT_Library lib = nullptr;
  FT_Face f = nullptr;
  if (FT_Init_FreeType(&lib) == 0 && FT_New_Face(lib, box.file.c_str(), 0, &f) == 0) {
    unsigned char sum[4] = {};
    FT_ULong len = 4;
    if (FT_Load_Sfnt_Table(f, TTAG_head, 8, sum, &len) == 0) a.fileSum = BigEndian(sum);
    FT_Done_Face(f);
  }
  if (lib) FT_Done_FreeType(lib);
  return a;
}
std::unique_ptr<TextRasteriser> Rasteriser() { return MakeFreeTypeRasteriser(); }
#endif

}  // namespace

int main() {
  auto raster = Rasteriser();
  // The sign's faces (the default display face and the title face, which the
  // test maps to the IPA files on Windows as fontconfig does on Linux) and the
  // four IPA files by name.
  const std::vector<std::string> faces = {"ＭＳ ゴシック", "ＭＳ 明朝", "IPAGothic",
                                          "IPAPGothic",    "IPAMincho", "IPAPMincho"};
  const std::string title = LoadResString(kStrTitle);
  const std::string probe = LoadResString(kStrHeightProbe);
  for (const std::string& face : faces) {
    std::printf("%s\tfile\t%08x\n", face.c_str(), Measure(face, 12, 96).fileSum);
    // 96, 120 and 144 dots per inch, the sizes as the signs compute them.
    for (int twip : {15, 12, 10}) {
      const double dpi = DotsPerInch(twip);
      struct Use {
        const char* name;
        double points;
      };
      std::vector<Use> uses;
      for (int size = 0; size <= 2; ++size)
        uses.push_back({size == 0   ? "display0"
                        : size == 1 ? "display1"
                                    : "display2",
                        static_cast<double>((size + 2) * 8 * twip / 15)});
      uses.push_back({"title", 14.25});
      uses.push_back({"preview", static_cast<double>(twip * 30 / 15)});
      for (const Use& u : uses) {
        auto font = raster->OpenFont(face, u.points, dpi);
        Ascent a = Measure(face, u.points, dpi);
        std::printf("%s\t%s\t%g\t%g\t%d\t%d\t%d\t%d\n", face.c_str(), u.name, u.points, dpi,
                    font->TextHeight(probe), font->TextHeight(title), a.ascent, a.descent);
      }
    }
  }
  return 0;
}
