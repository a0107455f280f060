// TrimNull, ToAnsiBytes and CutBytes with arbitrary texts, positions and counts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "questions/cp932.h"
#include "questions/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  int16_t position, count;
  std::memcpy(&position, data, 2);
  std::memcpy(&count, data + 2, 2);
  std::string text(reinterpret_cast<const char*>(data + 4), size - 4);
  std::string trimmed = dovorez::TrimNull(text);
  if (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.back() == ' ')) __builtin_trap();
  std::string bytes = dovorez::ToAnsiBytes(text);
  if (!bytes.empty() && bytes.back() == ' ') __builtin_trap();
  std::string cut = dovorez::CutBytes(bytes, position, count);
  std::string raw = dovorez::CutBytes(text, position, count);  // not code page 932 at all
  // Decoding never grows a text by more than three UTF-8 bytes per input byte.
  if (dovorez::cp932::Decode(text).size() > 3 * text.size()) __builtin_trap();
  (void)cut;
  (void)raw;
  return 0;
}
