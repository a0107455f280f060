// Text on Windows: GDI fonts of the Shift-JIS character set, drawn without
// anti-aliasing (NONANTIALIASED_QUALITY) into a DIB section, measured with
// GetTextExtentPoint32W. All calls are Unicode.
#pragma once

#include <memory>

#include "display/text_raster.h"

namespace dovorez {

std::unique_ptr<TextRasteriser> MakeGdiRasteriser();

}  // namespace dovorez
