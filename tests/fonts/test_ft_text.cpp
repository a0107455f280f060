// The Linux rasteriser against the installed font files: GDI's line heights
// (the figures GDI gives under Wine for the same files), fallback to another
// face for a character the chosen face lacks, and the notice when no
// Japanese face is installed at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "display/surface.h"
#include "platform/freetype/ft_text.h"

namespace dovorez {
namespace {

struct HeightCase {
  const char* face;
  int pixels;  // pixels per em; drawn at 72 dpi, that is the size in points
  int ascent, descent;
};

class GdiLineBox : public ::testing::TestWithParam<HeightCase> {};

// tmAscent and tmDescent as GDI reports them for these files: the sizes of
// the sign at 96 dpi (title 19, display 21, 32 and 43, preview 40) and two
// more. FreeType's own figures are 1 to 2 pixels less at most of them.
TEST_P(GdiLineBox, IsGdisAscentAndDescent) {
  const HeightCase& c = GetParam();
  LineBox box = MeasureLineBox(c.face, c.pixels, 72);
  ASSERT_FALSE(box.file.empty()) << c.face << " is not installed";
  EXPECT_EQ(box.ascent, c.ascent);
  EXPECT_EQ(box.descent, c.descent);
  auto raster = MakeFreeTypeRasteriser();
  EXPECT_EQ(raster->OpenFont(c.face, c.pixels, 72)->TextHeight("永"), c.ascent + c.descent);
}

INSTANTIATE_TEST_SUITE_P(
    IpaFonts, GdiLineBox,
    ::testing::Values(HeightCase{"IPAGothic", 19, 17, 4}, HeightCase{"IPAGothic", 21, 18, 4},
                      HeightCase{"IPAGothic", 32, 28, 6}, HeightCase{"IPAGothic", 40, 35, 8},
                      HeightCase{"IPAGothic", 43, 38, 8}, HeightCase{"IPAGothic", 60, 53, 12},
                      HeightCase{"IPAMincho", 19, 17, 4}, HeightCase{"IPAMincho", 21, 18, 5},
                      HeightCase{"IPAMincho", 32, 28, 7}, HeightCase{"IPAMincho", 43, 38, 10},
                      HeightCase{"IPAMincho", 57, 50, 13}, HeightCase{"IPAPGothic", 42, 37, 8}),
    [](const auto& info) {
      return std::string(info.param.face) + "_" + std::to_string(info.param.pixels);
    });

// The black pixels of a text drawn alone, cut to their bounding box, so that
// glyphs drawn on different baselines compare alike.
struct Ink {
  int w = 0, h = 0;
  std::vector<bool> on;
  bool operator==(const Ink&) const = default;
};

Ink InkOf(Font& font, const std::string& text) {
  Surface s(200, 200, kWhite);
  font.Draw(s.view(), 20, 20, text);
  int x0 = 200, y0 = 200, x1 = -1, y1 = -1;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      if (*GetPixel(s.view(), x, y) == kBlack)
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  Ink ink;
  if (x1 < 0) return ink;
  ink.w = x1 - x0 + 1;
  ink.h = y1 - y0 + 1;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) ink.on.push_back(*GetPixel(s.view(), x, y) == kBlack);
  return ink;
}

struct FallbackCase {
  const char* name;
  const char* face;                      // the chosen face, which lacks the character
  const char* text;                      // one character
  const char* missing;                   // a character no installed face has: the chosen face's box
  std::vector<const char*> facesWithIt;  // installed faces that have it
};

class Fallback : public ::testing::TestWithParam<FallbackCase> {};

// The character is drawn as one of the faces that have it draws it, not as
// the chosen face's empty box; the line keeps the chosen face's height.
TEST_P(Fallback, DrawsTheCharacterFromAFaceThatHasIt) {
  const FallbackCase& c = GetParam();
  auto raster = MakeFreeTypeRasteriser();
  auto font = raster->OpenFont(c.face, 32, 72);
  const Ink drawn = InkOf(*font, c.text);
  ASSERT_GT(drawn.w, 0);
  EXPECT_NE(drawn, InkOf(*font, c.missing)) << "drawn as the missing-glyph box";
  std::optional<int> width;
  for (const char* other : c.facesWithIt) {
    auto f = raster->OpenFont(other, 32, 72);
    if (InkOf(*f, c.text) == drawn) width = f->TextWidth(c.text);
  }
  ASSERT_TRUE(width) << "drawn unlike any face that has it";
  EXPECT_EQ(font->TextWidth(c.text), *width);
  EXPECT_EQ(font->TextHeight(c.text), raster->OpenFont(c.face, 32, 72)->TextHeight("A"));
}

INSTANTIATE_TEST_SUITE_P(
    Installed, Fallback,
    ::testing::Values(
        // A Latin face asked for a kanji: a Japanese face draws it.
        FallbackCase{"kanji_in_a_latin_face",
                     "DejaVu Sans",
                     "永",
                     "\u0E01",
                     {"IPAGothic", "IPAPGothic", "IPAMincho", "IPAPMincho", "Droid Sans Fallback"}},
        // A Japanese face asked for a letter it lacks (capital sharp s).
        FallbackCase{"letter_missing_from_a_japanese_face",
                     "IPAGothic",
                     "\u1E9E",
                     "\u0E01",
                     {"DejaVu Sans", "DejaVu Sans Light", "DejaVu Sans Condensed", "DejaVu Serif",
                      "DejaVu Serif Condensed", "Noto Sans Mono"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JapaneseFace, InstalledHereAndNoNotice) {
  if (std::getenv("DOVOREZ_NO_JAPANESE_FACE")) GTEST_SKIP() << "run without Japanese faces";
  EXPECT_TRUE(JapaneseFaceInstalled());
  testing::internal::CaptureStderr();
  auto raster = MakeFreeTypeRasteriser();
  raster->OpenFont("ＭＳ ゴシック", 24, 96);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Run with fontconfig told of the DejaVu fonts only (the test definitions set
// FONTCONFIG_FILE): the first font says so on stderr, once.
TEST(NoJapaneseFace, SaysSoOnceOnStderr) {
  if (!std::getenv("DOVOREZ_NO_JAPANESE_FACE")) GTEST_SKIP() << "Japanese faces are installed";
  EXPECT_FALSE(JapaneseFaceInstalled());
  testing::internal::CaptureStderr();
  auto raster = MakeFreeTypeRasteriser();
  auto display = raster->OpenFont("ＭＳ ゴシック", 24, 96);
  auto title = raster->OpenFont("ＭＳ 明朝", 14.25, 96);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            std::string("dovorez: ") + kNoJapaneseFaceNotice + "\n");
  // Letters still draw; a kanji is the face's box, as the notice says.
  EXPECT_GT(InkOf(*display, "A").w, 0);
  EXPECT_GT(display->TextHeight("永"), 0);
}

}  // namespace
}  // namespace dovorez
