// A stand-in for Windows' screen-saver control panel: opens a window of the
// given size, prints its handle (decimal), then after half the given time
// prints the child windows it holds ("child CAPTION WxH visible"), and at the
// end destroys its window and exits.
// usage: win32_host WIDTH HEIGHT SECONDS
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {
BOOL CALLBACK PrintChild(HWND child, LPARAM) {
  wchar_t caption[256] = L"";
  GetWindowTextW(child, caption, 256);
  RECT r{};
  GetWindowRect(child, &r);
  std::printf("child %ls %ldx%ld %s\n", caption, r.right - r.left, r.bottom - r.top,
              IsWindowVisible(child) ? "visible" : "hidden");
  return TRUE;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = L"PreviewHost";
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(0, L"PreviewHost", L"preview host",
                           WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20, std::atoi(argv[1]),
                           std::atoi(argv[2]), nullptr, nullptr, wc.hInstance, nullptr);
  std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(w)));
  std::fflush(stdout);
  const UINT total = static_cast<UINT>(std::atof(argv[3]) * 1000);
  SetTimer(w, 1, total / 2, nullptr);
  SetTimer(w, 2, total, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER && msg.wParam == 1) {
      KillTimer(w, 1);
      EnumChildWindows(w, PrintChild, 0);
      std::printf("end of children\n");
      std::fflush(stdout);
    } else if (msg.message == WM_TIMER && msg.wParam == 2) {
      DestroyWindow(w);
      break;
    }
    DispatchMessageW(&msg);
  }
  return 0;
}
