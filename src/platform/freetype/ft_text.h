// Text on Linux: fontconfig finds the face (asked with :lang=ja, so a face
// that is not installed, such as the Windows default "ＭＳ ゴシック", falls
// back to an installed Japanese Gothic or Mincho face), FreeType renders it
// in monochrome.
#pragma once

#include <memory>

#include "display/text_raster.h"

namespace dovorez {

std::unique_ptr<TextRasteriser> MakeFreeTypeRasteriser();

}  // namespace dovorez
