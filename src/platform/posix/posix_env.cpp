// The file system on POSIX systems: read-only reads, sizes and the
// file-pattern look-up of the settings window's OK check. Hidden means a name
// beginning with ".".
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/env.h"

namespace dovorez {
namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

class PosixEnv : public Env {
 public:
  Result<std::string> ReadFile(const std::string& path) override {
    if (path.find('\0') != std::string::npos) return Status::Error(path + ": invalid file name");
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Status::Error(path + ": " + ErrnoText(errno));
    std::string data;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) data.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        int err = errno;
        ::close(fd);
        return Status::Error(path + ": " + ErrnoText(err));
      }
      if (n == 0) break;
      data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
  }

  Result<uint64_t> FileSize(const std::string& path) override {
    struct stat st {};
    if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0)
      return Status::Error(path + ": " + ErrnoText(errno));
    if (!S_ISREG(st.st_mode)) return Status::Error(path + ": not a file");
    return static_cast<uint64_t>(st.st_size);
  }

  bool MatchesFile(const std::string& pattern) override {
    if (pattern.empty() || pattern.find('\0') != std::string::npos) return false;
    size_t slash = pattern.rfind('/');
    std::string dir = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    if (name.empty() || name[0] == '.') return false;
    if (name.find_first_of("*?") == std::string::npos) return IsRegular(pattern);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    bool found = false;
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] == '.') continue;
      if (::fnmatch(name.c_str(), e->d_name, FNM_NOESCAPE) != 0) continue;
      if (IsRegular(dir + e->d_name)) {
        found = true;
        break;
      }
    }
    ::closedir(d);
    return found;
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
