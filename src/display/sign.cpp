#include "display/sign.h"

#include <algorithm>

namespace dovorez {
namespace {
int32_t Px(long long twips, int32_t perPixel) {
  return static_cast<int32_t>(twips / (perPixel > 0 ? perPixel : 15));
}
}  // namespace

Placement PlaceWindow(const Globals& g) {
  const long long width = 1LL * g.lngFormWidth + 1LL * g.lngStep * 10 * g.lngTwipX;
  return {Px(g.lngFormLeft, g.lngTwipX), Px(g.lngFormTop, g.lngTwipY),
          std::max(0, Px(width, g.lngTwipX)), std::max(0, Px(g.lngFormHeight, g.lngTwipY))};
}

PixelSize GlyphCanvasSize(const Globals& g) { return {Px(735, g.lngTwipX), Px(615, g.lngTwipY)}; }
PixelSize TitleCanvasSize(const Globals& g) { return {Px(1200, g.lngTwipX), Px(1500, g.lngTwipY)}; }

}  // namespace dovorez
