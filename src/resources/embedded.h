// Files of this folder that the build embeds in the program.
#pragma once

#include <string_view>

namespace dovorez {
std::string_view EmbeddedLampsBmp();  // lamps.bmp, bitmap 7
}  // namespace dovorez
