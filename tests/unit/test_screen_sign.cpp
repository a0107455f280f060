// The full-screen sign: placement arithmetic, the background, the intro, the
// ticker's feed and band, what ends it, and the fast back buffer held to the
// plain one pixel for pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "base/random.h"
#include "base/utf8.h"
#include "display/bitmap.h"
#include "questions/cp932.h"
#include "settings_dialog/settings_model.h"
#include "support/sign_fixture.h"

namespace dovorez {
namespace {

using test::ScreenGlobals;
using test::ScreenRun;

Settings Speed(uint8_t spd) {
  Settings s;
  s.scrollSpeed = spd;
  return s;
}

// One 351-byte record: question and answer padded with spaces, the reserved byte, CR LF.
std::string Record(const std::string& question, const std::string& answer) {
  std::string q = cp932::Encode(question), a = cp932::Encode(answer);
  return q + std::string(288 - q.size(), ' ') + a + std::string(60 - a.size(), ' ') + " \r\n";
}

// The lamp tile a lamp shows, read at its centre.
Pixel Lamp(int tileX) { return LampBitmap().view().Row(4)[tileX + 4]; }
Pixel ShownLamp(const ScreenRun& run, int x, int y) {
  return run.window.screen().view().Row(y + 4)[x + 4];
}

TEST(InitSurface, WindowReachesOneScrollStepBeyondTheScreen) {
  EXPECT_EQ(PlaceWindow(ScreenGlobals(1024, 768, Speed(1))).width, 1044);
  EXPECT_EQ(PlaceWindow(ScreenGlobals(1024, 768, Speed(1))).height, 768);
  EXPECT_EQ(PlaceWindow(ScreenGlobals(1024, 768, Speed(2))).width, 1034);
  EXPECT_EQ(PlaceWindow(ScreenGlobals(1024, 768, Speed(0))).width, 1054);
  EXPECT_EQ(PlaceWindow(test::PreviewGlobals(152, 112)).width, 152);
  EXPECT_EQ(PlaceWindow(test::PreviewGlobals(152, 112)).height, 112);
}

// Fonts are opened at the dots per inch that the factor stands for: 1440 / factor.
TEST(InitSurface, DotsPerInchFromTheFactor) {
  const std::pair<int32_t, double> cases[] = {
      {15, 96}, {12, 120}, {10, 144}, {1, 1440}, {0, 96}};  // 0: start-up never set it
  for (auto [twips, dpi] : cases) EXPECT_EQ(DotsPerInch(twips), dpi) << twips;
}

// The hidden canvases are 735 x 615 (Picture1) and 1200 x 1500 (Picture2)
// logical units: in pixels, the whole quotient by each direction's factor.
TEST(InitSurface, CanvasesInPixelsAtEveryFactor) {
  struct Case {
    int32_t twipX, twipY;
    int glyphW, glyphH, titleW, titleH;
  };
  const Case cases[] = {
      {15, 15, 49, 41, 80, 100},     // 96 dpi
      {12, 12, 61, 51, 100, 125},    // 120 dpi
      {16, 16, 45, 38, 75, 93},      // 90 dpi
      {8, 19, 91, 32, 150, 78},      // 180 dpi across, 76 down
      {1, 1, 735, 615, 1200, 1500},  // 1440 dpi and beyond
      {0, 0, 49, 41, 80, 100},       // globals start-up never set: read as 96 dpi
  };
  for (const Case& c : cases) {
    Globals g;
    g.twipsPerPixelX = c.twipX;
    g.twipsPerPixelY = c.twipY;
    EXPECT_EQ(GlyphCanvasSize(g).width, c.glyphW) << c.twipX;
    EXPECT_EQ(GlyphCanvasSize(g).height, c.glyphH) << c.twipY;
    EXPECT_EQ(TitleCanvasSize(g).width, c.titleW) << c.twipX;
    EXPECT_EQ(TitleCanvasSize(g).height, c.titleH) << c.twipY;
  }
}

TEST(ScreenSign, RightColumnAndColourTiles) {
  const std::pair<int, int> widths[] = {{1024, 1030}, {1020, 1030}, {1029, 1030}, {1030, 1040}};
  for (auto [screen, right] : widths) {
    ScreenRun run(ScreenGlobals(screen, 40, Speed(1)));
    EXPECT_EQ(run.s().lastColumnX, right) << run.s().screenWidth;
  }
  Settings s;
  s.questionColor = 2;
  s.answerColor = 3;
  ScreenRun run(ScreenGlobals(100, 50, s));
  EXPECT_EQ(run.s().questionLampX, 35);
  EXPECT_EQ(run.s().answerLampX, 51);
}

// The first tick covers the whole window with unlit lamps, whatever the
// window's pixels held before.
TEST(ScreenSign, FirstFrameIsUnlitLampsEverywhere) {
  const Globals g = ScreenGlobals(97, 64);
  MemoryWindow window(PlaceWindow(g));
  Fill(window.image(), kWhite);
  test::TestRasteriser text;
  test::MemEnv env;
  test::RecordingBoxes boxes;
  Messages messages(boxes);
  ScreenSign sign(g, window, text, env, messages, {});
  sign.Start(window.image());
  EXPECT_EQ(window.presents, 0);  // nothing reaches the window before the first tick
  sign.Tick();
  EXPECT_EQ(window.presents, 1);  // the intro presents the whole board at once
  const Surface& lamps = LampBitmap();
  for (PixelView v : {window.image(), window.screen().view()})
    for (int y = 0; y < v.height; ++y)
      for (int x = 0; x < v.width; ++x)
        ASSERT_EQ(v.Row(y)[x], lamps.view().Row(y % 10)[67 + x % 10]) << x << "," << y;
}

// The strip sheet the intro builds below the lamp sheet: for each 3-bit
// pattern p a row of strips at y = 16 + 10p, the question's in columns 0-29
// and the answer's in 30-59, lamp j lit when bit j of p is set; nothing is
// drawn in columns 60-79.
TEST(ScreenSign, StripSheetHoldsEveryPatternInBothColours) {
  Settings s;
  s.questionColor = 2;  // red, tile x 35
  s.answerColor = 3;    // blue, tile x 51
  ScreenRun run(ScreenGlobals(200, 100, s));
  run.Tick();  // the intro's first tick builds it
  const PixelView t = run.sign.tiles().view(), lamps = LampBitmap().view();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 80; ++x) ASSERT_EQ(t.Row(y)[x], lamps.Row(y)[x]) << x << "," << y;
  for (int p = 0; p < 8; ++p)
    for (int c = 0; c < 2; ++c)
      for (int j = 0; j < 3; ++j) {
        const int tileX = (p >> j) & 1 ? (c == 0 ? 35 : 51) : 67;
        for (int y = 0; y < 10; ++y)
          for (int x = 0; x < 10; ++x)
            ASSERT_EQ(t.Row(16 + 10 * p + y)[30 * c + 10 * j + x], lamps.Row(y)[tileX + x])
                << "pattern " << p << (c ? " answer" : " question") << " lamp " << j;
      }
  for (int y = 16; y < 96; ++y)
    for (int x = 60; x < 80; ++x) ASSERT_EQ(t.Row(y)[x], kBlack) << x << "," << y;
}

// Every column and row of the title is revealed and wiped, the first and the
// last too: with a title face that lights its whole cell, each title pixel is
// lit after the reveal (rows N − 1 up to 0 of a title N pixels high; the
// face's row N below the line is never revealed) and none after the wipe.
TEST(ScreenSign, TheIntroRevealsAndWipesEveryTitlePixel) {
  ScreenRun run(ScreenGlobals(1000, 400), {}, nullptr, {"ＭＳ 明朝"});
  test::TestFont font(19, true);
  const std::u32string title = U"DO Vorez";       // 8 half-width characters, 9 pixels each
  const int left = ((1020 - 720) / 2) / 10 * 10;  // speed 1: a 1020-pixel board
  const int top = ((400 - 190) / 2) / 10 * 10;
  auto check = [&](bool wiped) {
    for (int ty = 0; ty <= 19; ++ty)
      for (int gx = 0; gx < 72; ++gx) {
        const bool lit =
            !wiped && ty < 19 && font.IsLit(title[static_cast<size_t>(gx / 9)], gx % 9, ty);
        ASSERT_EQ(ShownLamp(run, left + 10 * gx, top + 10 * ty), Lamp(lit ? 3 : 67))
            << (wiped ? "wiped" : "revealed") << " row " << ty << " column " << gx;
      }
  };
  for (int i = 0; i < 1 + 19; ++i) run.Tick();  // set-up, then title rows 18 up to 0
  check(false);
  run.RunIntro();
  check(true);
}

// A board that changes size (XScreenSaver's window grows, a monitor comes) is
// one scroll step wider than the new size and starts afresh: the same as a
// sign started at that size.
TEST(ScreenSign, ANewSizeStartsAfresh) {
  ScreenRun grown(ScreenGlobals(200, 150), {5, true, false});
  for (int i = 0; i < 5; ++i) grown.Tick();  // in the intro: no random draws yet
  grown.sign.Reshape(260, 170);
  EXPECT_EQ(grown.sign.placement().width, 280);  // speed 1: 20 pixels more
  EXPECT_EQ(grown.sign.placement().height, 170);
  MemoryWindow window(grown.sign.placement());
  grown.sign.Start(window.image());
  ScreenRun fresh(ScreenGlobals(260, 170), {5, true, false});
  for (int i = 0; i < 150; ++i) {
    grown.sign.Tick();
    fresh.Tick();
  }
  const PixelView a = window.image(), b = fresh.window.image();
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) ASSERT_EQ(a.Row(y)[x], b.Row(y)[x]) << x << "," << y;
  grown.sign.Reshape(-30, -5);  // no area left
  EXPECT_EQ(grown.sign.placement().width, 0);
  EXPECT_EQ(grown.sign.placement().height, 0);
}

