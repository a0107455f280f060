// A display window that lives in memory: the sign's host for offline frames,
// tests and benchmarks. It keeps the window image the sign writes into and,
// apart from it, what has been presented: the picture a person would see.
#pragma once

#include <map>

#include "display/sign_host.h"
#include "display/surface.h"

namespace dovorez {

class MemoryWindow : public SignHost {
 public:
  MemoryWindow(int width, int height) : image_(width, height), screen_(width, height) {}

  PixelView image() { return image_.view(); }
  const Surface& screen() const { return screen_; }

  Point CursorPos() override { return cursor; }
  Point CaretPos() override { return caret; }
  void SetTimer(int id, int ms) override { timers[id] = ms; }
  void KillTimer(int id) override { timers.erase(id); }
  void Present(int top, int rows) override {
    ++presents;
    lastTop = top;
    lastRows = rows;
    if (keepScreen) CopyRect(screen_.view(), 0, top, image_.width(), rows, image_.view(), 0, top);
  }
  void EndProcess() override { ended = true; }

  // The timer that runs now (the signs run one at a time), or 0.
  int RunningTimer() const { return timers.empty() ? 0 : timers.begin()->first; }

  Point cursor, caret;
  bool keepScreen = true;  // false: presenting costs nothing (benchmarks)
  std::map<int, int> timers;
  bool ended = false;
  int presents = 0, lastTop = 0, lastRows = 0;

 private:
  Surface image_, screen_;
};

}  // namespace dovorez
