// The full-screen sign: placement arithmetic, the background, the intro, the
// ticker's feed and band, what ends it, and the fast back buffer held to the
// plain one pixel for pixel.
#include <gtest/gtest.h>

#include <cstring>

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
  s.bytScrollSpd = spd;
  return s;
}

TEST(InitSurface, WindowReachesOneScrollStepBeyondTheScreen) {
  EXPECT_EQ(PlaceWindow(ScreenGlobals(1024, 768, Speed(1))).width, 1044);
  EXPECT_EQ(PlaceWindow(ScreenGlobals(1024, 768, Speed(1))).height, 768);
  EXPECT_EQ(PlaceWindow(ScreenGlobals(1024, 768, Speed(2))).width, 1034);
  EXPECT_EQ(PlaceWindow(ScreenGlobals(1024, 768, Speed(0))).width, 1054);
  EXPECT_EQ(PlaceWindow(test::PreviewGlobals(152, 112)).width, 152);
  EXPECT_EQ(PlaceWindow(test::PreviewGlobals(152, 112)).height, 112);
  Globals g = ScreenGlobals(1024, 768);
  EXPECT_EQ(GlyphCanvasSize(g).width, 49);
  EXPECT_EQ(GlyphCanvasSize(g).height, 41);
  EXPECT_EQ(TitleCanvasSize(g).width, 80);
  EXPECT_EQ(TitleCanvasSize(g).height, 100);
}

TEST(ScreenSign, RightColumnAndColourTiles) {
  const std::pair<int, int> widths[] = {{1024, 1030}, {1020, 1030}, {1029, 1030}, {1030, 1040}};
  for (auto [screen, right] : widths) {
    ScreenRun run(ScreenGlobals(screen, 40, Speed(1)));
    EXPECT_EQ(run.s().lngRightX, right) << run.s().lngScrW;
  }
  Settings s;
  s.bytQueColor = 2;
  s.bytAnsColor = 3;
  ScreenRun run(ScreenGlobals(100, 50, s));
  EXPECT_EQ(run.s().lngQueDot, 35);
  EXPECT_EQ(run.s().lngAnsDot, 51);
}

TEST(ScreenSign, FirstFrameIsUnlitLampsEverywhere) {
  ScreenRun run(ScreenGlobals(97, 64));
  EXPECT_EQ(run.window.presents, 0);  // nothing reaches the window before the first tick
  run.Tick();
  const Surface& lamps = LampBitmap();
  PixelView shown = run.window.screen().view();
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x)
      ASSERT_EQ(shown.Row(y)[x], lamps.view().Row(y % 10)[67 + x % 10]) << x << "," << y;
}

TEST(ScreenSign, IntroLastsTwoNPlusFourTicksThenHandsOverToTheTicker) {
  ScreenRun run(ScreenGlobals(640, 480));
  EXPECT_EQ(run.delay, 100);  // Timer2
  // The title font is 14.25 points: 19 pixels at 96 dpi.
  EXPECT_EQ(run.RunIntro(), 2 * 19 + 4);
  EXPECT_EQ(run.delay, 50);  // Timer1
  EXPECT_EQ(run.s().bytMode, 0);
  EXPECT_EQ(run.s().lngCharPos, 0);
  EXPECT_EQ(run.s().lngCharW, 0);
  EXPECT_GT(run.s().lngColPos, 0);
  // The title sits centred on the lamp grid; its top row is left for the first band.
  EXPECT_EQ(run.s().lngLineTop, ((480 - 190) / 2) / 10 * 10);
  const int titleTop = run.s().lngLineTop;
  run.Tick();
  EXPECT_EQ(run.s().lngUpdTop, std::min(titleTop, run.s().lngLineTop));
  EXPECT_EQ(run.s().lngUpdH, std::abs(run.s().lngLineTop - titleTop) + 10 * run.s().lngTextH);
}

