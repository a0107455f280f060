#include "display/surface.h"

#include <algorithm>
#include <cstring>

namespace dovorez {

Surface::Surface(int width, int height, Pixel fill)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill) {}

void CopyRect(PixelView dst, int dx, int dy, int w, int h, PixelView src, int sx, int sy) {
  // Offsets i, j inside the rectangle for which both ends are inside.
  long long i0 = std::max({0LL, -static_cast<long long>(dx), -static_cast<long long>(sx)});
  long long j0 = std::max({0LL, -static_cast<long long>(dy), -static_cast<long long>(sy)});
  long long i1 = std::min({static_cast<long long>(w), static_cast<long long>(dst.width) - dx,
                           static_cast<long long>(src.width) - sx});
  long long j1 = std::min({static_cast<long long>(h), static_cast<long long>(dst.height) - dy,
                           static_cast<long long>(src.height) - sy});
  if (i0 >= i1 || j0 >= j1) return;
  const size_t bytes = static_cast<size_t>(i1 - i0) * sizeof(Pixel);
  auto row = [&](long long j) {
    std::memmove(dst.Row(static_cast<int>(dy + j)) + dx + i0,
                 src.Row(static_cast<int>(sy + j)) + sx + i0, bytes);
  };
  // Within one buffer, a copy downwards must start at the bottom row.
  if (dst.data == src.data && dy > sy) {
    for (long long j = j1 - 1; j >= j0; --j) row(j);
  } else {
    for (long long j = j0; j < j1; ++j) row(j);
  }
}

std::optional<Pixel> GetPixel(PixelView v, int x, int y) {
  if (!v.Contains(x, y)) return std::nullopt;
  return v.Row(y)[x];
}

void SetPixel(PixelView v, int x, int y, Pixel c) {
  if (v.Contains(x, y)) v.Row(y)[x] = c;
}

void Fill(PixelView v, Pixel c) {
  for (int y = 0; y < v.height; ++y) std::fill_n(v.Row(y), v.width, c);
}

}  // namespace dovorez
