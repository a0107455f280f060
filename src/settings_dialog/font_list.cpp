/*
 * Builds the font list the settings dialog offers. Only Shift_JIS fonts with a non-empty name that
 * does not start with '@' are kept. Display names and the names to store go into parallel vectors.
 * selected ends as the index of the last kept font that the stored setting names.
 */
#include "settings_dialog/font_list.h"

#include <algorithm>

#include "questions/cp932.h"
#include "questions/text.h"

namespace dovorez {

FontList BuildFontList(const std::vector<FontEntry>& enumerated, const std::string& stored) {
  FontList list;
  for (const FontEntry& e : enumerated) {
    if (!e.shiftJis) continue;
    std::string name = TrimNull(e.nameIsCp932 ? cp932::Decode(e.fullName) : e.fullName);
    if (name.empty() || name[0] == '@') continue;
    // The stored setting can match the display name, the stored name or any of the font's other
    // names. An empty setting matches none.
    const bool named = !stored.empty() && (name == stored || e.storedName == stored ||
                                           std::find(e.otherNames.begin(), e.otherNames.end(),
                                                     stored) != e.otherNames.end());
    if (named) list.selected = static_cast<int>(list.entries.size());
    // A font without a stored name is stored under its display name.
    list.storedNames.push_back(e.storedName.empty() ? name : e.storedName);
    list.entries.push_back(std::move(name));
  }
  return list;
}

}  // namespace dovorez
