// Reading the program's bitmaps (Windows BMP: 1, 4, 8, 24 or 32 bits, either
// row order) into surfaces, and the pictures the build embeds.
#pragma once

#include <string_view>

#include "base/status.h"
#include "display/surface.h"

namespace dovorez {

Result<Surface> DecodeBmp(std::string_view bytes);

// Bitmap 7: the 80 x 16 lamp strip (green, orange, red, blue, unlit grey).
const Surface& LampBitmap();

}  // namespace dovorez
