// Start-up's decision for every kind of command line a host may pass.
#include <gtest/gtest.h>

#include "startup/startup.h"
#include "support/test_support.h"

namespace dovorez {
namespace {

// The shared platform: a 1024x768 virtual screen at the origin, with the dots-per-inch left at its
// default, which gives 15 twips per pixel in the tests below. Only handle 1234 has a host window,
// so a preview of any other handle fails with the "does not exist" error.
PlatformFacts Facts() {
  PlatformFacts f;
  f.virtualX = 0;
  f.virtualY = 0;
  f.virtualWidth = 1024;
  f.virtualHeight = 768;
  f.programFolder = "C:\\Savers";
  // The rectangle's last two fields are right and bottom, not a size: the preview test below
  // expects a width of 252 - 100 = 152 and a height of 312 - 200 = 112.
  f.windowRect = [](uint64_t h) -> std::optional<Rect> {
    if (h == 1234) return Rect{100, 200, 252, 312};
    return std::nullopt;
  };
  return f;
}

// The settings are returned through a function so DecideStartup can skip reading them; the
// already-running test relies on that. Only the scroll speed is set; every other setting keeps its
// default.
std::function<Result<Settings>()> WithSpeed(uint8_t speed) {
  return [speed]() -> Result<Settings> {
    Settings s;
    s.scrollSpeed = speed;
    return s;
  };
}

struct LineCase {
  const char* line;
  Mode mode;
  uint64_t handle;
};

// The cases show that the switch letter may be either case and may be followed by a space, a colon
// or other text. One leading space is accepted, two are not, and " /p:1234" fails even though
// "/P:1234" passes. An empty or blank line means settings, an unknown switch means kNone, and only
// a preview carries a handle.
TEST(DecideStartup, CommandLines) {
  const LineCase cases[] = {
      {"/s", Mode::kScreen, 0},
      {"/S", Mode::kScreen, 0},
      {" /S", Mode::kScreen, 0},
      {"/S 5", Mode::kScreen, 0},
      {"/s:anything", Mode::kScreen, 0},
      {"/p 1234", Mode::kPreview, 1234},
      {"/P:1234", Mode::kPreview, 1234},
      {"/P  1234  ", Mode::kPreview, 1234},
      {" /p 1234", Mode::kPreview, 1234},
      {" /p:1234", Mode::kError, 0},
      {"  /p 1234", Mode::kError, 0},
      {"/p", Mode::kError, 0},
      {"/p abc", Mode::kError, 0},
      {"/p 12x", Mode::kError, 0},
      {"/p 0x10", Mode::kError, 0},
      {"/p 99999999999999999999999", Mode::kError, 0},
      {"/c", Mode::kSetting, 0},
      {"/C:1234", Mode::kSetting, 0},
      {"", Mode::kSetting, 0},
      {"   ", Mode::kSetting, 0},
      {"/a", Mode::kNone, 0},
      {"-s", Mode::kNone, 0},
      {"s", Mode::kNone, 0},
      {"/", Mode::kNone, 0},
  };
  for (const LineCase& c : cases) {
    StartupDecision d = DecideStartup(c.line, Facts(), WithSpeed(1));
    EXPECT_EQ(d.mode, c.mode) << '"' << c.line << '"';
    EXPECT_EQ(d.globals.hostWindow, c.handle) << '"' << c.line << '"';
    // Every refused preview line must produce a message that names the switch.
    if (c.mode == Mode::kError) {
      EXPECT_NE(d.error.find("/p"), std::string::npos) << d.error;
    }
  }
}

// The windows fall back to a default rectangle for a window that has gone:
// it must have no area, so that nothing is drawn for it.
TEST(Rect, ADefaultRectangleIsEmptyAtTheOrigin) {
  // A default-built Rect compares equal to four zeros.
  const Rect r;
  EXPECT_EQ(r, (Rect{0, 0, 0, 0}));
}

// With hex handles on, a handle may be "0x" hex in either case or plain decimal, and a leading
// zero without an x stays decimal ("012" is 12). The whole unsigned 64-bit range is accepted.
TEST(DecideStartup, HexHandlesWhereThePlatformWritesThem) {
  PlatformFacts f = Facts();
  f.hexHandles = true;
  EXPECT_EQ(DecideStartup("/p 0x4d2", f, WithSpeed(1)).globals.hostWindow, 1234u);
  EXPECT_EQ(DecideStartup("/p 1234", f, WithSpeed(1)).globals.hostWindow, 1234u);
  EXPECT_EQ(DecideStartup("/p 0xZZ", f, WithSpeed(1)).mode, Mode::kError);
  // The prefix in either case, digits at both ends of their range, and what
  // is not a number.
  const std::pair<const char*, uint64_t> handles[] = {{"/p 0X1f", 31},
                                                      {"/p 0x9", 9},
                                                      {"/p 0x0A", 10},
                                                      {"/p 012", 12},
                                                      {"/p 90", 90},
                                                      {"/p 0xfF", 255},
                                                      {"/p 18446744073709551615", UINT64_MAX},
                                                      {"/p 0xFFFFFFFFFFFFFFFF", UINT64_MAX}};
  // Every handle now has a host, so only the parsing decides the outcome rather than the lookup
  // that only knows 1234.
  f.windowRect = [](uint64_t) -> std::optional<Rect> { return Rect{0, 0, 152, 112}; };
  for (auto [line, handle] : handles) {
    const auto d = DecideStartup(line, f, WithSpeed(1));
    EXPECT_NE(d.mode, Mode::kError) << line;
    EXPECT_EQ(d.globals.hostWindow, handle) << line;
  }
  // The refused lines are a prefix with no digits, a wrong prefix letter, hex digits without the
  // prefix, and values one past UINT64_MAX in decimal and in hex.
  for (const char* line :
       {"/p 0x", "/p 0y12", "/p 1f", "/p 18446744073709551616", "/p 0x10000000000000000"})
    EXPECT_EQ(DecideStartup(line, f, WithSpeed(1)).mode, Mode::kError) << line;
}

// Each of the four lines is tried with each flag: which = 0 sets the saver flag and 1 sets the
// settings flag. The start must end before the settings reader runs.
TEST(DecideStartup, AnOpenSaverOrSettingsWindowEndsEveryStartBeforeSettingsAreRead) {
  for (const char* line : {"/s", "/p 1234", "/c", ""}) {
    for (int which = 0; which < 2; ++which) {
      PlatformFacts f = Facts();
      (which ? f.settingsWindowExists : f.saverWindowExists) = true;
      bool read = false;
      auto d = DecideStartup(line, f, [&]() -> Result<Settings> {
        read = true;
        return Settings{};
      });
      EXPECT_EQ(d.mode, Mode::kAlreadyRunning) << line;
      EXPECT_FALSE(read);
    }
  }
}

// Speeds 0, 1 and 2 give an interval of 5, 25 and 45 and a step of 3, 2 and 1. The settings mode
// has a step of 0 at every speed.
TEST(DecideStartup, SpeedGivesIntervalAndStep) {
  const int interval[] = {5, 25, 45};
  const int step[] = {3, 2, 1};
  for (uint8_t spd = 0; spd < 3; ++spd) {
    auto d = DecideStartup("/s", Facts(), WithSpeed(spd));
    EXPECT_EQ(d.globals.previewInterval, interval[spd]);
    EXPECT_EQ(d.globals.scrollStep, step[spd]);
    EXPECT_EQ(DecideStartup("/c", Facts(), WithSpeed(spd)).globals.scrollStep, 0);
  }
  // A stored speed beyond 2 runs at the slowest speed rather than backwards.
  auto d = DecideStartup("/s", Facts(), WithSpeed(200));
  EXPECT_EQ(d.globals.scrollStep, 1);
  EXPECT_EQ(d.globals.previewInterval, 45);
}

// At the default 15 twips per pixel the screen is 1024 * 15 = 15360 twips wide. The program folder
// gains a trailing separator.
TEST(DecideStartup, PlacementInLogicalUnits) {
  auto d = DecideStartup("/s", Facts(), WithSpeed(1));
  EXPECT_EQ(d.globals.twipsPerPixelX, 15);
  EXPECT_EQ(d.globals.windowWidthTwips, 1024 * 15);
  EXPECT_EQ(d.globals.windowHeightTwips, 768 * 15);
  EXPECT_EQ(d.globals.programFolder, "C:\\Savers\\");

  // At 120 dpi the factor is 1440 / 120 = 12, so a left edge of -1280 pixels becomes -15360 twips.
  PlatformFacts two = Facts();  // a monitor left of the primary one, at 120 dpi
  two.virtualX = -1280;
  two.virtualY = -200;  // and one above it
  two.virtualWidth = 2304;
  two.dpiX = two.dpiY = 120;
  d = DecideStartup("/s", two, WithSpeed(1));
  EXPECT_EQ(d.globals.twipsPerPixelX, 12);
  EXPECT_EQ(d.globals.windowLeftTwips, -1280 * 12);
  EXPECT_EQ(d.globals.windowTopTwips, -200 * 12);

  d = DecideStartup("/p 1234", Facts(), WithSpeed(1));
  EXPECT_EQ(d.globals.hostRect, (Rect{100, 200, 252, 312}));
  EXPECT_EQ(d.globals.windowLeftTwips, 0);  // the preview fills its host from the corner
  EXPECT_EQ(d.globals.windowTopTwips, 0);
  EXPECT_EQ(d.globals.windowWidthTwips, 152 * 15);
  EXPECT_EQ(d.globals.windowHeightTwips, 112 * 15);
  d = DecideStartup("/p 999", Facts(), WithSpeed(1));  // no such window: said, not a 0x0 preview
  EXPECT_EQ(d.mode, Mode::kError);
  EXPECT_EQ(d.error, "The preview window 999 does not exist.");
}

TEST(DecideStartup, BrokenSettingStopsStartup) {
  auto d = DecideStartup("/s", Facts(), []() -> Result<Settings> {
    return Status::Error("The setting \"Que Color\" ...");
  });
  EXPECT_EQ(d.mode, Mode::kError);
  EXPECT_EQ(d.error, "The setting \"Que Color\" ...");
}

// The result is 1440 divided by the dpi, rounded half to even, with 0 dpi treated as 15. Worked
// cases: 1440 / 2880 = 0.5 would round to even 0 and is raised to 1, 1920 dpi gives 0.75, which
// rounds to 1, and 1 dpi gives 1440.
TEST(TwipsPerPixel, RoundsHalfToEven) {
  EXPECT_EQ(TwipsPerPixel(96), 15);
  EXPECT_EQ(TwipsPerPixel(120), 12);
  EXPECT_EQ(TwipsPerPixel(144), 10);
  EXPECT_EQ(TwipsPerPixel(1440.0 / 12.5), 12);  // 12.5 rounds to the even 12
  EXPECT_EQ(TwipsPerPixel(0), 15);              // a display that reports nothing
  // A misconfigured dots-per-inch never makes the factor 0 (every division by it would fail).
  for (double dpi : {1920.0, 2879.0, 2880.0, 5000.0, 1e6, 1e300})
    EXPECT_EQ(TwipsPerPixel(dpi), 1) << dpi;
  EXPECT_EQ(TwipsPerPixel(1.0), 1440);
}

}  // namespace
}  // namespace dovorez
