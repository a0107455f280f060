// The loop that drives one sign per output in one wait, against in-memory
// windows on one make-believe clock: each sign's own pace, outputs added and
// gone, input on any window, a size a window cannot take, and the end.
#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "display/memory_window.h"
#include "display/sign_set_run.h"

namespace dovorez {
namespace {

using SetKind = WindowSetEvent::Kind;
using Kind = WindowEvent::Kind;

class MemoryWindowSet;

// An in-memory window on the set's clock.
class SetWindow : public MemoryWindow {
 public:
  SetWindow(const MemoryWindowSet& set, int width, int height)
      : MemoryWindow(width, height), set_(set) {}
  int64_t NowMs() override;

 private:
  const MemoryWindowSet& set_;
};

// Windows that appear, report events and go at scripted times; the clock
// jumps to the next event or deadline. Past the script's end it ends.
class MemoryWindowSet : public SignWindowSet {
 public:
  struct Scripted {
    int64_t atMs;
    WindowSetEvent event;
    int width = 0, height = 0;  // kAdded: the new window's size
  };
  void Add(int64_t atMs, int id, int width, int height) {
    script_.push_back({atMs, {SetKind::kAdded, id, {}}, width, height});
  }
  void On(int64_t atMs, int id, WindowEvent event) {
    script_.push_back({atMs, {SetKind::kWindow, id, event}});
  }
  void EndAt(int64_t ms) { endMs_ = ms; }

  int64_t NowMs() override { return now_; }
  int64_t now() const { return now_; }
  WindowSetEvent WaitUntil(int64_t deadlineMs) override {
    waits.push_back(deadlineMs);
    if (!script_.empty() && script_.front().atMs <= deadlineMs) {
      const Scripted next = script_.front();
      script_.pop_front();
      now_ = std::max(now_, next.atMs);
      if (next.event.kind == SetKind::kAdded)
        windows_[next.event.window] = std::make_unique<SetWindow>(*this, next.width, next.height);
      return next.event;
    }
    if (deadlineMs > endMs_) return {SetKind::kEnd, -1, {}};
    now_ = std::max(now_, deadlineMs);
    return {SetKind::kDeadline, -1, {}};
  }
  SignWindow* window(int id) override {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : it->second.get();
  }
  SetWindow* memory(int id) {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : it->second.get();
  }
  void Close(int id) override {
    closed.push_back(id);
    windows_.erase(id);
  }

  std::vector<int> closed;
  std::vector<int64_t> waits;

 private:
  std::deque<Scripted> script_;
  std::map<int, std::unique_ptr<SetWindow>> windows_;
  int64_t now_ = 0;
  int64_t endMs_ = INT64_MAX;
};

int64_t SetWindow::NowMs() { return set_.now(); }

// A sign with a fixed pace that writes down, in one log for all signs, what
// it is told, marked with its window's number; a click ends it.
struct Log {
  std::vector<std::string> lines;
  int alive = 0;
};

class PacedSign : public Sign {
 public:
  PacedSign(int id, int pace, Log& log, int width, int height)
      : id_(id), pace_(pace), log_(log), placement_{0, 0, width, height} {
    ++log_.alive;
  }
  ~PacedSign() override { --log_.alive; }
  Placement placement() const override { return placement_; }
  int Start(PixelView image) override {
    Write("start " + std::to_string(image.width) + "x" + std::to_string(image.height));
    return pace_;
  }
  int Tick() override {
    Write("tick");
    return pace_;
  }
  bool Input(SignInput input) override {
    Write(input == SignInput::kKey ? "key" : input == SignInput::kClick ? "click" : "moved");
    return input != SignInput::kClick;
  }
  void Reshape(int width, int height) override {
    placement_.width = width;
    placement_.height = height;
    Write("reshape " + std::to_string(width) + "x" + std::to_string(height));
  }
  void Repaint() override { Write("repaint"); }

