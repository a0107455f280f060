// The font list's rules: from the platform's font entries, in enumeration
// order, to the list's texts and the selected entry.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace dovorez {

struct FontEntry {
  FontEntry() = default;
  FontEntry(std::string full, bool cp932, bool sjis, std::vector<std::string> others = {},
            std::string stored = {})
      : fullName(std::move(full)),
        nameIsCp932(cp932),
        shiftJis(sjis),
        otherNames(std::move(others)),
        storedName(std::move(stored)) {}

  // The full name, as the list shows it (in the user's language where the
  // face has names in several): code-page-932 bytes of a fixed-size field
  // (Windows' ANSI enumeration) or text (the Unicode enumeration, fontconfig).
  std::string fullName;
  bool nameIsCp932 = false;
  bool shiftJis = false;  // the face covers the Shift-JIS character set
  // The face's other names, text: its family and full names in every
  // language it has them. A stored face equal to any of them is this face.
  std::vector<std::string> otherNames;
  // The name stored for it, text, the same under every locale (its English
  // full name where it has one); empty: the full name.
  std::string storedName;
};

struct FontList {
  std::vector<std::string> entries;
  std::vector<std::string> storedNames;  // what OK stores for each entry
  int selected = -1;                     // -1: nothing selected
};

// Shift-JIS faces only, names cut at the first NUL and trimmed, empty and
// vertical-writing ("@") names dropped, duplicates kept; the last entry that
// `stored` names (any of its names, case counts) is selected.
FontList BuildFontList(const std::vector<FontEntry>& enumerated, const std::string& stored);

}  // namespace dovorez
