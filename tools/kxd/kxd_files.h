// What dovorez-kxd needs of the file system beyond the saver's Env: its
// input read in pieces (so that a large export never sits in memory whole),
// and whether two names are one file (so that pack never writes over its
// own input, whatever link or path leads to it).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/status.h"
#include "tools/kxd/kxd.h"

namespace dovorez::kxd {

struct FileId {
  uint64_t volume = 0, index = 0;
  bool operator==(const FileId&) const = default;
};

// A regular file opened read-only; a pipe or device is refused without waiting.
class InputFile : public ByteSource {
 public:
  static Result<std::unique_ptr<InputFile>> Open(const std::string& path);
  virtual FileId id() const = 0;
};

// The file a name leads to; nullopt when there is none.
std::optional<FileId> IdentifyFile(const std::string& path);

// Whether this process is alone on a console window that closes when it
// ends (started by a double-click or by dropping a file on it): then it
// waits for a key, so that the user can read what it did.
bool OwnsClosingConsole();
void WaitForKey();

// While it lives, std::cout and std::cerr show their UTF-8 text as such on a
// console window whatever its code page (a pipe or a file still gets the
// bytes); it flushes them and puts them back when it goes.
class ConsoleText {
 public:
  ConsoleText();
  ~ConsoleText();
  ConsoleText(const ConsoleText&) = delete;
  ConsoleText& operator=(const ConsoleText&) = delete;

 private:
  struct Streams;
  std::unique_ptr<Streams> streams_;
};

}  // namespace dovorez::kxd
