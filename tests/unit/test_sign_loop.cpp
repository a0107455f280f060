// The one run loop that drives every sign on every window, run against the
// in-memory window with scripted events: the pace, falling behind, input,
// a new size, exposure, and every way a run ends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/memory_window.h"
#include "support/sign_fixture.h"

namespace dovorez {
namespace {

using Kind = WindowEvent::Kind;
using test::PreviewGlobals;
using test::ScreenGlobals;

// A sign that asks for the waits it is given and writes down what it is told.
class ScriptedSign : public Sign {
 public:
  explicit ScriptedSign(std::vector<int> waits, MemoryWindow* clock = nullptr,
                        std::vector<int> tickCosts = {})
      : waits_(std::move(waits)), clock_(clock), costs_(std::move(tickCosts)) {}
  Placement placement() const override { return placement_; }
  int Start(PixelView image) override {
    log.push_back("start " + std::to_string(image.width) + "x" + std::to_string(image.height));
    return Next();
  }
  int Tick() override {
    if (clock_ && ticks_ < costs_.size()) clock_->Advance(costs_[ticks_]);
    ++ticks_;
    return Next();
  }
  bool Input(SignInput input) override {
    log.push_back(input == SignInput::kKey     ? "key"
                  : input == SignInput::kClick ? "click"
                                               : "moved");
    return input != SignInput::kClick;  // a click ends this sign
  }
  void Reshape(int width, int height) override {
    placement_.width = width + 1;  // a sign may want more than the area, as the saver does
    placement_.height = height;
    log.push_back("reshape " + std::to_string(width) + "x" + std::to_string(height));
  }
  void Repaint() override { log.push_back("repaint"); }
  std::vector<std::string> log;

