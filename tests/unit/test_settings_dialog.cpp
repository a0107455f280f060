// The settings window's model: layout and its scale, version line, pickers,
// keys, font list, OK check, file choice, what OK and Cancel store, and the
// pictures it reads from the embedded files.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <deque>
#include <set>

#include "base/numeric.h"
#include "display/bitmap.h"
#include "questions/cp932.h"
#include "resources/embedded.h"
#include "resources/strings.h"
#include "settings_dialog/layout.h"
#include "settings_dialog/pictures.h"
#include "settings_dialog/settings_model.h"
#include "support/test_raster.h"
#include "support/test_support.h"
#ifdef _WIN32
#include <windows.h>
#endif

namespace dovorez {
namespace {

constexpr int kDpis[] = {96, 120, 144, 168, 192};

bool SamePixels(PixelView a, PixelView b) {
  if (a.width != b.width || a.height != b.height) return false;
  for (int y = 0; y < a.height; ++y)
    if (!std::equal(a.Row(y), a.Row(y) + a.width, b.Row(y))) return false;
  return true;
}

TEST(DialogScale, LengthsRoundHalfToEvenAndPixelsMapBackToTheColumnTheyShow) {
  struct Case {
    int dpi, at96, px;
  };
  for (Case c : std::vector<Case>{{96, 490, 490},
                                  {120, 490, 612},
                                  {120, 2, 2},
                                  {120, 6, 8},
                                  {144, 3, 4},
                                  {144, 5, 8},
                                  {192, 310, 620},
                                  {0, 7, 7}})
    EXPECT_EQ(DialogScale(c.dpi).Px(c.at96), c.px) << c.dpi << " " << c.at96;
  // The device columns showing 96-dpi column 15 at 2x are 30 and 31.
  EXPECT_EQ(DialogScale(192).Unscaled(31), 15);
  EXPECT_EQ(DialogScale(192).Unscaled(32), 16);
  EXPECT_EQ(DialogScale(96).Unscaled(15), 15);
  // At 125 % four columns become five: 0, 1, 2, 2, 3.
  std::vector<int> at120;
  for (int px = 0; px < 5; ++px) at120.push_back(DialogScale(120).Unscaled(px));
  EXPECT_EQ(at120, (std::vector<int>{0, 1, 2, 2, 3}));
}

// The pixel under each pixel's centre, computed in floating point, for
// pixels on both sides of the origin; a dpi under 24 is taken for 96.
TEST(DialogScale, UnscaledIsThePixelUnderTheCentreAndOddDpisFallBack) {
  for (int dpi : {96, 120, 144, 168, 192, 24, 400})
    for (int px = -300; px <= 300; ++px)
      ASSERT_EQ(DialogScale(dpi).Unscaled(px),
                static_cast<int>(std::floor((px + 0.5) * 96.0 / dpi)))
          << px << " at " << dpi;
  for (auto [asked, used] : {std::pair{24, 24}, {23, 96}, {0, 96}, {-120, 96}, {97, 97}})
    EXPECT_EQ(DialogScale(asked).dpi(), used) << asked;
}

// A picture of distinct pixels scaled into views of several sizes: each
// pixel shows the source pixel under its centre, clamped to the picture's
// edges; a source of no size leaves the view as it was.
TEST(DialogScale, ScalePictureShowsThePixelUnderEachCentre) {
  Surface src(5, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) src.view().Row(y)[x] = Rgb(10 * x, 10 * y, 1);
  for (int dpi : {96, 120, 192})
    for (auto [w, h] : {std::pair{5, 4}, {12, 9}, {3, 2}}) {
      const DialogScale scale(dpi);
      Surface dst(w, h);
      ScalePicture(dst.view(), src.view(), scale);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const int sx = std::clamp(static_cast<int>(std::floor((x + 0.5) * 96.0 / dpi)), 0, 4);
          const int sy = std::clamp(static_cast<int>(std::floor((y + 0.5) * 96.0 / dpi)), 0, 3);
          ASSERT_EQ(dst.view().Row(y)[x], src.view().Row(sy)[sx])
              << x << "," << y << " of " << w << "x" << h << " at " << dpi;
        }
    }
  Surface one(1, 1, Rgb(7, 7, 7)), dst(3, 3, kWhite);
  ScalePicture(dst.view(), one.view(), DialogScale(192));
  EXPECT_EQ(dst.view().Row(2)[2], Rgb(7, 7, 7));
  for (auto [w, h] : {std::pair{0, 3}, {3, 0}}) {
    Surface empty(w, h), kept(3, 3, kWhite);
    ScalePicture(kept.view(), empty.view(), DialogScale(96));
    EXPECT_EQ(kept.view().Row(1)[1], kWhite) << w << "x" << h;
  }
}

TEST(Layout, TheWholeWindowScalesAlikeAndIsTheTableAt96Dpi) {
  const auto& layout = SettingsLayout();
  EXPECT_EQ(layout.size(), 22u);
  for (size_t i = 0; i < layout.size(); ++i) EXPECT_EQ(layout[i].tab, static_cast<int>(i));
  EXPECT_EQ(ScaledRect(FindControl("txtFilePath"), DialogScale(96)), (Rect{16, 24, 437, 43}));
  EXPECT_EQ(ScaledRect(FindControl("picColorType(1)"), DialogScale(96)),
            (Rect{232, 116, 302, 137}));
  EXPECT_EQ(ScaledRect(FindControl("picSpeed"), DialogScale(192)), (Rect{672, 264, 914, 346}));
  EXPECT_EQ(ScaledRect(FindControl("Label1(0)"), DialogScale(120)), (Rect{20, 10, 91, 30}));
  for (int dpi : kDpis) {
    const DialogScale scale(dpi);
    for (const Control& a : layout) {
      const Rect ra = ScaledRect(a, scale);
      if (a.width == 0) continue;  // the link, sized to its text
      EXPECT_GE(ra.left, 0);
      EXPECT_LE(ra.right, scale.Px(kSettingsWidth)) << a.name << " at " << dpi;
      EXPECT_LE(ra.bottom, scale.Px(kSettingsHeight)) << a.name << " at " << dpi;
      if (!a.container.empty()) {
        const Rect f = ScaledRect(FindControl(a.container), scale);
        EXPECT_TRUE(ra.left >= f.left && ra.top >= f.top && ra.right <= f.right &&
                    ra.bottom <= f.bottom)
            << a.name << " leaves its frame at " << dpi;
      }
      for (const Control& b : layout) {
        if (&a == &b || b.width == 0 || a.container == b.name || b.container == a.name) continue;
        const Rect rb = ScaledRect(b, scale);
        const bool overlap =
            ra.left < rb.right && rb.left < ra.right && ra.top < rb.bottom && rb.top < ra.bottom;
        EXPECT_FALSE(overlap) << a.name << " overlaps " << b.name << " at " << dpi;
      }
    }
  }
}

// Every control where the window's design puts it: kind, container,
// position and size at 96 dpi (inside a frame, from the frame's corner),
// caption and tab order, as the design's table gives them; twice the pixels
// at 192 dpi. Two cells differ from the design on purpose (see layout.cpp):
// "ファイル" is 16 high, not 17, and the size buttons are 40 wide, not 41.
TEST(Layout, EveryControlWhereTheDesignPutsIt) {
  using K = ControlKind;
  struct Row {
    const char* name;
    K kind;
    const char* in;
    int left, top, width, height;
    std::string caption;
  };
  const Row design[] = {
      {"Label1(0)", K::kLabel, "", 16, 8, 57, 16, "ファイル"},
      {"txtFilePath", K::kTextBox, "", 16, 24, 421, 19, "Text1"},
      {"cmdFileOpen", K::kPictureButton, "", 440, 24, 25, 21, ""},
      {"Label1(3)", K::kLabel, "", 16, 56, 65, 13, "フォント"},
      {"lstFontList", K::kListBox, "", 16, 72, 153, 160, ""},
      {"Frame1(0)", K::kFrame, "", 184, 60, 133, 93, "色"},
      {"Label1(4)", K::kLabel, "Frame1(0)", 12, 28, 29, 17, "問題"},
      {"picColorType(0)", K::kPictureBox, "Frame1(0)", 48, 24, 70, 21, ""},
      {"Label1(5)", K::kLabel, "Frame1(0)", 12, 60, 29, 17, "解答"},
      {"picColorType(1)", K::kPictureBox, "Frame1(0)", 48, 56, 70, 21, ""},
      {"Frame1(1)", K::kFrame, "", 328, 60, 137, 41, "サイズ"},
      {"optFontSiza(0)", K::kOptionButton, "Frame1(1)", 12, 20, 40, 13, "小"},
      {"optFontSiza(1)", K::kOptionButton, "Frame1(1)", 52, 20, 40, 13, "中"},
      {"optFontSiza(2)", K::kOptionButton, "Frame1(1)", 92, 20, 40, 13, "大"},
      {"Frame1(2)", K::kFrame, "", 328, 112, 137, 65, "スピード"},
      {"picSpeed", K::kPictureBox, "Frame1(2)", 8, 20, 121, 41, ""},
      {"Label1(1)", K::kLabel, "", 184, 176, 89, 13, "Fontサンプル"},
      {"lblFontStyle", K::kLabel, "", 184, 192, 281, 41, "Aaあぁアァ亜宇"},
      {"cmdButton(1)", K::kButton, "", 336, 248, 57, 25, "ＯＫ"},
      {"cmdButton(0)", K::kButton, "", 408, 248, 57, 25, "ｷｬﾝｾﾙ"},
      {"lblURL", K::kLink, "", 56, 262, 0, 0, LoadResString(kStrHomePage)},
      {"picIcon", K::kPictureBox, "", 16, 248, 32, 32, ""},
  };
  ASSERT_EQ(SettingsLayout().size(), std::size(design));
  int tab = 0;
  for (const Row& r : design) {
    const Control& c = SettingsLayout()[static_cast<size_t>(tab)];
    EXPECT_EQ(c.name, r.name) << "tab " << tab;
    EXPECT_EQ(c.tab, tab) << r.name;
    EXPECT_EQ(c.kind, r.kind) << r.name;
    EXPECT_EQ(c.container, r.in) << r.name;
    EXPECT_EQ(c.caption, r.caption) << r.name;
    int left = r.left, top = r.top;
    for (const Row& frame : design)
      if (std::string(frame.name) == r.in) left += frame.left, top += frame.top;
    EXPECT_EQ(ScaledRect(c, DialogScale(96)), (Rect{left, top, left + r.width, top + r.height}))
        << r.name;
    EXPECT_EQ(ScaledRect(c, DialogScale(192)),
              (Rect{2 * left, 2 * top, 2 * (left + r.width), 2 * (top + r.height)}))
        << r.name;
    ++tab;
  }
}

// Control names are the program's own; one not in the table stops the
// program at once rather than handing out another control.
TEST(LayoutDeathTest, ANameNotInTheTableStops) {
  EXPECT_EQ(ControlIndex("picIcon"), 21);
#ifdef _WIN32
  EXPECT_EXIT(ControlIndex("picIcon(1)"), testing::ExitedWithCode(3), "");  // abort()
#else
  EXPECT_EXIT(ControlIndex("picIcon(1)"), testing::KilledBySignal(SIGABRT), "");
#endif
}

TEST(Layout, TheLinkEndsLeftOfOkAtEveryScale) {
  for (int dpi : kDpis) {
    const DialogScale scale(dpi);
    const Rect ok = ScaledRect(FindControl("cmdButton(1)"), scale);
    const Rect longText = LinkRect(scale, 5000, scale.Px(13));
    EXPECT_LT(longText.right, ok.left) << dpi;
    EXPECT_EQ(longText.left, scale.Px(56));
    EXPECT_EQ(longText.top, scale.Px(262));
    EXPECT_EQ(LinkRect(scale, 100, 13).right, scale.Px(56) + 100);  // a short text keeps its width
  }
  // At 96 dpi: from (56, 262), as wide and high as its text, ending at 328
  // at the most (8 pixels left of OK); a text of no size gives no area.
  EXPECT_EQ(LinkRect(DialogScale(96), 100, 13), (Rect{56, 262, 156, 275}));
  EXPECT_EQ(LinkRect(DialogScale(96), 5000, 13), (Rect{56, 262, 328, 275}));
  EXPECT_EQ(LinkRect(DialogScale(96), -5, -2), (Rect{56, 262, 56, 262}));
  EXPECT_EQ(LinkRect(DialogScale(192), 5000, 26), (Rect{112, 524, 656, 550}));
}

// The window is 490 x 310 pixels at 96 dpi, and scales like its controls.
TEST(Layout, WindowSize) {
  EXPECT_EQ(DialogScale(96).Px(kSettingsWidth), 490);
  EXPECT_EQ(DialogScale(96).Px(kSettingsHeight), 310);
  EXPECT_EQ(DialogScale(192).Px(kSettingsWidth), 980);
  EXPECT_EQ(DialogScale(192).Px(kSettingsHeight), 620);
}

TEST(Layout, FocusGoesToTheInputsAndThePickersNotToLabelsFramesOrTheIcon) {
  std::vector<std::string> focus;
  for (const Control& c : SettingsLayout())
    if (TakesFocus(c)) focus.push_back(c.name);
  EXPECT_EQ(focus, (std::vector<std::string>{"txtFilePath", "cmdFileOpen", "lstFontList",
                                             "picColorType(0)", "picColorType(1)", "optFontSiza(0)",
                                             "optFontSiza(1)", "optFontSiza(2)", "picSpeed",
                                             "cmdButton(1)", "cmdButton(0)"}));
  EXPECT_EQ(SampleFontPoints(2), 32);
}

TEST(Layout, FontsScaleFromTheirHeightAt96Dpi) {
  struct Case {
    double points;
    int dpi, pixels;
  };
  for (Case c : std::vector<Case>{{10, 96, 13},
                                  {10, 120, 16},
                                  {10, 144, 20},
                                  {10, 192, 26},
                                  {9.75, 96, 13},
                                  {16, 96, 21},  // the sample's sizes: 16, 24 and 32 points
                                  {24, 96, 32},
                                  {16, 192, 42},
                                  {32, 96, 43},
                                  {32, 192, 86}}) {
    EXPECT_EQ(FontPixels(c.points, DialogScale(c.dpi)), c.pixels) << c.points << " " << c.dpi;
    EXPECT_EQ(RoundHalfEven(FontPoints(c.points, DialogScale(c.dpi)) * c.dpi / 72), c.pixels);
  }
}

// The version line: its text, drawn at (56, 248) in 9.75 points right of
// the icon; every other control's text in 10 points.
TEST(Layout, VersionLine) {
  EXPECT_EQ(VersionLine(), "DO Vorez Version 1.0 Level 0");
  EXPECT_EQ(kVersionX, 56);
  EXPECT_EQ(kVersionY, 248);
  EXPECT_EQ(kVersionFontPoints, 9.75);
  EXPECT_EQ(kControlFontPoints, 10);
}

TEST(Pickers, KnobSpriteFromTheTable) {
  const PixelView k = KnobSprite().view();
  EXPECT_EQ(k.width, 18);  // two cells of 9 x 17: the knob and its mask
  EXPECT_EQ(k.height, 17);
  const Pixel H = Rgb(226, 226, 255), L = Rgb(179, 192, 255), D = Rgb(69, 129, 232);
  struct P {
    int x, y;
    Pixel c;
  };
  for (P p : std::vector<P>{{0, 0, H},
                            {8, 0, kBlack},
                            {1, 1, L},
                            {7, 12, D},
                            {0, 13, kWhite},
                            {1, 13, H},
                            {6, 13, D},
                            {4, 16, kBlack},
                            {3, 16, kWhite},
                            {9, 0, kWhite},
                            {9, 13, kBlack},
                            {10, 13, kWhite},
                            {13, 16, kWhite},
                            {12, 16, kBlack},
                            {17, 15, kBlack}})
    EXPECT_EQ(k.Row(p.y)[p.x], p.c) << p.x << "," << p.y;
}

TEST(Pickers, ClickPositions) {
  const std::pair<double, int> colors[] = {{0, 0},  {15, 0},   {16, 1},   {47, 2}, {48, 3},
                                           {69, 3}, {14.5, 0}, {15.5, 1}, {-3, 0}};
  for (auto [x, c] : colors) EXPECT_EQ(ColorHit(x), c) << x;
  const std::pair<double, int> speeds[] = {{42, 0},  {43, 1},  {85, 1}, {86, 2},
                                           {120, 2}, {129, 2}, {-1, 0}};
  for (auto [x, s] : speeds) EXPECT_EQ(SpeedHit(x), s) << x;
}

TEST(Pickers, ColourFrameIsGreenAroundTheChosenDotOnly) {
  Surface p(kColorPickerWidth, kColorPickerHeight);
  DrawColorMark(p.view(), 3);
  DrawColorMark(p.view(), 1);
  const Pixel green = Rgb(0, 255, 0);
  EXPECT_EQ(p.view().Row(1)[17], green);
  EXPECT_EQ(p.view().Row(14)[31], green);
  EXPECT_EQ(p.view().Row(7)[17], green);
  EXPECT_NE(p.view().Row(1)[16], green);
  EXPECT_NE(p.view().Row(1)[49], green);                           // the earlier frame is gone
  EXPECT_EQ(p.view().Row(7)[24], LampBitmap().view().Row(7)[24]);  // the dot stays
  EXPECT_EQ(p.view().Row(18)[5], kBlack);
}

// Every pixel of the colour picker over a window that held other pixels:
// the lamp strip, black below it, and for a colour of 0 to 3 a one-pixel
// green square from (16c + 1, 1) to (16c + 15, 14) inclusive; a colour out
// of range marks nothing.
TEST(Pickers, ColourPickerEveryPixel) {
  const Pixel green = Rgb(0, 255, 0);
  const PixelView lamps = LampBitmap().view();
  for (int color : {0, 1, 2, 3, 4, -1, 7}) {
    Surface p(kColorPickerWidth, kColorPickerHeight);
    Fill(p.view(), Rgb(9, 9, 9));
    DrawColorMark(p.view(), color);
    const int left = 16 * color + 1, right = 16 * color + 15;
    const bool marked = color >= 0 && color <= 3;
    for (int y = 0; y < kColorPickerHeight; ++y)
      for (int x = 0; x < kColorPickerWidth; ++x) {
        const bool inside = x >= left && x <= right && y >= 1 && y <= 14;
        const bool border = inside && (x == left || x == right || y == 1 || y == 14);
        const Pixel want = marked && border                      ? green
                           : y < lamps.height && x < lamps.width ? lamps.Row(y)[x]
                                                                 : kBlack;
        ASSERT_EQ(p.view().Row(y)[x], want) << x << "," << y << " for colour " << color;
      }
  }
}

TEST(Pickers, SpeedBarKnobMarksGrooveAndCaption) {
  test::TestFont font(13);
  SystemColors colors;
  colors.windowText = Rgb(1, 2, 3);
  Surface p(kSpeedPickerWidth, kSpeedPickerHeight);
  DrawSpeedBar(p.view(), 1, font, colors);
  const PixelView v = p.view();
  EXPECT_EQ(v.Row(17)[60], kBlack);             // the knob's point on the middle mark
  EXPECT_EQ(v.Row(2)[57], Rgb(179, 192, 255));  // its body
  EXPECT_EQ(v.Row(14)[56], colors.buttonFace);  // outside the knob shape
  for (int x : {4, 60, 116}) {
    EXPECT_EQ(v.Row(18)[x], colors.windowText);
    EXPECT_EQ(v.Row(21)[x], colors.windowText);
  }
  EXPECT_EQ(v.Row(22)[4], colors.buttonFace);
  EXPECT_EQ(v.Row(7)[5], colors.shadow);  // the groove's sunken edge
  EXPECT_EQ(v.Row(9)[117], colors.highlight);
  int captionPixels = 0;
  for (int y = 25; y < 41; ++y)
    for (int x = 0; x < 121; ++x) captionPixels += v.Row(y)[x] == colors.windowText;
  EXPECT_GT(captionPixels, 20);
  DrawSpeedBar(p.view(), 0, font, colors);
  EXPECT_EQ(v.Row(17)[4], kBlack);
  EXPECT_EQ(v.Row(17)[60], colors.buttonFace);
}

// Every pixel of the speed bar above its caption: the face colour; the
// groove from (4, 7) to (117, 9), a sunken edge three rows high (shadow on
// top and left, highlight on the bottom and right, the light inner edge
// between them); the marks at 4, 60 and 116 from row 18 to 21; and the knob
// sprite's picture where its mask is white, at 56 * speed, one row down.
TEST(Pickers, SpeedBarEveryPixelAboveTheCaption) {
  test::TestFont font(13);
  SystemColors c;
  c.windowText = Rgb(1, 2, 3);
  const PixelView sprite = KnobSprite().view();
  for (int speed : {0, 1, 2, 3, -1}) {
    Surface p(kSpeedPickerWidth, kSpeedPickerHeight, Rgb(9, 9, 9));
    DrawSpeedBar(p.view(), speed, font, c);
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < kSpeedPickerWidth; ++x) {
        Pixel want = c.buttonFace;
        if (x >= 4 && x <= 117 && y >= 7 && y <= 9) {
          if (x == 117 || y == 9)
            want = c.highlight;
          else if (x == 4 || y == 7)
            want = c.shadow;
          else
            want = c.light;
        }
        if ((x == 4 || x == 60 || x == 116) && y >= 18 && y <= 21) want = c.windowText;
        const int kx = x - 56 * speed, ky = y - 1;
        if (speed >= 0 && speed <= 2 && kx >= 0 && kx < 9 && ky >= 0 && ky < 17 &&
            sprite.Row(ky)[9 + kx] == kWhite)
          want = sprite.Row(ky)[kx];
        ASSERT_EQ(p.view().Row(y)[x], want) << x << "," << y << " at speed " << speed;
      }
  }
}

