// Code page 932 (Shift_JIS as Windows has it) to and from the program's UTF-8.
//
// The platform's converter (iconv "CP932" on Linux, MultiByteToWideChar /
// WideCharToMultiByte with code page 932 on Windows) is the authority for what
// each byte sequence means. The structure of the byte stream, and what happens
// to bytes that are not a character, is decided here, once, so that both
// platforms read every file alike:
//  - 0x00-0x7F and 0xA1-0xDF are one-byte characters;
//  - a lead byte (0x81-0x9F, 0xE0-0xFC) followed by a trail byte (0x40-0x7E,
//    0x80-0xFC) is one two-byte character; a pair the converter does not map
//    decodes as one U+FFFD;
//  - a lead byte not followed by a trail byte (the last byte, or a double-byte
//    character cut by a field boundary) decodes as U+FFFD and the next byte is
//    read on its own, so a cut never swallows the following character;
//  - a range that begins with a trail byte reads it as whatever it is on its
//    own (a letter, a half-width kana, or U+FFFD);
//  - 0x80, 0xA0 and 0xFD-0xFF decode as U+FFFD.
// Encoding writes "?" for a character code page 932 cannot hold (no best-fit
// substitutes: what is written is what was meant, or visibly not).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dovorez::cp932 {

std::string Decode(std::string_view bytes);
std::string Encode(std::string_view utf8);

// True when every character of the text has a code-page-932 form.
bool CanEncode(std::string_view utf8);

inline bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
inline bool IsTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

namespace backend {
// One well-formed unit (one byte, or a lead and a trail byte) to its code
// point; nullopt when the converter has no mapping for it.
std::optional<char32_t> DecodeUnit(std::string_view unit);
// One code point to its bytes; empty when it has no code-page-932 form.
std::string EncodeChar(char32_t cp);
}  // namespace backend

}  // namespace dovorez::cp932
