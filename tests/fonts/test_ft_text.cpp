// The Linux rasteriser against the installed font files: GDI's line heights
// (the figures GDI gives under Wine for the same files), fallback to another
// face for a character the chosen face lacks, and the notice when no
// Japanese face is installed at all.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "display/surface.h"
#include "platform/freetype/fc_fonts.h"
#include "platform/freetype/ft_bitmap.h"
#include "platform/freetype/ft_text.h"
#include "support/test_support.h"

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

// Windows' MulDiv as documented: rounded half away from zero, on both signs,
// with a product past 32 bits.
TEST(MulDiv, RoundsLikeWindows) {
  struct Row {
    long a, b, c;
    int want;
  };
  const Row rows[] = {{7, 1, 2, 4},   {-7, 1, 2, -4},     {5, 1, 3, 2},
                      {-5, 1, 3, -2}, {4, 1, 3, 1},       {-4, 1, 3, -1},
                      {0, 5, 7, 0},   {1, 1, 3, 0},       {-1, 1, 3, 0},
                      {2, 1, 3, 1},   {-2, 1, 3, -1},     {1, 1, 2, 1},
                      {-1, 1, 2, -1}, {1, 1, 1, 1},       {2000000000, 3, 4, 1500000000},
                      {-2, 3, 4, -2}, {401, 32, 1000, 13}};
  for (const Row& r : rows)
    EXPECT_EQ(MulDiv(r.a, r.b, r.c), r.want) << r.a << " * " << r.b << " / " << r.c;
}

// Ink in the bitmaps FreeType hands out: bits from the left in one-bit rows
// (rows may be longer than the glyph, and run bottom up), grey pixels from
// half grey on.
TEST(Glyphs, InkOfOneBitAndGreyBitmaps) {
  unsigned char mono[] = {0b10100000, 0xFF, 0b00000001, 0x00};
  FT_Bitmap bm{};
  bm.rows = 2;
  bm.width = 9;
  bm.pitch = 2;
  bm.buffer = mono;
  bm.pixel_mode = FT_PIXEL_MODE_MONO;
  std::string lit;
  for (unsigned row = 0; row < 2; ++row)
    for (unsigned col = 0; col < 9; ++col) lit += ft::Inked(bm, row, col) ? '#' : '.';
  EXPECT_EQ(lit, "#.#.....#.......#.");
  bm.pitch = -2;  // bottom up: the first row is the last in memory
  bm.buffer = mono + 2;
  lit.clear();
  for (unsigned row = 0; row < 2; ++row)
    for (unsigned col = 0; col < 9; ++col) lit += ft::Inked(bm, row, col) ? '#' : '.';
  EXPECT_EQ(lit, ".......#.#.#.....#");
  unsigned char grey[] = {0, 1, 127, 128, 129, 255};
  bm = FT_Bitmap{};
  bm.rows = 1;
  bm.width = 6;
  bm.pitch = 6;
  bm.buffer = grey;
  bm.pixel_mode = FT_PIXEL_MODE_GRAY;
  bm.num_grays = 256;
  lit.clear();
  for (unsigned col = 0; col < 6; ++col) lit += ft::Inked(bm, 0, col) ? '#' : '.';
  EXPECT_EQ(lit, "...###");
}

// A face that is not installed (the Windows default) becomes an installed
// face that covers Japanese, not just any face.
TEST(JapaneseFace, StandsInForAFaceThatIsNotInstalled) {
  if (std::getenv("DOVOREZ_NO_JAPANESE_FACE")) GTEST_SKIP() << "run without Japanese faces";
  for (const char* face : {"ＭＳ ゴシック", "ＭＳ 明朝", "No Such Face", ""}) {
    LineBox box = MeasureLineBox(face, 24, 96);
    ASSERT_FALSE(box.file.empty()) << face;
    int count = 0;
    FcPattern* query =
        FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(box.file.c_str()), 0, nullptr, &count);
    ASSERT_NE(query, nullptr) << box.file;
    FcLangSet* langs = nullptr;
    ASSERT_EQ(FcPatternGetLangSet(query, FC_LANG, 0, &langs), FcResultMatch);
    EXPECT_EQ(FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")), FcLangEqual)
        << face << " became " << box.file;
    FcPatternDestroy(query);
  }
}

// A size under one pixel is drawn one pixel high per em.
TEST(JapaneseFace, SizesUnderAPixelAreOnePixel) {
  if (std::getenv("DOVOREZ_NO_JAPANESE_FACE")) GTEST_SKIP() << "run without Japanese faces";
  const LineBox onePixel = MeasureLineBox("IPAGothic", 1, 72);
  EXPECT_EQ(onePixel.ascent + onePixel.descent, 1);
  for (double points : {0.1, 0.4, 0.0}) {
    const LineBox tiny = MeasureLineBox("IPAGothic", points, 72);
    EXPECT_EQ(tiny.ascent, onePixel.ascent) << points;
    EXPECT_EQ(tiny.descent, onePixel.descent) << points;
  }
}

