#include "platform/win32/win32_sign_window.h"

#include <algorithm>

#include "base/utf8.h"
#include "platform/win32/win32_dc.h"
#include "resources/resource.h"
#include "startup/startup.h"

namespace dovorez::win32 {
namespace {
constexpr const wchar_t* kClass = L"DOVorezSign";

SIZE ClientSize(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return {r.right - r.left, r.bottom - r.top};
}
}  // namespace

Result<std::unique_ptr<dovorez::SignWindow>> WindowSystem::OpenSignWindow(
    const SignWindowSpec& spec) {
  auto window = std::make_unique<SignWindow>(instance_, spec);
  if (!window->ok()) return Status::Error("cannot create the window");
  return std::unique_ptr<dovorez::SignWindow>(std::move(window));
}

SignWindow::SignWindow(HINSTANCE instance, const SignWindowSpec& spec)
    : parent_(reinterpret_cast<HWND>(static_cast<uintptr_t>(spec.parent))),
      width_(spec.placement.width),
      height_(spec.placement.height) {
  if (width_ <= 0 || height_ <= 0) return;
  if (parent_) {
    const SIZE host = ClientSize(parent_);
    hostWidth_ = host.cx;
    hostHeight_ = host.cy;
  }
  blank_ = LoadCursorW(instance, MAKEINTRESOURCEW(IDC_BLANKPTR));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kClass;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  RegisterClassExW(&wc);
  const std::wstring caption = Utf8ToWide(spec.caption);
  const DWORD style = fullScreen() ? WS_POPUP : WS_CHILD;
  const DWORD exStyle = fullScreen() ? WS_EX_TOPMOST | WS_EX_TOOLWINDOW : 0;
  hwnd_ = CreateWindowExW(exStyle, kClass, caption.c_str(), style, spec.placement.x,
                          spec.placement.y, width_, height_, parent_, nullptr, instance, this);
  if (hwnd_) CreateImage();
}

SignWindow::~SignWindow() {
  if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

bool SignWindow::CreateImage() {
  selected_ = Selection();
  dib_.Reset();
  bits_ = nullptr;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = width_;
  bi.bmiHeader.biHeight = -height_;  // top-down, as the core's surfaces are
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  {
    WindowDc screen(hwnd_);
    if (!memDc_) memDc_.Reset(CreateCompatibleDC(screen));
    dib_.Reset(CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  }
  if (!memDc_ || !dib_) return false;
  selected_ = Selection(memDc_.get(), dib_.get());
  bits_ = static_cast<Pixel*>(bits);
  Fill(image(), kBlack);
  return true;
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

void SignWindow::PresentRect(int x, int y, int width, int height) {
  const int x0 = std::max(0, x), x1 = std::min(width_, x + width);
  const int y0 = std::max(0, y), y1 = std::min(height_, y + height);
  if (!hwnd_ || x1 <= x0 || y1 <= y0) return;
  BitBlt(WindowDc(hwnd_), x0, y0, x1 - x0, y1 - y0, memDc_.get(), x0, y0, SRCCOPY);
}

void SignWindow::ScrollRows(int top, int rows, int shift, int width) {
  const int y0 = std::max(0, top), y1 = std::min(height_, top + rows);
  const int w = std::min(width, width_ - shift);
  if (!hwnd_ || y1 <= y0 || w <= 0 || shift < 0) return;
  WindowDc dc(hwnd_);
  BitBlt(dc, 0, y0, w, y1 - y0, dc, shift, y0, SRCCOPY);
  // Where the screen does not show the source (another window covers it;
  // without a compositor its pixels are not kept), the copy brought in
  // something else: the sign paints the picture again.
  POINT corner{shift, y0};
  ClientToScreen(hwnd_, &corner);
  UniqueRegion shown(CreateRectRgn(0, 0, 0, 0));
  UniqueRegion source(CreateRectRgn(corner.x, corner.y, corner.x + w, corner.y + (y1 - y0)));
  if (shown && source && GetRandomRgn(dc, shown.get(), SYSRGN) == 1 &&
      CombineRgn(source.get(), source.get(), shown.get(), RGN_DIFF) > NULLREGION) {
    const RECT destination{0, y0, w, y1};
    InvalidateRect(hwnd_, &destination, FALSE);
  }
}

// The saver is over: the process ends here and now, so no later tick or input
// event runs; ending the process releases the window, the image and the
// pointer with it. (Destroying the window first costs Wine about two seconds.)
void SignWindow::SignOver() {
  if (fullScreen()) {
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));
    TerminateProcess(GetCurrentProcess(), 0);
  }
  if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
  hwnd_ = nullptr;
}

void SignWindow::Show() {
  if (!ok()) return;
  ShowWindow(hwnd_, SW_SHOW);
  if (fullScreen()) {
    if (IsIconic(hwnd_)) OpenIcon(hwnd_);
    SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SetForegroundWindow(hwnd_);
    SetFocus(hwnd_);
  }
  UpdateWindow(hwnd_);
}

bool SignWindow::Resize(const Placement& p) {
  width_ = p.width;
  height_ = p.height;
  if (fullScreen())
    SetWindowPos(hwnd_, HWND_TOPMOST, p.x, p.y, width_, height_, SWP_NOACTIVATE);
  else
    SetWindowPos(hwnd_, nullptr, 0, 0, width_, height_, SWP_NOZORDER | SWP_NOACTIVATE);
  return CreateImage();
}

WindowEvent SignWindow::WaitUntil(int64_t deadlineMs) {
  using Kind = WindowEvent::Kind;
  for (;;) {
    // What has arrived is handled before a tick that is due, however late.
    MSG msg;
    while (events_.empty() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return {Kind::kEnd, {}};
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (!events_.empty()) {
      const WindowEvent e = events_.front();
      events_.pop_front();
      return e;
    }
    if (!hwnd_ || !IsWindow(hwnd_)) return {Kind::kHostGone, {}};
    const int64_t now = NowMs();
    if (now >= deadlineMs) {
      if (!fullScreen()) {
        // A host that went away without destroying its child (its process
        // was killed) sends no message: look before every tick.
        if (!IsWindow(parent_)) return {Kind::kHostGone, {}};
        const SIZE host = ClientSize(parent_);
        if (host.cx != hostWidth_ || host.cy != hostHeight_) {
          hostWidth_ = host.cx;
          hostHeight_ = host.cy;
          return {Kind::kResized, {0, 0, host.cx, host.cy}};
        }
      }
      return {Kind::kDeadline, {}};
    }
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadlineMs - now), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  }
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
    case WM_PAINT: {
      // The window image holds only what was new at each tick (the rest was
      // scrolled on the screen): the sign draws the whole picture again.
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      Report(WindowEvent::Kind::kExposed);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (fullScreen()) Report(WindowEvent::Kind::kKey);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (fullScreen()) Report(WindowEvent::Kind::kClick);
      return 0;
    case WM_MOUSEMOVE:
      if (fullScreen()) {
        POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        ClientToScreen(hwnd, &p);
        movePos_ = {p.x, p.y};
        moved_ = true;
        Report(WindowEvent::Kind::kPointerMoved);
      }
      return 0;
    case WM_DISPLAYCHANGE:
      // A monitor plugged in or a new resolution: the saver follows the screen.
      if (fullScreen())
        Report(WindowEvent::Kind::kResized,
               {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)});
      break;
    case WM_SETCURSOR:
      if (fullScreen()) {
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
