// Provides dovorez-kxd's input reading, file identity (volume serial number
// and file index, which hard links and other paths share) and the console
// wait for a file dropped on the program in Explorer.
#include <windows.h>

#include <conio.h>

#include <cstdlib>
#include <iostream>
#include <streambuf>

#include "base/utf8.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_status.h"
#include "tools/kxd/deck_import.h"
#include "tools/kxd/kxd_files.h"

namespace dovorez::kxd {
namespace {

using win32::NullIfInvalid;
using win32::UniqueFile;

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
      return win32::FileStatus(path_, GetLastError());
    return static_cast<size_t>(got);
  }
  Status Rewind() override {
    LARGE_INTEGER zero{};
    return SetFilePointerEx(f_.get(), zero, nullptr, FILE_BEGIN)
               ? Status::Ok()
               : win32::FileStatus(path_, GetLastError());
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
  if (!f) return win32::FileStatus(path, GetLastError());
  if (GetFileType(f.get()) != FILE_TYPE_DISK) return Status::IoError(path + ": not a regular file");
  std::optional<FileId> id = IdOf(f.get());
  if (!id) return win32::FileStatus(path, GetLastError());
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

namespace {

// Writes UTF-8 to a console as UTF-16 (WriteConsoleW), which shows every
// character on any Windows and under Wine; code page 65001 with byte writes
// does not on all of them.
class ConsoleBuf : public std::streambuf {
 public:
  explicit ConsoleBuf(HANDLE h) : h_(h) {}

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) {
      pending_ += static_cast<char>(c);
      if (c == '\n') sync();
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<size_t>(n));
    if (pending_.find('\n') != std::string::npos) sync();
    return n;
  }
  int sync() override {
    // Hold back a character cut at the end; it is finished by the next write.
    size_t end = pending_.size();
    size_t lead = end;
    while (lead > 0 && end - lead < 4 &&
           (static_cast<unsigned char>(pending_[lead - 1]) & 0xC0) == 0x80)
      --lead;
    if (lead > 0) {
      unsigned char b = static_cast<unsigned char>(pending_[lead - 1]);
      size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      if (lead - 1 + len > end) end = lead - 1;
    }
    std::wstring w = Utf8ToWide(std::string_view(pending_).substr(0, end));
    DWORD done = 0;
    if (!w.empty()) WriteConsoleW(h_, w.data(), static_cast<DWORD>(w.size()), &done, nullptr);
    pending_.erase(0, end);
    return 0;
  }

 private:
  HANDLE h_;
  std::string pending_;
};

bool IsConsole(HANDLE h) {
  DWORD mode = 0;
  return h && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

}  // namespace

struct ConsoleText::Streams {
  std::unique_ptr<ConsoleBuf> out, err;
  std::streambuf* oldOut = nullptr;
  std::streambuf* oldErr = nullptr;
};

ConsoleText::ConsoleText() : streams_(std::make_unique<Streams>()) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE), err = GetStdHandle(STD_ERROR_HANDLE);
  if (IsConsole(out)) {
    streams_->out = std::make_unique<ConsoleBuf>(out);
    std::cout.flush();
    streams_->oldOut = std::cout.rdbuf(streams_->out.get());
  }
  if (IsConsole(err)) {
    streams_->err = std::make_unique<ConsoleBuf>(err);
    streams_->oldErr = std::cerr.rdbuf(streams_->err.get());
  }
}

ConsoleText::~ConsoleText() {
  if (streams_->oldOut) {
    std::cout.flush();
    std::cout.rdbuf(streams_->oldOut);
  }
  if (streams_->oldErr) {
    std::cerr.flush();
    std::cerr.rdbuf(streams_->oldErr);
  }
}

// The data folder of decks made into question files.
std::string DeckFolder() {
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  return (local && local[0] ? WideToUtf8(local) : std::string(".")) + "\\DO Vorez";
}

}  // namespace dovorez::kxd