TEST(ScreenSign, IntroLastsTwoNPlusFourTicksThenHandsOverToTheTicker) {
  ScreenRun run(ScreenGlobals(640, 480));
  EXPECT_EQ(run.delay, 100);  // Timer2
  // The title font is 14.25 points: 19 pixels at 96 dpi.
  EXPECT_EQ(run.RunIntro(), 2 * 19 + 4);
  EXPECT_EQ(run.delay, 50);  // Timer1
  EXPECT_EQ(run.s().textPart, 0);
  EXPECT_EQ(run.s().charIndex, 0);
  EXPECT_EQ(run.s().charWidth, 0);
  EXPECT_GT(run.s().glyphColumn, 0);
  // The title sits centred on the lamp grid; its top row is left for the first band.
  EXPECT_EQ(run.s().lineTop, ((480 - 190) / 2) / 10 * 10);
}

// A sign that asks for the waits it was given, then for none.
// A sign whose window has not arrived yet has nothing to draw on.
TEST(ScreenSign, ATickBeforeStartDrawsNothingAndAsksForNoMore) {
  const Globals g = ScreenGlobals(200, 100);
  MemoryWindow window(PlaceWindow(g));
  test::TestRasteriser text;
  test::MemEnv env;
  test::RecordingBoxes boxes;
  Messages messages(boxes);
  ScreenSign sign(g, window, text, env, messages, {});
  EXPECT_EQ(sign.Tick(), 0);
  EXPECT_EQ(window.presents, 0);
}

