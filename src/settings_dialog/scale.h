// The settings window's one scale. The window is designed in pixels at 96
// dots per inch; at d dots per inch everything in it (the window, every
// control, the fonts, the pictures) is d/96 times that size, so nothing
// moves relative to anything else whatever the display's scaling.
#pragma once

#include "display/surface.h"

namespace dovorez {

class DialogScale {
 public:
  explicit DialogScale(int dpi = 96) : dpi_(dpi >= 24 ? dpi : 96) {}
  int dpi() const { return dpi_; }

  // A length or coordinate of the 96-dpi design in pixels at this scale,
  // rounded half to even. Rectangles are scaled edge by edge, so controls
  // that touch at 96 dpi touch at every scale and never overlap.
  int Px(int at96) const;

  // The 96-dpi pixel that pixel `px` of a picture scaled by Picture() shows:
  // the one under the pixel's centre. Clicks map back through the same
  // function, so a click chooses what the picture shows under the pointer.
  int Unscaled(int px) const;

 private:
  int dpi_;
};

// Draws a 96-dpi picture into `dst` at the scale by pixel replication: at
// whole factors every pixel becomes a square of pixels; at 125 % and 150 %
// every fourth or second pixel is doubled, so one-pixel lines come out one or
// two pixels wide, but nothing is blurred. Pixels beyond the picture repeat
// its last row and column.
void ScalePicture(PixelView dst, PixelView src, DialogScale scale);

}  // namespace dovorez
