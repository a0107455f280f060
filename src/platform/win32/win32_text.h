// Text on Windows: GDI fonts of the Shift-JIS character set, drawn without
// anti-aliasing (NONANTIALIASED_QUALITY) into a DIB section, measured with
// GetTextExtentPoint32W. All calls are Unicode.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "display/text_raster.h"

namespace dovorez {

std::unique_ptr<TextRasteriser> MakeGdiRasteriser();

// The font the rasteriser asks GDI for: `face` with an em of
// round(points * dpi / 72) pixels, Shift-JIS, not anti-aliased.
LOGFONTW SignLogFont(const std::string& face, double points, double dpi);

}  // namespace dovorez