// The first band reaches from the title's top row to the first line: from the
// upper one's top to the lower one's bottom, and only the line itself when the
// two are the same. The line comes from the second draw of the generator:
// t = M × r′ + 1 rounded half to even, M = screenHeight − 10 · textHeight, line = t \ 10 × 10.
TEST(ScreenSign, FirstBandSpansTheTitleRowAndTheFirstLine) {
  const int textH = 32;  // 24 points at 96 dpi
  for (int height : {400, 768, 1000}) {
    const int titleTop = ((height - 190) / 2) / 10 * 10;
    const int m = height - 10 * textH;
    auto lineFor = [m](uint64_t seed) {
      Random r(seed);
      r.Next();  // the record (the built-in question: always 0)
      return static_cast<int>(std::nearbyint(m * r.Next() + 1)) / 10 * 10;
    };
    std::vector<uint64_t> seeds = {0, 1, 2, 3, 4};
    for (uint64_t seed = 5; seed < 5000; ++seed)
      if (lineFor(seed) == titleTop) {
        seeds.push_back(seed);  // a first line on the title's own row
        break;
      }
    for (uint64_t seed : seeds) {
      ScreenRun run(ScreenGlobals(40, height), {seed, true, true});
      run.RunIntro();
      run.Tick();
      const int line = lineFor(seed);
      EXPECT_EQ(run.window.lastTop, std::min(line, titleTop)) << height << " seed " << seed;
      EXPECT_EQ(run.window.lastRows, std::abs(line - titleTop) + 10 * textH)
          << height << " seed " << seed;
      if (line == titleTop) {
        EXPECT_EQ(run.window.lastRows, 10 * textH);
      }
    }
  }
}

