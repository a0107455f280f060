// The installed font faces as the settings window's font list wants them:
// fontconfig's order, each face's full name, and "covers Shift-JIS" standing
// for "its languages include Japanese".
#pragma once

#include <vector>

#include "settings_dialog/font_list.h"

namespace dovorez {

std::vector<FontEntry> EnumerateFonts();

}  // namespace dovorez