TEST(Pickers, ScaledPicturesAreTheDesignReplicatedAndClicksChooseWhatTheyShow) {
  Surface at96(kColorPickerWidth, kColorPickerHeight);
  DrawColorMark(at96.view(), 2);
  for (int dpi : kDpis) {
    const DialogScale scale(dpi);
    Surface p(scale.Px(kColorPickerWidth), scale.Px(kColorPickerHeight));
    DrawColorPicker(p.view(), 2, scale);
    for (int y = 0; y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x)
        ASSERT_EQ(p.view().Row(y)[x],
                  at96.view().Row(std::min(scale.Unscaled(y), 20))[std::min(scale.Unscaled(x), 69)])
            << x << "," << y << " at " << dpi;
  }
  // At 2x every pixel is a 2 x 2 square: the frame's corner (17, 1) covers 34-35, 2-3.
  Surface p(140, 42);
  DrawColorPicker(p.view(), 1, DialogScale(192));
  const Pixel green = Rgb(0, 255, 0);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{34, 2}, {35, 3}, {62, 28}})
    EXPECT_EQ(p.view().Row(y)[x], green) << x << "," << y;
  EXPECT_NE(p.view().Row(1)[34], green);
}

TEST(Pickers, SpeedBarAtTwiceTheScaleHasItsKnobOnTheMarkAndItsCaptionAtItsOwnSize) {
  SystemColors colors;
  test::TestFont font(26);  // the caption's font opened at 192 dpi
  Surface p(242, 82);
  DrawSpeedBar(p.view(), 1, font, colors, DialogScale(192));
  const PixelView v = p.view();
  EXPECT_EQ(v.Row(34)[120], kBlack);  // the knob's point, (60, 17) at 96 dpi
  EXPECT_EQ(v.Row(35)[121], kBlack);
  EXPECT_EQ(v.Row(36)[8], colors.windowText);  // the first mark, two pixels wide
  EXPECT_EQ(v.Row(36)[9], colors.windowText);
  EXPECT_EQ(v.Row(36)[10], colors.buttonFace);
  int top = -1, bottom = -1;  // the caption's rows: one 26-pixel line from y 50
  for (int y = 0; y < v.height; ++y)
    for (int x = 0; x < v.width; ++x)
      if (v.Row(y)[x] == colors.windowText && y > 44) {
        if (top < 0) top = y;
        bottom = y;
      }
  EXPECT_EQ(top, 51);
  EXPECT_EQ(bottom, 74);
}