// A title wider than the board starts left of it, at a negative titleX
// (halved with the quotient truncated toward zero); its left part is lost.
TEST(ScreenSign, TitleWiderThanTheBoardLosesItsLeftPart) {
  ScreenRun run(ScreenGlobals(290, 300));  // speed 1: a 310-pixel board
  for (int i = 0; i < 1 + 19; ++i) run.Tick();
  // "DO Vorez" is 8 half-width characters, 9 pixels each: 72 lamps. (310 − 720) / 2 =
  // −205, so the title starts at −200 and title column 20 is the board's first lamp.
  test::TestFont font(19);
  const std::u32string title = U"DO Vorez";
  const int top = ((300 - 190) / 2) / 10 * 10;
  for (int ty = 0; ty < 19; ++ty)
    for (int lamp = 0; lamp < 31; ++lamp) {
      const int column = 20 + lamp;
      const bool lit = font.IsLit(title[static_cast<size_t>(column / 9)], column % 9, ty);
      ASSERT_EQ(ShownLamp(run, 10 * lamp, top + 10 * ty), Lamp(lit ? 3 : 67))
          << "row " << ty << " lamp " << lamp;
    }
}

TEST(ScreenSign, TitleRevealLightsTitlePixelsInTheQuestionColour) {
  Settings s;
  s.questionColor = 2;
  ScreenRun run(ScreenGlobals(1000, 400, s));
  for (int i = 0; i < 1 + 19; ++i) run.Tick();  // set-up and every title row
  // Title "DO Vorez" in the test font: lamps lit exactly where its pixels are black.
  test::TestFont font(19);
  const Surface& lamps = LampBitmap();
  int lit = 0;
  const int left = ((run.s().screenWidth - 10 * font.TextWidth("DO Vorez")) / 2) / 10 * 10;
  const int top = run.s().lineTop;
  for (int ty = 0; ty < 19; ++ty) {
    int gx = 0;
    for (char32_t c : std::u32string(U"DO Vorez")) {
      for (int x = 0; x < font.CharWidth(c); ++x, ++gx) {
        Pixel p = run.window.screen().view().Row(top + 10 * ty + 4)[left + 10 * gx + 4];
        Pixel want = lamps.view().Row(4)[font.IsLit(c, x, ty) ? 35 + 4 : 67 + 4];
        ASSERT_EQ(p, want) << ty << "," << gx;
        lit += font.IsLit(c, x, ty);
      }
    }
  }
  EXPECT_GT(lit, 100);
}

// Feeds a one-record file and counts NextChar calls by watching the mode: a
// question of n characters and an answer of m take n + m + 2 calls, an empty
// one only its blank.
TEST(ScreenSign, RecordTakesNPlusMPlusTwoCharacters) {
  struct Case {
    const char* question;
    const char* answer;
    std::vector<int> modes;
    std::u32string chars;
  };
  const Case cases[] = {
      {"ＡＢＣ", "xy", {1, 1, 1, 2, 3, 3, 0}, U"ＡＢＣ\u3000xy\u3000"},
      {"", "xy", {2, 3, 3, 0}, U"\u3000xy\u3000"},
      {"ＡＢＣ", "", {1, 1, 1, 2, 0}, U"ＡＢＣ\u3000\u3000"},
      {"", "", {2, 0}, U"\u3000\u3000"},
  };
  for (const Case& c : cases) {
    test::MemEnv env;
    env.files["q.kxd"] = Record(c.question, c.answer);
    Settings s;
    s.questionFile = "q.kxd";
    ScreenRun run(ScreenGlobals(300, 200, s), {}, &env);
    run.RunIntro();
    std::vector<int> modes;
    std::u32string chars;
    for (size_t i = 0; i < 2 * c.modes.size(); ++i) {
      run.sign.NextChar();
      modes.push_back(run.s().textPart);
      chars += run.s().character;
    }
    std::vector<int> twice = c.modes;
    twice.insert(twice.end(), c.modes.begin(), c.modes.end());
    EXPECT_EQ(modes, twice) << c.question << "/" << c.answer;
    EXPECT_EQ(chars, c.chars + c.chars) << c.question << "/" << c.answer;
    EXPECT_EQ(run.sign.questions().recordCount(), 1);
  }
}

