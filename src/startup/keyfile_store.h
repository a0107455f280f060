// The settings store as a key file (group [Option]), used on Linux. It goes
// through Env, so its rules run unchanged on the in-memory file system of the
// tests. Saving starts from what is on disk now (lines a person added by hand
// survive) and replaces the file atomically.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/env.h"
#include "startup/keyfile.h"
#include "startup/settings.h"

namespace dovorez {

class KeyFileStore : public SettingsStore {
 public:
  KeyFileStore(Env& env, std::string path) : env_(env), path_(std::move(path)) {}

  Result<std::optional<std::string>> Read(std::string_view key) override;
  Status Write(const KeyValues& values) override;
  std::string Location() const override { return path_; }

 private:
  // The file as it is now; nullopt when there is none. A file that exists
  // and cannot be read is an error, never defaults that a save would write over.
  Result<std::optional<KeyFile>> Load() const;
  Env& env_;
  std::string path_;
  std::optional<std::optional<KeyFile>> cache_;
};

// ${XDG_CONFIG_HOME:-$HOME/.config}/DOVorez/settings.ini; a relative
// XDG_CONFIG_HOME is ignored, as the XDG rules say, and without HOME the
// home folder comes from the password database, never the current folder.
std::string DefaultKeyFilePath();
// The same rule over given values: XDG_CONFIG_HOME, HOME, and the password
// database's home, asked for only when HOME is of no use.
std::string KeyFilePathFrom(const char* xdgConfigHome, const char* home,
                            const std::function<const char*()>& passwordHome);

}  // namespace dovorez
