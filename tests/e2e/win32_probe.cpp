// Reads the settings window "DO Vorez Setting" from another process, as the
// end-to-end tests need it: the real child windows' rectangles, the window's
// dpi and which control has the keyboard focus; and sends it WM_DPICHANGED as
// Windows does when the window is dragged to a monitor of another scale.
//
//   win32_probe geometry        prints a report for dialog_check (see there)
//   win32_probe dpichange DPI   sends WM_DPICHANGED for DPI with the suggested
//                               rectangle, then prints the report
//   win32_probe displaymode W H changes the screen's resolution, as a person
//                               does in the display settings (every top-level
//                               window then gets WM_DISPLAYCHANGE)
//   win32_probe hold NAME SECONDS  holds the named mutex NAME for that long
//                               (prints "held" once it has it)
// Control names come from the layout table: the window numbers its controls
// 100 plus their row.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/utf8.h"
#include "settings_dialog/layout.h"
#include "startup/startup.h"

using namespace dovorez;

namespace {

int Dpi(HWND w) {
  using Fn = UINT(WINAPI*)(HWND);
  static const Fn getDpiForWindow = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpiForWindow) return static_cast<int>(getDpiForWindow(w));
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi;
}

std::string NameOf(HWND child) {
  const int row = GetDlgCtrlID(child) - 100;
  const auto& all = SettingsLayout();
  return row >= 0 && row < static_cast<int>(all.size()) ? all[static_cast<size_t>(row)].name : "";
}

BOOL CALLBACK PrintChild(HWND child, LPARAM parent) {
  const std::string name = NameOf(child);
  if (name.empty() || GetParent(child) != reinterpret_cast<HWND>(parent)) return TRUE;
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, reinterpret_cast<HWND>(parent), reinterpret_cast<POINT*>(&r), 2);
  std::printf("control %s %ld %ld %ld %ld\n", name.c_str(), r.left, r.top, r.right - r.left,
              r.bottom - r.top);
  return TRUE;
}

void Report(HWND w, int dpi) {
  RECT outer{}, client{};
  GetWindowRect(w, &outer);
  GetClientRect(w, &client);
  std::printf("scale %d %d 1\n", dpi, dpi);
  std::printf("window %ld %ld\n", outer.right - outer.left, outer.bottom - outer.top);
  std::printf("client %ld %ld\n", client.right, client.bottom);
  EnumChildWindows(w, PrintChild, reinterpret_cast<LPARAM>(w));
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &info);
  const std::string focus = info.hwndFocus ? NameOf(info.hwndFocus) : "";
  std::printf("focus %s\n", focus.empty() ? "-" : focus.c_str());
  std::fflush(stdout);
}

// WM_DPICHANGED carries a pointer to the suggested rectangle, which must be
// readable in the window's own process: it is written there.
bool SendDpiChange(HWND w, int dpi) {
  RECT now{};
  GetWindowRect(w, &now);
  const DialogScale scale(dpi);
  const RECT suggested{now.left, now.top, now.left + scale.Px(kSettingsWidth),
                       now.top + scale.Px(kSettingsHeight)};
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return false;
  void* remote =
      VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  bool ok = remote && WriteProcessMemory(process, remote, &suggested, sizeof suggested, nullptr);
  if (ok) SendMessageW(w, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(remote));
  if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (std::string(argv[1]) == "displaymode" && argc >= 4) {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = static_cast<DWORD>(std::atoi(argv[2]));
    mode.dmPelsHeight = static_cast<DWORD>(std::atoi(argv[3]));
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    const LONG r = ChangeDisplaySettingsExW(nullptr, &mode, nullptr, 0, nullptr);
    if (r != DISP_CHANGE_SUCCESSFUL) std::fprintf(stderr, "ChangeDisplaySettingsEx: %ld\n", r);
    return r == DISP_CHANGE_SUCCESSFUL ? 0 : 1;
  }
  if (std::string(argv[1]) == "hold" && argc >= 4) {
    // Holds a named mutex (a saver's claim, with no window of its own yet),
    // says so, and lets it go after the given time.
    HANDLE m = CreateMutexW(nullptr, FALSE, Utf8ToWide(argv[2]).c_str());
    if (!m) return 1;
    std::printf("held\n");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(std::atof(argv[3]) * 1000));
    CloseHandle(m);
    return 0;
  }
  HWND w = FindWindowW(nullptr, Utf8ToWide(kSettingCaption).c_str());
  if (!w) {
    std::fprintf(stderr, "no window captioned %s\n", kSettingCaption);
    return 1;
  }
  const std::string what = argv[1];
  if (what == "geometry") {
    Report(w, Dpi(w));
    return 0;
  }
  if (what == "dpichange" && argc >= 3) {
    const int dpi = std::atoi(argv[2]);
    if (!SendDpiChange(w, dpi)) return 1;
    Report(w, dpi);
    return 0;
  }
  return 2;
}
