/*
 * Derives a display window's pixel size and the hidden canvases' sizes from start-up's twip
 * values. Each axis is divided by its twips per pixel.
 */
#include "display/sign_host.h"

namespace dovorez {
namespace {
int32_t Px(long long twips, int32_t perPixel) {
  return static_cast<int32_t>(twips / (perPixel > 0 ? perPixel : 15));
}
}  // namespace

SurfaceSize InitSurfaceSize(const Globals& g) {
  // The 64-bit sum cannot wrap, and the step widens the surface by lngStep * 10 pixels.
  long long width = 1LL * g.lngFormWidth + 1LL * g.lngStep * 10 * g.lngTwipX;
  SurfaceSize s{Px(width, g.lngTwipX), Px(g.lngFormHeight, g.lngTwipY)};
  // Negative form sizes give an empty surface rather than a negative one.
  if (s.lngScrW < 0) s.lngScrW = 0;
  if (s.lngScrH < 0) s.lngScrH = 0;
  return s;
}

SurfaceSize GlyphCanvasSize(const Globals& g) { return {Px(735, g.lngTwipX), Px(615, g.lngTwipY)}; }
SurfaceSize TitleCanvasSize(const Globals& g) {
  return {Px(1200, g.lngTwipX), Px(1500, g.lngTwipY)};
}

}  // namespace dovorez