TEST(Pickers, ACaptionLongerThanThePictureEndsFlushWithItsRightEdge) {
  SystemColors colors;
  for (int em : {13, 15, 16}) {  // half-width advances of 6, 7 and 8 pixels
    test::TestFont font(em);
    Surface p(kSpeedPickerWidth, kSpeedPickerHeight);
    DrawSpeedBar(p.view(), 0, font, colors);
    int left = 121, right = -1;
    for (int y = 25; y < 41; ++y)
      for (int x = 0; x < 121; ++x)
        if (p.view().Row(y)[x] == colors.windowText) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    const int natural = 2 + 17 * (em / 2) - 1;  // "Slow"'s last column, uncut
    // The test font leaves each glyph's last column blank.
    EXPECT_EQ(right, std::min(natural, 120) - 1) << em;
    EXPECT_EQ(left, 3) << "\"Fast\" stays at x 2";
  }
}

// The caption, pixel by pixel: "Fast" at x 2; "Slow" where the whole line
// puts it when the line fits, else flush with the right edge, but never over
// "Fast" (a font so large that the two words alone do not fit).
TEST(Pickers, SpeedCaptionEveryPixel) {
  SystemColors colors;
  colors.windowText = Rgb(1, 2, 3);
  for (int em : {12, 14, 16, 30, 64}) {
    test::TestFont font(em);
    const int cw = em / 2;  // every letter of the caption is half width
    const int slowX =
        2 + 17 * cw <= kSpeedPickerWidth ? 2 + 13 * cw : std::max(2 + 4 * cw, 121 - 4 * cw);
    Surface want(kSpeedPickerWidth, kSpeedPickerHeight, kWhite);
    font.Draw(want.view(), 2, 25, "Fast");
    font.Draw(want.view(), slowX, 25, "Slow");
    Surface p(kSpeedPickerWidth, kSpeedPickerHeight);
    DrawSpeedBar(p.view(), 0, font, colors);
    for (int y = 25; y < kSpeedPickerHeight; ++y)
      for (int x = 0; x < kSpeedPickerWidth; ++x)
        ASSERT_EQ(p.view().Row(y)[x],
                  want.view().Row(y)[x] == kBlack ? colors.windowText : colors.buttonFace)
            << x << "," << y << " at em " << em;
  }
}