// Each glyph's pixels are FreeType's monochrome bitmap of it, bit for bit,
// placed at the pen position plus the glyph's offsets from the baseline,
// which lies the line's ascent below the top. Widths that fill their rows'
// bytes exactly are among them, so no bit of a neighbouring row is drawn.
TEST(Glyphs, AreFreeTypesMonochromeBitmaps) {
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  auto raster = MakeFreeTypeRasteriser();
  bool fullRows = false;
  for (int pixels : {11, 16, 19, 21, 32, 43}) {
    LineBox box = MeasureLineBox("IPAGothic", pixels, 72);
    ASSERT_FALSE(box.file.empty());
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(lib, box.file.c_str(), 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 0, pixels);
    auto font = raster->OpenFont("IPAGothic", pixels, 72);
    for (const char* ch : {"A", "g", "W", "永", "あ", "漢", "字", "■", "Ｍ", "j", "@"}) {
      Surface drawn(120, 120, kWhite);
      font->Draw(drawn.view(), 30, 20, ch);
      Surface want(120, 120, kWhite);
      const char32_t c = Utf8ToU32(ch).at(0);
      ASSERT_EQ(FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME),
                0);
      const FT_Bitmap& bm = face->glyph->bitmap;
      ASSERT_EQ(bm.pixel_mode, FT_PIXEL_MODE_MONO);
      // Hinted advances are whole pixels.
      ASSERT_EQ(face->glyph->advance.x % 64, 0) << ch;
      EXPECT_EQ(font->TextWidth(ch), face->glyph->advance.x / 64) << ch << " at " << pixels;
      fullRows = fullRows || (bm.width > 0 && bm.width == 8u * static_cast<unsigned>(bm.pitch));
      for (unsigned row = 0; row < bm.rows; ++row)
        for (unsigned col = 0; col < bm.width; ++col)
          if (bm.buffer[row * bm.pitch + col / 8] & (0x80 >> (col % 8)))
            SetPixel(want.view(), 30 + face->glyph->bitmap_left + static_cast<int>(col),
                     20 + box.ascent - face->glyph->bitmap_top + static_cast<int>(row), kBlack);
      for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
          ASSERT_EQ(*GetPixel(drawn.view(), x, y), *GetPixel(want.view(), x, y))
              << ch << " at " << pixels << " px, pixel " << x << "," << y;
    }
    // A text is its characters side by side, each at the pen the ones
    // before it moved on.
    Surface pair(300, 120, kWhite), apart(300, 120, kWhite);
    font->Draw(pair.view(), 10, 20, "A永g");
    font->Draw(apart.view(), 10, 20, "A");
    font->Draw(apart.view(), 10 + font->TextWidth("A"), 20, "永");
    font->Draw(apart.view(), 10 + font->TextWidth("A永"), 20, "g");
    EXPECT_EQ(font->TextWidth("A永g"),
              font->TextWidth("A") + font->TextWidth("永") + font->TextWidth("g"));
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 300; ++x)
        ASSERT_EQ(*GetPixel(pair.view(), x, y), *GetPixel(apart.view(), x, y))
            << pixels << " px, pixel " << x << "," << y;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  EXPECT_TRUE(fullRows) << "no glyph whose bitmap fills its rows' bytes";
}

// Fonts opened and closed again and again, with fallback faces and line
// boxes, give their memory back: a handle that is never released would grow
// the heap by kilobytes a round (FreeType alone takes tens of them).
TEST(Fonts, GiveTheirMemoryBack) {
  if (!test::HeapIsMeasured()) GTEST_SKIP() << "the heap is the sanitizer's";
  auto round = [] {
    auto raster = MakeFreeTypeRasteriser();
    auto font = raster->OpenFont("DejaVu Sans", 32, 72);
    font->TextWidth("A永");
    MeasureLineBox("IPAGothic", 32, 72);
    JapaneseFaceInstalled();
  };
  // fontconfig fills caches of its own in the first rounds.
  for (int i = 0; i < 20; ++i) round();
  const size_t before = test::HeapInUse();
  for (int i = 0; i < 200; ++i) round();
  const size_t after = test::HeapInUse();
  EXPECT_LT(after, before + 200 * 4096) << before << " -> " << after;
}

// The black pixels of a text drawn alone, cut to their bounding box, so that
// glyphs drawn on different baselines compare alike.
struct Ink {
  int w = 0, h = 0;
  std::vector<bool> on;
  bool operator==(const Ink&) const = default;
};

