#include "display/back_buffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace dovorez {
namespace {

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
  void CopyOut(PixelView window, int top, int rows) override {
    CopyRect(window, 0, top, width_, rows, s_.view(), 0, top);
  }
  void CopyOutRect(PixelView window, int x, int y, int w, int h) override {
    CopyRect(window, x, y, w, h, s_.view(), x, y);
  }

 private:
  Surface s_;
  int shift_, rightX_;
};

// Logical column x < body_ of row y lives at physical column
// (x + origin_[y]) mod body_; columns from body_ on are where they appear. The
// scroll moves exactly the columns [0, body_): the rest is never moved by it
// (it lies at or beyond rightX, or its source lies beyond the right edge).
//
// A scroll only counts. A row catches up with the scrolls it has missed when
// it is next drawn on or shown: k scrolls move its ring origin by k * shift,
// and the columns that came in all come from the unmoved part, which nothing
// changed meanwhile (every write catches the row up first). Column x of the
// caught-up part is then unmoved column body_ + ((x - body_) mod shift).
class RingBackBuffer : public BackBuffer {
 public:
  RingBackBuffer(int w, int h, int shift, int rightX)
      : BackBuffer(w, h), s_(w, h), shift_(shift), rightX_(rightX) {
    body_ = shift > 0 ? std::max(0, std::min(rightX, width_ - shift)) : 0;
    origin_.assign(static_cast<size_t>(height_), 0);
    rowTicks_.assign(static_cast<size_t>(height_), 0);
    written_.assign(static_cast<size_t>(height_), 0);
    shown_.assign(static_cast<size_t>(height_), -1);
    // After a write, a row keeps changing until everything in its moving part
    // has come from the unmoved part, which then repeats with the scroll's
    // period: at most ceil(body / shift) ticks.
    settle_ = body_ > 0 ? (body_ + shift_ - 1) / shift_ + 1 : -1;
  }

  void CopyIn(PixelView src, int sx, int sy, int w, int h, int dx, int dy) override {
    CopyClip c = ClipCopy(width_, height_, dx, dy, w, h, src.width, src.height, sx, sy);
    if (c.empty()) return;
    PixelView v = s_.view();
    for (int j = c.j0; j < c.j1; ++j) {
      const int y = dy + j;
      CatchUp(y);
      const Pixel* from = src.Row(sy + j) + sx + c.i0;
      Pixel* row = v.Row(y);
      // A write of what is already there (an unlit strip over unlit lamps)
      // changes nothing, and leaves the row settled.
      bool changed = false;
      ForPieces(y, dx + c.i0, dx + c.i1, [&](int phys, int logical, int len) {
        const Pixel* part = from + (logical - dx - c.i0);
        if (std::memcmp(row + phys, part, sizeof(Pixel) * len) != 0) {
          std::memcpy(row + phys, part, sizeof(Pixel) * len);
          changed = true;
        }
      });
      if (changed) written_[y] = ticks_;
    }
  }

  void CopyWithin(int sx, int sy, int w, int h, int dx, int dy) override {
    CopyClip c = ClipCopy(width_, height_, dx, dy, w, h, width_, height_, sx, sy);
    if (c.empty()) return;
    Surface tmp(c.i1 - c.i0, c.j1 - c.j0);
    PixelView t = tmp.view(), v = s_.view();
    for (int j = c.j0; j < c.j1; ++j) {
      const int y = sy + j;
      CatchUp(y);
      const Pixel* row = v.Row(y);
      Pixel* to = t.Row(j - c.j0);
      ForPieces(y, sx + c.i0, sx + c.i1, [&](int phys, int logical, int len) {
        std::memcpy(to + (logical - sx - c.i0), row + phys, sizeof(Pixel) * len);
      });
    }
    CopyIn(t, 0, 0, t.width, t.height, dx + c.i0, dy + c.j0);
  }

  void Scroll() override {
    if (body_ == 0) {  // nothing moves, or a layout the ring does not cover
      CopyRect(s_.view(), 0, 0, rightX_, height_, s_.view(), shift_, 0);
      return;
    }
    ++ticks_;
  }

  void CopyOut(PixelView window, int top, int rows) override {
    int y0 = std::max(0, top);
    int y1 = static_cast<int>(std::min<long long>({1LL * top + rows, height_, window.height}));
    int w = std::min(width_, window.width);
    for (int y = y0; y < y1; ++y) CopyRow(window, y, w);
  }