// Without a theme's colours (Linux draws the groove with these) the speed
// bar has the colours of Windows 10's default scheme: COLOR_BTNFACE,
// COLOR_WINDOWTEXT, COLOR_3DHILIGHT, COLOR_3DLIGHT, COLOR_3DSHADOW and
// COLOR_3DDKSHADOW.
TEST(Pickers, DefaultColoursAreWindowsDefaultScheme) {
  const SystemColors c;
  EXPECT_EQ(c.buttonFace, Rgb(240, 240, 240));
  EXPECT_EQ(c.windowText, Rgb(0, 0, 0));
  EXPECT_EQ(c.highlight, Rgb(255, 255, 255));
  EXPECT_EQ(c.light, Rgb(227, 227, 227));
  EXPECT_EQ(c.shadow, Rgb(160, 160, 160));
  EXPECT_EQ(c.darkShadow, Rgb(105, 105, 105));
}

// The pictures are the size of the controls that show them.
TEST(Pickers, PicturesFillTheirControls) {
  EXPECT_EQ(kColorPickerWidth, FindControl("picColorType(0)").width);
  EXPECT_EQ(kColorPickerHeight, FindControl("picColorType(0)").height);
  EXPECT_EQ(kSpeedPickerWidth, FindControl("picSpeed").width);
  EXPECT_EQ(kSpeedPickerHeight, FindControl("picSpeed").height);
}

TEST(FontList, FilterTrimDropAndSelectLastExactMatch) {
  std::string sjisBytes = cp932::Encode("ＭＳ 明朝");
  sjisBytes.resize(64, '\0');
  const std::vector<FontEntry> enumerated = {
      {"Arial", false, false},
      {"IPAGothic", false, true},
      {sjisBytes, true, true},
      {"@IPAGothic", false, true},
      {std::string("\0junk", 5), false, true},
      {"  ipagothic ", false, true},
      {"IPAGothic", false, true},
      {"IPAMincho", false, true},
  };
  FontList list = BuildFontList(enumerated, "IPAGothic");
  EXPECT_EQ(list.entries, (std::vector<std::string>{"IPAGothic", "ＭＳ 明朝", "ipagothic",
                                                    "IPAGothic", "IPAMincho"}));
  EXPECT_EQ(list.selected, 3);
  EXPECT_EQ(BuildFontList(enumerated, "ipaGOTHIC").selected, -1);
  EXPECT_EQ(BuildFontList(enumerated, "ＭＳ 明朝").selected, 1);
  EXPECT_EQ(BuildFontList({{"Only", false, true}}, "Only").selected, 0);  // the first entry
  EXPECT_EQ(BuildFontList({}, "x").entries.size(), 0u);
}

// A face has names in several languages (fontconfig lists the locale's
// first: "IPA P明朝" under Japanese, "IPAPMincho" elsewhere) and a family
// name beside its full name: a stored face equal to any of them selects it,
// case still counting, and OK stores the name that reads the same under
// every locale.
TEST(FontList, AStoredFaceMatchesEveryNameOfTheFace) {
  FontEntry mincho{"IPA P明朝", false, true};
  mincho.otherNames = {"IPAPMincho", "IPA P明朝 Regular"};
  mincho.storedName = "IPAPMincho";
  FontEntry gothic{"IPAゴシック", false, true};
  gothic.otherNames = {"IPAGothic"};
  gothic.storedName = "IPAGothic";
  FontEntry hidden{"隠し", false, false};  // not Shift-JIS: not listed, never selected
  hidden.otherNames = {"IPAPMincho"};
  const std::vector<FontEntry> enumerated = {gothic, mincho, hidden, {"Plain", false, true}};
  struct Case {
    const char* stored;
    int selected;
  };
  const Case cases[] = {{"IPAPMincho", 1}, {"IPA P明朝", 1},   {"IPA P明朝 Regular", 1},
                        {"IPAGothic", 0},  {"ipapmincho", -1}, {"", -1},
                        {"Plain", 2},      {"隠し", -1}};
  for (const Case& c : cases) {
    const FontList list = BuildFontList(enumerated, c.stored);
    EXPECT_EQ(list.selected, c.selected) << c.stored;
    EXPECT_EQ(list.entries, (std::vector<std::string>{"IPAゴシック", "IPA P明朝", "Plain"}));
    EXPECT_EQ(list.storedNames, (std::vector<std::string>{"IPAGothic", "IPAPMincho", "Plain"}));
  }
}

