// What a display window's platform layer does for the core: timers, the
// pointer and caret, showing rows of the window image, ending the process.
#pragma once

#include <cstdint>

#include "startup/startup.h"

namespace dovorez {

struct Point {
  int32_t x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

enum TimerId { kTimer1 = 1, kTimer2 = 2 };

class SignHost {
 public:
  virtual ~SignHost() = default;
  virtual Point CursorPos() = 0;
  virtual Point CaretPos() = 0;
  // Starts (or restarts) timer `id` with that interval; ticks arrive one at a
  // time on the thread that runs the sign.
  virtual void SetTimer(int id, int milliseconds) = 0;
  virtual void KillTimer(int id) = 0;
  // Rows [top, top + rows) of the window image have changed: show them now.
  virtual void Present(int top, int rows) = 0;
  // The saver is over: default pointer back, window gone, process ended at once.
  virtual void EndProcess() = 0;
};

// The sizes InitSurface derives for a display window.
struct SurfaceSize {
  int32_t lngScrW = 0, lngScrH = 0;
};
SurfaceSize InitSurfaceSize(const Globals& g);

// Hidden canvases in pixels: Picture1 (735 x 615 logical units) and the
// title canvas Picture2 (1200 x 1500).
SurfaceSize GlyphCanvasSize(const Globals& g);
SurfaceSize TitleCanvasSize(const Globals& g);

inline double DotsPerInch(int32_t twipsPerPixel) {
  return 1440.0 / (twipsPerPixel > 0 ? twipsPerPixel : 15);
}

}  // namespace dovorez
