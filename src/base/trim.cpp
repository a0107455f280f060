/*
 * Walks the bytes, counting only UTF-8 lead bytes as characters, escapes controls and stops at the
 * first character past the limit.
 */
#include "base/trim.h"

#include <cstdio>

namespace dovorez {

std::string QuoteForMessage(std::string_view text, size_t maxChars) {
  std::string out;
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // With maxChars 2, the third lead byte appends … and ends the loop; continuation bytes never
    // count, so no character is split.
    if ((c & 0xC0) != 0x80 && chars++ == maxChars) {  // a character starts here
      out += "…";
      break;
    }
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace dovorez
