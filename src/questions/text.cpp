/*
 * Cuts, encodes and trims text where code page 932 meets UTF-8. A field is cut as bytes before it
 * is decoded, so a double-byte character split by the cut decodes as U+FFFD and never shifts the
 * fields after it.
 */
#include "questions/text.h"

#include <algorithm>

#include "base/trim.h"
#include "questions/cp932.h"

namespace dovorez {

std::string TrimSpaces(std::string_view s) { return std::string(Trim(s)); }

// For example, "ab\0cd " gives "ab": the NUL ends the text before any trimming.
std::string TrimNull(std::string_view text) {
  size_t nul = text.find('\0');
  return TrimSpaces(nul == std::string_view::npos ? text : text.substr(0, nul));
}

std::string ToAnsiBytes(std::string_view text) {
  // npos means the text is empty or all spaces, and that encodes to an empty string.
  size_t e = text.find_last_not_of(' ');
  return cp932::Encode(e == std::string_view::npos ? std::string_view() : text.substr(0, e + 1));
}

std::string CutBytes(std::string_view bytes, int16_t position, int16_t count) {
  std::string_view range;
  // With count 0 a negative position gives an empty range, and a position past the end gives the
  // whole of bytes.
  if (count == 0) {
    size_t n = position < 0 ? 0 : static_cast<size_t>(position);
    range = bytes.substr(0, std::min(n, bytes.size()));
  } else {
    // A position below 1 is never passed by the program; treat it as 1 rather
    // than read before the string.
    size_t start = position < 1 ? 0 : static_cast<size_t>(position) - 1;
    // For example, CutBytes("abcdef", 2, 3) starts at index 1 and gives "bcd", while a start at or
    // beyond the size leaves the range empty.
    size_t n = count < 0 ? 0 : static_cast<size_t>(count);
    if (start < bytes.size()) range = bytes.substr(start, std::min(n, bytes.size() - start));
  }
  return TrimSpaces(cp932::Decode(range));
}

}  // namespace dovorez