 private:
  int Next() { return i_ < waits_.size() ? waits_[i_++] : 0; }
  Placement placement_{0, 0, 4, 3};
  std::vector<int> waits_;
  size_t i_ = 0;
  MemoryWindow* clock_;
  std::vector<int> costs_;
  size_t ticks_ = 0;
};

// The in-memory window's run (dovorez-render's): ticks until the sign asks
// for no more, the count runs out or the caller stops it, adding up the waits.
TEST(SignLoop, RunsTicksUntilTheSignIsOverTheCountRunsOutOrItIsStopped) {
  struct Case {
    std::vector<int> waits;  // Start's, then each tick's
    long long ticks;
    int stopAfter;  // `after` returns false after this tick; 0: never
    long long ran;
    int64_t elapsed;
  };
  const Case cases[] = {
      {{100, 100, 50, 50, 0}, 1000, 0, 4, 300},
      {{100, 100, 50, 50, 0}, 2, 0, 2, 200},
      {{100, 100, 50, 50, 0}, 1000, 3, 3, 250},
      {{0, 100}, 1000, 0, 0, 0},  // over before the first tick
      {{100, 100}, 0, 0, 0, 0},
      {{1, 1, 0}, 10, 0, 2, 2},  // a wait of one millisecond is still a wait
  };
  for (const Case& c : cases) {
    ScriptedSign sign(c.waits);
    MemoryWindow window(sign.placement());
    std::vector<long long> seen;
    const long long ran = window.Run(sign, c.ticks, [&](long long n) {
      seen.push_back(n);
      return n != c.stopAfter;
    });
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(window.elapsedMs, c.elapsed);
    std::vector<long long> want;
    for (long long n = 1; n <= c.ran; ++n) want.push_back(n);
    EXPECT_EQ(seen, want);
    EXPECT_EQ(window.shows, 1);  // shown once, after the first picture
  }
  ScriptedSign sign({25, 25, 0});
  MemoryWindow window(sign.placement());
  EXPECT_EQ(window.Run(sign, 10), 2);  // no `after`
  EXPECT_EQ(window.elapsedMs, 50);
  EXPECT_EQ(window.delay, 0);
  EXPECT_TRUE(window.signOver);
  EXPECT_EQ(window.end, RunEnd::kSignOver);
}

// Ticks fall on the deadlines: time a tick takes does not push the next one
// later (no drift), and after falling behind the loop goes on from now at the
// sign's pace instead of running the missed ticks back to back.
TEST(SignLoop, KeepsThePaceAndDoesNotBurstAfterFallingBehind) {
  struct Case {
    const char* what;
    std::vector<int> costs;  // what each tick takes
    std::vector<int64_t> times;
  };
  const Case cases[] = {
      {"instant ticks", {}, {50, 100, 150, 200, 250}},
      {"ticks that take 30 ms", {30, 30, 30, 30, 30}, {50, 100, 150, 200, 250}},
      {"a 500 ms stall in tick 2", {0, 500, 0, 0, 0}, {50, 100, 650, 700, 750}},
      {"ticks slower than the pace", {70, 70, 70, 70, 70}, {50, 170, 290, 410, 530}},
  };
  for (const Case& c : cases) {
    MemoryWindow window(4, 3);
    ScriptedSign sign(std::vector<int>(7, 50), &window, c.costs);
    window.Run(sign, 5);
    EXPECT_EQ(window.tickTimes, c.times) << c.what;
  }
}

// The real signs through the loop at every speed: the saver's intro at 100 ms
// and its ticker at 50 ms, the preview at its interval; a stall of a second
// (the process stopped) costs one late tick, not a burst.
TEST(SignLoop, DrivesTheRealSignsAtEverySpeed) {
  for (uint8_t speed : {0, 1, 2}) {
    Settings s;
    s.scrollSpeed = speed;
    test::ScreenRun screen(ScreenGlobals(200, 120, s));
    const int introTicks = screen.RunIntro();
    test::ScreenRun run(ScreenGlobals(200, 120, s));
    run.window.Run(run.sign, introTicks + 20, [&](long long n) {
      if (n == introTicks + 5) run.window.Advance(1000);
      return true;
    });
    ASSERT_EQ(run.window.tickTimes.size(), static_cast<size_t>(introTicks + 20));
    for (int i = 0; i < introTicks; ++i)
      ASSERT_EQ(run.window.tickTimes[i], 100 * (i + 1)) << "speed " << int(speed);
    const int64_t introEnd = 100 * introTicks;
    for (int i = 0; i < 20; ++i) {
      // The stall comes while waiting for tick 5, due 50 ms later: it runs
      // 950 ms late, and the pace goes on from there.
      const int64_t want = introEnd + 50 * (i + 1) + (i >= 5 ? 950 : 0);
      EXPECT_EQ(run.window.tickTimes[introTicks + i], want) << "speed " << int(speed) << " " << i;
    }

    test::PreviewRun preview(PreviewGlobals(152, 112, s));
    preview.window.Run(preview.sign, 4);
    const int64_t interval = speed * 20 + 5;
    EXPECT_EQ(preview.window.tickTimes,
              (std::vector<int64_t>{interval, 2 * interval, 3 * interval, 4 * interval}));
  }
}

// Input goes to the sign: a key or click ends the saver, a pointer move ends
// it only when the pointer is elsewhere; inside XScreenSaver (input is the
// daemon's) and in the preview nothing the window reports ends the sign.
TEST(SignLoop, InputEndsTheSaverAsTheSignDecides) {
  struct Case {
    const char* what;
    Kind kind;
    Point pointer;
    bool watchInput;
    bool ends;
  };
  const Case cases[] = {
      {"a key", Kind::kKey, {}, true, true},
      {"a click", Kind::kClick, {}, true, true},
      {"the pointer reported where it was", Kind::kPointerMoved, {}, true, false},
      {"the pointer elsewhere", Kind::kPointerMoved, {3, 0}, true, true},
      {"a key inside XScreenSaver", Kind::kKey, {}, false, false},
  };
  for (const Case& c : cases) {
    ScreenOptions o;
    o.watchInput = c.watchInput;
    test::ScreenRun run(ScreenGlobals(200, 120), o);
    run.window.Script(1250, {c.kind, {}});  // between ticks 12 and 13
    run.window.Run(run.sign, 30, [&](long long n) {
      if (n == 12) run.window.cursor = c.pointer;
      return true;
    });
    EXPECT_EQ(run.window.end, c.ends ? RunEnd::kSignOver : RunEnd::kToldToEnd) << c.what;
    EXPECT_EQ(run.window.signOver, c.ends) << c.what;
    EXPECT_EQ(run.window.tickTimes.size(), c.ends ? 12u : 30u) << c.what;
  }
  test::PreviewRun preview(PreviewGlobals(152, 112));
  preview.window.Script(100, {Kind::kKey, {}});
  preview.window.Script(110, {Kind::kClick, {}});
  EXPECT_EQ(preview.window.RunUntil(preview.sign, 500).end, RunEnd::kToldToEnd);
}

// A new size in the middle of the intro restarts the sign in a new image of
// the size it asks for: the window follows, the whole new board is shown at
// once, the pace starts again from the change, and the intro plays from its
// start exactly as on a sign started at that size.
TEST(SignLoop, ANewSizeInTheIntroRestartsTheSignAtThatSize) {
  const Globals g = ScreenGlobals(300, 200);
  test::ScreenRun run(g);
  run.window.Script(250, {Kind::kResized, {0, 0, 410, 230}});
  run.window.RunUntil(run.sign, 250 + 7 * 100);
  const int step = 10 * g.scrollStep;
  EXPECT_EQ(run.window.placement(), (Placement{0, 0, 410 + step, 230}));
  EXPECT_EQ(run.s().screenWidth, 410 + step);
  EXPECT_EQ(run.s().screenHeight, 230);
  EXPECT_EQ(run.s().phase, ScreenSign::Phase::kIntro);
  EXPECT_EQ(run.window.tickTimes,
            (std::vector<int64_t>{100, 200, 350, 450, 550, 650, 750, 850, 950}));

  test::ScreenRun fresh(ScreenGlobals(410, 230));
  for (int i = 0; i < 7; ++i) fresh.Tick();
  const PixelView a = fresh.window.screen().view(), b = run.window.screen().view();
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  EXPECT_EQ(std::memcmp(a.data, b.data, sizeof(Pixel) * a.pitch * a.height), 0);
}

// A screen that lost its pixels in the middle of the scroll (covered and
// uncovered) is drawn again from the back buffer, whatever the window image
// held: afterwards the screen is the plain algorithm's again, tick for tick.
TEST(SignLoop, AnExposedScreenIsDrawnAgainFromTheBackBuffer) {
  for (uint8_t speed : {0, 1, 2}) {
    Settings s;
    s.scrollSpeed = speed;
    const Globals g = ScreenGlobals(503, 317, s);
    test::ScreenRun fast(g, {9, true, false});
    test::ScreenRun plain(g, {9, true, true});
    const int intro = plain.RunIntro();
    const int64_t introEnd = 100LL * intro;
    for (int64_t at : {introEnd + 1025, introEnd + 3075, introEnd + 3125, introEnd + 9990})
      fast.window.Script(at, {Kind::kExposed, {}});
    const int ticks = 220;
    for (int i = 0; i < ticks; ++i) plain.Tick();
    fast.window.RunUntil(fast.sign, introEnd + 50LL * ticks);
    ASSERT_EQ(fast.window.tickTimes.size(), static_cast<size_t>(intro + ticks));
    EXPECT_TRUE(test::SameScreen(fast.window.screen(), plain.window.screen(), 503))
        << "speed " << int(speed);
  }
}

// Exposure has the sign draw the whole picture again; the host going away,
// being told to end, and a size the window cannot take each end the run with
// their reason.
TEST(SignLoop, ExposureAndEveryWayARunEnds) {
  {
    ScriptedSign sign(std::vector<int>(10, 50));
    MemoryWindow window(sign.placement());
    window.Script(70, {Kind::kExposed, {}});
    window.RunUntil(sign, 100);
    EXPECT_EQ(sign.log, (std::vector<std::string>{"start 4x3", "repaint"}));
  }
  struct Case {
    const char* what;
    WindowEvent event;
    bool refuseResize;
    RunEnd end;
  };
  const Case cases[] = {
      {"host gone", {Kind::kHostGone, {}}, false, RunEnd::kHostGone},
      {"told to end", {Kind::kEnd, {}}, false, RunEnd::kToldToEnd},
      {"a size the window refuses", {Kind::kResized, {0, 0, 20, 20}}, true, RunEnd::kCannotResize},
      {"no height left", {Kind::kResized, {0, 0, 20, 0}}, false, RunEnd::kCannotResize},
      {"wider than a window can be",
       {Kind::kResized, {0, 0, 40000, 20}},
       false,
       RunEnd::kCannotResize},
      {"a click (this sign ends on one)", {Kind::kClick, {}}, false, RunEnd::kSignOver},
  };
  for (const Case& c : cases) {
    ScriptedSign sign(std::vector<int>(100, 50));
    MemoryWindow window(sign.placement());
    window.refuseResize = c.refuseResize;
    window.Script(120, c.event);
    const RunResult r = window.RunUntil(sign, 1000);
    EXPECT_EQ(r.end, c.end) << c.what;
    EXPECT_EQ(window.tickTimes, (std::vector<int64_t>{50, 100})) << c.what;
    EXPECT_EQ(window.signOver, c.end == RunEnd::kSignOver) << c.what;
  }
  {  // a size it can take: the sign hears the area, the window takes the sign's wish
    ScriptedSign sign(std::vector<int>(100, 50));
    MemoryWindow window(sign.placement());
    window.Script(120, {Kind::kResized, {5, 6, 20, 10}});
    window.Script(130, {Kind::kKey, {}});
    window.RunUntil(sign, 200);
    EXPECT_EQ(sign.log,
              (std::vector<std::string>{"start 4x3", "reshape 20x10", "start 21x10", "key"}));
    EXPECT_EQ(window.placement(), (Placement{5, 6, 21, 10}));
    EXPECT_EQ(window.tickTimes, (std::vector<int64_t>{50, 100, 170}));
  }
}

}  // namespace
}  // namespace dovorez
