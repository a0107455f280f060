/*
 * Decides which question file the settings dialog accepts. A typed path passes when it is blank or
 * names a file that Env matches. A browsed file passes when its size is a whole positive number of
 * 351-byte records. MakeOpenFileRequest builds the dialog's filters from string 30.
 * BrowseQuestionFile asks in a loop, hands a deck to the DeckImporter, and shows the unusable-file
 * box after each refusal.
 */
#include "settings_dialog/file_choice.h"

#include "questions/questions.h"
#include "questions/text.h"
#include "resources/strings.h"

namespace dovorez {

bool PathPassesOkCheck(const std::string& typed, Env& env) {
  return TrimSpaces(typed).empty() || env.MatchesFile(typed);
}

// For example, 702 bytes (two records) passes, while 0 and 700 do not.
bool AcceptableQuestionFileSize(uint64_t bytes) { return bytes != 0 && bytes % kRecordSize == 0; }

OpenFileRequest MakeOpenFileRequest(const std::string& questionFile,
                                    const std::string& programFolder) {
  OpenFileRequest r;
  const std::string& filter = LoadResString(kStrOpenFilter);
  std::vector<std::string> parts;
  size_t start = 0;
  // "a,b,c,d" splits into a, b, c and d. The loop at 777 pairs them in order and drops a last part
  // that has no partner.
  for (size_t comma; (comma = filter.find(',', start)) != std::string::npos; start = comma + 1)
    parts.push_back(filter.substr(start, comma - start));
  parts.push_back(filter.substr(start));
  for (size_t i = 0; i + 1 < parts.size(); i += 2) r.filters.push_back({parts[i], parts[i + 1]});
  // When a question file is set, that file's path itself is the start.
  r.startFolder = questionFile.empty() ? programFolder : questionFile;
  r.title = LoadResString(kStrOpenTitle);
  return r;
}

FilterPair DeckFilter() {
  return {"Ankiﾃﾞｯｷ・表 (*.apkg;*.colpkg;*.txt;*.tsv;*.csv)", "*.apkg;*.colpkg;*.txt;*.tsv;*.csv"};
}

std::string BrowseQuestionFile(FileChooser& chooser, Env& env, Messages& messages,
                               const OpenFileRequest& request, DeckImporter* decks) {
  OpenFileRequest asked = request;
  // The deck pair goes in at index 1, so the first filter stays the one preselected. It goes in at
  // index 0 when there are no filters.
  if (decks)
    asked.filters.insert(asked.filters.begin() + (asked.filters.empty() ? 0 : 1), DeckFilter());
  for (;;) {
    std::optional<std::string> picked = chooser.Ask(asked);
    if (!picked) return {};
    std::string chosen = TrimNull(*picked);
    // Import's result ends the loop even when it is empty, because its own box has already said
    // why.
    if (decks && !chosen.empty() && decks->IsDeck(chosen)) return decks->Import(chosen);
    Result<uint64_t> size = env.FileSize(chosen);
    // A size that cannot be read counts as a refusal, just like a wrong size.
    if (!chosen.empty() && size.ok() && AcceptableQuestionFileSize(size.value())) return chosen;
    messages.ShowMessage(1, kStrFileError, kStrFileUnusable, kStrRetry);
  }
}

}  // namespace dovorez