// floor(recordCount × r) reaches every record, the last one too, and each
// about as often as the others.
TEST(ScreenSign, EveryRecordIsChosenAboutEquallyOften) {
  for (int records : {2, 3, 7}) {
    test::MemEnv env;
    std::string file;
    for (int i = 0; i < records; ++i) file += Record(U32ToUtf8(std::u32string(1, U'Ａ' + i)), "");
    env.files["q.kxd"] = file;
    Settings s;
    s.questionFile = "q.kxd";
    ScreenRun run(ScreenGlobals(100, 400, s), {3, true, false}, &env);
    std::map<char32_t, int> seen;
    const int questions = 700 * records;
    for (int i = 0; i < questions; ++i) {
      run.sign.NextChar();  // the question's only character
      ++seen[run.s().character[0]];
      run.sign.NextChar();  // its blank
      run.sign.NextChar();  // the empty answer's blank
    }
    ASSERT_EQ(seen.size(), static_cast<size_t>(records));
    for (auto [c, n] : seen) {
      EXPECT_GT(n, 700 * 3 / 4) << records << " records, " << U32ToUtf8(std::u32string(1, c));
      EXPECT_LT(n, 700 * 5 / 4) << records << " records, " << U32ToUtf8(std::u32string(1, c));
    }
  }
}

// Lines start on lamp rows from 0 up to (M + 1) \ 10 × 10; on a screen lower
// than one line M is negative and lines start at 0 or above the top. Every
// row in that range comes up.
TEST(ScreenSign, NewLinesCoverEveryLampRowTheRangeAllows) {
  struct Case {
    int height;
    uint8_t size;
    int lowest, highest;
  };
  const Case cases[] = {
      {768, 0, 0, 550},   // textHeight 21: M = 558
      {768, 1, 0, 440},   // textHeight 32: M = 448
      {320, 1, 0, 0},     // M = 0
      {200, 1, -110, 0},  // M = −120: t from −119 to 1
  };
  test::MemEnv env;
  env.files["blank.kxd"] = Record("", "");  // two calls per question
  for (const Case& c : cases) {
    Settings s;
    s.questionFile = "blank.kxd";
    s.fontSize = c.size;
    ScreenRun run(ScreenGlobals(60, c.height, s), {11, true, false}, &env);
    std::set<int> tops;
    for (int i = 0; i < 5000; ++i) {
      run.sign.NextChar();
      tops.insert(run.s().lineTop);
      run.sign.NextChar();
    }
    std::set<int> want;
    for (int top = c.lowest; top <= c.highest; top += 10) want.insert(top);
    EXPECT_EQ(tops, want) << c.height << " high, size " << int(c.size);
  }
}

// How long each character stays, and which glyph columns reach the sign.
TEST(ScreenSign, CharacterStaysFloorOfWidthMinusOneOverStepPlusOneTicks) {
  for (uint8_t spd = 0; spd < 3; ++spd) {
    ScreenRun run(ScreenGlobals(400, 300, Speed(spd)));
    run.RunIntro();
    const int step = 3 - spd;
    run.Tick();  // first character of the built-in question (full-width)
    const int w = run.s().charWidth + 1;
    int ticks = 1;
    std::u32string first = run.s().character;
    while (true) {
      run.Tick();
      if (run.s().glyphColumn == step) break;  // a new character was taken
      ++ticks;
    }
    EXPECT_EQ(ticks, (w - 1) / step + 1) << "speed " << int(spd);
    EXPECT_NE(run.s().character, first);
  }
}

