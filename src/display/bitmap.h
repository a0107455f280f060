// Reading the program's bitmaps (Windows BMP: 1, 4, 8, 24 or 32 bits, either
// row order) into surfaces, and the pictures the build embeds.
#pragma once

#include <string_view>

#include "base/status.h"
#include "display/surface.h"

namespace dovorez {

Result<Surface> DecodeBmp(std::string_view bytes);
// Little-endian numbers of the Windows file formats (BMP, CUR, ICO); the
// caller has checked that the bytes are there.
uint32_t LittleEndian32(std::string_view b, size_t at);
uint16_t LittleEndian16(std::string_view b, size_t at);

// Bitmap 7: the 80 x 16 lamp strip (green, orange, red, blue, unlit grey).
const Surface& LampBitmap();

}  // namespace dovorez
