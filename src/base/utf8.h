// UTF-8 is the program's text form; code points are what "one character" means
// when the sign feeds text character by character.
#pragma once

#include <string>
#include <string_view>

namespace dovorez {

// Malformed sequences become U+FFFD, one per offending byte.
std::u32string Utf8ToU32(std::string_view s);
void AppendUtf8(std::string& out, char32_t cp);
std::string U32ToUtf8(std::u32string_view s);

std::wstring Utf8ToWide(std::string_view s);  // UTF-16 where wchar_t is 16 bits
std::string WideToUtf8(std::wstring_view s);

}  // namespace dovorez
