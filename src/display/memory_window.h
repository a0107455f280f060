// A display window that lives in memory: the window for offline frames,
// tests and benchmarks. It keeps the window image the sign writes into and,
// apart from it, what has been presented: the picture a person would see.
// Its clock is make-believe: waiting jumps to the deadline or to the next
// scripted event, so the one run loop runs here exactly as on a screen,
// only without the waiting.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "display/sign_run.h"
#include "display/surface.h"

namespace dovorez {

class MemoryWindow : public SignWindow {
 public:
  MemoryWindow(int width, int height) : image_(width, height), screen_(width, height) {}
  explicit MemoryWindow(const Placement& p) : MemoryWindow(p.width, p.height) { placement_ = p; }

  PixelView image() override { return image_.view(); }
  const Surface& screen() const { return screen_; }
  const Placement& placement() const { return placement_; }

  Point CursorPos() override { return cursor; }
  Point CaretPos() override { return caret; }
  void Present(int top, int rows) override { PresentRect(0, top, image_.width(), rows); }
  void PresentRect(int x, int y, int width, int height) override {
    ++presents;
    lastTop = y;
    lastRows = height;
    Touch(y, height);
    const CopyClip c = ClipCopy(image_.width(), image_.height(), x, y, width, height,
                                image_.width(), image_.height(), x, y);
    if (!c.empty()) bytesSent += 4LL * (c.i1 - c.i0) * (c.j1 - c.j0);
    if (keepScreen) CopyRect(screen_.view(), x, y, width, height, image_.view(), x, y);
  }
  // What a display server does: the screen copies onto itself.
  void ScrollRows(int top, int rows, int shift, int width) override {
    ++moves;
    Touch(top, rows);
    if (keepScreen) CopyRect(screen_.view(), 0, top, width, rows, screen_.view(), shift, top);
  }
  // Forgets what the screen showed, as a window covered and uncovered does.
  void LoseScreen() { Fill(screen_.view(), kBlack); }

  int64_t NowMs() override { return now_; }
  void Show() override { ++shows; }
  bool Resize(const Placement& p) override {
    if (refuseResize) return false;
    placement_ = p;
    image_ = Surface(p.width, p.height);
    screen_ = Surface(p.width, p.height);
    ++resizes;
    return true;
  }
  void SignOver() override { signOver = true; }

  // Something that happens at a time on the window's clock, in order.
  void Script(int64_t atMs, WindowEvent event) { script_.push_back({atMs, event}); }
  // Moves the clock on: a slow tick, or the process stopped for a while.
  void Advance(int64_t ms) { now_ += ms; }

  WindowEvent WaitUntil(int64_t deadlineMs) override {
    if (tickLimit_ >= 0 && ticks_ >= tickLimit_) return {WindowEvent::Kind::kEnd, {}};
    if (ticks_ > afterSeen_) {
      afterSeen_ = ticks_;
      if (after_ && !after_(ticks_)) return {WindowEvent::Kind::kEnd, {}};
    }
    if (!script_.empty() && script_.front().atMs <= deadlineMs && script_.front().atMs <= endMs_) {
      const Scripted next = script_.front();
      script_.pop_front();
      now_ = std::max(now_, next.atMs);
      if (next.event.kind == WindowEvent::Kind::kExposed) LoseScreen();
      return next.event;
    }
    if (deadlineMs > endMs_) return {WindowEvent::Kind::kEnd, {}};
    now_ = std::max(now_, deadlineMs);
    tickTimes.push_back(now_);
    ++ticks_;
    elapsedMs = now_;
    return {WindowEvent::Kind::kDeadline, {}};
  }

  // Runs the sign through the loop for at most `ticks` ticks; `after(n)`
  // runs after tick n and may stop the run by returning false. Returns the
  // ticks run.
  long long Run(Sign& sign, long long ticks,
                const std::function<bool(long long)>& after = nullptr) {
    tickLimit_ = ticks;
    endMs_ = INT64_MAX;
    after_ = after;
    ticks_ = afterSeen_ = 0;
    const RunResult r = RunSign(sign, *this);
    // The tick that ended the sign is still a tick that ran.
    if (after_ && ticks_ > afterSeen_) after_(ticks_);
    delay = r.lastDelay;
    end = r.end;
    return ticks_;
  }
  // Runs the sign through the loop, with the scripted events, until the
  // clock would pass `endMs` (then ends, as a signal would) or the sign is over.
  RunResult RunUntil(Sign& sign, int64_t endMs) {
    tickLimit_ = -1;
    endMs_ = endMs;
    after_ = nullptr;
    ticks_ = afterSeen_ = 0;
    const RunResult r = RunSign(sign, *this);
    delay = r.lastDelay;
    end = r.end;
    return r;
  }

  Point cursor, caret;
  bool keepScreen = true;  // false: presenting costs nothing (benchmarks)
  bool refuseResize = false;
  int presents = 0, lastTop = 0, lastRows = 0, shows = 0, resizes = 0;
  int moves = 0;            // ScrollRows calls
  long long bytesSent = 0;  // pixels' bytes handed to the screen (not moved on it)
  int touchedTop = INT_MAX, touchedBottom = INT_MIN;  // rows presented or moved since reset
  void ResetTouched() {
    touchedTop = INT_MAX;
    touchedBottom = INT_MIN;
  }
  bool signOver = false;
  int delay = 0;  // what the sign last asked to wait; 0 once it is over
  RunEnd end = RunEnd::kSignOver;
  int64_t elapsedMs = 0;  // the clock at the last tick: the time the ticks took
  std::vector<int64_t> tickTimes;

 private:
  void Touch(int top, int rows) {
    if (rows <= 0) return;
    touchedTop = std::min(touchedTop, top);
    touchedBottom = std::max(touchedBottom, top + rows);
  }
  struct Scripted {
    int64_t atMs;
    WindowEvent event;
  };
  Surface image_, screen_;
  Placement placement_{};
  std::deque<Scripted> script_;
  int64_t now_ = 0;
  int64_t endMs_ = INT64_MAX;
  long long tickLimit_ = -1, ticks_ = 0, afterSeen_ = 0;
  std::function<bool(long long)> after_;
};

}  // namespace dovorez
