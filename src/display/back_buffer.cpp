#include "display/back_buffer.h"

#include <algorithm>
#include <cstring>

namespace dovorez {
namespace {

// The part of a w x h copy that lies inside both surfaces: offsets [i0, i1) x [j0, j1).
struct Clip {
  int i0, i1, j0, j1;
  bool empty() const { return i0 >= i1 || j0 >= j1; }
};

Clip ClipCopy(int dstW, int dstH, int dx, int dy, int w, int h, int srcW, int srcH, int sx, int sy) {
  auto lo = [](int a, int b) { return static_cast<int>(std::max({0LL, -1LL * a, -1LL * b})); };
  auto hi = [](int n, long long d1, long long d2) {
    return static_cast<int>(std::max(0LL, std::min({static_cast<long long>(n), d1, d2})));
  };
  return {lo(dx, sx), hi(w, 1LL * dstW - dx, 1LL * srcW - sx), lo(dy, sy),
          hi(h, 1LL * dstH - dy, 1LL * srcH - sy)};
}

class PlainBackBuffer : public BackBuffer {
 public:
  PlainBackBuffer(int w, int h, int shift, int rightX)
      : BackBuffer(w, h), s_(w, h), shift_(shift), rightX_(rightX) {}
  void CopyIn(PixelView src, int sx, int sy, int w, int h, int dx, int dy) override {
    CopyRect(s_.view(), dx, dy, w, h, src, sx, sy);
  }
  void CopyWithin(int sx, int sy, int w, int h, int dx, int dy) override {
    CopyRect(s_.view(), dx, dy, w, h, s_.view(), sx, sy);
  }
  void Scroll() override { CopyRect(s_.view(), 0, 0, rightX_, height_, s_.view(), shift_, 0); }
  void CopyOut(PixelView window, int top, int rows) const override {
    CopyRect(window, 0, top, width_, rows, s_.view(), 0, top);
  }

 private:
  Surface s_;
  int shift_, rightX_;
};

// Logical column x < body_ lives at physical column (x + origin_) mod body_ of
// its row; columns from body_ on are where they appear. The scroll moves
// exactly the columns [0, body_): the rest is never moved by it (it lies at or
// beyond rightX, or its source would lie beyond the buffer's right edge).
class RingBackBuffer : public BackBuffer {
 public:
  RingBackBuffer(int w, int h, int shift, int rightX)
      : BackBuffer(w, h), s_(w, h), shift_(shift), rightX_(rightX) {
    body_ = shift > 0 ? std::max(0, std::min(rightX, width_ - shift)) : 0;
  }

  void CopyIn(PixelView src, int sx, int sy, int w, int h, int dx, int dy) override {
    Clip c = ClipCopy(width_, height_, dx, dy, w, h, src.width, src.height, sx, sy);
    if (c.empty()) return;
    PixelView v = s_.view();
    for (int j = c.j0; j < c.j1; ++j) {
      const Pixel* from = src.Row(sy + j) + sx + c.i0;
      Pixel* row = v.Row(dy + j);
      ForPieces(dx + c.i0, dx + c.i1, [&](int phys, int logical, int len) {
        std::memcpy(row + phys, from + (logical - dx - c.i0), sizeof(Pixel) * len);
      });
    }
  }

  void CopyWithin(int sx, int sy, int w, int h, int dx, int dy) override {
    Clip c = ClipCopy(width_, height_, dx, dy, w, h, width_, height_, sx, sy);
    if (c.empty()) return;
    Surface tmp(c.i1 - c.i0, c.j1 - c.j0);
    PixelView t = tmp.view(), v = s_.view();
    for (int j = c.j0; j < c.j1; ++j) {
      const Pixel* row = v.Row(sy + j);
      Pixel* to = t.Row(j - c.j0);
      ForPieces(sx + c.i0, sx + c.i1, [&](int phys, int logical, int len) {
        std::memcpy(to + (logical - sx - c.i0), row + phys, sizeof(Pixel) * len);
      });
    }
    CopyIn(t, 0, 0, t.width, t.height, dx + c.i0, dy + c.j0);
  }

  void Scroll() override {
    PixelView v = s_.view();
    if (body_ == 0) {  // nothing moves, or a layout the ring does not cover
      CopyRect(v, 0, 0, rightX_, height_, v, shift_, 0);
      return;
    }
    if (shift_ >= body_) {  // every moved column comes from the unmoved part
      origin_ = 0;
      for (int y = 0; y < height_; ++y) std::memcpy(v.Row(y), v.Row(y) + shift_, sizeof(Pixel) * body_);
      return;
    }
    origin_ = (origin_ + shift_) % body_;
    // The last `shift_` moved columns take the first unmoved ones.
    for (int y = 0; y < height_; ++y) {
      Pixel* row = v.Row(y);
      ForPieces(body_ - shift_, body_, [&](int phys, int logical, int len) {
        std::memcpy(row + phys, row + body_ + (logical - (body_ - shift_)), sizeof(Pixel) * len);
      });
    }
  }

  void CopyOut(PixelView window, int top, int rows) const override {
    int y0 = std::max(0, top);
    int y1 = static_cast<int>(std::min<long long>({1LL * top + rows, height_, window.height}));
    int w = std::min(width_, window.width);
    PixelView v = s_.view();
    for (int y = y0; y < y1; ++y) {
      const Pixel* row = v.Row(y);
      Pixel* to = window.Row(y);
      ForPieces(0, w, [&](int phys, int logical, int len) {
        std::memcpy(to + logical, row + phys, sizeof(Pixel) * len);
      });
    }
  }

 private:
  // Calls fn(physical, logical, length) for the pieces of logical columns [x0, x1).
  template <typename Fn>
  void ForPieces(int x0, int x1, Fn&& fn) const {
    int a = x0, b = std::min(x1, body_);
    if (a < b) {
      int p = (a + origin_) % body_;
      int len = b - a;
      int first = std::min(len, body_ - p);
      fn(p, a, first);
      if (len > first) fn(0, a + first, len - first);
    }
    a = std::max(x0, body_);
    if (a < x1) fn(a, a, x1 - a);
  }

  Surface s_;
  int shift_, rightX_;
  int body_ = 0;
  int origin_ = 0;
};

}  // namespace

std::unique_ptr<BackBuffer> MakePlainBackBuffer(int w, int h, int shift, int rightX) {
  return std::make_unique<PlainBackBuffer>(w, h, shift, rightX);
}
std::unique_ptr<BackBuffer> MakeRingBackBuffer(int w, int h, int shift, int rightX) {
  return std::make_unique<RingBackBuffer>(w, h, shift, rightX);
}

}  // namespace dovorez
