#include "platform/posix/keyfile_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/env.h"

namespace dovorez {
namespace {

constexpr const char* kGroup = "Option";

std::string Dirname(const std::string& path) {
  size_t s = path.rfind('/');
  return s == std::string::npos ? "." : s == 0 ? "/" : path.substr(0, s);
}

Status MakeDirs(const std::string& dir) {
  if (dir.empty() || dir == "/" || dir == ".") return Status::Ok();
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    return S_ISDIR(st.st_mode) ? Status::Ok() : Status::Error(dir + " is not a folder");
  }
  Status parent = MakeDirs(Dirname(dir));
  if (!parent.ok()) return parent;
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return Status::Error("cannot create " + dir + ": " + std::strerror(errno));
  return Status::Ok();
}

bool WriteAll(int fd, const std::string& data) {
  size_t off = 0;
  while (off < data.size()) {
    ssize_t n = ::write(fd, data.data() + off, data.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    off += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string KeyFileStore::DefaultPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : ".") + "/.config";
  }
  return base + "/DOVorez/settings.ini";
}

Result<std::optional<KeyFile>> KeyFileStore::Load() const {
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0 && errno == ENOENT) return std::optional<KeyFile>();
  auto text = DefaultEnv().ReadFile(path_);
  if (!text.ok())
    return Status::Error("Cannot read the settings file " + text.status().message() +
                         ". Make it readable or remove it, then start DO Vorez again.");
  return std::optional<KeyFile>(KeyFile::Parse(text.value()));
}

Result<std::optional<std::string>> KeyFileStore::Read(std::string_view key) {
  if (!cache_) {
    auto loaded = Load();
    if (!loaded.ok()) return loaded.status();
    cache_ = std::move(loaded).value();
  }
  if (!*cache_) return std::optional<std::string>();
  return (*cache_)->Get(kGroup, key);
}

Status KeyFileStore::Write(const KeyValues& values) {
  // Start from what is on disk now, so lines a user added meanwhile survive.
  auto loaded = Load();
  if (!loaded.ok()) return loaded.status();
  KeyFile kf = loaded.value() ? *loaded.value() : KeyFile();
  for (const auto& [k, v] : values) kf.Set(kGroup, k, v);
  const std::string data = kf.Serialize();

  const std::string dir = Dirname(path_);
  Status made = MakeDirs(dir);
  if (!made.ok()) return made;
  std::string tmpl = path_ + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return Status::Error("cannot write in " + dir + ": " + std::strerror(errno));
  struct stat old {};
  ::fchmod(fd, ::stat(path_.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
  bool good = WriteAll(fd, data) && ::fsync(fd) == 0;
  int err = errno;
  good = (::close(fd) == 0) && good;
  if (good && ::rename(name.data(), path_.c_str()) != 0) {
    good = false;
    err = errno;
  }
  if (!good) {
    ::unlink(name.data());
    return Status::Error("cannot save the settings to " + path_ + ": " + std::strerror(err));
  }
  // Make the rename itself durable.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  cache_ = std::optional<KeyFile>(std::move(kf));
  return Status::Ok();
}

}  // namespace dovorez
