/*
 * Keeps the settings as key-value pairs under one group of an INI-style key file, and loads that
 * file into a cache on the first read. A write reloads the file from disk, applies the new values,
 * creates any missing parent folders with owner-only permission, and replaces the file atomically
 * before refreshing the cache. A missing file counts as having no settings, not as an error.
 */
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

// With no slash the result is "." and with a slash only at the start it is "/", e.g. "/a" gives
// "/" and "a/b" gives "a".
std::string Dirname(const std::string& path) {
  size_t s = path.rfind('/');
  return s == std::string::npos ? "." : s == 0 ? "/" : path.substr(0, s);
}

// Recurses up to the first existing ancestor, then creates each level on the way back down; EEXIST
// is accepted if a folder appears between the stat and the mkdir.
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

}  // namespace

std::string KeyFileStore::DefaultPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  // A relative XDG_CONFIG_HOME is ignored, and an unset or empty HOME falls back to the current
  // folder.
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
  // Only ENOENT means there is no file; any other stat failure goes on to ReadFile, which reports
  // its own error.
  if (::stat(path_.c_str(), &st) != 0 && errno == ENOENT) return std::optional<KeyFile>();
  auto text = DefaultEnv().ReadFile(path_);
  if (!text.ok())
    return Status::Error("Cannot read the settings file " + text.status().message() +
                         ". Make it readable or remove it, then start DO Vorez again.");
  return std::optional<KeyFile>(KeyFile::Parse(text.value()));
}

Result<std::optional<std::string>> KeyFileStore::Read(std::string_view key) {
  // The outer optional marks that a load happened and the inner one whether the file existed; a
  // failed load is not cached, so the next Read tries again.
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

  Status made = MakeDirs(Dirname(path_));
  if (!made.ok()) return made;
  Status written = DefaultEnv().WriteFileAtomically(path_, data);
  if (!written.ok()) return Status::Error("Cannot save the settings: " + written.message());
  // The cache changes only after a successful write, so it keeps matching what is on disk.
  cache_ = std::optional<KeyFile>(std::move(kf));
  return Status::Ok();
}

}  // namespace dovorez
