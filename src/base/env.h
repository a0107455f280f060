// What the core asks of the file system. The real ones live in the platform
// folders; tests use an in-memory stand-in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/status.h"

namespace dovorez {

// A regular file open for reading in pieces: a file of any size can be
// looked through with a buffer of bounded size, and nothing of it stays in
// memory that the reader does not keep itself. Closed when destroyed.
class FileReader {
 public:
  virtual ~FileReader() = default;
  // The file's size when it was opened.
  virtual uint64_t size() const = 0;
  // Reads up to `n` bytes from `offset` into `buf` and returns how many it
  // read: fewer than asked only at the end of the file (0 at or beyond it).
  virtual Result<size_t> ReadAt(uint64_t offset, char* buf, size_t n) = 0;
  // The first offset at or after `offset` that may hold a byte other than
  // zero; `size()` when only zeros follow. The holes of a sparse file are
  // passed over without reading them; where the file system cannot tell,
  // this is `offset` and the zeros are read like any other bytes.
  virtual uint64_t NextData(uint64_t offset) = 0;
};

class Env {
 public:
  virtual ~Env() = default;
  // The whole file, opened for reading only; never creates or changes it.
  // A path that names nothing gives a NotFound status.
  virtual Result<std::string> ReadFile(const std::string& path) = 0;
  // The file opened for reading only, when it is a regular file (after
  // following links). A folder, pipe, device or socket is refused with an
  // IoError status, without waiting on it; a path that names nothing gives
  // NotFound.
  virtual Result<std::unique_ptr<FileReader>> OpenForReading(const std::string& path) = 0;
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
  // The process's environment variable, or nullopt when it is not set.
  virtual std::optional<std::string> Variable(const std::string& name) = 0;
};

// The platform's file system.
Env& DefaultEnv();

}  // namespace dovorez