TEST(FileChoice, SizeRule) {
  const std::pair<uint64_t, bool> sizes[] = {
      {0, false}, {350, false}, {351, true}, {352, false}, {702, true}};
  for (auto [n, ok] : sizes) EXPECT_EQ(AcceptableQuestionFileSize(n), ok) << n;
}

TEST(FileChoice, OpenFileRequestFromTheStringTable) {
  OpenFileRequest r = MakeOpenFileRequest("", "C:\\Savers\\");
  EXPECT_EQ(r.filters, (std::vector<FilterPair>{{"KX問題ﾌｧｲﾙ (*.kxd)", "*.kxd"},
                                                {"全てのﾌｧｲﾙ (*.*)", "*.*"}}));
  EXPECT_EQ(r.startFolder, "C:\\Savers\\");
  EXPECT_EQ(r.title, "問題を読む");
  EXPECT_EQ(MakeOpenFileRequest("D:\\q\\a.kxd", "C:\\").startFolder, "D:\\q\\a.kxd");
}

TEST(FileChoice, OkCheckLooksThePathUpAsTyped) {
  test::ScratchDir dir;
  const std::string file = dir.Write("quiz.kxd", std::string(351, ' '));
  dir.Write(".hidden.kxd", std::string(351, ' '));
  const std::string hidden = dir.Name(".hidden.kxd");
#ifdef _WIN32
  SetFileAttributesW(std::filesystem::path(dir.path() / ".hidden.kxd").c_str(),
                     FILE_ATTRIBUTE_HIDDEN);
#endif
  std::filesystem::create_directory(dir.path() / "folder.kxd");
  struct Case {
    std::string typed;
    bool passes;
  };
  const Case cases[] = {
      {file, true},
      {dir.Name("folder.kxd"), false},
      {hidden, false},
      {dir.Name("*.kxd"), true},
      {dir.Name("q?iz.kxd"), true},
      {dir.Name("*.none"), false},
      {dir.Name("f*"), false},  // only the folder matches
      {"", true},
      {"    ", true},
      {dir.Name("missing.kxd"), false},
      {" " + file, false},  // looked up as typed: no such file
      {std::string(5000, 'a'), false},
      {std::string("nul\0inside", 10), false},
      {dir.Name("bad<>|name"), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PathPassesOkCheck(c.typed, DefaultEnv()), c.passes) << c.typed;
}

class ScriptedChooser : public FileChooser {
 public:
  std::optional<std::string> Ask(const OpenFileRequest& r) override {
    requests.push_back(r);
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
  std::deque<std::optional<std::string>> answers;
  std::vector<OpenFileRequest> requests;
};

TEST(FileChoice, BrowseAsksAgainAfterEachRefusalUntilAcceptedOrCancelled) {
  test::MemEnv env;
  env.files = {{"a350", std::string(350, 'x')},
               {"a352", std::string(352, 'x')},
               {"empty", ""},
               {"a702", std::string(702, 'x')}};
  struct Case {
    std::vector<std::optional<std::string>> answers;
    std::string result;
    size_t boxes;
  };
  const Case cases[] = {
      {{"a350", "a352", "empty", std::nullopt}, "", 3},
      {{"a350", std::string("a702\0\0\0", 7)}, "a702", 1},
      {{"missing", std::nullopt}, "", 1},
      {{std::nullopt}, "", 0},
  };
  for (const Case& c : cases) {
    ScriptedChooser chooser;
    chooser.answers.assign(c.answers.begin(), c.answers.end());
    test::RecordingBoxes boxes;
    Messages messages(boxes);
    EXPECT_EQ(BrowseQuestionFile(chooser, env, messages, MakeOpenFileRequest("", "/app/")),
              c.result);
    ASSERT_EQ(boxes.shown.size(), c.boxes);
    for (const auto& b : boxes.shown) {
      EXPECT_EQ(b.style, BoxStyle::kStopOk);
      EXPECT_EQ(b.text, "指定されたFileは使用出来ません、\r\nFileを指定し直して下さい。");
    }
  }
}

class ScriptedDecks : public DeckImporter {
 public:
  bool IsDeck(const std::string& path) override { return path.ends_with(".apkg"); }
  std::string Import(const std::string& path) override {
    imported.push_back(path);
    return path == "none.apkg" ? "" : "/data/" + path + ".kxd";
  }
  std::vector<std::string> imported;
};

// With decks offered, the dialog has their pair second; a chosen deck is
// converted (the importer says how it went) and its question file goes in
// the text box, or nothing when it gave none, without asking again. A
// question file is judged by its size as before.
TEST(FileChoice, BrowseOffersDecksAndConvertsAChosenOne) {
  test::MemEnv env;
  env.files = {{"a351", std::string(351, 'x')}, {"a350.apkg", std::string(350, 'x')}};
  struct Case {
    std::vector<std::optional<std::string>> answers;
    std::string result;
    std::vector<std::string> imported;
    size_t boxes;
  };
  const Case cases[] = {
      {{"jp.apkg"}, "/data/jp.apkg.kxd", {"jp.apkg"}, 0},
      {{"none.apkg", "a351"}, "", {"none.apkg"}, 0},
      {{"a350.apkg"}, "/data/a350.apkg.kxd", {"a350.apkg"}, 0},  // not judged by size
      {{"a350", "a351"}, "a351", {}, 1},
  };
  for (const Case& c : cases) {
    ScriptedChooser chooser;
    chooser.answers.assign(c.answers.begin(), c.answers.end());
    ScriptedDecks decks;
    test::RecordingBoxes boxes;
    Messages messages(boxes);
    EXPECT_EQ(BrowseQuestionFile(chooser, env, messages, MakeOpenFileRequest("", "/app/"), &decks),
              c.result);
    EXPECT_EQ(decks.imported, c.imported);
    EXPECT_EQ(boxes.shown.size(), c.boxes);
    ASSERT_FALSE(chooser.requests.empty());
    const std::vector<FilterPair> filters = {
        {"KX問題ﾌｧｲﾙ (*.kxd)", "*.kxd"},
        {"Ankiﾃﾞｯｷ・表 (*.apkg;*.colpkg;*.txt;*.tsv;*.csv)", "*.apkg;*.colpkg;*.txt;*.tsv;*.csv"},
        {"全てのﾌｧｲﾙ (*.*)", "*.*"}};
    EXPECT_EQ(chooser.requests[0].filters, filters);
  }
  // Without an importer the dialog is as it always was.
  ScriptedChooser chooser;
  test::RecordingBoxes boxes;
  Messages messages(boxes);
  BrowseQuestionFile(chooser, env, messages, MakeOpenFileRequest("", "/app/"));
  ASSERT_EQ(chooser.requests.size(), 1u);
  EXPECT_EQ(chooser.requests[0].filters.size(), 2u);
}

struct ModelRun {
  explicit ModelRun(Settings s) : boxes(), messages(boxes), font(13) {
    g.settings = s;
    g.programFolder = "/app/";
    g.twipsPerPixelX = g.twipsPerPixelY = 15;
    model = std::make_unique<SettingsModel>(g, env, messages, store, font, SystemColors{});
    model->Load({{"IPAGothic", false, true}, {"IPAMincho", false, true}});
  }
  Globals g;
  test::MemEnv env;
  test::MemStore store;
  test::RecordingBoxes boxes;
  Messages messages;
  test::TestFont font;
  std::unique_ptr<SettingsModel> model;
};

Settings Stored() {
  Settings s;
  s.fontFace = "IPAMincho";
  s.questionColor = 2;
  s.answerColor = 3;
  s.fontSize = 1;
  s.scrollSpeed = 0;
  return s;
}

TEST(SettingsModel, LoadStartsFromTheSettings) {
  ModelRun run(Stored());
  EXPECT_EQ(run.model->versionLine(), "DO Vorez Version 1.0 Level 0");
  EXPECT_EQ(run.model->selectedFont(), 1);
  EXPECT_EQ(run.model->selectedSize(), 1);
  EXPECT_EQ(run.model->sampleFace(), "IPAMincho");
  EXPECT_EQ(run.model->samplePoints(), 24);
  EXPECT_EQ(run.model->chosenQuestionColor(), 2);
  EXPECT_EQ(run.model->colorPicker(0).Row(1)[33], Rgb(0, 255, 0));
  EXPECT_EQ(run.model->colorPicker(1).Row(1)[49], Rgb(0, 255, 0));
  EXPECT_EQ(run.model->speedPicker().Row(17)[4], kBlack);  // knob at "Fast"
}

TEST(SettingsModel, ClicksChangeOnlyTheirOwnPickerAndSizeChangesAtOnce) {
  ModelRun run(Stored());
  run.model->ColorClick(1, 15);
  EXPECT_EQ(run.model->chosenAnswerColor(), 0);
  EXPECT_EQ(run.model->chosenQuestionColor(), 2);
  EXPECT_EQ(run.model->colorPicker(0).Row(1)[33], Rgb(0, 255, 0));
  EXPECT_EQ(run.model->colorPicker(1).Row(1)[1], Rgb(0, 255, 0));
  run.model->SpeedClick(86);
  EXPECT_EQ(run.model->chosenScrollSpeed(), 2);
  EXPECT_EQ(run.model->speedPicker().Row(17)[116], kBlack);
  run.model->SizeClick(2);
  EXPECT_EQ(run.g.settings.fontSize, 2);
  EXPECT_EQ(run.model->samplePoints(), 32);
  run.model->FontClick(0);
  EXPECT_EQ(run.model->sampleFace(), "IPAGothic");
  EXPECT_TRUE(run.store.writes.empty());  // Cancel is simply closing: nothing stored
  EXPECT_EQ(run.g.settings.questionColor, 2);
}

TEST(SettingsModel, OkRefusesAMissingFileAndStoresNothing) {
  ModelRun run(Stored());
  EXPECT_EQ(run.model->Ok("/nowhere/q.kxd"), SettingsModel::OkOutcome::kRefused);
  ASSERT_EQ(run.boxes.shown.size(), 1u);
  EXPECT_EQ(run.boxes.shown[0].style, BoxStyle::kPlain);
  EXPECT_EQ(run.boxes.shown[0].caption, "File読込Error");
  EXPECT_TRUE(run.store.writes.empty());
}

TEST(SettingsModel, OkStoresTrimmedPathSelectedFaceAndWorkingCopies) {
  ModelRun run(Stored());
  run.env.files["q.kxd"] = std::string(351, ' ');
  run.model->ColorClick(0, 50);
  run.model->SpeedClick(50);
  EXPECT_EQ(run.model->Ok("q.kxd"), SettingsModel::OkOutcome::kSaved);
  EXPECT_EQ(run.store.values["File Path"], "q.kxd");
  EXPECT_EQ(run.store.values["Font Type"], "IPAMincho");
  EXPECT_EQ(run.store.values["Que Color"], "3");
  EXPECT_EQ(run.store.values["Ans Color"], "3");
  EXPECT_EQ(run.store.values["Font Size"], "1");
  EXPECT_EQ(run.store.values["ScrollSpd"], "1");
  EXPECT_EQ(run.store.writes.size(), 6u);
}

// OK looks the path up exactly as typed and stores it with its leading and
// trailing blanks removed.
TEST(SettingsModel, OkLooksThePathUpAsTypedAndStoresItTrimmed) {
  using Outcome = SettingsModel::OkOutcome;
  struct Case {
    std::string file, typed;
    Outcome outcome;
    std::string stored;  // "File Path" after OK; unset when refused
  };
  const Case cases[] = {
      {"q.kxd", " q.kxd", Outcome::kRefused, ""},  // there is no file " q.kxd"
      {"q.kxd", "q.kxd\t", Outcome::kRefused, ""},
      {"q.kxd", "q.kxd  ", Outcome::kRefused, ""},
      {" q.kxd  ", " q.kxd  ", Outcome::kSaved, "q.kxd"},  // a name with blanks of its own
      {"q.kxd", "q.kxd", Outcome::kSaved, "q.kxd"},
  };
  for (const Case& c : cases) {
    ModelRun run(Stored());
    run.env.files[c.file] = std::string(351, ' ');
    EXPECT_EQ(run.model->Ok(c.typed), c.outcome) << '"' << c.typed << '"';
    if (c.outcome == Outcome::kSaved) {
      EXPECT_EQ(run.store.values["File Path"], c.stored) << '"' << c.typed << '"';
    } else {
      EXPECT_TRUE(run.store.writes.empty()) << '"' << c.typed << '"';
      EXPECT_EQ(run.boxes.shown.size(), 1u) << '"' << c.typed << '"';
    }
  }
}

// A stored face that nothing in the list names (not installed here) is
// kept by OK, never replaced by an empty face.
TEST(SettingsModel, OkWithoutChangesRewritesTheSameTextAndNoSelectionKeepsTheStoredFace) {
  Settings s = Stored();
  s.fontFace = "Not Installed";
  ModelRun run(s);
  EXPECT_EQ(run.model->selectedFont(), -1);
  EXPECT_EQ(run.model->sampleFace(), "Not Installed");
  EXPECT_EQ(run.model->Ok("   "), SettingsModel::OkOutcome::kSaved);
  EXPECT_EQ(run.store.values["File Path"], "");
  EXPECT_EQ(run.store.values["Font Type"], "Not Installed");
  EXPECT_EQ(run.store.values["Que Color"], "2");
}

// Under a Japanese locale the list shows "IPA P明朝" for a stored
// "IPAPMincho": it is selected, and OK after changing only a colour stores
// "IPAPMincho" again; choosing another face stores its locale-free name.
TEST(SettingsModel, AFaceListedUnderAnotherNameStaysTheStoredFace) {
  Settings s = Stored();
  s.fontFace = "IPAPMincho";
  ModelRun run(s);
  FontEntry mincho{"IPA P明朝", false, true}, gothic{"IPAゴシック", false, true};
  mincho.otherNames = {"IPAPMincho"};
  mincho.storedName = "IPAPMincho";
  gothic.otherNames = {"IPAGothic"};
  gothic.storedName = "IPAGothic";
  run.model->Load({gothic, mincho});
  EXPECT_EQ(run.model->selectedFont(), 1);
  run.model->ColorClick(0, 50);
  EXPECT_EQ(run.model->Ok(""), SettingsModel::OkOutcome::kSaved);
  EXPECT_EQ(run.store.values["Font Type"], "IPAPMincho");
  run.model->FontClick(0);
  EXPECT_EQ(run.model->Ok(""), SettingsModel::OkOutcome::kSaved);
  EXPECT_EQ(run.store.values["Font Type"], "IPAGothic");
}

TEST(SettingsModel, StoredValuesOutOfRangeOpenDrawAndSaveUnchanged) {
  Settings s = Stored();
  s.fontSize = 7;
  s.questionColor = 9;
  s.answerColor = 255;
  s.scrollSpeed = 200;
  ModelRun run(s);
  EXPECT_EQ(run.model->selectedSize(), 2);  // the size the saver draws it at
  EXPECT_EQ(run.model->samplePoints(), 32);
  EXPECT_EQ(run.model->colorPicker(0).Row(1)[1], Rgb(0, 255, 0));  // shown as the saver shows it
  EXPECT_EQ(run.model->speedPicker().Row(17)[116], kBlack);        // slowest
  EXPECT_EQ(run.model->Ok(""), SettingsModel::OkOutcome::kSaved);
  EXPECT_EQ(run.store.values["Que Color"], "9");
  EXPECT_EQ(run.store.values["Ans Color"], "255");
  EXPECT_EQ(run.store.values["ScrollSpd"], "200");
  EXPECT_EQ(run.store.values["Font Size"], "7");
}

// Values just past each picker's range (and far past it) are drawn exactly
// as the saver uses them: question colour green, answer colour red, speed
// slow; sizes 0 to 2 choose their button, any larger one the largest.
TEST(SettingsModel, ValuesPastTheRangeAreDrawnAsTheSaverUsesThem) {
  for (uint8_t past : {4, 3, 255}) {
    Settings s = Stored();
    s.questionColor = s.answerColor = std::max<uint8_t>(past, 4);
    s.scrollSpeed = past;
    ModelRun run(s);
    Surface que(kColorPickerWidth, kColorPickerHeight), ans = que;
    DrawColorPicker(que.view(), 0, DialogScale());
    DrawColorPicker(ans.view(), 1, DialogScale());
    Surface speed(kSpeedPickerWidth, kSpeedPickerHeight);
    test::TestFont font(13);
    DrawSpeedBar(speed.view(), 2, font, SystemColors{});
    EXPECT_TRUE(SamePixels(run.model->colorPicker(0), que.view())) << int{past};
    EXPECT_TRUE(SamePixels(run.model->colorPicker(1), ans.view())) << int{past};
    EXPECT_TRUE(SamePixels(run.model->speedPicker(), speed.view())) << int{past};
  }
  for (auto [size, button] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 2}, {255, 2}}) {
    Settings s = Stored();
    s.fontSize = static_cast<uint8_t>(size);
    EXPECT_EQ(ModelRun(s).model->selectedSize(), button) << size;
  }
}

