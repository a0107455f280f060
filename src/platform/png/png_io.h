// PNG files of surfaces (libpng), for offline frames and golden images.
#pragma once

#include <string>

#include "base/status.h"
#include "display/surface.h"

namespace dovorez {

Status WritePng(const std::string& path, PixelView pixels);
Result<Surface> ReadPng(const std::string& path);

}  // namespace dovorez
