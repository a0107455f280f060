#include "platform/win32/win32_sign_window.h"

#include "base/utf8.h"
#include "platform/win32/win32_dc.h"
#include "resources/resource.h"
#include "startup/startup.h"

namespace dovorez::win32 {
namespace {
constexpr const wchar_t* kClass = L"DOVorezSign";
}

SignWindow::SignWindow(HINSTANCE instance, bool fullScreen, HWND parent, int x, int y, int width,
                       int height)
    : fullScreen_(fullScreen), width_(width), height_(height) {
  if (width <= 0 || height <= 0) return;
  blank_ = LoadCursorW(instance, MAKEINTRESOURCEW(IDC_BLANKPTR));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kClass;
  wc.hCursor = fullScreen ? blank_ : LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  RegisterClassExW(&wc);
  const std::wstring caption = Utf8ToWide(fullScreen ? kScreenCaption : "preview window");
  DWORD style = fullScreen ? WS_POPUP : WS_CHILD;
  DWORD exStyle = fullScreen ? WS_EX_TOPMOST | WS_EX_TOOLWINDOW : 0;
  hwnd_ = CreateWindowExW(exStyle, kClass, caption.c_str(), style, x, y, width, height,
                          fullScreen ? nullptr : parent, nullptr, instance, this);
  if (!hwnd_) return;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;  // top-down, as the core's surfaces are
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  {
    WindowDc screen(hwnd_);
    memDc_ = CreateCompatibleDC(screen);
    dib_ = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  }
  if (!dib_) return;
  oldBmp_ = SelectObject(memDc_, dib_);
  bits_ = static_cast<Pixel*>(bits);
  Fill(image(), kBlack);
}

SignWindow::~SignWindow() {
  if (memDc_) {
    SelectObject(memDc_, oldBmp_);
    DeleteDC(memDc_);
  }
  if (dib_) DeleteObject(dib_);
  if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

void SignWindow::Show() {
  ShowWindow(hwnd_, SW_SHOW);
  if (fullScreen_) {
    if (IsIconic(hwnd_)) OpenIcon(hwnd_);
    SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SetForegroundWindow(hwnd_);
    SetFocus(hwnd_);
  }
  UpdateWindow(hwnd_);
}

// GetCursorPos, unless the window was told of a move to somewhere else since
// the last look: under Wine, GetCursorPos can go stale once another process
// has shown a window, while the move still reaches the window under the
// pointer. On Windows both agree, so this changes nothing there.
Point SignWindow::CursorPos() {
  POINT p{};
  GetCursorPos(&p);
  Point q{p.x, p.y};
  if (moved_) {
    moved_ = false;
    if (!(movePos_ == q)) return movePos_;
  }
  return q;
}

Point SignWindow::CaretPos() {
  POINT p{};
  GetCaretPos(&p);
  return {p.x, p.y};
}

void SignWindow::Present(int top, int rows) {
  int y0 = top < 0 ? 0 : top, y1 = top + rows > height_ ? height_ : top + rows;
  if (!hwnd_ || y1 <= y0) return;
  BitBlt(WindowDc(hwnd_), 0, y0, width_, y1 - y0, memDc_, 0, y0, SRCCOPY);
}

// The saver is over: the process ends here and now, so no later tick or input
// event runs; ending the process releases the window, the image and the
// pointer with it. (Destroying the window first costs Wine about two seconds.)
void SignWindow::EndProcess() {
  if (fullScreen_) SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));
  TerminateProcess(GetCurrentProcess(), 0);
}

void SignWindow::Run(const Handlers& handlers) {
  handlers_ = &handlers;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  handlers_ = nullptr;
}

LRESULT CALLBACK SignWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<SignWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<SignWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self ? self->Handle(hwnd, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT SignWindow::Handle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      if (handlers_ && handlers_->timer) handlers_->timer(static_cast<int>(wp));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
             ps.rcPaint.bottom - ps.rcPaint.top, memDc_, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (fullScreen_ && handlers_ && handlers_->key) handlers_->key();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (fullScreen_ && handlers_ && handlers_->click) handlers_->click();
      return 0;
    case WM_MOUSEMOVE:
      if (fullScreen_) {
        POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        ClientToScreen(hwnd, &p);
        movePos_ = {p.x, p.y};
        moved_ = true;
      }
      return 0;
    case WM_SETCURSOR:
      if (fullScreen_) {
        SetCursor(blank_);
        return TRUE;
      }
      break;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      // Our own end, or the host destroying the preview's parent: either way
      // the process has nothing left to show.
      hwnd_ = nullptr;
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace dovorez::win32