// Every tick feeds three lamps at the entry column lastColumnX − 10 · scrollStep,
// showing the glyph columns after the ones already fed, on every lamp row of
// the line and on the row below it. On a 400-pixel screen the board is
// 400 + 10 · scrollStep wide and the entry column is 390 at every speed. The
// tall face lights the glyph's first and last rows too; at 90 dpi the glyph
// canvas is 45 × 38 pixels and the largest font 43 pixels high, so its lowest
// glyph rows are cut at the canvas's edge.
TEST(ScreenSign, FeedShowsTheNextThreeGlyphColumnsAtEverySpeed) {
  struct Case {
    const char* face;
    double dpi;
    uint8_t size;
    int em, canvasW, canvasH;
  };
  const Case cases[] = {
      {"ＭＳ ゴシック", 96, 1, 32, 49, 41},  // 24 points
      {test::kTallFace, 96, 1, 32, 49, 41},
      {"ＭＳ ゴシック", 90, 2, 43, 45, 38},  // 34 points: (2 + 2) × 8 × 16 \ 15
  };
  for (const Case& c : cases) {
    for (uint8_t spd = 0; spd < 3; ++spd) {
      Settings s = Speed(spd);
      s.fontFace = c.face;
      s.fontSize = c.size;
      PlatformFacts f;
      f.virtualWidth = f.virtualHeight = 400;
      f.dpiX = f.dpiY = c.dpi;
      // 400 high: the first line starts at most at 80, above the title's row
      // (100 or more), so the first band holds the whole line and the row below it.
      ScreenRun run(DecideStartup("/s", f, [&] { return Result<Settings>(s); }).globals);
      run.RunIntro();
      const int board = 400 + 10 * (3 - spd);
      test::TestFont font(c.em, c.face == std::string(test::kTallFace));
      for (int t = 0; t < 40; ++t) {
        const int fed = run.s().glyphColumn > run.s().charWidth ? 0 : run.s().glyphColumn;
        run.Tick();
        const char32_t ch = run.s().character[0];
        for (int r = 0; r <= c.em; ++r) {
          const int y = run.s().lineTop + 10 * r;
          if (y < 0 || y + 4 >= 400) continue;
          for (int j = 0; j < 3; ++j) {
            const int x = 390 + 10 * j, column = fed + 1 + j;
            if (x + 4 >= board) continue;
            const bool lit = font.IsLit(ch, column, r) && column < c.canvasW && r < c.canvasH;
            ASSERT_EQ(ShownLamp(run, x, y), Lamp(lit ? 3 : 67))
                << c.face << " " << c.dpi << " dpi, speed " << int(spd) << " tick " << t << " row "
                << r << " lamp " << j;
          }
        }
      }
    }
  }
}

// The rows presented or scrolled lie in the band from the upper to the lower
// of the current and the previous line; the plain algorithm presents the
// whole band.
TEST(ScreenSign, OnlyTheBandReachesTheWindow) {
  for (bool plain : {true, false}) {
    ScreenRun run(ScreenGlobals(300, 400), {1, true, plain});
    run.RunIntro();
    int previous = 0, line = run.s().lineTop;  // the title's top row
    const int lineRows = 10 * 32;
    for (int i = 0; i < 300; ++i) {
      const int before = run.window.presents + run.window.moves;
      const bool newQuestion = run.s().textPart == 0 && run.s().glyphColumn > run.s().charWidth;
      run.window.ResetTouched();
      run.Tick();
      if (newQuestion) {
        previous = line;
        line = run.s().lineTop;
      }
      if (run.window.presents + run.window.moves == before) continue;  // nothing changed
      const int top = std::min(previous, line), bottom = std::max(previous, line) + lineRows;
      EXPECT_GE(run.window.touchedTop, top);
      EXPECT_LE(run.window.touchedBottom, bottom);
      if (plain) {
        EXPECT_EQ(run.window.lastTop, top);
        EXPECT_EQ(run.window.lastRows, bottom - top);
      }
    }
  }
}

