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
#include <vector>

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

  Status WriteFileAtomically(const std::string& path, const std::string& data) override {
    if (path.empty() || path.find('\0') != std::string::npos)
      return Status::Error("invalid file name");
    size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : path.substr(0, slash);
    std::string tmpl = path + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return Status::Error("cannot write in " + dir + ": " + ErrnoText(errno));
    struct stat old {};
    // Keep an existing file's permissions; a new one gets the usual 0644.
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    bool good = true;
    for (size_t off = 0; good && off < data.size();) {
      ssize_t n = ::write(fd, data.data() + off, data.size() - off);
      if (n < 0 && errno == EINTR) continue;
      good = n > 0;
      if (good) off += static_cast<size_t>(n);
    }
    good = good && ::fsync(fd) == 0;
    int err = errno;
    good = (::close(fd) == 0) && good;
    if (good && ::rename(name.data(), path.c_str()) != 0) {
      good = false;
      err = errno;
    }
    if (!good) {
      ::unlink(name.data());
      return Status::Error("cannot write " + path + ": " + ErrnoText(err));
    }
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);  // make the rename durable
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
    return Status::Ok();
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
