// Choosing the question file: the OK check of a typed path, the size rule of
// a browsed file, and the open-file request with its refusal loop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/env.h"
#include "startup/messages.h"

namespace dovorez {

// OK goes on when a file matches the path as typed, or the path is blank.
bool PathPassesOkCheck(const std::string& typed, Env& env);

// A positive whole multiple of the 351-byte record.
bool AcceptableQuestionFileSize(uint64_t bytes);

struct FilterPair {
  std::string label, pattern;
  bool operator==(const FilterPair&) const = default;
};

struct OpenFileRequest {
  std::vector<FilterPair> filters;  // from string 30; the first is preselected
  std::string startFolder;          // the current setting, or the program's folder
  std::string title;                // string 31
};

OpenFileRequest MakeOpenFileRequest(const std::string& questionFile,
                                    const std::string& programFolder);

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // The platform's open-file dialog: the chosen path, or nullopt on cancel.
  virtual std::optional<std::string> Ask(const OpenFileRequest& request) = 0;
};

// The decks learners have (Anki packages, Anki's text export, spreadsheets)
// made into question files, where the program has the packer.
class DeckImporter {
 public:
  virtual ~DeckImporter() = default;
  // Whether the file is a deck to convert rather than a question file.
  virtual bool IsDeck(const std::string& path) = 0;
  // Converts the deck and says in a box how it went: the question file it
  // made, or empty when none came of it (the box said why).
  virtual std::string Import(const std::string& path) = 0;
};

// The open-file dialog's pair for decks, offered after the question files'.
FilterPair DeckFilter();

// Asks until a file of an acceptable size is chosen (returned) or the user
// cancels (empty). Each refusal shows the "使用出来ません" box. With `decks`,
// the dialog also offers decks; a chosen deck is converted, and its question
// file returned (empty when it gave none: the text box stays as it is).
std::string BrowseQuestionFile(FileChooser& chooser, Env& env, Messages& messages,
                               const OpenFileRequest& request, DeckImporter* decks = nullptr);

}  // namespace dovorez
