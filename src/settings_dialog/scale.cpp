/*
 * Maps 96-dpi design lengths to the current dpi and back again. Pictures are resampled by taking,
 * for each destination pixel, the design pixel under its centre.
 */
#include "settings_dialog/scale.h"

#include <algorithm>

#include "base/numeric.h"

namespace dovorez {

int DialogScale::Px(int at96) const {
  return static_cast<int>(RoundHalfEven(static_cast<double>(at96) * dpi_ / 96.0));
}

int DialogScale::Unscaled(int px) const {
  // floor((px + 0.5) * 96 / dpi), in whole numbers.
  const long long num = (2LL * px + 1) * 96, den = 2LL * dpi_;
  // Negative quotients round down, not toward zero. At 120 dpi pixel 2 gives 480 / 240 = 2, and
  // pixel 4 gives 864 / 240 = 3.
  return static_cast<int>(num >= 0 ? num / den : -((-num + den - 1) / den));
}

void ScalePicture(PixelView dst, PixelView src, DialogScale scale) {
  if (src.width <= 0 || src.height <= 0) return;
  for (int y = 0; y < dst.height; ++y) {
    const Pixel* from = src.Row(std::clamp(scale.Unscaled(y), 0, src.height - 1));
    Pixel* to = dst.Row(y);
    for (int x = 0; x < dst.width; ++x)
      to[x] = from[std::clamp(scale.Unscaled(x), 0, src.width - 1)];
  }
}

}  // namespace dovorez