// Choices outside the lists change nothing; the first entry of each can be
// chosen and is stored.
TEST(SettingsModel, ChoicesOutsideTheListsAreIgnoredAndTheFirstEntriesCount) {
  ModelRun run(Stored());
  for (int i = 0; i < 4; ++i) run.model->ColorKey(1, -1);
  EXPECT_EQ(run.model->chosenAnswerColor(), 0);
  for (int bad : {-1, 3}) {
    run.model->SizeClick(bad);
    EXPECT_EQ(run.model->selectedSize(), 1) << bad;
    run.model->FontClick(bad == 3 ? 2 : bad);  // two fonts are listed
    EXPECT_EQ(run.model->selectedFont(), 1) << bad;
  }
  run.model->SizeClick(2);
  EXPECT_EQ(run.model->selectedSize(), 2);
  run.model->SizeClick(0);
  run.model->FontClick(0);
  EXPECT_EQ(run.model->sampleFace(), "IPAGothic");
  EXPECT_EQ(run.model->Ok(""), SettingsModel::OkOutcome::kSaved);
  EXPECT_EQ(run.store.values["Font Type"], "IPAGothic");
  EXPECT_EQ(run.store.values["Font Size"], "0");
  EXPECT_EQ(run.store.values["Ans Color"], "0");
}

