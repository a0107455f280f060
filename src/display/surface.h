// The one pixel format that crosses between the core and the platforms: 32-bit
// top-down pixels, B, G, R, x in memory (0x00RRGGBB as a little-endian word),
// which Windows DIBs and X11 ZPixmaps take as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace dovorez {

using Pixel = uint32_t;

constexpr Pixel Rgb(unsigned r, unsigned g, unsigned b) { return (r << 16) | (g << 8) | b; }
// A Windows colour value (0x00BBGGRR) as a pixel.
constexpr Pixel FromColorRef(uint32_t c) {
  return Rgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
inline constexpr Pixel kBlack = 0x000000;
inline constexpr Pixel kWhite = 0xFFFFFF;

// A view of pixels owned elsewhere: a DIB section, an XImage, a Surface.
struct PixelView {
  Pixel* data = nullptr;
  int width = 0, height = 0;
  ptrdiff_t pitch = 0;  // pixels from one row to the next

  Pixel* Row(int y) const { return data + static_cast<ptrdiff_t>(y) * pitch; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

class Surface {
 public:
  Surface() = default;
  Surface(int width, int height, Pixel fill = kBlack);
  int width() const { return width_; }
  int height() const { return height_; }
  PixelView view() { return {pixels_.data(), width_, height_, width_}; }
  PixelView view() const { return {const_cast<Pixel*>(pixels_.data()), width_, height_, width_}; }

 private:
  int width_ = 0, height_ = 0;
  std::vector<Pixel> pixels_;
};

// The part of a w x h copy from (sx, sy) to (dx, dy) whose source and
// destination pixels both lie inside their surfaces, as offsets
// [i0, i1) x [j0, j1) into the rectangle.
struct CopyClip {
  int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
  bool empty() const { return i0 >= i1 || j0 >= j1; }
};
CopyClip ClipCopy(int dstW, int dstH, int dx, int dy, int w, int h, int srcW, int srcH, int sx,
                  int sy);

// Block copy of a w x h rectangle. Only pixels whose source and destination
// both lie inside their surfaces are copied; overlapping copies within one
// surface behave as if the source were read first.
void CopyRect(PixelView dst, int dx, int dy, int w, int h, PixelView src, int sx, int sy);
// A pixel, or nullopt outside the surface ("no pixel", which counts as unlit).
std::optional<Pixel> GetPixel(PixelView v, int x, int y);
void SetPixel(PixelView v, int x, int y, Pixel c);
void Fill(PixelView v, Pixel c);

}  // namespace dovorez