 private:
  void Write(const std::string& what) { log_.lines.push_back(std::to_string(id_) + " " + what); }
  int id_, pace_;
  Log& log_;
  Placement placement_;
};

// Window 1 ticks every 100 ms, window 2 every 50 ms, a later one every 30 ms.
SignMaker Maker(Log& log, std::vector<int>* made = nullptr) {
  return [&log, made](int id, SignWindow& window) -> std::unique_ptr<Sign> {
    if (made) made->push_back(id);
    const int pace = id == 1 ? 100 : id == 2 ? 50 : 30;
    return std::make_unique<PacedSign>(id, pace, log, window.image().width, window.image().height);
  };
}

std::vector<std::string> Lines(const Log& log, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& l : log.lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

TEST(SignSetLoop, EachOutputRunsItsOwnSignAtItsOwnSizeAndPace) {
  MemoryWindowSet set;
  set.Add(0, 1, 40, 30);
  set.Add(0, 2, 20, 10);
  set.EndAt(200);
  Log log;
  const RunResult r = RunSigns(set, Maker(log));
  EXPECT_EQ(r.end, RunEnd::kToldToEnd);
  EXPECT_EQ(Lines(log, "1 "), (std::vector<std::string>{"1 start 40x30", "1 tick", "1 tick"}));
  EXPECT_EQ(Lines(log, "2 "),
            (std::vector<std::string>{"2 start 20x10", "2 tick", "2 tick", "2 tick", "2 tick"}));
  EXPECT_EQ(set.memory(1)->shows, 1);
  EXPECT_EQ(set.memory(2)->shows, 1);
  // One wait for both: always the earliest deadline.
  EXPECT_EQ(set.waits.back(), 250);
  EXPECT_EQ(log.alive, 0);
}

TEST(SignSetLoop, AnOutputAddedWhileRunningGetsASignFromThen) {
  MemoryWindowSet set;
  set.Add(0, 1, 40, 30);
  set.Add(120, 3, 16, 8);
  set.EndAt(200);
  Log log;
  RunSigns(set, Maker(log));
  // Started at 120, it ticks at 150 and 180; the first sign goes on at 100 and 200.
  EXPECT_EQ(Lines(log, "3 "), (std::vector<std::string>{"3 start 16x8", "3 tick", "3 tick"}));
  EXPECT_EQ(Lines(log, "1 ").size(), 3u);
}

TEST(SignSetLoop, BeforeAnyOutputTheLoopWaitsWithoutADeadline) {
  MemoryWindowSet set;
  set.Add(500, 1, 40, 30);
  set.EndAt(600);
  Log log;
  RunSigns(set, Maker(log));
  ASSERT_FALSE(set.waits.empty());
  EXPECT_EQ(set.waits.front(), INT64_MAX);
  EXPECT_EQ(Lines(log, "1 ").front(), "1 start 40x30");
}

TEST(SignSetLoop, AnOutputGoneDropsOnlyItsSign) {
  MemoryWindowSet set;
  set.Add(0, 1, 40, 30);
  set.Add(0, 2, 20, 10);
  set.On(60, 2, {Kind::kHostGone, {}});
  set.EndAt(300);
  Log log;
  const RunResult r = RunSigns(set, Maker(log));
  EXPECT_EQ(r.end, RunEnd::kToldToEnd);
  EXPECT_EQ(set.closed, std::vector<int>{2});
  EXPECT_EQ(set.window(2), nullptr);
  // Sign 2 ticked at 50 only; sign 1 goes on to 300.
  EXPECT_EQ(Lines(log, "2 ").size(), 2u);
  EXPECT_EQ(Lines(log, "1 ").size(), 4u);
  // Events for the window that is gone reach no sign.
  EXPECT_EQ(log.alive, 0);
}

TEST(SignSetLoop, EventsForAWindowWithoutASignAreIgnored) {
  MemoryWindowSet set;
  set.Add(0, 1, 40, 30);
  set.On(10, 7, {Kind::kClick, {}});
  set.On(20, 7, {Kind::kHostGone, {}});
  set.EndAt(100);
  Log log;
  EXPECT_EQ(RunSigns(set, Maker(log)).end, RunEnd::kToldToEnd);
  EXPECT_TRUE(set.closed.empty());
}

// Input on any window ends every sign: the saver covers every output and
// the person is back.
TEST(SignSetLoop, InputThatEndsOneSignEndsThemAll) {
  struct Case {
    const char* name;
    int window;
    Kind kind;
    RunEnd end;
  };
  const Case cases[] = {
      {"click on the second window", 2, Kind::kClick, RunEnd::kSignOver},
      {"click on the first window", 1, Kind::kClick, RunEnd::kSignOver},
      {"a key does not end these signs", 2, Kind::kKey, RunEnd::kToldToEnd},
      {"a move does not end these signs", 1, Kind::kPointerMoved, RunEnd::kToldToEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryWindowSet set;
    set.Add(0, 1, 40, 30);
    set.Add(0, 2, 20, 10);
    set.On(70, c.window, {c.kind, {}});
    set.EndAt(1000);
    Log log;
    const RunResult r = RunSigns(set, Maker(log));
    EXPECT_EQ(r.end, c.end);
    const bool over = c.end == RunEnd::kSignOver;
    EXPECT_EQ(set.memory(1)->signOver, over);
    EXPECT_EQ(set.memory(2)->signOver, over);
    if (over) {
      EXPECT_EQ(set.now(), 70);
    }
    EXPECT_EQ(log.alive, 0);
  }
}

TEST(SignSetLoop, ANewSizeRestartsOnlyThatSign) {
  MemoryWindowSet set;
  set.Add(0, 1, 40, 30);
  set.Add(0, 2, 20, 10);
  set.On(75, 2, {Kind::kResized, {5, 6, 60, 50}});
  set.EndAt(150);
  Log log;
  RunSigns(set, Maker(log));
  EXPECT_EQ(Lines(log, "2 "),
            (std::vector<std::string>{"2 start 20x10", "2 tick", "2 reshape 60x50", "2 start 60x50",
                                      "2 tick"}));
  EXPECT_EQ((set.memory(2)->placement()), (Placement{5, 6, 60, 50}));
  EXPECT_EQ(set.memory(2)->lastRows, 50);
  EXPECT_EQ(Lines(log, "1 ").size(), 2u);
}

TEST(SignSetLoop, ASizeAWindowCannotTakeDropsOnlyThatSign) {
  for (const bool refuse : {true, false}) {
    SCOPED_TRACE(refuse ? "the window refuses" : "no pixels at all");
    MemoryWindowSet set;
    set.Add(0, 1, 40, 30);
    set.Add(0, 2, 20, 10);
    set.On(10, 2, {Kind::kResized, {0, 0, refuse ? 30 : 0, 10}});
    set.EndAt(200);
    Log log;
    // The refusal is set once the window exists: just before its resize.
    std::vector<int> made;
    SignMaker maker = Maker(log, &made);
    SignMaker refusing = [&](int id, SignWindow& w) {
      if (refuse && id == 2) set.memory(2)->refuseResize = true;
      return maker(id, w);
    };
    const RunResult r = RunSigns(set, refusing);
    EXPECT_EQ(r.end, RunEnd::kToldToEnd);
    EXPECT_EQ(set.closed, std::vector<int>{2});
    EXPECT_EQ(Lines(log, "1 ").size(), 3u);
  }
}

// The saver's sign wants a step of lamps more than the output is wide.
TEST(SignSetLoop, ANewWindowTakesItsSignsPlacement) {
  for (const bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "the window refuses" : "the window follows");
    MemoryWindowSet set;
    set.Add(0, 1, 40, 30);
    set.EndAt(100);
    Log log;
    const RunResult r = RunSigns(set, [&](int id, SignWindow& w) -> std::unique_ptr<Sign> {
      set.memory(id)->refuseResize = refuse;
      return std::make_unique<PacedSign>(id, 50, log, w.image().width + 30, w.image().height);
    });
    EXPECT_EQ(r.end, RunEnd::kToldToEnd);
    if (refuse) {
      EXPECT_EQ(set.closed, std::vector<int>{1});
      EXPECT_TRUE(log.lines.empty());
    } else {
      EXPECT_EQ(set.memory(1)->resizes, 1);
      EXPECT_EQ(Lines(log, "1 ").front(), "1 start 70x30");
    }
  }
}

TEST(SignSetLoop, AWindowWithoutASignIsClosed) {
  MemoryWindowSet set;
  set.Add(0, 1, 40, 30);
  set.Add(0, 2, 20, 10);
  set.EndAt(100);
  Log log;
  SignMaker maker = Maker(log);
  const RunResult r = RunSigns(set, [&](int id, SignWindow& w) -> std::unique_ptr<Sign> {
    if (id == 1) return nullptr;
    return maker(id, w);
  });
  EXPECT_EQ(r.end, RunEnd::kToldToEnd);
  EXPECT_EQ(set.closed, std::vector<int>{1});
  EXPECT_EQ(Lines(log, "2 ").size(), 3u);
}

TEST(SignSetLoop, ExposedWindowIsDrawnAgainAndTheEndOfOneWindowEndsAll) {
  MemoryWindowSet set;
  set.Add(0, 1, 40, 30);
  set.Add(0, 2, 20, 10);
  set.On(20, 1, {Kind::kExposed, {}});
  set.On(30, 2, {Kind::kEnd, {}});
  Log log;
  const RunResult r = RunSigns(set, Maker(log));
  EXPECT_EQ(r.end, RunEnd::kToldToEnd);
  EXPECT_EQ(Lines(log, "1 repaint").size(), 1u);
  EXPECT_TRUE(Lines(log, "2 repaint").empty());
  EXPECT_EQ(set.now(), 30);
  EXPECT_FALSE(set.memory(1)->signOver);
}

}  // namespace
}  // namespace dovorez
