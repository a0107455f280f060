// Provides dovorez-kxd's input reading, file identity (volume serial number
// and file index, which hard links and other paths share) and the console
// wait for a file dropped on the program in Explorer.
#include <windows.h>

#include <conio.h>

#include "base/utf8.h"
#include "platform/win32/win32_handles.h"
#include "tools/kxd/kxd_files.h"

namespace dovorez::kxd {
namespace {

using win32::NullIfInvalid;
using win32::UniqueFile;

Status FromError(const std::string& path, DWORD err) {
  wchar_t* buf = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, err, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::string text = n ? WideToUtf8(std::wstring_view(buf, n)) : "error " + std::to_string(err);
  if (buf) LocalFree(buf);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  text = path + ": " + text;
  return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND
             ? Status::NotFound(std::move(text))
             : Status::IoError(std::move(text));
}

std::optional<FileId> IdOf(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber,
                (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

class Win32Input : public InputFile {
 public:
  Win32Input(std::string path, UniqueFile f, FileId id)
      : path_(std::move(path)), f_(std::move(f)), id_(id) {}
  Result<size_t> Read(char* buf, size_t size) override {
    DWORD got = 0;
    if (!::ReadFile(f_.get(), buf, static_cast<DWORD>(size), &got, nullptr))
      return FromError(path_, GetLastError());
    return static_cast<size_t>(got);
  }
  Status Rewind() override {
    LARGE_INTEGER zero{};
    return SetFilePointerEx(f_.get(), zero, nullptr, FILE_BEGIN) ? Status::Ok()
                                                                 : FromError(path_, GetLastError());
  }
  FileId id() const override { return id_; }

 private:
  std::string path_;
  UniqueFile f_;
  FileId id_;
};

}  // namespace

Result<std::unique_ptr<InputFile>> InputFile::Open(const std::string& path) {
  UniqueFile f(NullIfInvalid(CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
  if (!f) return FromError(path, GetLastError());
  if (GetFileType(f.get()) != FILE_TYPE_DISK) return Status::IoError(path + ": not a regular file");
  std::optional<FileId> id = IdOf(f.get());
  if (!id) return FromError(path, GetLastError());
  return std::unique_ptr<InputFile>(std::make_unique<Win32Input>(path, std::move(f), *id));
}

std::optional<FileId> IdentifyFile(const std::string& path) {
  // No access asked: only the file's identity is read, and a file another
  // program holds open is still found.
  UniqueFile f(NullIfInvalid(CreateFileW(
      Utf8ToWide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)));
  if (!f) return std::nullopt;
  return IdOf(f.get());
}

bool OwnsClosingConsole() {
  DWORD ids[2];
  return GetConsoleProcessList(ids, 2) == 1;
}

void WaitForKey() { _getch(); }

}  // namespace dovorez::kxd
