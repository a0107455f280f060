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

void ReportError(const std::string& text) {
  std::fprintf(stderr, "dovorez: %s\n", text.c_str());
  std::fflush(stderr);
  MessageBoxW(nullptr, Utf8ToWide(text).c_str(), L"DO Vorez", MB_ICONHAND | MB_OK | MB_TASKMODAL);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  PlatformFacts facts;
  facts.saverWindowExists = FindWindowW(nullptr, Utf8ToWide(kScreenCaption).c_str()) != nullptr;
  facts.settingsWindowExists = FindWindowW(nullptr, Utf8ToWide(kSettingCaption).c_str()) != nullptr;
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
  StartupDecision d = DecideStartup(RawCommandLine(), facts, [&] { return LoadSettings(store); });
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
