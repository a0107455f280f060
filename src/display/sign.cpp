/*
 * Converts start-up's twip measures into pixel rectangles: the sign window's place and size, and
 * the two hidden canvases, with each axis divided by its own twips per pixel.
 */
#include "display/sign.h"

#include <algorithm>

namespace dovorez {
namespace {
// Integer division truncates toward zero. A zero or negative rate falls back to 15, so the
// division never faults.
int32_t Px(long long twips, int32_t perPixel) {
  return static_cast<int32_t>(twips / (perPixel > 0 ? perPixel : 15));
}
}  // namespace

Placement PlaceWindow(const Globals& g) {
  // This is done in 64 bits so the step term cannot wrap. At one rate the window gains scrollStep
  // * 10 pixels: a step of 8 adds 80.
  const long long width = 1LL * g.windowWidthTwips + 1LL * g.scrollStep * 10 * g.twipsPerPixelX;
  return {Px(g.windowLeftTwips, g.twipsPerPixelX), Px(g.windowTopTwips, g.twipsPerPixelY),
          std::max(0, Px(width, g.twipsPerPixelX)),
          std::max(0, Px(g.windowHeightTwips, g.twipsPerPixelY))};
}

PixelSize GlyphCanvasSize(const Globals& g) {
  return {Px(735, g.twipsPerPixelX), Px(615, g.twipsPerPixelY)};
}
PixelSize TitleCanvasSize(const Globals& g) {
  return {Px(1200, g.twipsPerPixelX), Px(1500, g.twipsPerPixelY)};
}

}  // namespace dovorez
