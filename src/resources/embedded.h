// Files of this folder that the build embeds in the program: every platform
// decodes them with the core's own readers, so they have one source.
#pragma once

#include <string_view>

namespace dovorez {
std::string_view EmbeddedLampsBmp();   // lamps.bmp, bitmap 7
std::string_view EmbeddedFolderBmp();  // folder.bmp, the browse button's picture
std::string_view EmbeddedHandCur();    // hand.cur, cursor 3 (the Windows build loads the resource)
}  // namespace dovorez
