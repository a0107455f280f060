// Provides the file system on Windows, through the wide-character API so that
// any path the user can type reaches the file. Only disk files are read: a
// device or a pipe named as a file is refused without waiting on it. Files
// are read whole or in pieces; the unallocated ranges of a sparse file are
// passed over without reading them.
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "base/env.h"
#include "base/path.h"
#include "base/utf8.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_status.h"

namespace dovorez {
namespace {

using win32::NullIfInvalid;
using win32::UniqueFile;
using win32::UniqueFind;

using win32::FileStatus;

// A disk file opened for reading; a folder, device or pipe refused. Others
// may go on writing, renaming and deleting it meanwhile, as they could
// before the saver started.
Result<UniqueFile> OpenDiskFile(const std::string& path) {
  UniqueFile f(NullIfInvalid(CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
  if (!f) return FileStatus(path, GetLastError());
  if (GetFileType(f.get()) != FILE_TYPE_DISK) return Status::IoError(path + ": not a regular file");
  return Result<UniqueFile>(std::move(f));
}

class Win32Reader : public FileReader {
 public:
  Win32Reader(UniqueFile f, uint64_t size, std::string path)
      : f_(std::move(f)), size_(size), path_(std::move(path)) {
    // Only a sparse file has ranges with no disk space behind them. Asked
    // once: under Wine each question is a round trip to its server.
    BY_HANDLE_FILE_INFORMATION info{};
    sparse_ = GetFileInformationByHandle(f_.get(), &info) &&
              (info.dwFileAttributes & FILE_ATTRIBUTE_SPARSE_FILE);
  }

  uint64_t size() const override { return size_; }

  Result<size_t> ReadAt(uint64_t offset, char* buf, size_t n) override {
    size_t done = 0;
    while (done < n) {
      OVERLAPPED at{};
      const uint64_t pos = offset + done;
      at.Offset = static_cast<DWORD>(pos);
      at.OffsetHigh = static_cast<DWORD>(pos >> 32);
      const DWORD ask = static_cast<DWORD>(std::min<size_t>(n - done, 1u << 30));
      DWORD got = 0;
      if (!::ReadFile(f_.get(), buf + done, ask, &got, &at)) {
        DWORD err = GetLastError();
        if (err == ERROR_HANDLE_EOF) break;
        return FileStatus(path_, err);
      }
      if (got == 0) break;
      done += got;
    }
    return done;
  }

  uint64_t NextData(uint64_t offset) override {
    if (offset >= size_) return size_;
    if (!sparse_) return offset;
    FILE_ALLOCATED_RANGE_BUFFER ask{}, first{};
    ask.FileOffset.QuadPart = static_cast<LONGLONG>(offset);
    ask.Length.QuadPart = static_cast<LONGLONG>(size_ - offset);
    DWORD got = 0;
    // The first allocated range is all that is needed: more of them only
    // make the call report ERROR_MORE_DATA.
    if (!DeviceIoControl(f_.get(), FSCTL_QUERY_ALLOCATED_RANGES, &ask, sizeof ask, &first,
                         sizeof first, &got, nullptr) &&
        GetLastError() != ERROR_MORE_DATA)
      return offset;
    if (got < sizeof first) return size_;
    const uint64_t start = static_cast<uint64_t>(first.FileOffset.QuadPart);
    return start > offset ? std::min(start, size_) : offset;
  }

 private:
  UniqueFile f_;
  uint64_t size_;
  std::string path_;
  bool sparse_ = false;
};

// Why a write to `path` must not happen, or nothing when it may: only a disk
// file is ever replaced or created. A device name (NUL, CON, COM1.kxd...)
// or a path in the device namespace (\\.\...) reaches a device, and a
// name that already leads to a folder, a pipe or a device is no file.
std::optional<Status> NotADiskFile(const std::string& path) {
  const auto refuse = [&](const char* what) {
    return Status::IoError(path + " is " + what + ", not a regular file; nothing written");
  };
  if (path.empty() || path.find('\0') != std::string::npos)
    return Status::Error("invalid file name");
  if (IsWindowsDeviceName(path)) return refuse("a device name of Windows");
  const bool slashes = path.size() >= 4 && (path[0] == '\\' || path[0] == '/') &&
                       (path[1] == '\\' || path[1] == '/') && (path[3] == '\\' || path[3] == '/');
  if (slashes && path[2] == '.') return refuse("a device path");
  if (slashes && path[2] == '?') {
    // \\?\C:\... and \\?\UNC\... are long file names; anything else is an object.
    const std::string rest = path.substr(4);
    const bool drive = rest.size() >= 3 && std::isalpha(static_cast<unsigned char>(rest[0])) &&
                       rest[1] == ':' && (rest[2] == '\\' || rest[2] == '/');
    const bool unc = rest.size() >= 4 && _strnicmp(rest.c_str(), "UNC", 3) == 0 &&
                     (rest[3] == '\\' || rest[3] == '/');
    if (!drive && !unc) return refuse("a device path");
  }
  UniqueFile f(NullIfInvalid(CreateFileW(
      Utf8ToWide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)));
  if (!f) return std::nullopt;  // nothing there yet (or nothing that opens): the write says
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(f.get(), &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return refuse("a folder");
  if (GetFileType(f.get()) != FILE_TYPE_DISK) return refuse("a device or a pipe");
  return std::nullopt;
}

class Win32Env : public Env {
 public:
  Result<std::unique_ptr<FileReader>> OpenForReading(const std::string& path) override {
    Result<UniqueFile> f = OpenDiskFile(path);
    if (!f.ok()) return f.status();
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(f.value().get(), &size)) return FileStatus(path, GetLastError());
    return std::unique_ptr<FileReader>(std::make_unique<Win32Reader>(
        std::move(f).value(), static_cast<uint64_t>(size.QuadPart), path));
  }

  Result<std::string> ReadFile(const std::string& path) override {
    Result<UniqueFile> opened = OpenDiskFile(path);
    if (!opened.ok()) return opened.status();
    const UniqueFile& f = opened.value();
    std::string data;
    char buf[1 << 16];
    for (;;) {
      DWORD got = 0;
      if (!::ReadFile(f.get(), buf, sizeof buf, &got, nullptr))
        return FileStatus(path, GetLastError());
      if (got == 0) break;
      data.append(buf, got);
    }
    return data;
  }

  Result<uint64_t> FileSize(const std::string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (!GetFileAttributesExW(Utf8ToWide(path).c_str(), GetFileExInfoStandard, &a))
      return FileStatus(path, GetLastError());
    if (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      return Status::IoError(path + ": not a regular file");
    return (static_cast<uint64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
  }

  bool MatchesFile(const std::string& pattern) override {
    if (pattern.empty() || pattern.find('\0') != std::string::npos) return false;
    WIN32_FIND_DATAW fd{};
    UniqueFind h(NullIfInvalid(FindFirstFileW(Utf8ToWide(pattern).c_str(), &fd)));
    if (!h) return false;
    do {
      const DWORD skip = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
      if (!(fd.dwFileAttributes & skip)) return true;
    } while (FindNextFileW(h.get(), &fd));
    return false;
  }

  Status WriteFileAtomically(const std::string& path, const std::string& data) override {
    if (auto refused = NotADiskFile(path)) return *refused;
    const std::wstring target = Utf8ToWide(path);
    std::wstring temp;
    DWORD err = ERROR_SUCCESS;
    {
      // A name of this run's own, created only if nothing has it: a file
      // someone else left beside the target is never opened, let alone
      // emptied or deleted.
      UniqueFile f;
      for (unsigned n = 0; !f && n < 100; ++n) {
        temp = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(n) +
               L".part";
        f.Reset(NullIfInvalid(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr)));
        if (!f && GetLastError() != ERROR_FILE_EXISTS) return FileStatus(path, GetLastError());
      }
      if (!f) return FileStatus(path, ERROR_FILE_EXISTS);
      DWORD done = 0;
      if (!::WriteFile(f.get(), data.data(), static_cast<DWORD>(data.size()), &done, nullptr) ||
          done != data.size() || !FlushFileBuffers(f.get()))
        err = GetLastError();
    }
    if (err == ERROR_SUCCESS) {
      if (auto refused = NotADiskFile(path)) {
        DeleteFileW(temp.c_str());
        return *refused;
      }
    }
    if (err == ERROR_SUCCESS && !MoveFileExW(temp.c_str(), target.c_str(),
                                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      err = GetLastError();
    if (err != ERROR_SUCCESS) {
      DeleteFileW(temp.c_str());
      return FileStatus(path, err);
    }
    return Status::Ok();
  }

  Status CreateFolder(const std::string& path) override {
    if (path.empty()) return Status::Ok();
    const std::wstring w = Utf8ToWide(path);
    DWORD a = GetFileAttributesW(w.c_str());
    if (a != INVALID_FILE_ATTRIBUTES)
      return (a & FILE_ATTRIBUTE_DIRECTORY) ? Status::Ok()
                                            : Status::IoError(path + " is not a folder");
    size_t slash = path.find_last_of("\\/");
    if (slash != std::string::npos && slash > 0) {
      Status parent = CreateFolder(path.substr(0, slash));
      if (!parent.ok()) return parent;
    }
    if (!CreateDirectoryW(w.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
      return FileStatus(path, GetLastError());
    return Status::Ok();
  }

  // Read as Unicode, whatever the machine's code page.
  std::optional<std::string> Variable(const std::string& name) override {
    const std::wstring w = Utf8ToWide(name);
    const DWORD n = GetEnvironmentVariableW(w.c_str(), nullptr, 0);
    if (n == 0) return std::nullopt;
    std::wstring value(n, L'\0');
    const DWORD got = GetEnvironmentVariableW(w.c_str(), value.data(), n);
    if (got == 0 || got >= n) return got == 0 ? std::optional<std::string>("") : std::nullopt;
    value.resize(got);
    return WideToUtf8(value);
  }
};

}  // namespace

Env& DefaultEnv() {
  static Win32Env env;
  return env;
}

}  // namespace dovorez

namespace dovorez::win32 {

std::string LastErrorText(DWORD err) {
  wchar_t* buf = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, err, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::string text = n ? WideToUtf8(std::wstring_view(buf, n)) : "error " + std::to_string(err);
  if (buf) LocalFree(buf);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text;
}

Status FileStatus(const std::string& path, DWORD err) {
  std::string text = path + ": " + LastErrorText(err);
  return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND
             ? Status::NotFound(std::move(text))
             : Status::IoError(std::move(text));
}

}  // namespace dovorez::win32
