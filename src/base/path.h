// Folder names of '/'-separated paths, shared by the settings store and the
// POSIX environment, and the names Windows keeps for its devices.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace dovorez {

// The folder that holds `path`: "/" for a file at the root, "." for a bare
// name.
inline std::string ParentFolder(const std::string& path) {
  const size_t s = path.rfind('/');
  return s == std::string::npos ? "." : s == 0 ? "/" : path.substr(0, s);
}

// Whether Windows takes the last component of `path` for a device rather
// than a file: CON, PRN, AUX, NUL, COM0-9 and LPT0-9 (also with a
// superscript 1, 2 or 3), CONIN$ and CONOUT$, in any letter case, with or
// without an extension ("nul.txt", "COM1.kxd") and with trailing dots or
// spaces ("NUL.", "con .kxd"). Writing to such a name reaches the device
// whatever folder it is in.
inline bool IsWindowsDeviceName(std::string_view path) {
  const size_t sep = path.find_last_of("/\\:");
  std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string upper;
  for (char c : name) upper += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  constexpr std::array<std::string_view, 6> kWhole = {"CON", "PRN",    "AUX",
                                                      "NUL", "CONIN$", "CONOUT$"};
  for (std::string_view w : kWhole)
    if (upper == w) return true;
  if (!upper.starts_with("COM") && !upper.starts_with("LPT")) return false;
  const std::string_view number = std::string_view(upper).substr(3);
  if (number.size() == 1) return number[0] >= '0' && number[0] <= '9';
  // U+00B9, U+00B2 and U+00B3 in UTF-8.
  return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

}  // namespace dovorez
