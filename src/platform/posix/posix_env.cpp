// Provides the file system on POSIX systems: read-only reads of regular files
// (a pipe, device or socket is refused without waiting on it), whole or in
// pieces with the holes of sparse files passed over, sizes, the
// file-pattern look-up of the settings window's OK check (hidden means a name
// beginning with "."), atomic replacement that keeps links and permissions,
// and folder creation.
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/env.h"
#include "base/path.h"
#include "platform/posix/posix_handles.h"

namespace dovorez {
namespace {

using posix::UniqueDir;
using posix::UniqueFd;

Status FromErrno(const std::string& path, int err) {
  std::string text = path + ": " + std::strerror(err);
  return err == ENOENT || err == ENOTDIR ? Status::NotFound(std::move(text))
                                         : Status::IoError(std::move(text));
}

// Links followed in a row before giving up, as Linux does (ELOOP).
constexpr int kMaxLinks = 40;

bool BadName(const std::string& path) {
  return path.empty() || path.find('\0') != std::string::npos;
}

// Where a write to `path` really lands: a symbolic link (or a chain of them)
// is followed, so that a file kept elsewhere and linked here is the one
// replaced, and the link stays a link. A chain that does not end within the
// system's own limit (a loop, most likely) is an error: replacing one of its
// links with a file would undo what the user linked.
Result<std::string> ResolveLinks(const std::string& path) {
  std::string p = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    ssize_t n = ::readlink(p.c_str(), buf.data(), buf.size());
    if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return p;
    std::string target(buf.data(), static_cast<size_t>(n));
    p = target[0] == '/' ? target : ParentFolder(p) + "/" + target;
  }
  return Status::IoError(path + ": " + std::strerror(ELOOP));
}

// What a name that is not a regular file leads to, for a refusal a person
// can act on.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "a special file";
}

mode_t CurrentUmask() {
  mode_t m = ::umask(0);
  ::umask(m);
  return m;
}

// A regular file opened read-only, with its size; anything else refused.
Result<std::pair<UniqueFd, uint64_t>> OpenRegular(const std::string& path) {
  if (BadName(path)) return Status::Error(path + ": invalid file name");
  // O_NONBLOCK: opening a pipe nobody writes to must not wait.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) return FromErrno(path, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return FromErrno(path, errno);
  if (!S_ISREG(st.st_mode)) return Status::IoError(path + ": not a regular file");
  return std::pair<UniqueFd, uint64_t>(std::move(fd), static_cast<uint64_t>(st.st_size));
}

class PosixReader : public FileReader {
 public:
  PosixReader(UniqueFd fd, uint64_t size, std::string path)
      : fd_(std::move(fd)), size_(size), path_(std::move(path)) {}

  uint64_t size() const override { return size_; }

  Result<size_t> ReadAt(uint64_t offset, char* buf, size_t n) override {
    size_t done = 0;
    while (done < n) {
      ssize_t got = ::pread(fd_.get(), buf + done, n - done, static_cast<off_t>(offset + done));
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got < 0) return FromErrno(path_, errno);
      if (got == 0) break;
      done += static_cast<size_t>(got);
    }
    return done;
  }

  uint64_t NextData(uint64_t offset) override {
    if (offset >= size_) return size_;
    off_t at = ::lseek(fd_.get(), static_cast<off_t>(offset), SEEK_DATA);
    if (at >= 0) return static_cast<uint64_t>(at) < size_ ? static_cast<uint64_t>(at) : size_;
    // ENXIO: nothing but a hole up to the end, or a file that became shorter
    // since it was opened; reading tells the second. Anything else (a file
    // system without SEEK_DATA): read every byte.
    struct stat st {};
    if (errno == ENXIO && ::fstat(fd_.get(), &st) == 0 &&
        static_cast<uint64_t>(st.st_size) >= size_)
      return size_;
    return offset;
  }

 private:
  UniqueFd fd_;
  uint64_t size_;
  std::string path_;
};

class PosixEnv : public Env {
 public:
  Result<std::unique_ptr<FileReader>> OpenForReading(const std::string& path) override {
    auto opened = OpenRegular(path);
    if (!opened.ok()) return opened.status();
    auto& [fd, size] = opened.value();
    return std::unique_ptr<FileReader>(std::make_unique<PosixReader>(std::move(fd), size, path));
  }

