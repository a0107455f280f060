#include "settings_dialog/font_list.h"

#include "questions/cp932.h"
#include "questions/text.h"

namespace dovorez {

FontList BuildFontList(const std::vector<FontEntry>& enumerated, const std::string& stored) {
  FontList list;
  for (const FontEntry& e : enumerated) {
    if (!e.shiftJis) continue;
    std::string name = TrimNull(e.nameIsCp932 ? cp932::Decode(e.fullName) : e.fullName);
    if (name.empty() || name[0] == '@') continue;
    list.entries.push_back(std::move(name));
  }
  for (size_t i = 0; i < list.entries.size(); ++i)
    if (list.entries[i] == stored) list.selected = static_cast<int>(i);
  return list;
}

}  // namespace dovorez
