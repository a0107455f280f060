/*
 * Settings store over a key file: Read loads the file once and answers later keys from that copy,
 * while Write reloads the file, sets each value in the Option group, makes the folder, replaces
 * the file and then caches what it wrote.
 */
#include "startup/keyfile_store.h"

#include "base/path.h"

namespace dovorez {
namespace {

constexpr const char* kGroup = "Option";

}  // namespace

Result<std::optional<KeyFile>> KeyFileStore::Load() const {
  auto text = env_.ReadFile(path_);
  // A missing file is not an error: every key then reads as absent.
  if (text.status().IsNotFound()) return std::optional<KeyFile>();
  if (!text.ok())
    return Status::IoError("Cannot read the settings file " + text.status().message() +
                           ". Make it readable or remove it, then start DO Vorez again.");
  return std::optional<KeyFile>(KeyFile::Parse(text.value()));
}

Result<std::optional<std::string>> KeyFileStore::Read(std::string_view key) {
  // cache_ is set only after a successful load, so a read error is retried and reported again on
  // the next Read.
  if (!cache_) {
    auto loaded = Load();
    if (!loaded.ok()) return loaded.status();
    cache_ = std::move(loaded).value();
  }
  if (!*cache_) return std::optional<std::string>();
  return (*cache_)->Get(kGroup, key);
}

Status KeyFileStore::Write(const KeyValues& values) {
  // Starts from the disk, not the cache, so edits made to the file since the first Read are kept.
  auto loaded = Load();
  if (!loaded.ok()) return loaded.status();
  KeyFile kf = loaded.value() ? *loaded.value() : KeyFile();
  for (const auto& [k, v] : values) kf.Set(kGroup, k, v);
  const std::string data = kf.Serialize();

  Status made = env_.CreateFolder(ParentFolder(path_));
  if (!made.ok()) return made;
  Status written = env_.WriteFileAtomically(path_, data);
  if (!written.ok()) return Status::IoError("Cannot save the settings: " + written.message());
  cache_ = std::optional<KeyFile>(std::move(kf));
  return Status::Ok();
}

std::string KeyFilePathFrom(const char* xdgConfigHome, const char* home,
                            const std::function<const char*()>& passwordHome) {
  auto absolute = [](const char* p) { return p && p[0] == '/'; };
  std::string base;
  if (absolute(xdgConfigHome)) {
    base = xdgConfigHome;
  } else {
    std::string h = absolute(home) ? home : "";
    if (h.empty()) {
      if (const char* pw = passwordHome(); absolute(pw)) h = pw;
    }
    if (h.empty()) h = "/";  // no home anywhere: still never the current folder
    // A home of "/" gives "/.config" rather than "//.config"; HOME=/home/u gives
    // /home/u/.config/DOVorez/settings.ini.
    base = (h == "/" ? "" : h) + "/.config";
  }
  return base + "/DOVorez/settings.ini";
}

}  // namespace dovorez
