// The contract between a lamp sign and the window that shows it, in the manner
// of a screen-saver hack: the sign is created with its placement, draws its
// first picture when the window gives it its pixels, and from then on each
// Tick() returns how long to wait for the next one (0 when the sign is over).
// Keys, clicks, pointer moves and a new size arrive as events. One loop
// (RunSign in sign_run.h) drives every sign on every window.
#pragma once

#include <cstdint>

#include "display/surface.h"
#include "startup/startup.h"

namespace dovorez {

struct Point {
  int32_t x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// Where a sign's window goes and how large it is, in pixels.
struct Placement {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Placement&) const = default;
};

// The window's place and size from start-up's logical units (twips): the
// form's place, its height, and its width plus one scroll step (the
// full-screen sign feeds new lamps just right of the screen; scrollStep is 0 in
// the preview).
Placement PlaceWindow(const Globals& g);

struct PixelSize {
  int32_t width = 0, height = 0;
};
// Hidden canvases in pixels: Picture1 (735 x 615 logical units) and the
// title canvas Picture2 (1200 x 1500).
PixelSize GlyphCanvasSize(const Globals& g);
PixelSize TitleCanvasSize(const Globals& g);

inline double DotsPerInch(int32_t twipsPerPixel) {
  return 1440.0 / (twipsPerPixel > 0 ? twipsPerPixel : 15);
}

// What a sign asks of the window that shows it. A sign tells its window what
// changed in terms a display server understands: pixels that moved on the
// screen (the display copies them onto themselves; nothing is sent) and
// rectangles of the window image that are new (sent).
class SignHost {
 public:
  virtual ~SignHost() = default;
  virtual Point CursorPos() = 0;
  virtual Point CaretPos() = 0;
  // Rows [top, top + rows) of the window image have changed: show them now.
  virtual void Present(int top, int rows) = 0;
  // The rectangle of the window image is new: show it now.
  virtual void PresentRect(int x, int y, int width, int height) = 0;
  // On the screen, in rows [top, top + rows), the pixels of columns
  // [shift, shift + width) move to [0, width), as a block copy would. The
  // window image is not read: the screen already shows those pixels.
  virtual void ScrollRows(int top, int rows, int shift, int width) = 0;
};

enum class SignInput { kKey, kClick, kPointerMoved };

class Sign {
 public:
  virtual ~Sign() = default;
  // The window the sign wants (changes only through Reshape).
  virtual Placement placement() const = 0;
  // Draws the first picture into the window's image, which has the
  // placement's size, and returns the milliseconds to the first tick.
  virtual int Start(PixelView image) = 0;
  // One tick; the milliseconds to the next, or 0 when the sign is over.
  virtual int Tick() = 0;
  // A key, click or pointer move reached the window; false when the sign is over.
  virtual bool Input(SignInput input) = 0;
  // The area the sign fills is now width x height pixels: placement() follows,
  // and the window gives the sign a new image through Start.
  virtual void Reshape(int width, int height) = 0;
  // The screen lost what the window showed (covered and uncovered): draw
  // the whole picture into the window image again and show it, whatever the
  // image held.
  virtual void Repaint() = 0;
};

}  // namespace dovorez
