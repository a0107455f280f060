// A display window that lives in memory: the window for offline frames,
// tests and benchmarks. It keeps the window image the sign writes into and,
// apart from it, what has been presented: the picture a person would see.
// Its Run loop is the platforms' loop without the waiting.
#pragma once

#include <cstdint>
#include <functional>

#include "display/sign.h"
#include "display/surface.h"

namespace dovorez {

class MemoryWindow : public SignHost {
 public:
  MemoryWindow(int width, int height) : image_(width, height), screen_(width, height) {}
  explicit MemoryWindow(const Placement& p) : MemoryWindow(p.width, p.height) {}

  PixelView image() { return image_.view(); }
  const Surface& screen() const { return screen_; }

  Point CursorPos() override { return cursor; }
  Point CaretPos() override { return caret; }
  void Present(int top, int rows) override {
    ++presents;
    lastTop = top;
    lastRows = rows;
    if (keepScreen) CopyRect(screen_.view(), 0, top, image_.width(), rows, image_.view(), 0, top);
  }

  // Starts the sign and runs up to `ticks` ticks, adding up the waits the
  // sign asks for; `after(n)` runs after tick n and may stop the run by
  // returning false. Returns the ticks run.
  long long Run(Sign& sign, long long ticks,
                const std::function<bool(long long)>& after = nullptr) {
    delay = sign.Start(image());
    long long n = 0;
    while (n < ticks && delay > 0) {
      elapsedMs += delay;
      delay = sign.Tick();
      ++n;
      if (after && !after(n)) break;
    }
    return n;
  }

  Point cursor, caret;
  bool keepScreen = true;  // false: presenting costs nothing (benchmarks)
  int presents = 0, lastTop = 0, lastRows = 0;
  int delay = 0;          // what the sign last asked to wait; 0 once it is over
  int64_t elapsedMs = 0;  // the time the ticks so far would have taken

 private:
  Surface image_, screen_;
};

}  // namespace dovorez
