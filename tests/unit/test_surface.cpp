// Block copies, pixel reads and the lamp artwork.
#include <gtest/gtest.h>

#include <set>

#include "display/bitmap.h"
#include "display/surface.h"

namespace dovorez {
namespace {

Surface Numbered(int w, int h) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.view().Row(y)[x] = static_cast<Pixel>(1 + y * 1000 + x);
  return s;
}

// Reads every source pixel first, then writes the ones that land inside.
Surface ReferenceCopy(Surface dst, const Surface& src, int dx, int dy, int w, int h, int sx,
                      int sy) {
  Surface snapshot = src;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      auto p = GetPixel(snapshot.view(), sx + i, sy + j);
      if (p && dst.view().Contains(dx + i, dy + j)) SetPixel(dst.view(), dx + i, dy + j, *p);
    }
  return dst;
}

bool Same(const Surface& a, const Surface& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.view().Row(y)[x] != b.view().Row(y)[x]) return false;
  return true;
}

TEST(CopyRect, ClipsAtEveryEdgeOfBothSurfaces) {
  const int rects[][6] = {
      // dx, dy, w, h, sx, sy
      {0, 0, 5, 5, 0, 0},   {-3, -2, 6, 6, 0, 0}, {8, 7, 6, 6, 0, 0},
      {0, 0, 6, 6, -2, -3}, {0, 0, 6, 6, 5, 4},   {20, 0, 3, 3, 0, 0},
      {0, 0, 3, 3, 30, 30}, {2, 2, -1, 4, 0, 0},  {-100, -100, 300, 300, -50, -50}};
  for (const auto& r : rects) {
    Surface src = Numbered(7, 6), dst(10, 9, 0xABCDEF);
    Surface expect = ReferenceCopy(dst, src, r[0], r[1], r[2], r[3], r[4], r[5]);
    CopyRect(dst.view(), r[0], r[1], r[2], r[3], src.view(), r[4], r[5]);
    EXPECT_TRUE(Same(dst, expect)) << r[0] << "," << r[1] << " " << r[2] << "x" << r[3];
  }
}

TEST(CopyRect, OverlappingCopiesWithinOneSurfaceReadBeforeWriting) {
  const int moves[][2] = {{3, 0}, {-3, 0}, {0, 2}, {0, -2}, {2, 2}, {-2, -1}, {1, -3}};
  for (const auto& m : moves) {
    Surface s = Numbered(12, 10);
    Surface expect = ReferenceCopy(s, s, 2 + m[0], 2 + m[1], 7, 6, 2, 2);
    CopyRect(s.view(), 2 + m[0], 2 + m[1], 7, 6, s.view(), 2, 2);
    EXPECT_TRUE(Same(s, expect)) << m[0] << "," << m[1];
  }
}

TEST(GetPixel, OutsideIsNoPixel) {
  Surface s(3, 2, kBlack);
  EXPECT_EQ(GetPixel(s.view(), 2, 1), kBlack);
  EXPECT_EQ(GetPixel(s.view(), 3, 0), std::nullopt);
  EXPECT_EQ(GetPixel(s.view(), -1, 0), std::nullopt);
  SetPixel(s.view(), 5, 5, kWhite);  // ignored
}

TEST(LampBitmap, FiveShadedLampsInTheirCells) {
  const Surface& b = LampBitmap();
  ASSERT_EQ(b.width(), 80);
  ASSERT_EQ(b.height(), 16);
  const std::vector<std::set<Pixel>> shades = {
      {0x42FF42, 0x00D600, 0x009400, 0x008C00, 0x006300, 0x004A00, 0x003100, 0x001800, 0x001000},
      {0xFF9C00, 0xDE7B00, 0xA55800, 0x6B3900, 0x633900, 0x522900, 0x311800, 0x180800, 0x100800},
      {0xFF0000, 0xC00000, 0x8D0000, 0x520000, 0x420000, 0x290000, 0x100000},
      {0x6384FF, 0x006BFF, 0x0042CE, 0x003173, 0x00215A, 0x001839, 0x000821, 0x000810},
      {0x636363, 0x424242, 0x313131, 0x181818, 0x101010}};
  const Pixel brightest[] = {0x42FF42, 0xFF9C00, 0xFF0000, 0x6384FF, 0x636363};
  for (int c = 0; c < 5; ++c) {
    int minX = 99, maxX = -1, minY = 99, maxY = -1, highlight = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        Pixel p = b.view().Row(y)[c * 16 + x];
        if (p == kBlack) continue;
        EXPECT_TRUE(shades[c].count(p)) << "cell " << c << " at " << x << "," << y;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
        if (p == brightest[c]) {
          ++highlight;
          EXPECT_LT(x, 8);  // lit from the upper left
          EXPECT_LT(y, 7);
        }
      }
    EXPECT_EQ(highlight, 3) << c;
    const int lo = c == 4 ? 1 : 0;
    EXPECT_EQ(minX, 4 + lo) << c;
    EXPECT_EQ(maxX, 12 - lo) << c;
    EXPECT_EQ(minY, 3 + lo) << c;
    EXPECT_EQ(maxY, 11 - lo) << c;
  }
}

TEST(DecodeBmp, RejectsDamagedFiles) {
  EXPECT_FALSE(DecodeBmp("").ok());
  EXPECT_FALSE(DecodeBmp(std::string(60, 'B')).ok());
  std::string truncated = "BM" + std::string(52, '\0');
  truncated[14] = 40;
  truncated[18] = 80;
  truncated[22] = 16;
  truncated[28] = 8;
  EXPECT_FALSE(DecodeBmp(truncated).ok());
}

}  // namespace
}  // namespace dovorez
