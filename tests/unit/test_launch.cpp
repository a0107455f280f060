// The Linux front end's start: XScreenSaver's conventions before the
// screen-saver command line, which window the sign fills, whether boxes may
// show and which claim a start takes; every start the end-to-end tests make.
#include <gtest/gtest.h>

#include "startup/launch.h"
#include "support/test_support.h"

namespace dovorez {
namespace {

using Claim = LaunchRequest::Claim;
constexpr uint64_t kRoot = 0x1e5, kHost = 0x400007, kPreviewHost = 1234;

PlatformFacts Facts() {
  PlatformFacts f;
  f.virtualWidth = 1024;
  f.virtualHeight = 768;
  f.hexHandles = true;
  f.pathSeparator = '/';
  f.rootWindow = kRoot;
  f.windowRect = [](uint64_t h) -> std::optional<Rect> {
    if (h == kRoot) return Rect{0, 0, 1024, 768};
    if (h == kHost) return Rect{20, 20, 340, 260};
    if (h == kPreviewHost) return Rect{20, 20, 172, 132};
    return std::nullopt;
  };
  return f;
}

Result<Settings> Stored() { return Settings{}; }

TEST(Launch, EveryStartTheHostsAndPeopleMake) {
  struct Case {
    std::vector<std::string> args;
    const char* variable;  // $XSCREENSAVER_WINDOW, nullptr: not set
    // what the request says
    const char* commandLine;
    bool inside, boxes;
    Claim claim;
    // what is decided
    Mode mode;
    uint64_t window;  // the window the sign fills (inside), or the preview's host
    int32_t width, height;
  };
  // clang-format off
  const Case cases[] = {
      {{"/s"}, nullptr, "/s", false, true, Claim::kSaver, Mode::kScreen, 0, 1024, 768},
      {{" /S"}, nullptr, " /S", false, true, Claim::kSaver, Mode::kScreen, 0, 1024, 768},
      {{"/p", "1234"}, nullptr, "/p 1234", false, false, Claim::kNone, Mode::kPreview, 1234, 152, 112},
      {{"/p", "0x4d2"}, nullptr, "/p 0x4d2", false, false, Claim::kNone, Mode::kPreview, 1234, 152, 112},
      {{"/p", "99"}, nullptr, "/p 99", false, false, Claim::kNone, Mode::kError, 0, 0, 0},
      {{"/c"}, nullptr, "/c", false, true, Claim::kSetting, Mode::kSetting, 0, 0, 0},
      {{}, nullptr, "", false, true, Claim::kSetting, Mode::kSetting, 0, 0, 0},
      {{"/x"}, nullptr, "/x", false, true, Claim::kNone, Mode::kNone, 0, 0, 0},
      // XScreenSaver's conventions, one dash or two.
      {{"-root"}, nullptr, "", true, false, Claim::kNone, Mode::kScreen, kRoot, 1024, 768},
      {{"--root"}, nullptr, "", true, false, Claim::kNone, Mode::kScreen, kRoot, 1024, 768},
      {{"-window-id", "0x400007"}, nullptr, "", true, false, Claim::kNone, Mode::kScreen, kHost, 320, 240},
      {{"--window-id", "4194311"}, nullptr, "", true, false, Claim::kNone, Mode::kScreen, kHost, 320, 240},
      {{"--window-id", "garbage"}, nullptr, "", true, false, Claim::kNone, Mode::kError, 0, 0, 0},
      {{"--window-id", "0x1"}, nullptr, "", true, false, Claim::kNone, Mode::kError, 0, 0, 0},
      {{"--window-id", "0"}, nullptr, "", true, false, Claim::kNone, Mode::kError, 0, 0, 0},
      // -window-id without its id is no option of XScreenSaver's: it is the command line.
      {{"-window-id"}, nullptr, "-window-id", false, true, Claim::kNone, Mode::kNone, 0, 0, 0},
      // The daemon's variable counts only when no mode of ours was asked for.
      {{}, "0x400007", "", true, false, Claim::kNone, Mode::kScreen, kHost, 320, 240},
      {{"/c"}, "garbage", "/c", false, true, Claim::kSetting, Mode::kSetting, 0, 0, 0},
      {{"/s"}, "0x400007", "/s", false, true, Claim::kSaver, Mode::kScreen, 0, 1024, 768},
      {{}, "", "", false, true, Claim::kSetting, Mode::kSetting, 0, 0, 0},
      {{}, "garbage", "", true, false, Claim::kNone, Mode::kError, 0, 0, 0},
      // An explicit window wins over the variable; a mode key inside XScreenSaver is passed over.
      {{"--window-id", "0x400007", "/p", "1234"}, "0x1e5", "/p 1234", true, false, Claim::kNone, Mode::kScreen, kHost, 320, 240},
  };
  // clang-format on
  for (const Case& c : cases) {
    test::MemEnv env;
    if (c.variable) env.variables["XSCREENSAVER_WINDOW"] = c.variable;
    const LaunchRequest r = ReadLaunchRequest(c.args, env);
    std::string what;
    for (const auto& a : c.args) what += "[" + a + "]";
    what += c.variable ? std::string(" XSCREENSAVER_WINDOW=") + c.variable : "";
    EXPECT_EQ(r.commandLine, c.commandLine) << what;
    EXPECT_EQ(r.insideXScreenSaver(), c.inside) << what;
    EXPECT_EQ(r.boxesAllowed, c.boxes) << what;
    EXPECT_EQ(r.claim, c.claim) << what;
    const LaunchDecision d = DecideLaunch(r, Facts(), Stored);
    EXPECT_EQ(d.startup.mode, c.mode) << what << " " << d.startup.error;
    if (c.mode == Mode::kScreen) {
      EXPECT_EQ(d.inside, c.window) << what;
      EXPECT_EQ(d.startup.globals.windowLeftTwips, 0) << what;  // inside a window: its own corner
      EXPECT_EQ(d.startup.globals.windowWidthTwips, c.width * 15) << what;
      EXPECT_EQ(d.startup.globals.windowHeightTwips, c.height * 15) << what;
    }
    if (c.mode == Mode::kPreview) {
      EXPECT_EQ(d.startup.globals.hostWindow, c.window) << what;
      EXPECT_EQ(d.startup.globals.windowWidthTwips, c.width * 15) << what;
    }
    if (c.mode == Mode::kError) {
      EXPECT_FALSE(d.startup.error.empty()) << what;
    }
  }
}

// A running saver or settings window stops every start but XScreenSaver's,
// where the daemon decides what runs.
TEST(Launch, ARunningCopyStopsEveryStartButXScreenSaversHack) {
  PlatformFacts f = Facts();
  f.saverWindowExists = true;
  test::MemEnv env;
  EXPECT_EQ(DecideLaunch(ReadLaunchRequest({"/s"}, env), f, Stored).startup.mode,
            Mode::kAlreadyRunning);
  EXPECT_EQ(DecideLaunch(ReadLaunchRequest({"/p", "1234"}, env), f, Stored).startup.mode,
            Mode::kAlreadyRunning);
  EXPECT_EQ(DecideLaunch(ReadLaunchRequest({"-root"}, env), f, Stored).startup.mode, Mode::kScreen);
}

// A window id the daemon passes is named in the message, and a settings file
// that cannot be read stops the start like any other.
TEST(Launch, ErrorsNameWhatWasGiven) {
  test::MemEnv env;
  const LaunchDecision d =
      DecideLaunch(ReadLaunchRequest({"--window-id", "0x77"}, env), Facts(), Stored);
  EXPECT_EQ(d.startup.error,
            "no window \"0x77\" to draw in (expected a window id, decimal or 0x-hex).");
  const LaunchDecision broken = DecideLaunch(ReadLaunchRequest({"-root"}, env), Facts(), [] {
    return Result<Settings>(Status::Error("\"Que Color\" is not a number"));
  });
  EXPECT_EQ(broken.startup.mode, Mode::kError);
  EXPECT_EQ(broken.startup.error, "\"Que Color\" is not a number");
}

}  // namespace
}  // namespace dovorez
