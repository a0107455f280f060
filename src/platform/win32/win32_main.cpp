// dovorez.scr: the Windows screen saver. The host passes /s (full screen),
// /p <window> (live preview in that window), /c or nothing (settings window).
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "base/env.h"
#include "base/utf8.h"
#include "display/preview_sign.h"
#include "display/screen_sign.h"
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

uint64_t ClockSeed() {
  return static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
         (static_cast<uint64_t>(GetCurrentProcessId()) << 32);
}

void ReportError(const std::string& text) {
  std::fprintf(stderr, "dovorez: %s\n", text.c_str());
  std::fflush(stderr);
  MessageBoxW(nullptr, Utf8ToWide(text).c_str(), L"DO Vorez", MB_ICONHAND | MB_OK | MB_TASKMODAL);
}

int RunScreen(HINSTANCE instance, const Globals& g) {
  win32::MessageBoxes boxes;
  Messages messages(boxes);
  auto text = MakeGdiRasteriser();
  const SurfaceSize size = InitSurfaceSize(g);
  win32::SignWindow window(instance, true, nullptr, g.lngFormLeft / g.lngTwipX,
                           g.lngFormTop / g.lngTwipY, size.lngScrW, size.lngScrH);
  if (!window.ok()) {
    ReportError("cannot create the saver's window.");
    return 1;
  }
  ScreenSign sign(g, window, *text, DefaultEnv(), messages, {ClockSeed(), true, false});
  sign.FormLoad();
  sign.Prepare(window.image());
  window.Show();
  window.Run(
      {[&](int id) { sign.OnTimer(id); }, [&] { sign.OnKeyDown(); }, [&] { sign.OnClick(); }});
  return 0;
}

int RunPreview(HINSTANCE instance, Globals g) {
  HWND host = reinterpret_cast<HWND>(static_cast<uintptr_t>(g.hwndParent));
  if (!IsWindow(host)) {
    std::fprintf(stderr, "dovorez: the preview window %llu does not exist.\n",
                 static_cast<unsigned long long>(g.hwndParent));
    return 1;
  }
  RECT client{};
  GetClientRect(host, &client);  // the preview fills the host's drawing area
  g.lngFormWidth = (client.right - client.left) * g.lngTwipX;
  g.lngFormHeight = (client.bottom - client.top) * g.lngTwipY;
  auto text = MakeGdiRasteriser();
  const SurfaceSize size = InitSurfaceSize(g);
  win32::SignWindow window(instance, false, host, 0, 0, size.lngScrW, size.lngScrH);
  if (!window.ok()) return 0;  // nothing to draw in
  PreviewSign sign(g, window, *text);
  sign.FormLoad();
  sign.Start(window.image());
  window.Show();
  window.Run({[&](int id) { sign.OnTimer(id); }, nullptr, nullptr});
  return 0;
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
  facts.windowRect = [](uint64_t h) -> std::optional<Rect> {
    HWND w = reinterpret_cast<HWND>(static_cast<uintptr_t>(h));
    RECT r{};
    if (!IsWindow(w) || !GetWindowRect(w, &r)) return std::nullopt;
    return Rect{r.left, r.top, r.right, r.bottom};
  };
  RegistryStore store;
  StartupDecision d = DecideStartup(RawCommandLine(), facts, [&] { return LoadSettings(store); });
  switch (d.mode) {
    case Mode::kAlreadyRunning:
    case Mode::kNone:
      return 0;
    case Mode::kError:
      ReportError(d.error);
      return 2;
    case Mode::kScreen:
      return RunScreen(instance, d.globals);
    case Mode::kPreview:
      return RunPreview(instance, d.globals);
    case Mode::kSetting:
      return win32::RunSettingsWindow(instance, d.globals, store);
  }
  return 0;
}