TEST(ScreenSign, TitleRevealLightsTitlePixelsInTheQuestionColour) {
  Settings s;
  s.bytQueColor = 2;
  ScreenRun run(ScreenGlobals(1000, 400, s));
  for (int i = 0; i < 1 + 19; ++i) run.Tick();  // set-up and every title row
  // Title "DO Vorez" in the test font: lamps lit exactly where its pixels are black.
  test::TestFont font(19);
  const Surface& lamps = LampBitmap();
  int lit = 0;
  const int left = ((run.s().lngScrW - 10 * font.TextWidth("DO Vorez")) / 2) / 10 * 10;
  const int top = run.s().lngLineTop;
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

// Feeds a one-record file and counts NextChar calls by watching the mode.
TEST(ScreenSign, RecordTakesNPlusMPlusTwoCharacters) {
  test::MemEnv env;
  std::string q = cp932::Encode("ＡＢＣ"), a = cp932::Encode("xy");
  env.files["q.kxd"] =
      q + std::string(288 - q.size(), ' ') + a + std::string(60 - a.size(), ' ') + " \r\n";
  Settings s;
  s.strFilePath = "q.kxd";
  ScreenRun run(ScreenGlobals(300, 200, s), {}, &env);
  run.RunIntro();
  std::vector<int> modes;
  std::u32string chars;
  for (int i = 0; i < 2 * (3 + 2 + 2); ++i) {
    run.sign.NextChar();
    modes.push_back(run.s().bytMode);
    chars += run.s().strChar;
  }
  EXPECT_EQ(modes, (std::vector<int>{1, 1, 1, 2, 3, 3, 0, 1, 1, 1, 2, 3, 3, 0}));
  EXPECT_EQ(chars, U"ＡＢＣ\u3000xy\u3000ＡＢＣ\u3000xy\u3000");
  EXPECT_EQ(run.sign.questions().intQueCount(), 1);
}

TEST(ScreenSign, NewLinesAreLampRowsWithinTheScreen) {
  ScreenRun run(ScreenGlobals(300, 768));
  run.RunIntro();
  const int m = 768 - 10 * run.s().lngTextH;
  for (int i = 0; i < 300; ++i) {
    while (run.s().bytMode != 0) run.sign.NextChar();
    run.sign.NextChar();
    EXPECT_EQ(run.s().lngLineTop % 10, 0);
    EXPECT_GE(run.s().lngLineTop, 0);
    EXPECT_LE(run.s().lngLineTop, m + 1);
    EXPECT_EQ(run.s().lngQueNo, 0);  // built-in question
  }
}

// How long each character stays, and which glyph columns reach the sign.
TEST(ScreenSign, CharacterStaysFloorOfWidthMinusOneOverStepPlusOneTicks) {
  for (uint8_t spd = 0; spd < 3; ++spd) {
    ScreenRun run(ScreenGlobals(400, 300, Speed(spd)));
    run.RunIntro();
    const int step = 3 - spd;
    run.Tick();  // first character of the built-in question (full-width)
    const int w = run.s().lngCharW + 1;
    int ticks = 1;
    std::u32string first = run.s().strChar;
    while (true) {
      run.Tick();
      if (run.s().lngColPos == step) break;  // a new character was taken
      ++ticks;
    }
    EXPECT_EQ(ticks, (w - 1) / step + 1) << "speed " << int(spd);
    EXPECT_NE(run.s().strChar, first);
  }
}

TEST(ScreenSign, FeedShowsTheNextThreeGlyphColumnsAtTheEntryColumn) {
  ScreenRun run(ScreenGlobals(400, 300, Speed(0)));
  run.RunIntro();
  const Surface& lamps = LampBitmap();
  test::TestFont font(32);  // 24 points at 96 dpi
  for (int t = 0; t < 40; ++t) {
    int colPos = run.s().lngColPos > run.s().lngCharW ? 0 : run.s().lngColPos;
    run.Tick();
    char32_t c = run.s().strChar[0];
    const int entry = run.s().lngRightX - 30;
    for (int r = 0; r <= run.s().lngTextH; ++r) {
      int y = run.s().lngLineTop + 10 * r;
      if (y + 4 >= run.s().lngScrH || y < run.s().lngUpdTop ||
          y >= run.s().lngUpdTop + run.s().lngUpdH)
        continue;
      for (int j = 0; j < 3; ++j) {
        bool lit = font.IsLit(c, colPos + 1 + j, r) && colPos + 1 + j < 49 && r < 41;
        Pixel want = lamps.view().Row(4)[(lit ? 3 : 67) + 4];
        ASSERT_EQ(run.window.screen().view().Row(y + 4)[entry + 10 * j + 4], want)
            << "tick " << t << " row " << r << " lamp " << j;
      }
    }
  }
}

TEST(ScreenSign, OnlyTheBandReachesTheWindow) {
  for (bool plain : {true, false}) {
    ScreenRun run(ScreenGlobals(300, 400), {1, true, plain});
    run.RunIntro();
    for (int i = 0; i < 300; ++i) {
      int before = run.window.presents;
      run.Tick();
      if (run.window.presents == before) continue;  // nothing in the band changed
      EXPECT_GE(run.window.lastTop, run.s().lngUpdTop);
      EXPECT_LE(run.window.lastTop + run.window.lastRows, run.s().lngUpdTop + run.s().lngUpdH);
      if (plain) {
        EXPECT_EQ(run.window.lastRows, run.s().lngUpdH);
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
    int presents = run.window.presents;
    run.Tick();
    EXPECT_EQ(run.delay == 0, w != kNothing) << w;  // a tick of an ended sign asks for no more
    if (w != kNothing) {
      EXPECT_EQ(run.window.presents, presents);  // no drawing once it has ended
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
  s.strFilePath = "gone.kxd";
  ScreenRun run(ScreenGlobals(200, 100, s));
  ASSERT_EQ(run.boxes.shown.size(), 1u);
  EXPECT_EQ(run.boxes.shown[0].caption, "File読込Error");
  EXPECT_TRUE(run.sign.questions().builtin());
}

TEST(ScreenSign, StoredValuesOutOfRangeStayInBounds) {
  Settings s;
  s.bytQueColor = 9;
  s.bytAnsColor = 255;
  s.bytFontSize = 7;
  s.bytScrollSpd = 200;
  ScreenRun run(ScreenGlobals(320, 240, s));
  EXPECT_EQ(run.s().lngQueDot, 3);   // the question's default, green
  EXPECT_EQ(run.s().lngAnsDot, 19);  // the answer's default, orange
  EXPECT_EQ(run.g.lngStep, 1);
  for (int i = 0; i < 600; ++i) run.Tick();
  EXPECT_EQ(run.delay, 50);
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
      s.strFilePath = "q.kxd";
      s.bytFontSize = static_cast<uint8_t>(spd);
      ScreenRun ring(ScreenGlobals(w, h, s), {42, true, false}, &env);
      ScreenRun plain(ScreenGlobals(w, h, s), {42, true, true}, &env);
      const PixelView a = ring.window.screen().view(), b = plain.window.screen().view();
      for (int t = 0; t < 3000; ++t) {
        ring.Tick();
        plain.Tick();
        ASSERT_EQ(std::memcmp(a.data, b.data, sizeof(Pixel) * a.pitch * a.height), 0)
            << w << "x" << h << " speed " << int(spd) << " tick " << t;
      }
    }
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
      uint8_t* field[] = {&s.bytQueColor, &s.bytAnsColor, &s.bytFontSize, &s.bytScrollSpd};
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
