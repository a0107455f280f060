/*
 * Reads and writes the settings as text values under one key in the current user's registry hive.
 * Read opens the key only to query it. A missing key or value gives an empty optional rather than
 * an error, so a first run just finds nothing. Write creates the key if needed. Both hold the key
 * in UniqueKey, so every return closes it.
 */
#include "platform/win32/win32_registry.h"

#include <windows.h>

#include <vector>

#include "base/utf8.h"
#include "platform/win32/win32_handles.h"

namespace dovorez {
namespace {

constexpr const wchar_t* kSubKey = L"Software\\DOVorez\\Option";

}  // namespace

Result<std::optional<std::string>> RegistryStore::Read(std::string_view key) {
  HKEY raw = nullptr;
  LONG rc = RegOpenKeyExW(HKEY_CURRENT_USER, kSubKey, 0, KEY_QUERY_VALUE, &raw);
  // The handle is adopted only on success, so a failed open is never closed.
  win32::UniqueKey k(rc == ERROR_SUCCESS ? raw : nullptr);
  if (rc == ERROR_FILE_NOT_FOUND) return std::optional<std::string>();
  if (rc != ERROR_SUCCESS)
    return Status::IoError("Cannot open " + Location() + " (error " + std::to_string(rc) + ").");
  std::wstring name = Utf8ToWide(key);
  DWORD type = 0, bytes = 0;
  // With no buffer, this call only reports the value's type and its size in bytes.
  rc = RegQueryValueExW(k.get(), name.c_str(), nullptr, &type, nullptr, &bytes);
  if (rc == ERROR_FILE_NOT_FOUND) return std::optional<std::string>();
  if (rc != ERROR_SUCCESS)
    return Status::Error("Cannot read \"" + std::string(key) + "\" in " + Location() + ".");
  if (type != REG_SZ && type != REG_EXPAND_SZ)
    return Status::Error("The setting \"" + std::string(key) + "\" in " + Location() +
                         " is not a text value (REG_SZ). Remove it, then start DO Vorez again.");
  // One extra zeroed wchar_t keeps the text terminated even if it was stored without its zero: 10
  // bytes give 6 wchar_t.
  std::vector<wchar_t> buf(bytes / sizeof(wchar_t) + 1, L'\0');
  DWORD size = static_cast<DWORD>(buf.size() * sizeof(wchar_t));
  rc = RegQueryValueExW(k.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf.data()),
                        &size);
  if (rc != ERROR_SUCCESS)
    return Status::Error("Cannot read \"" + std::string(key) + "\" in " + Location() + ".");
  // "abc" stored as 8 bytes gives 4 wchar_t, and the loop drops the trailing zero.
  std::wstring value(buf.data(), size / sizeof(wchar_t));
  while (!value.empty() && value.back() == L'\0') value.pop_back();
  return std::optional<std::string>(WideToUtf8(value));
}

Status RegistryStore::Write(const KeyValues& values) {
  HKEY raw = nullptr;
  LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, kSubKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &raw,
                            nullptr);
  win32::UniqueKey k(rc == ERROR_SUCCESS ? raw : nullptr);
  if (rc != ERROR_SUCCESS)
    return Status::Error("Cannot create " + Location() + " (error " + std::to_string(rc) + ").");
  // A failure here returns at once, leaving the values already written in place.
  for (const auto& [key, value] : values) {
    std::wstring w = Utf8ToWide(value);
    // The size counts the terminating zero: "abc" is written as 8 bytes.
    rc = RegSetValueExW(k.get(), Utf8ToWide(key).c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(w.c_str()),
                        static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
    if (rc != ERROR_SUCCESS)
      return Status::Error("Cannot write \"" + key + "\" in " + Location() + ".");
  }
  return Status::Ok();
}

}  // namespace dovorez