TEST(ScreenSign, EndsOnAnyPointerOrCaretMoveAtTheNextTickAndAtOnceOnInput) {
  enum What { kNothing, kPointer, kCaret, kClick, kKey };
  for (What w : {kNothing, kPointer, kCaret, kClick, kKey}) {
    ScreenRun run(ScreenGlobals(200, 100));
    run.Tick();
    if (w == kPointer) run.window.cursor.x += 1;
    if (w == kCaret) run.window.caret.y -= 1;
    if (w == kClick) {
      EXPECT_FALSE(run.sign.Input(SignInput::kClick));
    }
    if (w == kKey) {
      EXPECT_FALSE(run.sign.Input(SignInput::kKey));
    }
    EXPECT_EQ(run.s().phase == ScreenSign::Phase::kOver, w == kClick || w == kKey) << w;
    const int outputs = run.window.presents + run.window.moves;
    run.Tick();
    EXPECT_EQ(run.delay == 0, w != kNothing) << w;  // a tick of an ended sign asks for no more
    if (w != kNothing) {
      EXPECT_EQ(run.window.presents + run.window.moves, outputs);  // no drawing once it has ended
    }
  }
}

TEST(ScreenSign, InsideXScreenSaverInputIsTheDaemonsBusiness) {
  ScreenRun run(ScreenGlobals(200, 100), {0, false, false});
  run.window.cursor.x += 5;
  EXPECT_TRUE(run.sign.Input(SignInput::kKey));
  run.Tick();
  EXPECT_GT(run.delay, 0);
}

TEST(ScreenSign, MissingQuestionFileShowsTheBoxAndRunsTheBuiltinQuestion) {
  Settings s;
  s.questionFile = "gone.kxd";
  ScreenRun run(ScreenGlobals(200, 100, s));
  ASSERT_EQ(run.boxes.shown.size(), 1u);
  EXPECT_EQ(run.boxes.shown[0].caption, "File読込Error");
  EXPECT_TRUE(run.sign.questions().builtin());
}

TEST(ScreenSign, StoredValuesOutOfRangeStayInBounds) {
  Settings s;
  s.questionColor = 9;
  s.answerColor = 255;
  s.fontSize = 7;
  s.scrollSpeed = 200;
  ScreenRun run(ScreenGlobals(320, 240, s));
  EXPECT_EQ(run.s().questionLampX, 3);  // the question's default, green
  EXPECT_EQ(run.s().answerLampX, 19);   // the answer's default, orange
  EXPECT_EQ(run.g.scrollStep, 1);
  for (int i = 0; i < 600; ++i) run.Tick();
  EXPECT_EQ(run.delay, 50);
}

// A stored font size above 2 is drawn at the largest size, pixel for pixel:
// at (7 + 2) × 8 points the glyphs would be larger than the glyph canvas and
// no lamp would ever light.
TEST(ScreenSign, FontSizesAboveTheLargestDrawAsTheLargest) {
  auto run = [](uint8_t size) {
    Settings s;
    s.fontSize = size;
    ScreenRun r(ScreenGlobals(320, 240, s));
    r.RunIntro();
    for (int i = 0; i < 300; ++i) r.Tick();
    const PixelView v = r.window.image();
    std::vector<Pixel> pixels;
    for (int y = 0; y < v.height; ++y) pixels.insert(pixels.end(), v.Row(y), v.Row(y) + v.width);
    return std::pair{r.s().textHeight, pixels};
  };
  const auto largest = run(2);
  for (uint8_t size : {3, 7, 255}) EXPECT_TRUE(run(size) == largest) << int{size};
}

TEST(ScreenSign, TinyAndNarrowScreensDoNotBreak) {
  for (auto [w, h] : {std::pair{1, 1}, {5, 300}, {300, 5}, {0, 0}}) {
    ScreenRun run(ScreenGlobals(w, h));
    for (int i = 0; i < 200; ++i) run.Tick();
  }
}

