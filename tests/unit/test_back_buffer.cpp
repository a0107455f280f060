// Both back buffers against a plain surface that takes the same calls as
// block copies: any mix of copies in, copies within, scrolls and copies out,
// with rectangles partly or wholly outside, leaves the same pixels, and the
// rows a buffer leaves out of CopyOutChanged are already right in the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "display/back_buffer.h"

namespace dovorez {
namespace {

struct Layout {
  int w, h, shift, rightX;
};

class Model {
 public:
  Model(const Layout& l, bool ring)
      : l_(l),
        ref_(l.w, l.h),
        window_(l.w, l.h, 0xDEAD),
        buffer_(ring ? MakeRingBackBuffer(l.w, l.h, l.shift, l.rightX)
                     : MakePlainBackBuffer(l.w, l.h, l.shift, l.rightX)) {}

  void CopyIn(const Surface& src, int sx, int sy, int w, int h, int dx, int dy) {
    CopyRect(ref_.view(), dx, dy, w, h, src.view(), sx, sy);
    buffer_->CopyIn(src.view(), sx, sy, w, h, dx, dy);
  }
  void CopyWithin(int sx, int sy, int w, int h, int dx, int dy) {
    CopyRect(ref_.view(), dx, dy, w, h, ref_.view(), sx, sy);
    buffer_->CopyWithin(sx, sy, w, h, dx, dy);
  }
  void Scroll() {
    CopyRect(ref_.view(), 0, 0, l_.rightX, l_.h, ref_.view(), l_.shift, 0);
    buffer_->Scroll();
  }
  // Rows [top, top + rows) of the window must then equal the reference.
  void CopyOut(int top, int rows, bool changedOnly) {
    if (changedOnly) {
      // Every row whose window pixels change lies in a run that is presented.
      const Surface before = window_;
      std::vector<bool> presented(static_cast<size_t>(l_.h), false);
      buffer_->CopyOutChanged(window_.view(), top, rows, [&](int t, int n) {
        EXPECT_GE(t, top);
        EXPECT_LE(t + n, top + rows);
        for (int y = std::max(0, t); y < std::min(l_.h, t + n); ++y)
          presented[static_cast<size_t>(y)] = true;
      });
      for (int y = 0; y < l_.h; ++y)
        if (!std::equal(before.view().Row(y), before.view().Row(y) + l_.w, window_.view().Row(y)))
          ASSERT_TRUE(presented[static_cast<size_t>(y)]) << "row " << y << " changed unseen";
    } else {
      buffer_->CopyOut(window_.view(), top, rows);
    }
    for (int y = std::max(0, top); y < std::min(l_.h, top + rows); ++y)
      for (int x = 0; x < l_.w; ++x)
        ASSERT_EQ(window_.view().Row(y)[x], ref_.view().Row(y)[x])
            << "row " << y << " column " << x << (changedOnly ? " (changed rows)" : "");
  }

 private:
  Layout l_;
  Surface ref_, window_;
  std::unique_ptr<BackBuffer> buffer_;
};

TEST(BackBuffer, BothFollowBlockCopiesUnderAnyUse) {
  const Layout layouts[] = {
      {120, 24, 30, 100},  // the sign's layouts: shift 10 * scrollStep, lastColumnX a lamp column
      {97, 20, 20, 80},   {45, 12, 10, 30},
      {60, 9, 7, 50},   // a shift that does not divide the moving part
      {50, 8, 20, 40},  // lastColumnX beyond width − shift: the moving part is width − shift
      {80, 6, 40, 30},  // a shift wider than the moving part
      {80, 6, 40, 40},  // a shift as wide as the moving part
      {30, 5, 0, 20},   // nothing moves
      {30, 5, 10, 0},   // nothing scrolls
  };
  std::mt19937 rng(20240613);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (const Layout& l : layouts) {
    for (bool ring : {false, true}) {
      SCOPED_TRACE(testing::Message() << (ring ? "ring " : "plain ") << l.w << "x" << l.h
                                      << " shift " << l.shift << " right " << l.rightX);
      Model m(l, ring);
      // Sources: random pixels, and a single colour whose copies often change nothing.
      Surface noise(l.w + 8, l.h + 8), flat(l.w, l.h, 0x636363);
      for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
          noise.view().Row(y)[x] = static_cast<Pixel>(rng() & 0xFFFFFF);
      for (int op = 0; op < 3000; ++op) {
        const int w = pick(-2, l.w + 4), h = pick(-2, l.h + 4);
        const int dx = pick(-l.w / 2, l.w), dy = pick(-l.h / 2, l.h);
        switch (pick(0, 9)) {
          case 0:
          case 1:
            m.CopyIn(noise, pick(-4, noise.width()), pick(-4, noise.height()), w, h, dx, dy);
            break;
          case 2:
            m.CopyIn(flat, pick(-4, l.w), pick(-4, l.h), w, h, dx, dy);
            break;
          case 3:
            m.CopyWithin(pick(-l.w / 2, l.w), pick(-l.h / 2, l.h), w, h, dx, dy);
            break;
          case 4:
          case 5:
          case 6:
            m.Scroll();
            break;
          case 7:
            m.CopyOut(pick(-3, l.h), pick(-1, l.h + 3), false);
            break;
          default:
            m.CopyOut(pick(-3, l.h), pick(-1, l.h + 3), true);
            break;
        }
        if (HasFatalFailure()) return;
      }
      m.CopyOut(0, l.h, true);
      m.CopyOut(0, l.h, false);
    }
  }
}

// A size below zero (a window that lost its area) is an empty buffer.
TEST(BackBuffer, ANegativeSizeIsEmpty) {
  for (bool ring : {false, true}) {
    auto b = ring ? MakeRingBackBuffer(-5, -3, 30, 0) : MakePlainBackBuffer(-5, -3, 30, 0);
    EXPECT_EQ(b->width(), 0);
    EXPECT_EQ(b->height(), 0);
  }
}

}  // namespace
}  // namespace dovorez
