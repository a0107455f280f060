// Block copies, pixel reads and the lamp artwork.
#include <gtest/gtest.h>

#include <set>

#include "display/bitmap.h"
#include "display/surface.h"

namespace dovorez {
namespace {

// Each pixel holds 1 + y * 1000 + x, so (3, 2) holds 2004. At widths under 1000 every pixel
// differs and none is 0, so a pixel copied to the wrong place shows.
Surface Numbered(int w, int h) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.view().Row(y)[x] = static_cast<Pixel>(1 + y * 1000 + x);
  return s;
}

// Reads every source pixel first, then writes the ones that land inside.
Surface ReferenceCopy(Surface dst, const Surface& src, int dx, int dy, int w, int h, int sx,
                      int sy) {
  // The reference reads from a snapshot, so when the source and destination are the same surface
  // every read sees the pixels from before the copy. Because dst is taken by value, the caller's
  // surface is not changed.
  Surface snapshot = src;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      // A source pixel outside the source surface yields no value and is skipped, and so is a
      // target outside the destination. In both cases the destination pixel keeps its old value.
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

// Untouched destination pixels keep the fill 0xABCDEF. The rectangles cover a copy fully inside, a
// negative destination origin, a copy running past the right and bottom, a negative source origin,
// a source running past its edges, a copy entirely outside, a negative width that copies nothing,
// and a rectangle larger than both surfaces on every side.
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

// The 7x6 block at (2, 2) is moved by each offset, covering both directions on each axis and three
// diagonals. Source and destination overlap, so writing before reading would copy pixels that were
// already overwritten.
TEST(CopyRect, OverlappingCopiesWithinOneSurfaceReadBeforeWriting) {
  const int moves[][2] = {{3, 0}, {-3, 0}, {0, 2}, {0, -2}, {2, 2}, {-2, -1}, {1, -3}};
  for (const auto& m : moves) {
    Surface s = Numbered(12, 10);
    Surface expect = ReferenceCopy(s, s, 2 + m[0], 2 + m[1], 7, 6, 2, 2);
    CopyRect(s.view(), 2 + m[0], 2 + m[1], 7, 6, s.view(), 2, 2);
    EXPECT_TRUE(Same(s, expect)) << m[0] << "," << m[1];
  }
}

// A 3x2 surface has valid x values 0 to 2, so (2, 1) is its last pixel and x = 3 is already
// outside.
TEST(GetPixel, OutsideIsNoPixel) {
  Surface s(3, 2, kBlack);
  EXPECT_EQ(GetPixel(s.view(), 2, 1), kBlack);
  EXPECT_EQ(GetPixel(s.view(), 3, 0), std::nullopt);
  EXPECT_EQ(GetPixel(s.view(), -1, 0), std::nullopt);
  SetPixel(s.view(), 5, 5, kWhite);  // ignored
}

// The bitmap is five 16x16 cells side by side. In each cell, every non-black pixel must be one of
// that cell's shades. Exactly three pixels have the brightest shade, all in the upper-left part.
// The lit area spans columns 4 to 12 and rows 3 to 11, and the fifth cell's lit area is one pixel
// smaller on each side.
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
    // The starting values lie outside 0 to 15, so the first lit pixel replaces all four bounds.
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

// A BMP file as a writer lays it out: the 14-byte file header, the 40-byte
// info header, the palette (blue, green, red, 0 per entry), then the rows,
// each padded to a multiple of 4 bytes, the bottom row first unless top-down.
// `values` are palette indices (depths 1-8) or 0xRRGGBB, row by row from the top.
struct BmpSpec {
  int width, height, bpp;
  bool topDown = false;
  std::vector<Pixel> palette;
  std::vector<uint32_t> values;
  uint32_t compression = 0;
  int colorsUsed = -1;  // what the header says; -1: the palette's length
};

// n palette indices 0 and 1 in a pattern from `seed`.
std::vector<uint32_t> Bits(int n, unsigned seed) {
  std::vector<uint32_t> v;
  for (int i = 0; i < n; ++i) v.push_back((seed >> (i % 7)) & 1);
  return v;
}

std::string Bmp(const BmpSpec& b) {
  // Writes the four bytes of a 32-bit value, lowest byte first.
  auto put32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  std::string rows;
  for (int r = 0; r < b.height; ++r) {
    // In a bottom-up file the first stored row is the image's last row, y = height - 1.
    const int y = b.topDown ? r : b.height - 1 - r;
    std::string row;
    int bits = 0, acc = 0;
    for (int x = 0; x < b.width; ++x) {
      const uint32_t v = b.values[static_cast<size_t>(y * b.width + x)];
      // Depths below 8 pack pixels from the high bits down and emit a byte once 8 bits have
      // gathered. At 1 bit, a 9-pixel row fills one byte and leaves one pixel over.
      if (b.bpp < 8) {
        acc = (acc << b.bpp) | static_cast<int>(v);
        bits += b.bpp;
        if (bits == 8) row += static_cast<char>(acc), bits = 0, acc = 0;
      } else if (b.bpp == 8) {
        row += static_cast<char>(v);
      } else {
        // Colours are stored blue, green, red. A 32-bit pixel adds one zero byte.
        row += static_cast<char>(v & 0xFF);
        row += static_cast<char>((v >> 8) & 0xFF);
        row += static_cast<char>((v >> 16) & 0xFF);
        if (b.bpp == 32) row += '\0';
      }
    }
    // Leftover pixels are moved to the high end of a final byte: the ninth 1-bit pixel is shifted
    // left by 7.
    if (bits) row += static_cast<char>(acc << (8 - bits));
    while (row.size() % 4) row += '\0';
    rows += row;
  }
  std::string pal;
  for (Pixel p : b.palette) put32(pal, p);  // 0x00RRGGBB is B, G, R, 0 in memory
  std::string f = "BM";
  // The file size is the 54 header bytes (14 + 40), plus the palette, plus the rows. The next
  // field is reserved, and the one after it is the offset of the pixel data.
  put32(f, static_cast<uint32_t>(54 + pal.size() + rows.size()));
  put32(f, 0);
  put32(f, static_cast<uint32_t>(54 + pal.size()));
  put32(f, 40);
  put32(f, static_cast<uint32_t>(b.width));
  // A negative height marks the rows as top-down.
  put32(f, static_cast<uint32_t>(b.topDown ? -b.height : b.height));
  // The plane count (1) and the bit depth are two bytes each.
  f += '\1';
  f += '\0';
  f += static_cast<char>(b.bpp);
  f += '\0';
  put32(f, b.compression);
  // The rows' byte count follows, then the two resolution fields, the colour count and a zero
  // count of important colours.
  put32(f, static_cast<uint32_t>(rows.size()));
  put32(f, 2835);
  put32(f, 2835);
  put32(f, static_cast<uint32_t>(b.colorsUsed < 0 ? b.palette.size() : b.colorsUsed));
  put32(f, 0);
  return f + pal + rows;
}

// Paletted depths are compared against the palette entry at each index; 24 and 32 bits are
// compared against the value itself. The last spec declares compression 3 with no masks written.
TEST(DecodeBmp, ReadsEveryDepthInEitherRowOrder) {
  const Pixel red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, grey = 0x636363;
  const BmpSpec specs[] = {
      // 1 bit: 9 pixels need two bytes and two bytes of padding per row, 33 need eight.
      {9, 2, 1, false, {kBlack, kWhite}, {1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 1}},
      {33, 2, 1, false, {kBlack, kWhite}, Bits(66, 0x2D)},
      {3, 2, 4, true, {kBlack, red, green, blue}, {1, 2, 3, 3, 0, 1}},
      {3, 3, 8, false, {kBlack, red, green, blue, grey}, {4, 0, 1, 2, 3, 4, 1, 1, 2}},
      {3, 2, 24, false, {}, {red, green, blue, grey, 0x123456, kWhite}},
      {2, 2, 32, true, {}, {0xABCDEF, 0x010203, kBlack, kWhite}},
      {2, 1, 32, false, {}, {0x102030, 0x405060}, 3},  // bit fields: the usual 32-bit layout
  };
  for (const BmpSpec& spec : specs) {
    auto r = DecodeBmp(Bmp(spec));
    ASSERT_TRUE(r.ok()) << spec.bpp << ": " << r.status().message();
    const Surface& s = r.value();
    ASSERT_EQ(s.width(), spec.width);
    ASSERT_EQ(s.height(), spec.height);
    for (int y = 0; y < spec.height; ++y)
      for (int x = 0; x < spec.width; ++x) {
        const uint32_t v = spec.values[static_cast<size_t>(y * spec.width + x)];
        const Pixel want = spec.bpp <= 8 ? spec.palette[v] : v;
        EXPECT_EQ(s.view().Row(y)[x], want) << spec.bpp << " bits at " << x << "," << y;
      }
  }
}

// With no count, 2^depth entries are expected. The 8-bit file needs 256 * 4 = 1024 palette bytes
// but holds only 64 * 4 = 256, so it is refused until it declares 64.
TEST(DecodeBmp, ColoursUsedBoundsThePalette) {
  // Two colours declared: indices 2 and 3 lie beyond them and read as entry 0.
  BmpSpec spec{4, 1, 4, false, {0x111111, 0x222222, 0x333333, 0x444444}, {1, 2, 3, 0}};
  spec.colorsUsed = 2;
  auto r = DecodeBmp(Bmp(spec));
  ASSERT_TRUE(r.ok());
  const Pixel want[] = {0x222222, 0x111111, 0x111111, 0x111111};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(r.value().view().Row(0)[x], want[x]) << x;
  // Without a count, a file has 2^depth entries: this 1-bit one holds its two.
  spec = {1, 1, 1, false, {kBlack, kWhite}, {1}};
  spec.colorsUsed = 0;
  ASSERT_TRUE(DecodeBmp(Bmp(spec)).ok());
  EXPECT_EQ(DecodeBmp(Bmp(spec)).value().view().Row(0)[0], kWhite);
  // An 8-bit file has 256; this one holds 64 of them.
  spec = {1, 1, 8, false, std::vector<Pixel>(64, kWhite), {3}};
  spec.colorsUsed = 0;
  EXPECT_FALSE(DecodeBmp(Bmp(spec)).ok());
  spec.colorsUsed = 64;
  EXPECT_TRUE(DecodeBmp(Bmp(spec)).ok());
}

// The cases cover unsupported depths of 2 and 16 bits, compression 1, a zero width or height, and
// the 4096 limit on each side in both row orders.
TEST(DecodeBmp, RefusesWhatItCannotRead) {
  struct Case {
    const char* what;
    BmpSpec spec;
    bool ok;
  };
  const std::vector<uint32_t> one = {0x000000};
  const Case cases[] = {
      {"2 bits", {1, 1, 2, false, {kBlack, kWhite, kBlack, kWhite}, {0}}, false},
      {"16 bits", {1, 1, 16, false, {}, one}, false},
      {"run-length compressed", {1, 1, 8, false, {kBlack}, {0}, 1}, false},
      {"no width", {0, 1, 24, false, {}, {}}, false},
      {"no height", {1, 0, 24, false, {}, {}}, false},
      {"4096 wide", {4096, 1, 24, false, {}, std::vector<uint32_t>(4096)}, true},
      {"4097 wide", {4097, 1, 24, false, {}, std::vector<uint32_t>(4097)}, false},
      {"4096 high", {1, 4096, 24, false, {}, std::vector<uint32_t>(4096)}, true},
      {"4097 high", {1, 4097, 24, false, {}, std::vector<uint32_t>(4097)}, false},
      {"4097 high, top-down", {1, 4097, 24, true, {}, std::vector<uint32_t>(4097)}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeBmp(Bmp(c.spec)).ok(), c.ok) << c.what;
  // Pixel data one byte short.
  std::string f = Bmp({3, 2, 24, false, {}, std::vector<uint32_t>(6)});
  EXPECT_TRUE(DecodeBmp(f).ok());
  f.pop_back();
  EXPECT_FALSE(DecodeBmp(f).ok());
  // Not "BM" at the start.
  f = Bmp({3, 2, 24, false, {}, std::vector<uint32_t>(6)});
  // Both signature bytes are checked, each on its own.
  f[0] = 'X';
  EXPECT_FALSE(DecodeBmp(f).ok());
  f[0] = 'B';
  f[1] = 'A';
  EXPECT_FALSE(DecodeBmp(f).ok());
}

// The numbers of BMP, CUR and ICO files: the low byte first.
TEST(LittleEndian, TheLowByteComesFirst) {
  // Offset 1 reads 56 34 12 FF, giving 0xFF123456, so a byte of 0x80 or above is not
  // sign-extended.
  const std::string b = "\x78\x56\x34\x12\xFF";
  EXPECT_EQ(LittleEndian32(b, 0), 0x12345678u);
  EXPECT_EQ(LittleEndian32(b, 1), 0xFF123456u);
  EXPECT_EQ(LittleEndian16(b, 0), 0x5678u);
  EXPECT_EQ(LittleEndian16(b, 3), 0xFF12u);
}

TEST(DecodeBmp, RejectsDamagedFiles) {
  EXPECT_FALSE(DecodeBmp("").ok());
  // Sixty 'B' bytes start with "BB" rather than "BM".
  EXPECT_FALSE(DecodeBmp(std::string(60, 'B')).ok());
  // A 54-byte header with nothing after it. By the layout Bmp writes, offset 14 is the info header
  // size, 18 the width, 22 the height and 28 the bit depth. So this header declares an 80x16 8-bit
  // image but has no palette or pixels.
  std::string truncated = "BM" + std::string(52, '\0');
  truncated[14] = 40;
  truncated[18] = 80;
  truncated[22] = 16;
  truncated[28] = 8;
  EXPECT_FALSE(DecodeBmp(truncated).ok());
}

}  // namespace
}  // namespace dovorez
