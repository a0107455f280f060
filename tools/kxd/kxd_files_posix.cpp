// Provides dovorez-kxd's input reading and file identity on POSIX systems
// (device and inode numbers, which links and other paths share). A terminal
// outlives the tool, so it never waits for a key here.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/posix/posix_handles.h"
#include "tools/kxd/deck_import.h"
#include "tools/kxd/kxd_files.h"

namespace dovorez::kxd {
namespace {

// Builds the Status for a failed system call from the path and the system's text for `err`. A
// missing file, or a path part that is not a folder, becomes NotFound; every other error becomes
// IoError.
Status FromErrno(const std::string& path, int err) {
  std::string text = path + ": " + std::strerror(err);
  return err == ENOENT || err == ENOTDIR ? Status::NotFound(std::move(text))
                                         : Status::IoError(std::move(text));
}

class PosixInput : public InputFile {
 public:
  PosixInput(std::string path, posix::UniqueFd fd, FileId id)
      : path_(std::move(path)), fd_(std::move(fd)), id_(id) {}
  // Retries on EINTR and EAGAIN, which can occur because the descriptor is opened with O_NONBLOCK.
  // A return of 0 is the end of the file, which is what ByteSource callers stop on.
  Result<size_t> Read(char* buf, size_t size) override {
    for (;;) {
      ssize_t n = ::read(fd_.get(), buf, size);
      if (n >= 0) return static_cast<size_t>(n);
      if (errno != EINTR && errno != EAGAIN) return FromErrno(path_, errno);
    }
  }
  // Goes back to the file's first byte so that its contents can be read again from the start.
  // lseek returns the new offset, so success is exactly 0.
  Status Rewind() override {
    return ::lseek(fd_.get(), 0, SEEK_SET) == 0 ? Status::Ok() : FromErrno(path_, errno);
  }
  FileId id() const override { return id_; }

 private:
  std::string path_;
  posix::UniqueFd fd_;
  FileId id_;
};

}  // namespace

// A name with an embedded NUL would be cut short at c_str(), so it is refused. O_NONBLOCK keeps
// open from waiting on a FIFO with no writer, which fstat then refuses as not regular. O_NOCTTY
// keeps a terminal device from becoming the controlling terminal.
Result<std::unique_ptr<InputFile>> InputFile::Open(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos)
    return Status::Error(path + ": invalid file name");
  posix::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) return FromErrno(path, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return FromErrno(path, errno);
  if (!S_ISREG(st.st_mode)) return Status::IoError(path + ": not a regular file");
  // The identity is taken from the opened descriptor, so it names the file actually being read.
  FileId id{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return std::unique_ptr<InputFile>(std::make_unique<PosixInput>(path, std::move(fd), id));
}

std::optional<FileId> IdentifyFile(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to the input yields the input's device and inode. A
  // name that does not exist yet gives nullopt, which compares unequal to any input.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// Never true here, so WaitForKey is never reached.
bool OwnsClosingConsole() { return false; }
void WaitForKey() {}
struct ConsoleText::Streams {};
ConsoleText::ConsoleText() = default;
ConsoleText::~ConsoleText() = default;

// The data folder of decks made into question files.
std::string DeckFolder() {
  // XDG_DATA_HOME counts only when it is an absolute path. Otherwise HOME is used, or "." when
  // HOME is unset or empty. For example, HOME=/home/u gives /home/u/.local/share/dovorez.
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return std::string(data) + "/dovorez";
  const char* home = std::getenv("HOME");
  return std::string(home && home[0] ? home : ".") + "/.local/share/dovorez";
}

}  // namespace dovorez::kxd
