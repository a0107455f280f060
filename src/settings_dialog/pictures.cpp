/*
 * Makes the settings window's small pictures. The folder is decoded once from the embedded BMP and
 * kept for the life of the process. The program icon is resampled from the lamp bitmap at the size
 * asked for. A .cur file's bytes become an image plus a per-pixel opacity flag. Only single-plane
 * cursors of 1 to 256 pixels a side are read.
 */
#include "settings_dialog/pictures.h"

#include <cstdlib>

#include "display/bitmap.h"
#include "resources/embedded.h"

namespace dovorez {
const Surface& FolderPicture() {
  static const Surface folder = [] {
    auto r = DecodeBmp(EmbeddedFolderBmp());
    if (!r.ok()) std::abort();  // the build embeds a valid file
    return std::move(r).value();
  }();
  return folder;
}

Surface ProgramIconPicture(int size) {
  Surface s(size, size);
  const PixelView lamps = LampBitmap().view();
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) s.view().Row(y)[x] = lamps.Row(y * 16 / size)[x * 16 / size];
  return s;
}

Result<CursorImage> DecodeCursor(std::string_view b) {
  // The minimum is the 6-byte header, one 16-byte directory entry and a 40-byte bitmap header.
  // Type 2 marks a cursor. Only the first image is read, even when the count is higher.
  if (b.size() < 6 + 16 + 40 || LittleEndian16(b, 0) != 0 || LittleEndian16(b, 2) != 2 ||
      LittleEndian16(b, 4) < 1)
    return Status::Error("not a cursor file");
  // The hotspot comes from the first directory entry.
  const int hotX = LittleEndian16(b, 10), hotY = LittleEndian16(b, 12);
  const size_t at = LittleEndian32(b, 18);
  if (at > b.size() || b.size() - at < 40) return Status::Error("truncated cursor");
  const int32_t width = static_cast<int32_t>(LittleEndian32(b, at + 4));
  const int32_t height =
      static_cast<int32_t>(LittleEndian32(b, at + 8)) / 2;  // XOR image above AND mask
  if (LittleEndian16(b, at + 14) != 1 || width <= 0 || height <= 0 || width > 256 || height > 256)
    return Status::Error("only monochrome cursors up to 256 pixels are read");
  const size_t palette = at + LittleEndian32(b, at),
               stride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  // A two-entry palette of 4 bytes each follows the header, then the XOR rows, then the AND rows.
  const size_t xorAt = palette + 8, andAt = xorAt + stride * static_cast<size_t>(height);
  if (andAt + stride * static_cast<size_t>(height) > b.size())
    return Status::Error("truncated cursor");
  CursorImage c{Surface(width, height), std::vector<bool>(static_cast<size_t>(width * height)),
                hotX, hotY};
  auto bit = [&](size_t plane, int x, int y) {  // rows are stored bottom-up
    const size_t row = plane + stride * static_cast<size_t>(height - 1 - y);
    return (static_cast<unsigned char>(b[row + static_cast<size_t>(x) / 8]) >> (7 - x % 8)) & 1;
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // A palette entry is stored as blue, green, red, so its bytes are read in reverse for Rgb.
      const size_t q = palette + 4 * static_cast<size_t>(bit(xorAt, x, y));
      c.image.view().Row(y)[x] =
          Rgb(static_cast<unsigned char>(b[q + 2]), static_cast<unsigned char>(b[q + 1]),
              static_cast<unsigned char>(b[q]));
      // A clear AND bit keeps the pixel; a set bit makes it transparent.
      c.opaque[static_cast<size_t>(y * width + x)] = bit(andAt, x, y) == 0;
    }
  return c;
}

}  // namespace dovorez
