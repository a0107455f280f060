// The file system on Windows, through the wide-character API so that any path
// the user can type reaches the file.
#include <windows.h>

#include "base/env.h"
#include "base/utf8.h"

namespace dovorez {
namespace {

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

struct Handle {
  HANDLE h;
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

class Win32Env : public Env {
 public:
  Result<std::string> ReadFile(const std::string& path) override {
    Handle f{CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (f.h == INVALID_HANDLE_VALUE)
      return Status::Error(path + ": " + LastErrorText(GetLastError()));
    std::string data;
    char buf[1 << 16];
    for (;;) {
      DWORD got = 0;
      if (!::ReadFile(f.h, buf, sizeof buf, &got, nullptr))
        return Status::Error(path + ": " + LastErrorText(GetLastError()));
      if (got == 0) break;
      data.append(buf, got);
    }
    return data;
  }

  Result<uint64_t> FileSize(const std::string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (!GetFileAttributesExW(Utf8ToWide(path).c_str(), GetFileExInfoStandard, &a))
      return Status::Error(path + ": " + LastErrorText(GetLastError()));
    if (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return Status::Error(path + ": not a file");
    return (static_cast<uint64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
  }

  bool MatchesFile(const std::string& pattern) override {
    if (pattern.empty() || pattern.find('\0') != std::string::npos) return false;
    WIN32_FIND_DATAW fd{};
    HANDLE h = FindFirstFileW(Utf8ToWide(pattern).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool found = false;
    do {
      const DWORD skip = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
      if (!(fd.dwFileAttributes & skip)) found = true;
    } while (!found && FindNextFileW(h, &fd));
    FindClose(h);
    return found;
  }

  Status WriteFileAtomically(const std::string& path, const std::string& data) override {
    const std::wstring target = Utf8ToWide(path);
    const std::wstring temp = target + L".part";
    {
      Handle f{CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr)};
      if (f.h == INVALID_HANDLE_VALUE)
        return Status::Error(path + ": " + LastErrorText(GetLastError()));
      DWORD done = 0;
      bool good = ::WriteFile(f.h, data.data(), static_cast<DWORD>(data.size()), &done, nullptr) &&
                  done == data.size() && FlushFileBuffers(f.h);
      if (!good) {
        DWORD err = GetLastError();
        CloseHandle(f.h);
        f.h = INVALID_HANDLE_VALUE;
        DeleteFileW(temp.c_str());
        return Status::Error(path + ": " + LastErrorText(err));
      }
    }
    if (!MoveFileExW(temp.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      DWORD err = GetLastError();
      DeleteFileW(temp.c_str());
      return Status::Error(path + ": " + LastErrorText(err));
    }
    return Status::Ok();
  }
};

}  // namespace

Env& DefaultEnv() {
  static Win32Env env;
  return env;
}

}  // namespace dovorez
