// Code page 932 backend for Windows: MultiByteToWideChar / WideCharToMultiByte
// with code page 932 named explicitly, so the result never depends on the
// machine's ANSI code page.
#include <windows.h>

#include "base/utf8.h"
#include "questions/cp932.h"

namespace dovorez::cp932::backend {

std::optional<char32_t> DecodeUnit(std::string_view unit) {
  wchar_t w[4];
  int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, unit.data(), static_cast<int>(unit.size()),
                              w, 4);
  if (n != 1) return std::nullopt;
  return static_cast<char32_t>(w[0]);
}

std::string EncodeChar(char32_t cp) {
  std::wstring w = Utf8ToWide(U32ToUtf8(std::u32string(1, cp)));
  char out[8];
  BOOL usedDefault = FALSE;
  int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), out,
                              sizeof out, nullptr, &usedDefault);
  if (n <= 0 || usedDefault) return {};
  return std::string(out, static_cast<size_t>(n));
}

}  // namespace dovorez::cp932::backend
