// The one way leading and trailing blanks are cut. Which characters count as
// blanks is the caller's: the system's own texts trim the ASCII space only
// (never the full-width U+3000), the key file also tabs.
#pragma once

#include <string>
#include <string_view>

namespace dovorez {

constexpr std::string_view Trim(std::string_view s, std::string_view blanks = " ") {
  const size_t b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

// A text from outside (a command line, a stored value) as a message repeats
// it: control characters written as escapes (\n, \t, \xNN), so that nothing
// moves the message's lines about, and cut after `maxChars` characters with
// "…", so that a huge value cannot make a box larger than the screen.
std::string QuoteForMessage(std::string_view text, size_t maxChars = 80);

}  // namespace dovorez
