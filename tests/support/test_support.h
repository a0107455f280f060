// Stand-ins shared by the tests: a message box that records, a settings store
// in memory, a file system in memory, and a scratch folder on disk.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <malloc.h>
#include <sys/resource.h>

#include <csignal>
#endif

#include "base/env.h"
#include "startup/messages.h"
#include "startup/settings.h"

namespace dovorez::test {

struct RecordedBox {
  BoxStyle style;
  std::string caption, text;
};

class RecordingBoxes : public MessageBoxHost {
 public:
  uint8_t Show(BoxStyle style, const std::string& caption, const std::string& text) override {
    shown.push_back({style, caption, text});
    return answer;
  }
  void Detail(const std::string& text) override { details.push_back(text); }
  std::vector<RecordedBox> shown;
  std::vector<std::string> details;
  uint8_t answer = kIdOk;
};

class MemStore : public SettingsStore {
 public:
  Result<std::optional<std::string>> Read(std::string_view key) override {
    if (failRead) return Status::Error("store unreadable");
    auto it = values.find(std::string(key));
    if (it == values.end()) return std::optional<std::string>();
    return std::optional<std::string>(it->second);
  }
  Status Write(const KeyValues& kv) override {
    for (const auto& [k, v] : kv) {
      values[k] = v;
      writes.push_back(k);
    }
    return Status::Ok();
  }
  std::string Location() const override { return "memory"; }
  std::map<std::string, std::string> values;
  std::vector<std::string> writes;
  bool failRead = false;
};

// Paths are plain names; "hidden" and "system" files and folders are marked.
// A file read in pieces sees changes made to `files` while it is open, as a
// real file does.
class MemEnv : public Env {
 public:
  Result<std::string> ReadFile(const std::string& path) override {
    if (unreadable.count(path)) return Status::IoError(path + ": permission denied");
    auto it = files.find(path);
    if (it == files.end()) return Status::NotFound(path + ": not found");
    return it->second;
  }
  Result<std::unique_ptr<FileReader>> OpenForReading(const std::string& path) override {
    if (unreadable.count(path)) return Status::IoError(path + ": permission denied");
    auto it = files.find(path);
    if (it == files.end()) return Status::NotFound(path + ": not found");
    return std::unique_ptr<FileReader>(std::make_unique<Reader>(*this, path, it->second.size()));
  }
  Result<uint64_t> FileSize(const std::string& path) override {
    auto it = files.find(path);
    if (it == files.end()) return Status::NotFound(path + ": not found");
    return static_cast<uint64_t>(it->second.size());
  }
  bool MatchesFile(const std::string& pattern) override {
    for (const auto& [name, _] : files)
      if (!hidden.count(name) && Glob(pattern, name)) return true;
    return false;
  }
  Status WriteFileAtomically(const std::string& path, const std::string& data) override {
    if (failWrites) return Status::IoError(path + ": no space left on device");
    files[path] = data;
    return Status::Ok();
  }
  Status CreateFolder(const std::string& path) override {
    folders.insert(path);
    return Status::Ok();
  }
  std::optional<std::string> Variable(const std::string& name) override {
    auto it = variables.find(name);
    if (it == variables.end()) return std::nullopt;
    return it->second;
  }
  std::map<std::string, std::string> files, variables;
  std::set<std::string> hidden, unreadable, folders;
  bool failWrites = false;
  // Reads of the file that reach this offset fail, as on a bad disk sector.
  std::map<std::string, uint64_t> failReadsFrom;
  // Called after each read of a file in pieces, with the offset just read
  // (to change or remove the file while it is being read).
  std::function<void(const std::string& path, uint64_t offset)> afterRead;
  // Byte ranges [first, second) of a file that are holes (all zeros). The
  // reader passes over them; the file's bytes there must be zeros.
  std::map<std::string, std::vector<std::pair<uint64_t, uint64_t>>> holes;
  // Bytes handed out by readers, to see what was read and what skipped.
  uint64_t bytesRead = 0;

 private:
  class Reader : public FileReader {
   public:
    Reader(MemEnv& env, std::string path, uint64_t size)
        : env_(env), path_(std::move(path)), size_(size) {}
    uint64_t size() const override { return size_; }
    Result<size_t> ReadAt(uint64_t offset, char* buf, size_t n) override {
      auto fail = env_.failReadsFrom.find(path_);
      if (fail != env_.failReadsFrom.end() && offset + n > fail->second)
        return Status::IoError(path_ + ": input/output error");
      auto it = env_.files.find(path_);
      // A file removed while open is gone here; a real one would still read.
      // Either way the reader must cope with fewer bytes than at opening.
      const std::string empty;
      const std::string& bytes = it == env_.files.end() ? empty : it->second;
      size_t got = offset < bytes.size() ? std::min<size_t>(n, bytes.size() - offset) : 0;
      std::copy_n(bytes.data() + (got ? offset : 0), got, buf);
      env_.bytesRead += got;
      if (env_.afterRead) env_.afterRead(path_, offset);
      return got;
    }
    uint64_t NextData(uint64_t offset) override {
      auto h = env_.holes.find(path_);
      if (h == env_.holes.end()) return offset;
      for (const auto& [from, to] : h->second)
        if (offset >= from && offset < to) offset = to;
      return std::min(offset, size_);
    }

   private:
    MemEnv& env_;
    std::string path_;
    uint64_t size_;
  };

  static bool Glob(std::string_view p, std::string_view s) {
    if (p.empty()) return s.empty();
    if (p[0] == '*') return Glob(p.substr(1), s) || (!s.empty() && Glob(p, s.substr(1)));
    return !s.empty() && (p[0] == '?' || p[0] == s[0]) && Glob(p.substr(1), s.substr(1));
  }
};

class ScratchDir {
 public:
  ScratchDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("dovorez-test-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path as the program's UTF-8 text.
  std::string Name(const std::string& leaf) const {
    auto u8 = (path_ / std::filesystem::u8path(leaf)).u8string();
    return std::string(u8.begin(), u8.end());
  }
  std::string Write(const std::string& leaf, const std::string& bytes) const {
    std::ofstream(path_ / std::filesystem::u8path(leaf), std::ios::binary) << bytes;
    return Name(leaf);
  }

 private:
  std::filesystem::path path_;
};

#ifndef _WIN32
// A disk that fills up, for as long as the object lives: writes past `bytes`
// fail with EFBIG (the signal the kernel would send instead is ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : signal_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit small = old_;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, signal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*signal_)(int);
};

// Descriptors open in this process, from the kernel's own list.
inline size_t OpenDescriptors() {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                           std::filesystem::directory_iterator()));
}

// Bytes the heap has handed out and not taken back, large blocks (mapped on
// their own) too. Under the sanitizers malloc is theirs and this says
// nothing: HeapIsMeasured() is false there.
inline size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}
inline bool HeapIsMeasured() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return false;
#endif
#endif
  return true;
}
#endif

}  // namespace dovorez::test