  // Rows that have not changed since they were last copied out are left out:
  // between two lines of text the band holds only unlit lamps, which scroll
  // onto themselves.
  void CopyOutChanged(PixelView window, int top, int rows,
                      const std::function<void(int top, int rows)>& present) override {
    int y0 = std::max(0, top);
    int y1 = static_cast<int>(std::min<long long>({1LL * top + rows, height_, window.height}));
    int w = std::min(width_, window.width);
    int runStart = -1;
    for (int y = y0; y <= y1; ++y) {
      const bool copy = y < y1 && RowChanging(y);
      if (copy) {
        CopyRow(window, y, w);
        if (runStart < 0) runStart = y;
      } else if (runStart >= 0) {
        present(runStart, y - runStart);
        runStart = -1;
      }
    }
  }

  void CopyOutRect(PixelView window, int x, int y, int w, int h) override {
    CopyClip c = ClipCopy(window.width, window.height, x, y, w, h, width_, height_, x, y);
    if (c.empty()) return;
    const PixelView v = s_.view();
    for (int j = c.j0; j < c.j1; ++j) {
      const int row = y + j;
      CatchUp(row);
      Pixel* to = window.Row(row);
      const Pixel* from = v.Row(row);
      ForPieces(row, x + c.i0, x + c.i1, [&](int phys, int logical, int len) {
        std::memcpy(to + logical, from + phys, sizeof(Pixel) * len);
      });
    }
  }

  bool RowChanging(int y) const override {
    return y >= 0 && y < height_ && (settle_ < 0 || shown_[y] < written_[y] + settle_);
  }
  void MarkShown(int y) override {
    if (y >= 0 && y < height_) shown_[y] = ticks_;
  }

 private:
  void CopyRow(PixelView window, int y, int w) {
    CatchUp(y);
    shown_[y] = ticks_;
    const Pixel* row = s_.view().Row(y);
    Pixel* to = window.Row(y);
    ForPieces(y, 0, w, [&](int phys, int logical, int len) {
      std::memcpy(to + logical, row + phys, sizeof(Pixel) * len);
    });
  }

  void CatchUp(int y) {
    const long long k = ticks_ - rowTicks_[y];
    if (k == 0) return;
    rowTicks_[y] = ticks_;
    Pixel* row = s_.view().Row(y);
    int& origin = origin_[y];
    if (shift_ >= body_) {  // every moved column comes from the unmoved part
      origin = 0;
      std::memcpy(row, row + shift_, sizeof(Pixel) * body_);
      return;
    }
    int from;  // first logical column that came in
    if (k * shift_ >= body_) {
      origin = 0;
      from = 0;
    } else {
      origin = static_cast<int>((origin + k * shift_) % body_);
      from = body_ - static_cast<int>(k * shift_);
    }
    int x = from;
    while (x < body_) {
      const int phase = ((x - body_) % shift_ + shift_) % shift_;
      const int len = std::min(shift_ - phase, body_ - x);
      const Pixel* src = row + body_ + phase;
      ForPieces(y, x, x + len, [&](int phys, int logical, int n) {
        std::memcpy(row + phys, src + (logical - x), sizeof(Pixel) * n);
      });
      x += len;
    }
  }

  // Calls fn(physical, logical, length) for the pieces of logical columns [x0, x1) of row y.
  template <typename Fn>
  void ForPieces(int y, int x0, int x1, Fn&& fn) const {
    int a = x0, b = std::min(x1, body_);
    if (a < b) {
      int p = (a + origin_[y]) % body_;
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
  long long ticks_ = 0;              // scrolls so far
  std::vector<int> origin_;          // per row
  std::vector<long long> rowTicks_;  // scrolls each row has caught up with
  std::vector<long long> written_;   // the scroll count at each row's last write
  std::vector<long long> shown_;     // the scroll count when each row was last copied out
  long long settle_ = -1;            // scrolls after a write until a row stops changing; -1: never
};

}  // namespace

std::unique_ptr<BackBuffer> MakePlainBackBuffer(int w, int h, int shift, int rightX) {
  return std::make_unique<PlainBackBuffer>(w, h, shift, rightX);
}
std::unique_ptr<BackBuffer> MakeRingBackBuffer(int w, int h, int shift, int rightX) {
  return std::make_unique<RingBackBuffer>(w, h, shift, rightX);
}

}  // namespace dovorez