  Result<std::string> ReadFile(const std::string& path) override {
    auto opened = OpenRegular(path);
    if (!opened.ok()) return opened.status();
    const auto& [fd, size] = opened.value();
    std::string data;
    data.reserve(static_cast<size_t>(size));
    char buf[1 << 16];
    for (;;) {
      ssize_t n = ::read(fd.get(), buf, sizeof buf);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n < 0) return FromErrno(path, errno);
      if (n == 0) break;
      data.append(buf, static_cast<size_t>(n));
    }
    return data;
  }

  Result<uint64_t> FileSize(const std::string& path) override {
    if (BadName(path)) return Status::Error(path + ": invalid file name");
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return FromErrno(path, errno);
    if (!S_ISREG(st.st_mode)) return Status::IoError(path + ": not a regular file");
    return static_cast<uint64_t>(st.st_size);
  }

  bool MatchesFile(const std::string& pattern) override {
    if (BadName(pattern)) return false;
    size_t slash = pattern.rfind('/');
    std::string dir = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    if (name.empty() || name[0] == '.') return false;
    if (name.find_first_of("*?") == std::string::npos) return IsRegular(pattern);
    UniqueDir d(::opendir(dir.c_str()));
    if (!d) return false;
    while (dirent* e = ::readdir(d.get())) {
      if (e->d_name[0] == '.') continue;
      if (::fnmatch(name.c_str(), e->d_name, FNM_NOESCAPE) != 0) continue;
      if (IsRegular(dir + e->d_name)) return true;
    }
    return false;
  }

  Status WriteFileAtomically(const std::string& path, const std::string& data) override {
    if (BadName(path)) return Status::Error("invalid file name");
    auto resolved = ResolveLinks(path);
    if (!resolved.ok()) return resolved.status();
    const std::string& target = resolved.value();
    // Only a regular file is ever replaced: renaming over a device, a pipe
    // or a socket would swap it for a file (as root even /dev/null), and
    // one over a folder cannot work. Asked again just before the rename.
    auto notRegular = [&]() -> std::optional<Status> {
      struct stat st {};
      if (::lstat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return std::nullopt;
      const std::string via = target == path ? "" : " (it leads to " + target + ")";
      return Status::IoError(path + via + " is " + KindOf(st.st_mode) +
                             ", not a regular file; nothing written");
    };
    if (auto refused = notRegular()) return *refused;
    const std::string dir = ParentFolder(target);
    std::vector<char> name(target.begin(), target.end());
    for (char c : std::string(".XXXXXX")) name.push_back(c);
    name.push_back('\0');
    UniqueFd fd(::mkstemp(name.data()));
    if (!fd) return Status::IoError("cannot write in " + dir + ": " + std::strerror(errno));
    // A replaced file keeps its permissions; a new one gets what the user's
    // umask allows of the usual 0666 (mkstemp alone would give 0600).
    struct stat old {};
    const mode_t mode =
        ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
    ::fchmod(fd.get(), mode);
    bool good = true;
    int err = 0;
    for (size_t off = 0; good && off < data.size();) {
      ssize_t n = ::write(fd.get(), data.data() + off, data.size() - off);
      if (n < 0 && errno == EINTR) continue;
      good = n > 0;
      if (good)
        off += static_cast<size_t>(n);
      else
        err = n < 0 ? errno : ENOSPC;
    }
    if (good && ::fsync(fd.get()) != 0) good = false, err = errno;
    if (!fd.Close() && good) good = false, err = errno;
    if (good) {
      if (auto refused = notRegular()) {
        ::unlink(name.data());
        return *refused;
      }
    }
    if (good && ::rename(name.data(), target.c_str()) != 0) good = false, err = errno;
    if (!good) {
      ::unlink(name.data());
      return Status::IoError("cannot write " + path + ": " + std::strerror(err));
    }
    // Make the rename itself durable.
    if (UniqueFd dfd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dfd)
      ::fsync(dfd.get());
    return Status::Ok();
  }

  Status CreateFolder(const std::string& dir) override {
    if (dir.empty() || dir == "/" || dir == ".") return Status::Ok();
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0)
      return S_ISDIR(st.st_mode) ? Status::Ok() : Status::IoError(dir + " is not a folder");
    Status parent = CreateFolder(ParentFolder(dir));
    if (!parent.ok()) return parent;
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
      return Status::IoError("cannot create " + dir + ": " + std::strerror(errno));
    return Status::Ok();
  }

  std::optional<std::string> Variable(const std::string& name) override {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  }

 private:
  static bool IsRegular(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }
};

}  // namespace

Env& DefaultEnv() {
  static PosixEnv env;
  return env;
}

}  // namespace dovorez
