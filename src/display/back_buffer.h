// The full-screen sign's back buffer: screenWidth x screenHeight pixels that the
// ticker scrolls left by 10 * scrollStep pixels every tick.
//
// Two implementations draw the same pixels. PlainBackBuffer moves the whole
// buffer every tick, as a block copy would. RingBackBuffer moves only an
// origin: the columns that the scroll shifts are a ring per row, so a tick
// costs a few narrow copies plus the band that goes to the window, not a copy
// of the whole screen; rows nobody looks at are brought up to date only when
// they are next drawn on or shown. The tests hold the two to the same window
// pixels.
#pragma once

#include <functional>
#include <memory>

#include "display/surface.h"

namespace dovorez {

class BackBuffer {
 public:
  virtual ~BackBuffer() = default;
  int width() const { return width_; }
  int height() const { return height_; }

  // Copies a rectangle of another surface in, clipped as CopyRect clips.
  virtual void CopyIn(PixelView src, int sx, int sy, int w, int h, int dx, int dy) = 0;
  // Copies a rectangle of the buffer within itself, clipped likewise.
  virtual void CopyWithin(int sx, int sy, int w, int h, int dx, int dy) = 0;
  // The ticker's scroll: the rectangle (shift, 0, rightX, height) to (0, 0).
  virtual void Scroll() = 0;
  // Rows [top, top + rows) of the buffer, whole width, to the same place of
  // `window` (clipped to both).
  virtual void CopyOut(PixelView window, int top, int rows) = 0;
  // The same, leaving out rows whose window pixels already equal the buffer's;
  // `present` is called for each run of rows that was copied.
  virtual void CopyOutChanged(PixelView window, int top, int rows,
                              const std::function<void(int top, int rows)>& present) {
    CopyOut(window, top, rows);
    present(top, rows);
  }
  // A rectangle of the buffer to the same place of `window` (clipped to
  // both). The rows do not count as shown: the rest of them reaches the
  // screen another way (moved there by the display).
  virtual void CopyOutRect(PixelView window, int x, int y, int w, int h) = 0;
  // Whether row y may differ from what it was when last shown (copied out,
  // or marked shown): false only where the buffer knows the row has not
  // changed since.
  virtual bool RowChanging(int y) const { return y >= 0; }
  // Row y reached the screen as the buffer holds it now.
  virtual void MarkShown(int /*y*/) {}

 protected:
  BackBuffer(int w, int h) : width_(w < 0 ? 0 : w), height_(h < 0 ? 0 : h) {}
  int width_, height_;
};

std::unique_ptr<BackBuffer> MakePlainBackBuffer(int w, int h, int shift, int rightX);
std::unique_ptr<BackBuffer> MakeRingBackBuffer(int w, int h, int shift, int rightX);

}  // namespace dovorez
