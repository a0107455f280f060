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

// Asks until a file of an acceptable size is chosen (returned) or the user
// cancels (empty). Each refusal shows the "使用出来ません" box.
std::string BrowseQuestionFile(FileChooser& chooser, Env& env, Messages& messages,
                               const OpenFileRequest& request);

}  // namespace dovorez
