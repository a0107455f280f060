// Provides the rule for which pixels of a glyph FreeType rendered are ink,
// shared by the rasteriser and its tests.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

namespace dovorez::ft {

// Pixel (col, row) of a glyph's bitmap: its bit in a one-bit bitmap; in a
// grey one (a face's embedded bitmaps may be grey), at least half grey.
inline bool Inked(const FT_Bitmap& bm, unsigned row, unsigned col) {
  const unsigned char* bits = bm.buffer + static_cast<long>(row) * bm.pitch;
  return bm.pixel_mode == FT_PIXEL_MODE_MONO ? (bits[col / 8] >> (7 - col % 8)) & 1
                                             : bits[col] >= 128;
}

}  // namespace dovorez::ft