TEST(SettingsModel, ArrowKeysStepTheShownChoiceAndStopAtTheEnds) {
  Settings s = Stored();
  s.questionColor = 9;  // shown as green
  s.scrollSpeed = 200;  // shown as slow
  ModelRun run(s);
  run.model->ColorKey(0, +1);
  EXPECT_EQ(run.model->chosenQuestionColor(), 1);
  for (int i = 0; i < 5; ++i) run.model->ColorKey(0, +1);
  EXPECT_EQ(run.model->chosenQuestionColor(), 3);
  EXPECT_EQ(run.model->colorPicker(0).Row(1)[49], Rgb(0, 255, 0));
  run.model->ColorKey(1, -1);
  EXPECT_EQ(run.model->chosenAnswerColor(), 2);
  run.model->SpeedKey(+1);
  EXPECT_EQ(run.model->chosenScrollSpeed(), 2);
  run.model->SpeedKey(-1);
  run.model->SpeedKey(-1);
  run.model->SpeedKey(-1);
  EXPECT_EQ(run.model->chosenScrollSpeed(), 0);
  EXPECT_EQ(run.model->speedPicker().Row(17)[4], kBlack);
  EXPECT_TRUE(run.store.writes.empty());
}

TEST(SettingsModel, ClicksAtAnyScaleChooseTheColumnThePictureShows) {
  struct Case {
    int dpi, x, color, speedX, speed;
  };
  for (Case c : std::vector<Case>{{96, 15, 0, 42, 0},
                                  {96, 16, 1, 43, 1},
                                  {192, 31, 0, 85, 0},
                                  {192, 32, 1, 86, 1},
                                  {120, 19, 0, 106, 1},
                                  {120, 20, 1, 107, 2},
                                  {144, 139, 3, 181, 2}}) {
    ModelRun run(Stored());
    test::TestFont font(13);
    run.model->Rescale(DialogScale(c.dpi), font);
    run.model->ColorClick(1, c.x);
    run.model->SpeedClick(c.speedX);
    EXPECT_EQ(run.model->chosenAnswerColor(), c.color) << c.dpi << " x " << c.x;
    EXPECT_EQ(run.model->chosenScrollSpeed(), c.speed) << c.dpi << " x " << c.speedX;
    const Rect r = ScaledRect(FindControl("picSpeed"), DialogScale(c.dpi));
    EXPECT_EQ(run.model->speedPicker().width, r.right - r.left);
  }
}

// Whatever the scale, each picture is its control's size and shows exactly
// what the picker draws for the stored value: after loading and again after
// the window moves to another dpi.
TEST(SettingsModel, PicturesAreTheControlsSizeAndShowTheStoredValuesAtEveryScale) {
  Settings stored = Stored();
  stored.scrollSpeed = 2;  // the knob away from where a blank picture is black
  ModelRun run(stored);
  test::TestFont font(13);
  for (int dpi : {96, 144, 192, 96}) {
    const DialogScale scale(dpi);
    if (dpi != 96 || run.model->scale().dpi() != 96) run.model->Rescale(scale, font);
    for (int i : {0, 1}) {
      const Rect r = ScaledRect(FindControl(i == 0 ? "picColorType(0)" : "picColorType(1)"), scale);
      Surface want(r.right - r.left, r.bottom - r.top);
      DrawColorPicker(want.view(), i == 0 ? 2 : 3, scale);
      EXPECT_TRUE(SamePixels(run.model->colorPicker(i), want.view())) << i << " at " << dpi;
    }
    const Rect r = ScaledRect(FindControl("picSpeed"), scale);
    Surface want(r.right - r.left, r.bottom - r.top);
    DrawSpeedBar(want.view(), 2, font, SystemColors{}, scale);
    EXPECT_TRUE(SamePixels(run.model->speedPicker(), want.view())) << dpi;
  }
}

class FailingStore : public test::MemStore {
 public:
  Status Write(const KeyValues&) override { return Status::Error("disk full"); }
};

TEST(SettingsModel, AFailedSaveIsReportedNotSwallowed) {
  Globals g;
  g.settings = Stored();
  test::MemEnv env;
  FailingStore store;
  test::RecordingBoxes boxes;
  Messages messages(boxes);
  test::TestFont font(13);
  SettingsModel model(g, env, messages, store, font, SystemColors{});
  model.Load({});
  EXPECT_EQ(model.Ok(""), SettingsModel::OkOutcome::kSaveFailed);
  EXPECT_EQ(model.saveError(), "disk full");
  EXPECT_EQ(model.saveMessage(), "設定を保存出来ません、\r\nmemory\r\n保存先を確かめて下さい。");
}

