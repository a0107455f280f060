// The preview: its grid, entry column and text band, one glyph column per
// tick, and the colour switch between question and answer.
#include <gtest/gtest.h>

#include "resources/strings.h"
#include "support/sign_fixture.h"

namespace dovorez {
namespace {

using test::PreviewGlobals;
using test::PreviewRun;

TEST(PreviewSign, EntryColumnAndBand) {
  struct Case {
    int w, h, rightX, lineTop;
  };
  // The preview font is 30 points: a 40-pixel line at 96 dpi.
  const Case cases[] = {
      {152, 112, 150, -3}, {150, 112, 147, -3}, {151, 240, 150, 60}, {0, 0, -3, -60}};
  for (const Case& c : cases) {
    PreviewRun run(PreviewGlobals(c.w, c.h));
    EXPECT_EQ(run.s().lngTextH, 40);
    EXPECT_EQ(run.s().lngRightX, c.rightX) << c.w;
    EXPECT_EQ(run.s().lngLineTop, c.lineTop) << c.h;
    for (int i = 0; i < 50; ++i) run.Tick();
  }
}

TEST(PreviewSign, GreyDotsOnAThreePixelGrid) {
  PreviewRun run(PreviewGlobals(152, 112));
  EXPECT_EQ(run.delay, 25);  // Timer1 at lngInterval
  run.Tick();
  PixelView shown = run.window.screen().view();
  for (int y = 0; y < 112; ++y)
    for (int x = 0; x < 152; ++x) {
      if (x == run.s().lngRightX) continue;  // the entering column
      Pixel want = (x % 3 == 0 && y % 3 == 0) ? PreviewSign::kUnlit : kBlack;
      ASSERT_EQ(shown.Row(y)[x], want) << x << "," << y;
    }
}

// The tall face lights the glyph's column 0, its row 0 and the row at the
// line's height, the band's last dot row.
TEST(PreviewSign, OneGlyphColumnPerTickFromColumnZero) {
  for (const char* face : {"ＭＳ ゴシック", test::kTallFace}) {
    Settings s;
    s.bytQueColor = 3;
    s.strFontType = face;
    PreviewRun run(PreviewGlobals(151, 240, s));
    test::TestFont font(40, face == std::string(test::kTallFace));
    run.Tick();
    const char32_t first = run.s().strChar[0];
    EXPECT_EQ(run.s().lngCharW, 39);
    EXPECT_EQ(run.s().lngDotColor[1], Rgb(128, 128, 255));
    for (int col = 0; col < 40; ++col) {
      if (col > 0) run.Tick();
      // The column entered at lngRightX has moved left by 3 per later tick; check the newest.
      for (int r = 0; r <= 40; ++r) {
        Pixel want = font.IsLit(first, col, r) ? Rgb(128, 128, 255) : PreviewSign::kUnlit;
        ASSERT_EQ(run.window.screen().view().Row(60 + 3 * r)[150], want)
            << face << " " << col << "," << r;
      }
    }
    run.Tick();
    EXPECT_NE(run.s().strChar[0], first);  // 40 ticks for a 40-pixel glyph
  }
}

// A host that shrinks to nothing (or reports a negative size) gets a preview
// of no pixels, which ticks without drawing anywhere.
TEST(PreviewSign, AHostWithoutAreaGetsAnEmptyPreview) {
  PreviewRun run(PreviewGlobals(152, 112));
  run.Tick();
  for (auto [w, h] : {std::pair{0, 0}, {-5, 40}, {40, -5}}) {
    run.sign.Reshape(w, h);
    EXPECT_EQ(run.sign.placement().width, std::max(0, w));
    EXPECT_EQ(run.sign.placement().height, std::max(0, h));
    MemoryWindow empty(run.sign.placement());
    EXPECT_EQ(run.sign.Start(empty.image()), 25);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(run.sign.Tick(), 25);
  }
}

TEST(PreviewSign, BlankThenAnswerInTheAnswerColour) {
  Settings s;
  s.bytQueColor = 0;
  s.bytAnsColor = 2;
  PreviewRun run(PreviewGlobals(152, 112, s));
  std::u32string seen;
  std::vector<Pixel> colours;
  for (int i = 0; i < 49 * 40;
       ++i) {  // 47 question characters, a blank, the first answer character
    run.Tick();
    if (run.s().lngColPos == 1) {
      seen += run.s().strChar;
      colours.push_back(run.s().lngDotColor[1]);
    }
  }
  ASSERT_GE(seen.size(), 49u);
  EXPECT_EQ(seen[46], U'？');
  EXPECT_EQ(seen[47], U'\u3000');
  EXPECT_EQ(seen[48], U'荒');
  EXPECT_EQ(colours[46], Rgb(0, 255, 0));
  EXPECT_EQ(colours[48], Rgb(255, 96, 96));
}

TEST(PreviewSign, OutOfRangeColoursUseTheDefaults) {
  Settings s;
  s.bytQueColor = 9;
  s.bytFontSize = 7;
  PreviewRun run(PreviewGlobals(152, 112, s));
  run.Tick();
  EXPECT_EQ(run.s().lngDotColor[1], PreviewSign::Palette(0));
}

}  // namespace
}  // namespace dovorez
