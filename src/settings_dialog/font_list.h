// The font list's rules: from the platform's font entries, in enumeration
// order, to the list's texts and the selected entry.
#pragma once

#include <string>
#include <vector>

namespace dovorez {

struct FontEntry {
  // The full name: code-page-932 bytes of a fixed-size field (Windows' ANSI
  // enumeration) or text (the Unicode enumeration, fontconfig).
  std::string fullName;
  bool nameIsCp932 = false;
  bool shiftJis = false;  // the face covers the Shift-JIS character set
};

struct FontList {
  std::vector<std::string> entries;
  int selected = -1;  // -1: nothing selected
};

// Shift-JIS faces only, names cut at the first NUL and trimmed, empty and
// vertical-writing ("@") names dropped, duplicates kept; the last entry equal
// to `stored` (case counts) is selected.
FontList BuildFontList(const std::vector<FontEntry>& enumerated, const std::string& stored);

}  // namespace dovorez