Ink InkOfSurface(Surface& s) {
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

Ink InkOf(Font& font, const std::string& text) {
  Surface s(200, 200, kWhite);
  font.Draw(s.view(), 20, 20, text);
  return InkOfSurface(s);
}

// The same of a monochrome bitmap as FreeType renders it.
Ink InkOfBitmap(const FT_Bitmap& bm) {
  Surface s(200, 200, kWhite);
  for (unsigned row = 0; row < bm.rows; ++row)
    for (unsigned col = 0; col < bm.width; ++col)
      if (bm.buffer[row * bm.pitch + col / 8] & (0x80 >> (col % 8)))
        SetPixel(s.view(), 20 + static_cast<int>(col), 20 + static_cast<int>(row), kBlack);
  return InkOfSurface(s);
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

// IPA Gothic has an English and a Japanese name; fontconfig lists the
// locale's first (the test definitions run this once more with FC_LANG=ja).
// The list shows that one, a face stored by either name is selected, and
// the English one is what OK stores, whatever the locale.
TEST(FontNames, EveryNameOfAFaceSelectsItAndTheEnglishOneIsStored) {
  if (std::getenv("DOVOREZ_NO_JAPANESE_FACE")) GTEST_SKIP() << "run without Japanese faces";
  const std::vector<FontEntry> fonts = EnumerateFonts();
  const auto ipa = std::find_if(fonts.begin(), fonts.end(), [](const FontEntry& e) {
    return e.fullName == "IPAGothic" || std::ranges::count(e.otherNames, "IPAGothic") > 0;
  });
  if (ipa == fonts.end()) GTEST_SKIP() << "IPA Gothic is not installed";
  EXPECT_EQ(ipa->storedName, "IPAGothic");
  const bool japanese = std::getenv("DOVOREZ_JAPANESE_NAMES") != nullptr;
  EXPECT_EQ(ipa->fullName, japanese ? "IPAゴシック" : "IPAGothic");
  for (const char* stored : {"IPAGothic", "IPAゴシック"}) {
    const FontList list = BuildFontList(fonts, stored);
    ASSERT_GE(list.selected, 0) << stored;
    EXPECT_EQ(list.entries[static_cast<size_t>(list.selected)], ipa->fullName) << stored;
    EXPECT_EQ(list.storedNames[static_cast<size_t>(list.selected)], "IPAGothic") << stored;
  }
}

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

// Run with fontconfig told of the URW Type 1 fonts only (the test
// definitions set FONTCONFIG_FILE): a face that is not TrueType or OpenType
// has FreeType's line box, its bounding box (here as the font's AFM file
// gives it, -299 to 1075 of 1000 units) rounded out to whole pixels.
TEST(Type1Face, LineBoxIsTheBoundingBoxRoundedOut) {
  if (!std::getenv("DOVOREZ_TYPE1_FACES")) GTEST_SKIP() << "run with the Type 1 fonts only";
  for (int pixels : {19, 21, 32, 40, 43}) {
    LineBox box = MeasureLineBox("Nimbus Sans", pixels, 72);
    ASSERT_NE(box.file.find("NimbusSans-Regular.t1"), std::string::npos) << box.file;
    EXPECT_EQ(box.ascent, (1075 * pixels + 999) / 1000) << pixels;
    EXPECT_EQ(box.descent, (299 * pixels + 999) / 1000) << pixels;
    auto raster = MakeFreeTypeRasteriser();
    EXPECT_EQ(raster->OpenFont("Nimbus Sans", pixels, 72)->TextHeight("A"),
              box.ascent + box.descent);
  }
}

// Run with fontconfig told of the fonts tests/fonts/make_test_fonts.py makes
// (the test definitions set FONTCONFIG_FILE), each with line metrics of one
// kind, all at 2048 units per em. GDI takes OS/2's Windows ascent and
// descent, the hhea ascender and descender when those are 0 or there is no
// OS/2 table, each scaled with MulDiv; with all of them 0 the line is
// FreeType's own (from OS/2's typographic metrics, rounded out to whole
// pixels). In a collection
// the face asked for is the one measured.
TEST(CraftedFace, LineBoxOfEachKindOfMetrics) {
  if (!std::getenv("DOVOREZ_CRAFTED_FACES")) GTEST_SKIP() << "run with the crafted fonts only";
  struct Row {
    const char* face;
    const char* file;
    int pixels, ascent, descent;
    int height = ascent + descent;  // the font's line; one em for a line of none
  };
  const Row rows[] = {
      // hhea 1900, -500: 1900 * 19 / 2048 = 17.6, 500 * 19 / 2048 = 4.6
      {"DO Vorez Hhea", "DOVorezHhea.ttf", 19, 18, 5},
      {"DO Vorez Hhea", "DOVorezHhea.ttf", 32, 30, 8},
      {"DO Vorez Hhea", "DOVorezHhea.ttf", 40, 37, 10},
      // hhea 1700, -300
      {"DO Vorez No OS2", "DOVorezNoOS2.ttf", 19, 16, 3},
      {"DO Vorez No OS2", "DOVorezNoOS2.ttf", 32, 27, 5},
      {"DO Vorez No OS2", "DOVorezNoOS2.ttf", 40, 33, 6},
      // typographic 1600, -400: 14.8 and 3.7, 25 and 6.25, 31.25 and 7.8 rounded out
      {"DO Vorez Typo", "DOVorezTypo.ttf", 19, 15, 4},
      {"DO Vorez Typo", "DOVorezTypo.ttf", 32, 25, 7},
      {"DO Vorez Typo", "DOVorezTypo.ttf", 40, 32, 8},
      // Windows 1900, 500 and 600, 900
      {"DO Vorez First", "DOVorezPair.ttc", 32, 30, 8},
      {"DO Vorez Second", "DOVorezPair.ttc", 19, 6, 8},
      {"DO Vorez Second", "DOVorezPair.ttc", 32, 9, 14},
      {"DO Vorez Second", "DOVorezPair.ttc", 40, 12, 18},
      // all 0: a line of no pixels, drawn one em high
      {"DO Vorez Flat", "DOVorezFlat.ttf", 19, 0, 0, 19},
      {"DO Vorez Flat", "DOVorezFlat.ttf", 32, 0, 0, 32},
      // Windows 60, 0: 0.56 pixels, rounded to one
      {"DO Vorez Thin", "DOVorezThin.ttf", 19, 1, 0},
      // Windows 1, 0: a line of no pixels again
      {"DO Vorez Dot", "DOVorezDot.ttf", 19, 0, 0, 19},
      // Bitmaps only (no units per em): X11's 6x13, ascent 11 and descent 2
      {"Fixed", "DOVorezBitmap.otb", 13, 11, 2},
      // A request the configuration turns into another family
      {"DO Vorez Alias", "DOVorezHhea.ttf", 32, 30, 8},
  };
  auto raster = MakeFreeTypeRasteriser();
  for (const Row& r : rows) {
    LineBox box = MeasureLineBox(r.face, r.pixels, 72);
    EXPECT_NE(box.file.find(r.file), std::string::npos) << r.face << ": " << box.file;
    EXPECT_EQ(box.ascent, r.ascent) << r.face << " at " << r.pixels;
    EXPECT_EQ(box.descent, r.descent) << r.face << " at " << r.pixels;
    EXPECT_EQ(raster->OpenFont(r.face, r.pixels, 72)->TextHeight("A"), r.height)
        << r.face << " at " << r.pixels;
  }
  // The settings window's list: every face by its full name, and only IPA
  // Gothic as covering Shift-JIS.
  std::vector<std::string> listed;
  for (const FontEntry& e : EnumerateFonts()) {
    listed.push_back(e.fullName);
    EXPECT_FALSE(e.nameIsCp932) << e.fullName;
    EXPECT_EQ(e.shiftJis, e.fullName.starts_with("IPA")) << e.fullName;
  }
  std::sort(listed.begin(), listed.end());
  // A face without a full name (as a variable font's own face) is listed by
  // its family.
  EXPECT_EQ(listed,
            (std::vector<std::string>{
                "DO Vorez Dot Regular", "DO Vorez First Regular", "DO Vorez Flat",
                "DO Vorez Hhea Regular", "DO Vorez No OS2 Regular", "DO Vorez Return Regular",
                "DO Vorez Second Regular", "DO Vorez Thin Regular", "DO Vorez Typo Regular",
                "Fixed SemiCondensed", "IPAGothic"}));
  // A character no face has, and CR, which one face maps to a glyph without
  // listing it in its character set: both are IPA Gothic's missing-glyph box
  // (its glyph 0).
  {
    auto ipa = raster->OpenFont("IPAGothic", 32, 72);
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(lib, MeasureLineBox("IPAGothic", 32, 72).file.c_str(), 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 0, 32);
    ASSERT_EQ(FT_Load_Glyph(face, 0, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME), 0);
    const Ink box = InkOfBitmap(face->glyph->bitmap);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    ASSERT_GT(box.w, 0);
    EXPECT_EQ(InkOf(*ipa, "\u0E01"), box);
    EXPECT_EQ(InkOf(*ipa, "\r"), box);
  }
  // IPA Gothic is the one Japanese face here: that is enough.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(JapaneseFaceInstalled());
  MakeFreeTypeRasteriser()->OpenFont("ＭＳ ゴシック", 24, 96);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace dovorez
