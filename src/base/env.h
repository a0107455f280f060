// What the core asks of the file system. The real ones live in the platform
// folders; tests use an in-memory stand-in.
#pragma once

#include <cstdint>
#include <string>

#include "base/status.h"

namespace dovorez {

class Env {
 public:
  virtual ~Env() = default;
  // The whole file, opened for reading only; never creates or changes it.
  // A path that names nothing gives a NotFound status.
  virtual Result<std::string> ReadFile(const std::string& path) = 0;
  virtual Result<uint64_t> FileSize(const std::string& path) = 0;
  // Whether a file matches the path taken as a pattern ("*" and "?" in its
  // last component). Folders, hidden and system files never match; a path
  // that cannot be looked up at all matches nothing.
  virtual bool MatchesFile(const std::string& pattern) = 0;
  // Replaces (or creates) the file so that it holds the old or the new bytes,
  // never a mix: a temporary file in the same folder, flushed, then renamed.
  virtual Status WriteFileAtomically(const std::string& path, const std::string& data) = 0;
  // Creates the folder and any missing parents (private to the user where
  // the platform has permissions); a folder that is there already is fine.
  virtual Status CreateFolder(const std::string& path) = 0;
};

// The platform's file system.
Env& DefaultEnv();

}  // namespace dovorez
