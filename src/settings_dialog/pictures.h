// The settings window's small pictures, read from the files the build embeds
// (the same files the Windows resources are made from): the browse button's
// open folder, the program icon's lamp, and the link's hand pointer, which
// the Linux window shows from its .cur file.
#pragma once

#include <string_view>
#include <vector>

#include "base/status.h"
#include "display/surface.h"

namespace dovorez {

// 18 x 16, an open yellow folder; its silver background is drawn transparent.
const Surface& FolderPicture();
inline constexpr Pixel kFolderTransparent = Rgb(192, 192, 192);

// The program icon at `size` x `size` pixels: bitmap 7's green lamp, each
// pixel replicated; black around the lamp is transparent.
Surface ProgramIconPicture(int size);

struct CursorImage {
  Surface image;
  std::vector<bool> opaque;  // row by row
  int hotX = 0, hotY = 0;
};
// A monochrome Windows cursor file (.cur) with one image: the colours of its
// XOR bitmap where its AND mask is clear, transparent where it is set.
Result<CursorImage> DecodeCursor(std::string_view bytes);

}  // namespace dovorez
