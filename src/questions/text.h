// Moving text across the code-page-932 border: record fields and system
// buffers are counted in bytes of code page 932, the program's texts are UTF-8.
//
// Trimming removes only the ASCII space U+0020. A full-width space U+3000 is a
// character a question writer typed on purpose (an indent, a gap in a
// sentence); it stays and shows as a blank on the sign.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dovorez {

std::string TrimSpaces(std::string_view s);

// The text before its first NUL, spaces trimmed on both sides.
std::string TrimNull(std::string_view text);

// The text without trailing spaces, in code page 932 (leading spaces stay).
std::string ToAnsiBytes(std::string_view text);

// count != 0: `count` bytes from 1-based byte `position` (fewer at the end,
// none beyond it); count == 0: the first `position` bytes. The range is cut
// in bytes before decoding, then decoded and trimmed.
std::string CutBytes(std::string_view bytes, int16_t position, int16_t count);

}  // namespace dovorez