// The ring back buffer against the one that moves every pixel: the same window
// after every tick, over thousands of ticks, at several sizes and all speeds.
TEST(ScreenSign, RingBackBufferShowsExactlyWhatThePlainOneShows) {
  const std::pair<int, int> sizes[] = {{320, 240}, {329, 120}, {101, 333}, {1021, 90}, {35, 60}};
  test::MemEnv env;
  std::string file;
  for (const char* q :
       {"短い", "ｶﾀｶﾅ and ASCII mixed", "長い問題文がここに入ります。全角の文字が続きます。", ""}) {
    std::string b = cp932::Encode(q), a = cp932::Encode("答え");
    file += b + std::string(288 - b.size(), ' ') + a + std::string(60 - a.size(), ' ') + " \r\n";
  }
  env.files["q.kxd"] = file;
  for (auto [w, h] : sizes) {
    for (uint8_t spd = 0; spd < 3; ++spd) {
      Settings s = Speed(spd);
      s.questionFile = "q.kxd";
      s.fontSize = static_cast<uint8_t>(spd);
      ScreenRun ring(ScreenGlobals(w, h, s), {42, true, false}, &env);
      ScreenRun plain(ScreenGlobals(w, h, s), {42, true, true}, &env);
      for (int t = 0; t < 3000; ++t) {
        ring.Tick();
        plain.Tick();
        ASSERT_TRUE(test::SameScreen(ring.window.screen(), plain.window.screen(), w))
            << w << "x" << h << " speed " << int(spd) << " tick " << t;
      }
    }
  }
}

// On a wide screen short questions leave their text on the screen after
// their line has left the band (the screen stops following it while the
// buffer goes on scrolling it); when a later line brings those rows back into
// the band they are sent whole, never scrolled from what the screen shows.
TEST(ScreenSign, RowsThatComeBackIntoTheBandAreSentWhole) {
  test::MemEnv env;
  for (const char* q : {"あ", "い", "う"}) env.files["q.kxd"] += Record(q, "え");
  for (uint8_t spd : {0, 2}) {
    Settings s = Speed(spd);
    s.questionFile = "q.kxd";
    s.fontSize = 0;
    ScreenRun fast(ScreenGlobals(1800, 230, s), {7, true, false}, &env);
    ScreenRun plain(ScreenGlobals(1800, 230, s), {7, true, true}, &env);
    int lines = 0;
    for (int t = 0; t < 800; ++t) {
      const int line = fast.s().lineTop;
      fast.Tick();
      plain.Tick();
      lines += fast.s().lineTop != line;
      ASSERT_TRUE(test::SameScreen(fast.window.screen(), plain.window.screen(), 1800))
          << "speed " << int(spd) << " tick " << t;
    }
    EXPECT_GT(lines, 5) << "speed " << int(spd);  // many lines, at several heights
  }
}

}  // namespace
}  // namespace dovorez

namespace dovorez {
namespace {

// Every stored number at values the settings window never writes: the
// full-screen sign, the preview and the settings model run without reading or
// writing outside any array or surface (the asan preset proves it).
TEST(OutOfRange, EveryNumericSettingAtOddValuesRunsEverywhere) {
  for (int key = 0; key < 4; ++key) {
    for (int value : {0, 3, 4, 7, 9, 200, 255}) {
      Settings s;
      uint8_t* field[] = {&s.questionColor, &s.answerColor, &s.fontSize, &s.scrollSpeed};
      *field[key] = static_cast<uint8_t>(value);
      test::ScreenRun screen(test::ScreenGlobals(320, 240, s));
      for (int i = 0; i < 400; ++i) screen.Tick();
      test::PreviewRun preview(test::PreviewGlobals(152, 112, s));
      for (int i = 0; i < 300; ++i) preview.Tick();
      Globals g = test::ScreenGlobals(320, 240, s);
      test::MemEnv env;
      test::MemStore store;
      test::RecordingBoxes boxes;
      Messages messages(boxes);
      test::TestFont font(13);
      SettingsModel model(g, env, messages, store, font, SystemColors{});
      model.Load({{"IPAGothic", false, true}});
      model.ColorClick(0, 200);
      model.SpeedClick(-50);
      model.SizeClick(value);
      ASSERT_EQ(model.Ok(""), SettingsModel::OkOutcome::kSaved);
      // The clicks chose colour 3 and speed 0; anything not clicked is stored as it was.
      const char* names[] = {"Que Color", "Ans Color", "Font Size", "ScrollSpd"};
      const std::string want = key == 0 ? "3" : key == 3 ? "0" : std::to_string(value);
      EXPECT_EQ(store.values[names[key]], want) << names[key] << "=" << value;
    }
  }
}

}  // namespace
}  // namespace dovorez
