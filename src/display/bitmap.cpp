/*
 * Decodes a Windows BMP held in memory into a Surface, and keeps the embedded lamp sheet decoded
 * once. DecodeBmp reads the header fields with the little-endian helpers and rejects compressed
 * files, odd depths, sizes outside 1..4096 and data too short for the palette or rows. It then
 * converts each row to RGB pixels. Rows are read bottom-up unless the stored height is negative.
 * LampBitmap decodes on first use and aborts if the embedded file fails.
 */
#include "display/bitmap.h"

#include <cstdlib>
#include <cstring>

#include "resources/embedded.h"

namespace dovorez {
uint32_t LittleEndian32(std::string_view b, size_t at) {
  uint32_t v = 0;
  // Bytes are folded from at+3 down to at, so byte at ends lowest: 01 02 03 04 gives 0x04030201.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

uint16_t LittleEndian16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               (static_cast<unsigned char>(b[at + 1]) << 8));
}

Result<Surface> DecodeBmp(std::string_view b) {
  if (b.size() < 54 || b.substr(0, 2) != "BM") return Status::Error("not a BMP file");
  uint32_t offset = LittleEndian32(b, 10), infoSize = LittleEndian32(b, 14);
  int32_t width = static_cast<int32_t>(LittleEndian32(b, 18)),
          height = static_cast<int32_t>(LittleEndian32(b, 22));
  uint16_t bpp = LittleEndian16(b, 28);
  uint32_t compression = LittleEndian32(b, 30), colours = LittleEndian32(b, 46);
  if (compression != 0 && compression != 3) return Status::Error("compressed BMP");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return Status::Error("BMP depth");
  bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || width > 4096 || height <= 0 || height > 4096) return Status::Error("BMP size");
  // A palettised file that gives a colour count of 0 uses all 2^bpp entries, e.g. 16 at 4 bits.
  if (colours == 0 && bpp <= 8) colours = 1u << bpp;
  size_t palAt = 14 + infoSize;
  // Rows are padded to 4 bytes: width 5 at 24 bits is 120 bits, (120+31)/32 = 4 words, 16 bytes.
  size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
  if (palAt + colours * 4 > b.size() || offset + stride * static_cast<size_t>(height) > b.size())
    return Status::Error("truncated BMP");
  Surface s(width, height);
  PixelView v = s.view();
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = reinterpret_cast<const unsigned char*>(b.data()) + offset +
                               stride * static_cast<size_t>(topDown ? y : height - 1 - y);
    for (int x = 0; x < width; ++x) {
      Pixel p;
      if (bpp <= 8) {
        unsigned bit = static_cast<unsigned>(x) * bpp;
        // Packed pixels sit most significant bits first: at 4 bits, x=1 starts at bit 4, shift
        // 8-4-4 = 0, the low nibble.
        unsigned idx = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        // An index beyond the palette count falls back to entry 0.
        if (idx >= colours) idx = 0;
        const unsigned char* q = reinterpret_cast<const unsigned char*>(b.data()) + palAt + idx * 4;
        // Palette entries and pixels are stored blue, green, red, hence the reversed order; a
        // fourth byte at 32 bits is not read.
        p = Rgb(q[2], q[1], q[0]);
      } else {
        const unsigned char* q = row + static_cast<size_t>(x) * (bpp / 8);
        p = Rgb(q[2], q[1], q[0]);
      }
      v.Row(y)[x] = p;
    }
  }
  return s;
}

const Surface& LampBitmap() {
  static const Surface lamps = [] {
    auto r = DecodeBmp(EmbeddedLampsBmp());
    if (!r.ok()) std::abort();  // the build embeds a valid file
    return std::move(r).value();
  }();
  return lamps;
}

}  // namespace dovorez
