// Settings store for Linux: ${XDG_CONFIG_HOME:-$HOME/.config}/DOVorez/settings.ini,
// group [Option]. Saving replaces the file atomically (temporary file in the
// same folder, flushed to disk, renamed over), so a crash or a kill leaves the
// old or the new file, never a mix.
#pragma once

#include <optional>
#include <string>

#include "startup/keyfile.h"
#include "startup/settings.h"

namespace dovorez {

class KeyFileStore : public SettingsStore {
 public:
  explicit KeyFileStore(std::string path) : path_(std::move(path)) {}
  // The XDG location; a relative XDG_CONFIG_HOME is ignored, as the XDG rules say.
  static std::string DefaultPath();

  Result<std::optional<std::string>> Read(std::string_view key) override;
  Status Write(const KeyValues& values) override;
  std::string Location() const override { return path_; }

 private:
  Result<std::optional<KeyFile>> Load() const;
  std::string path_;
  std::optional<std::optional<KeyFile>> cache_;
};

}  // namespace dovorez
