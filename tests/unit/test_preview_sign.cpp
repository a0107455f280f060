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
    EXPECT_EQ(run.s().textHeight, 40);
    EXPECT_EQ(run.s().lastColumnX, c.rightX) << c.w;
    EXPECT_EQ(run.s().lineTop, c.lineTop) << c.h;
    for (int i = 0; i < 50; ++i) run.Tick();
  }
}

TEST(PreviewSign, GreyDotsOnAThreePixelGrid) {
  PreviewRun run(PreviewGlobals(152, 112));
  EXPECT_EQ(run.delay, 25);  // Timer1 at previewInterval
  run.Tick();
  PixelView shown = run.window.screen().view();
  for (int y = 0; y < 112; ++y)
    for (int x = 0; x < 152; ++x) {
      if (x == run.s().lastColumnX) continue;  // the entering column
      Pixel want = (x % 3 == 0 && y % 3 == 0) ? PreviewSign::kUnlit : kBlack;
      ASSERT_EQ(shown.Row(y)[x], want) << x << "," << y;
    }
}

// The tall face lights the glyph's column 0, its row 0 and the row at the
// line's height, the band's last dot row. The preview's font is 40 pixels at
// any dots per inch; at 90 dpi its glyph canvas is 45 × 38 pixels, so the
// glyph's lowest rows are cut.
TEST(PreviewSign, OneGlyphColumnPerTickFromColumnZero) {
  struct Case {
    const char* face;
    double dpi;
    int canvasH;
  };
  const Case cases[] = {
      {"ＭＳ ゴシック", 96, 41}, {test::kTallFace, 96, 41}, {"ＭＳ ゴシック", 90, 38}};
  for (const Case& c : cases) {
    Settings s;
    s.questionColor = 3;
    s.fontFace = c.face;
    PlatformFacts f;
    f.dpiX = f.dpiY = c.dpi;
    f.windowRect = [](uint64_t) { return Rect{0, 0, 151, 240}; };
    PreviewRun run(DecideStartup("/p 7", f, [&] { return Result<Settings>(s); }).globals);
    test::TestFont font(40, c.face == std::string(test::kTallFace));
    run.Tick();
    const char32_t first = run.s().character[0];
    EXPECT_EQ(run.s().charWidth, 39);
    EXPECT_EQ(run.s().dotColor[1], Rgb(128, 128, 255));
    for (int col = 0; col < 40; ++col) {
      if (col > 0) run.Tick();
      // The column entered at lastColumnX has moved left by 3 per later tick; check the newest.
      for (int r = 0; r <= 40; ++r) {
        const bool lit = font.IsLit(first, col, r) && r < c.canvasH;
        ASSERT_EQ(run.window.screen().view().Row(60 + 3 * r)[150],
                  lit ? Rgb(128, 128, 255) : PreviewSign::kUnlit)
            << c.face << " " << c.dpi << " dpi " << col << "," << r;
      }
    }
    run.Tick();
    EXPECT_NE(run.s().character[0], first);  // 40 ticks for a 40-pixel glyph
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

// The question in its colour, a blank, the answer in its colour, a blank,
// and the question again from its first character, without end.
TEST(PreviewSign, QuestionBlankAnswerBlankAndRoundAgain) {
  Settings s;
  s.questionColor = 0;
  s.answerColor = 2;
  PreviewRun run(PreviewGlobals(152, 112, s));
  const std::u32string question =
      U"全国には一級河川が一〇九水系ありますが、ただ一組同じ名前の川があります。なんという川でしょ"
      U"う？";
  const std::u32string cycle = question + U"\u3000荒川\u3000";
  std::u32string seen;
  std::vector<Pixel> colours;
  // Every character, the blank too, is 40 pixels wide: 40 ticks each.
  for (size_t i = 0; i < 2 * cycle.size() * 40; ++i) {
    run.Tick();
    if (run.s().glyphColumn == 1) {
      seen += run.s().character;
      colours.push_back(run.s().dotColor[1]);
    }
  }
  EXPECT_EQ(seen, cycle + cycle);
  ASSERT_EQ(colours.size(), 2 * cycle.size());
  for (size_t i = 0; i < colours.size(); ++i) {
    const size_t at = i % cycle.size();
    // The lit colour changes when a text is taken: the blank after the
    // question still has the question's colour.
    const Pixel want = at <= question.size() ? Rgb(0, 255, 0) : Rgb(255, 96, 96);
    EXPECT_EQ(colours[i], want) << i;
  }
}

// A host that changes size gets the preview started afresh: the same picture
// as a preview that starts at the new size.
TEST(PreviewSign, ANewSizeStartsAfresh) {
  PreviewRun grown(PreviewGlobals(152, 112));
  for (int i = 0; i < 70; ++i) grown.Tick();
  grown.sign.Reshape(181, 130);
  MemoryWindow window(grown.sign.placement());
  grown.sign.Start(window.image());
  PreviewRun fresh(PreviewGlobals(181, 130));
  for (int i = 0; i < 90; ++i) {
    grown.sign.Tick();
    fresh.Tick();
  }
  EXPECT_EQ(grown.s().character, fresh.s().character);
  EXPECT_EQ(grown.s().charIndex, fresh.s().charIndex);
  const PixelView a = window.image(), b = fresh.window.screen().view();
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) ASSERT_EQ(a.Row(y)[x], b.Row(y)[x]) << x << "," << y;
}

// The preview's flat colours by colour index; outside 0-3, green.
TEST(PreviewSign, PaletteByColourIndex) {
  EXPECT_EQ(PreviewSign::Palette(0), Rgb(0, 255, 0));
  EXPECT_EQ(PreviewSign::Palette(1), Rgb(255, 192, 32));
  EXPECT_EQ(PreviewSign::Palette(2), Rgb(255, 96, 96));
  EXPECT_EQ(PreviewSign::Palette(3), Rgb(128, 128, 255));
  EXPECT_EQ(PreviewSign::Palette(4), Rgb(0, 255, 0));
  EXPECT_EQ(PreviewSign::Palette(-1), Rgb(0, 255, 0));
  EXPECT_EQ(PreviewSign::kUnlit, Rgb(96, 96, 96));
}

TEST(PreviewSign, OutOfRangeColoursUseTheDefaults) {
  Settings s;
  s.questionColor = 9;
  s.fontSize = 7;
  PreviewRun run(PreviewGlobals(152, 112, s));
  run.Tick();
  EXPECT_EQ(run.s().dotColor[1], PreviewSign::Palette(0));
}

}  // namespace
}  // namespace dovorez
