/*
 * Owns pixel buffers and implements bounds-checked pixel access and block copies over views.
 * CopyRect first clips the rectangle with ClipCopy so that every row it moves lies inside both
 * views. It then copies each row with memmove, and when both views share one buffer it picks the
 * row order.
 */
#include "display/surface.h"

#include <algorithm>
#include <cstring>

namespace dovorez {

// Negative sizes become 0, giving an empty buffer.
Surface::Surface(int width, int height, Pixel fill)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill) {}

CopyClip ClipCopy(int dstW, int dstH, int dx, int dy, int w, int h, int srcW, int srcH, int sx,
                  int sy) {
  // In 64 bits: offsets near the int limits must not wrap.
  auto lo = [](long long d, long long s) { return static_cast<int>(std::max({0LL, -d, -s})); };
  // lo skips past a negative destination or source origin. hi stops at w or at the room left in
  // either surface, and never goes below 0.
  auto hi = [](long long n, long long d1, long long d2) {
    return static_cast<int>(std::max(0LL, std::min({n, d1, d2})));
  };
  // With dx = -3, sx = 0, w = 10, dstW = 5 and srcW = 20, i0 = 3 and i1 = min(10, 8, 20) = 8.
  // Offsets 3 to 7 land on destination columns 0 to 4.
  return {lo(dx, sx), hi(w, 1LL * dstW - dx, 1LL * srcW - sx), lo(dy, sy),
          hi(h, 1LL * dstH - dy, 1LL * srcH - sy)};
}

void CopyRect(PixelView dst, int dx, int dy, int w, int h, PixelView src, int sx, int sy) {
  const CopyClip c = ClipCopy(dst.width, dst.height, dx, dy, w, h, src.width, src.height, sx, sy);
  if (c.empty()) return;
  const long long i0 = c.i0, i1 = c.i1, j0 = c.j0, j1 = c.j1;
  const size_t bytes = static_cast<size_t>(i1 - i0) * sizeof(Pixel);
  auto row = [&](long long j) {
    std::memmove(dst.Row(static_cast<int>(dy + j)) + dx + i0,
                 src.Row(static_cast<int>(sy + j)) + sx + i0, bytes);
  };
  // Within one buffer, a copy downwards must start at the bottom row.
  if (dst.data == src.data && dy > sy) {
    // Going bottom up means no source row is overwritten before it is read; memmove already
    // handles overlap within a row.
    for (long long j = j1 - 1; j >= j0; --j) row(j);
  } else {
    for (long long j = j0; j < j1; ++j) row(j);
  }
}

std::optional<Pixel> GetPixel(PixelView v, int x, int y) {
  if (!v.Contains(x, y)) return std::nullopt;
  // Row uses the pitch, so a view whose rows are wider than its width still reads the right pixel.
  return v.Row(y)[x];
}

void SetPixel(PixelView v, int x, int y, Pixel c) {
  if (v.Contains(x, y)) v.Row(y)[x] = c;
}

void Fill(PixelView v, Pixel c) {
  for (int y = 0; y < v.height; ++y) std::fill_n(v.Row(y), v.width, c);
}

}  // namespace dovorez
