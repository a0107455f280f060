// Provides dovorez.scr, the Windows screen saver: the host passes /s (full
// screen), /p <window> (live preview in that window), /c or nothing (settings
// window). It gathers the system's facts, decides the mode and hands over to
// the shared runners or the settings window.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/env.h"
#include "base/utf8.h"
#include "display/sign_run.h"
#include "platform/win32/win32_dc.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_sign_window.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_ui.h"

using namespace dovorez;

namespace {

// The command line after the program's own name and the one space that
// follows it: what the host wrote, leading spaces and all.
std::string RawCommandLine() {
  std::wstring line = GetCommandLineW();
  size_t i = 0;
  if (!line.empty() && line[0] == L'"') {
    size_t close = line.find(L'"', 1);
    i = close == std::wstring::npos ? line.size() : close + 1;
  } else {
    while (i < line.size() && line[i] != L' ' && line[i] != L'\t') ++i;
  }
  if (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
  return WideToUtf8(line.substr(i));
}

std::string ProgramFolder() {
  wchar_t path[MAX_PATH * 4];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::wstring p(path, n);
  size_t slash = p.find_last_of(L"\\/");
  return WideToUtf8(slash == std::wstring::npos ? L"." : p.substr(0, slash));
}

// The mode key as start-up reads it: the first two characters after leading
// spaces, upper-cased.
std::string ModeKey(const std::string& raw) {
  const size_t first = raw.find_first_not_of(' ');
  std::string key = first == std::string::npos ? "" : raw.substr(first, 2);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

// Named mutexes of this session: a saver or a settings window holds its own
// for as long as its process lives, so that two started at the same moment
// cannot both miss each other as the caption check alone can (the first
// window shows only after its settings are read).
constexpr wchar_t kSaverMutex[] = L"Local\\DOVorez.ZADUV Screen";
constexpr wchar_t kSettingMutex[] = L"Local\\DOVorez.DO Vorez Setting";

bool MutexHeld(const wchar_t* name) {
  return static_cast<bool>(win32::UniqueMutex(OpenMutexW(SYNCHRONIZE, FALSE, name)));
}

void ReportError(const std::string& text) {
  std::fprintf(stderr, "dovorez: %s\n", text.c_str());
  std::fflush(stderr);
  MessageBoxW(nullptr, Utf8ToWide(text).c_str(), L"DO Vorez", MB_ICONHAND | MB_OK | MB_TASKMODAL);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  PlatformFacts facts;
  const std::string raw = RawCommandLine();
  const std::string key = ModeKey(raw);
  facts.saverWindowExists =
      FindWindowW(nullptr, Utf8ToWide(kScreenCaption).c_str()) != nullptr || MutexHeld(kSaverMutex);
  facts.settingsWindowExists =
      FindWindowW(nullptr, Utf8ToWide(kSettingCaption).c_str()) != nullptr ||
      MutexHeld(kSettingMutex);
  // Held until the process ends. Creating it is the atomic step: of two
  // starts at once, one finds it made by the other.
  win32::UniqueMutex claim;
  if (!facts.saverWindowExists && !facts.settingsWindowExists &&
      (key == "/S" || key == "/C" || key.empty())) {
    const bool saver = key == "/S";
    claim.Reset(CreateMutexW(nullptr, FALSE, saver ? kSaverMutex : kSettingMutex));
    if (claim && GetLastError() == ERROR_ALREADY_EXISTS)
      (saver ? facts.saverWindowExists : facts.settingsWindowExists) = true;
  }
  facts.virtualX = GetSystemMetrics(SM_XVIRTUALSCREEN);
  facts.virtualY = GetSystemMetrics(SM_YVIRTUALSCREEN);
  facts.virtualWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  facts.virtualHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  {
    win32::WindowDc screen(nullptr);
    facts.dpiX = GetDeviceCaps(screen, LOGPIXELSX);
    facts.dpiY = GetDeviceCaps(screen, LOGPIXELSY);
  }
  facts.programFolder = ProgramFolder();
  facts.pathSeparator = '\\';
  // The drawing area of the window, in screen pixels: the preview fills it.
  facts.windowRect = [](uint64_t h) -> std::optional<Rect> {
    HWND w = reinterpret_cast<HWND>(static_cast<uintptr_t>(h));
    RECT r{};
    if (!IsWindow(w) || !GetClientRect(w, &r)) return std::nullopt;
    POINT corner{0, 0};
    ClientToScreen(w, &corner);
    return Rect{corner.x, corner.y, corner.x + r.right, corner.y + r.bottom};
  };
  RegistryStore store;
  StartupDecision d = DecideStartup(raw, facts, [&] { return LoadSettings(store); });
  Status run;
  win32::WindowSystem windows(instance);
  switch (d.mode) {
    case Mode::kAlreadyRunning:
    case Mode::kNone:
      return 0;
    case Mode::kError:
      ReportError(d.error);
      return 2;
    case Mode::kScreen: {
      win32::MessageBoxes boxes;
      Messages messages(boxes);
      auto text = MakeGdiRasteriser();
      run = RunScreen(d.globals, windows, *text, DefaultEnv(), messages);
      break;
    }
    case Mode::kPreview: {
      auto text = MakeGdiRasteriser();
      run = RunPreview(d.globals, windows, *text);
      break;
    }
    case Mode::kSetting:
      return win32::RunSettingsWindow(instance, d.globals, store);
  }
  if (!run.ok()) {
    ReportError(run.message());
    return 1;
  }
  return 0;
}