TEST(Pictures, TheHandCursorHasItsHotSpotAtTheFingerTip) {
  auto hand = DecodeCursor(EmbeddedHandCur());
  ASSERT_TRUE(hand.ok()) << hand.status().message();
  const CursorImage& c = hand.value();
  EXPECT_EQ(c.image.width(), 32);
  EXPECT_EQ(c.image.height(), 32);
  EXPECT_EQ(c.hotX, 5);
  EXPECT_EQ(c.hotY, 0);
  auto opaque = [&](int x, int y) { return static_cast<bool>(c.opaque[y * 32 + x]); };
  EXPECT_TRUE(opaque(5, 0));
  EXPECT_EQ(c.image.view().Row(0)[5], kBlack);
  EXPECT_TRUE(opaque(6, 2));
  EXPECT_EQ(c.image.view().Row(2)[6], kWhite);  // inside the finger
  EXPECT_FALSE(opaque(0, 0));
  EXPECT_FALSE(opaque(31, 31));
  for (std::string_view bad :
       {std::string_view(""), std::string_view("BM1234"), EmbeddedHandCur().substr(0, 100)})
    EXPECT_FALSE(DecodeCursor(bad).ok());
  // A directory entry that puts the image header within its last 40 bytes:
  // the header is cut short, and nothing past the file's end is read.
  const std::string file(EmbeddedHandCur());
  for (uint32_t fromEnd : {39u, 20u, 1u, 0u}) {
    std::string cut = file;
    const uint32_t at = static_cast<uint32_t>(cut.size()) - fromEnd;
    for (int k = 0; k < 4; ++k) cut[18 + k] = static_cast<char>((at >> (8 * k)) & 0xFF);
    auto r = DecodeCursor(cut);
    ASSERT_FALSE(r.ok()) << fromEnd;
    EXPECT_EQ(r.status().message(), "truncated cursor") << fromEnd;
  }
}

// A one-image monochrome cursor file, built here byte by byte: directory,
// entry, BITMAPINFOHEADER (its height counts both planes), two-colour
// palette, then the XOR and AND planes, rows bottom-up, each padded to a
// multiple of four bytes.
struct CursorLayout {
  int width = 8, height = 3, hotX = 2, hotY = 1;
  uint16_t type = 2, count = 1, bitCount = 1;
  int cutTail = 0;  // bytes taken off the end
};
std::string MakeCursor(const CursorLayout& c, bool (*xorBit)(int, int), bool (*andBit)(int, int)) {
  std::string b;
  auto u16 = [&](unsigned v) { b += static_cast<char>(v & 0xFF), b += static_cast<char>(v >> 8); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  u16(0), u16(c.type), u16(c.count);
  b += static_cast<char>(c.width), b += static_cast<char>(c.height), b += '\0', b += '\0';
  u16(static_cast<unsigned>(c.hotX)), u16(static_cast<unsigned>(c.hotY));
  const int stride = (c.width + 31) / 32 * 4;
  u32(static_cast<uint32_t>(40 + 8 + 2 * stride * c.height)), u32(22);
  u32(40), u32(static_cast<uint32_t>(c.width)), u32(static_cast<uint32_t>(2 * c.height)), u16(1),
      u16(c.bitCount);
  b.append(24, '\0');
  b.append("\x32\x64\xC8\x00\x03\x02\x01\x00", 8);  // Rgb(200, 100, 50), Rgb(1, 2, 3) as BGR0
  for (auto bit : {xorBit, andBit})
    for (int y = c.height - 1; y >= 0; --y) {
      std::string row(static_cast<size_t>(stride), '\0');
      for (int x = 0; x < c.width; ++x)
        if (bit(x, y)) row[static_cast<size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
      b += row;
    }
  b.resize(b.size() - static_cast<size_t>(c.cutTail));
  return b;
}

TEST(Pictures, CursorFilesPixelByPixelAndDamagedOnesRefused) {
  auto xorBit = [](int x, int y) { return (x + 2 * y) % 3 == 0; };
  auto andBit = [](int x, int y) { return x % 5 == y % 2; };
  for (auto [w, h] : {std::pair{8, 3}, {33, 2}, {3, 40}, {1, 1}}) {
    CursorLayout layout;
    layout.width = w, layout.height = h, layout.hotX = w - 1, layout.hotY = h - 1;
    auto cur = DecodeCursor(MakeCursor(layout, xorBit, andBit));
    ASSERT_TRUE(cur.ok()) << w << "x" << h << ": " << cur.status().message();
    const CursorImage& c = cur.value();
    ASSERT_EQ(c.image.width(), w);
    ASSERT_EQ(c.image.height(), h);
    EXPECT_EQ(c.hotX, w - 1);
    EXPECT_EQ(c.hotY, h - 1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        EXPECT_EQ(c.image.view().Row(y)[x], xorBit(x, y) ? Rgb(1, 2, 3) : Rgb(200, 100, 50))
            << x << "," << y << " of " << w << "x" << h;
        EXPECT_EQ(c.opaque[static_cast<size_t>(y * w + x)], !andBit(x, y)) << x << "," << y;
      }
  }
  struct Bad {
    const char* what;
    CursorLayout layout;
  };
  const Bad bad[] = {
      {"an icon, not a cursor", {.type = 1}},
      {"no image", {.count = 0}},
      {"four bits a pixel", {.bitCount = 4}},
      {"no width", {.width = 0}},
      {"no height", {.height = 0}},
      {"the AND plane cut short", {.cutTail = 1}},
      {"both planes missing", {.cutTail = 2 * 4 * 3}},
  };
  for (const Bad& b : bad)
    EXPECT_FALSE(DecodeCursor(MakeCursor(b.layout, xorBit, andBit)).ok()) << b.what;
  // The header's offset beyond the file, or leaving less than a header.
  std::string cur = MakeCursor(CursorLayout{}, xorBit, andBit);
  for (uint32_t at : {uint32_t(cur.size() + 1), uint32_t(cur.size() - 39)}) {
    std::string moved = cur;
    for (int i = 0; i < 4; ++i)
      moved[static_cast<size_t>(18 + i)] = static_cast<char>(at >> (8 * i));
    EXPECT_FALSE(DecodeCursor(moved).ok()) << at;
  }
  // Sizes up to 256 pixels are read, larger ones refused.
  std::string wide = cur;
  for (uint32_t width : {256u, 257u}) {
    for (int i = 0; i < 4; ++i)
      wide[static_cast<size_t>(22 + 4 + i)] = static_cast<char>(width >> (8 * i));
    wide.resize(22 + 48 + 2 * 3 * 36, '\0');  // room for both planes of 257 pixels
    EXPECT_EQ(DecodeCursor(wide).ok(), width == 256) << width;
  }
  std::string tall = cur;
  for (uint32_t height : {256u, 257u}) {
    for (int i = 0; i < 4; ++i)
      tall[static_cast<size_t>(22 + 8 + i)] = static_cast<char>((2 * height) >> (8 * i));
    tall.resize(22 + 48 + 2 * 4 * 257, '\0');
    EXPECT_EQ(DecodeCursor(tall).ok(), height == 256) << height;
  }
}

TEST(Pictures, FolderAndIcon) {
  const PixelView f = FolderPicture().view();
  EXPECT_EQ(f.width, 18);
  EXPECT_EQ(f.height, 16);
  EXPECT_EQ(f.Row(0)[0], kFolderTransparent);
  EXPECT_EQ(f.Row(5)[4], Rgb(255, 255, 0));
  Surface icon = ProgramIconPicture(64);
  EXPECT_EQ(icon.view().Row(4 * 7)[4 * 8 + 3], LampBitmap().view().Row(7)[8]);
  EXPECT_EQ(icon.view().Row(0)[0], kBlack);
  // At whole multiples of the lamp's 16 pixels every lamp pixel becomes a
  // square of k x k icon pixels.
  for (int k : {1, 2, 3}) {
    const Surface big = ProgramIconPicture(16 * k);
    for (int y = 0; y < 16 * k; ++y)
      for (int x = 0; x < 16 * k; ++x)
        ASSERT_EQ(big.view().Row(y)[x], LampBitmap().view().Row(y / k)[x / k])
            << x << "," << y << " at " << 16 * k;
  }
}

}  // namespace
}  // namespace dovorez
