// Holds the screen of a real full-screen sign window (X11 in Xvfb, or Win32
// under Wine) to the plain algorithm's, pixel for pixel: the fast sign runs
// in the platform's window through the one run loop, the plain one in memory
// beside it, tick for tick on a clock that jumps to each deadline (so
// thousands of ticks take seconds). At checkpoints the screen is read back
// from the display server and compared; part of the window is covered by
// another window and uncovered again in the middle of the scroll.
//
//   scroll_check QUESTION_FILE WIDTH HEIGHT SPEED TICKS
//
// The screen must be WIDTH x HEIGHT. Prints one line; exit status 0 when
// every checkpoint matched.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "base/env.h"
#include "display/memory_window.h"
#include "display/screen_sign.h"
#include "display/sign_run.h"
#include "startup/messages.h"

#ifdef _WIN32
#include <windows.h>

#include "base/utf8.h"
#include "platform/win32/win32_sign_window.h"
#include "platform/win32/win32_text.h"
#else
#include "platform/freetype/ft_text.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_sign_window.h"
#endif

using namespace dovorez;

namespace {

// The display server: its screen read back, and a window to cover part of it with.
class ServerScreen {
 public:
#ifdef _WIN32
  explicit ServerScreen(HINSTANCE instance) : instance_(instance) {}
  std::unique_ptr<WindowSystem> Windows() {
    return std::make_unique<win32::WindowSystem>(instance_);
  }
  std::unique_ptr<TextRasteriser> Text() { return MakeGdiRasteriser(); }
  void Sync() { GdiFlush(); }
  bool ReadScreen(Surface& into) {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = into.width();
    bi.bmiHeader.biHeight = -into.height();
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    const bool ok = BitBlt(mem, 0, 0, into.width(), into.height(), screen, 0, 0, SRCCOPY);
    GdiFlush();
    if (ok)
      for (int y = 0; y < into.height(); ++y)
        std::memcpy(into.view().Row(y), static_cast<Pixel*>(bits) + y * into.width(),
                    sizeof(Pixel) * into.width());
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return ok;
  }
  void Cover(int x, int y, int w, int h) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance_;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"ScrollCheckCover";
    RegisterClassW(&wc);
    cover_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, wc.lpszClassName, L"cover", WS_POPUP,
                             x, y, w, h, nullptr, nullptr, instance_, nullptr);
    ShowWindow(cover_, SW_SHOWNOACTIVATE);
    UpdateWindow(cover_);
  }
  void Uncover() {
    if (cover_) DestroyWindow(cover_);
    cover_ = nullptr;
  }

 private:
  HINSTANCE instance_;
  HWND cover_ = nullptr;
#else
  ServerScreen() : connection_() {}
  bool ok() const { return connection_.ok(); }
  std::unique_ptr<WindowSystem> Windows() {
    return std::make_unique<x11::WindowSystem>(connection_.dpy());
  }
  std::unique_ptr<TextRasteriser> Text() { return MakeFreeTypeRasteriser(); }
  void Sync() { XSync(connection_.dpy(), False); }
  bool ReadScreen(Surface& into) {
    Display* dpy = connection_.dpy();
    XImage* image =
        XGetImage(dpy, DefaultRootWindow(dpy), 0, 0, static_cast<unsigned>(into.width()),
                  static_cast<unsigned>(into.height()), AllPlanes, ZPixmap);
    if (!image) return false;
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    for (int y = 0; y < into.height(); ++y)
      for (int x = 0; x < into.width(); ++x)
        into.view().Row(y)[x] =
            direct ? reinterpret_cast<const Pixel*>(image->data + y * image->bytes_per_line)[x]
                   : static_cast<Pixel>(XGetPixel(image, x, y));
    XDestroyImage(image);
    return true;
  }
  void Cover(int x, int y, int w, int h) {
    Display* dpy = connection_.dpy();
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = WhitePixel(dpy, DefaultScreen(dpy));
    cover_ = XCreateWindow(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(w),
                           static_cast<unsigned>(h), 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(dpy, cover_);
    XSync(dpy, False);
  }
  void Uncover() {
    if (cover_) XDestroyWindow(connection_.dpy(), cover_);
    cover_ = 0;
    XSync(connection_.dpy(), False);
  }

 private:
  x11::Connection connection_;
  Window cover_ = 0;
#endif
};

// The real window with a clock that jumps to each deadline. Before each tick
// it lets the loop handle every event the display has for the window (an
// exposure after the window was uncovered, a scroll from a covered part),
// and at checkpoints compares the screen with the plain algorithm's.
class SteppedWindow : public SignWindow {
 public:
  SteppedWindow(SignWindow& real, ServerScreen& display, ScreenSign& plain,
                MemoryWindow& plainWindow, long long ticks)
      : real_(real), display_(display), plain_(plain), plainWindow_(plainWindow), ticks_(ticks) {}

  PixelView image() override { return real_.image(); }
  Point CursorPos() override { return real_.CursorPos(); }
  Point CaretPos() override { return real_.CaretPos(); }
  void Present(int top, int rows) override { real_.Present(top, rows); }
  void PresentRect(int x, int y, int w, int h) override { real_.PresentRect(x, y, w, h); }
  void ScrollRows(int top, int rows, int shift, int w) override {
    real_.ScrollRows(top, rows, shift, w);
  }
  int64_t NowMs() override { return now_; }
  void Show() override { real_.Show(); }
  bool Resize(const Placement& p) override { return real_.Resize(p); }

  WindowEvent WaitUntil(int64_t deadlineMs) override {
    if (!drained_) {
      display_.Sync();  // everything the display has for the window has arrived
      drained_ = true;
    }
    const WindowEvent e = real_.WaitUntil(INT64_MIN);  // pending events only
    // Scrolling on the screen must never need the picture drawn again: only
    // the window being mapped, covered or uncovered does.
    if (e.kind == WindowEvent::Kind::kExposed && n_ > 0 && (n_ < coverAt() || n_ > coverAt() + 30))
      ++strayRepaints;
    if (e.kind != WindowEvent::Kind::kDeadline) return e;
    drained_ = false;
    // The screen now shows tick n: the plain sign catches up and is compared.
    if (n_ > 0 && !CheckAndStage()) return {WindowEvent::Kind::kEnd, {}};
    if (n_ >= ticks_) return {WindowEvent::Kind::kEnd, {}};
    ++n_;
    plain_.Tick();
    now_ = deadlineMs;
    return e;
  }

  long long checked = 0, mismatches = 0, strayRepaints = 0;
  std::string firstMismatch;

 private:
  bool CheckAndStage() {
    const bool checkpoint =
        n_ % 250 == 0 || n_ == ticks_ || (n_ > coverAt() && n_ <= coverAt() + 3);
    if (checkpoint) Compare();
    // Cover the right part of the window, where lamps are fed, for a while
    // in the middle of the scroll, then uncover it.
    if (n_ == coverAt())
      display_.Cover(plainWindow_.screen().width() * 2 / 3, 40, plainWindow_.screen().width() / 4,
                     200);
    if (n_ == coverAt() + 25) display_.Uncover();
    return true;
  }
  long long coverAt() const { return ticks_ / 2; }

  void Compare() {
    const int w = screenWidth, h = plainWindow_.screen().height();
    Surface shown(w, h);
    ++checked;
    if (!display_.ReadScreen(shown)) {
      ++mismatches;
      if (firstMismatch.empty()) firstMismatch = "cannot read the screen";
      return;
    }
    const bool covered = n_ > coverAt() && n_ < coverAt() + 25;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (covered && x >= plainWindow_.screen().width() * 2 / 3 - 1) continue;  // under the cover
        const Pixel a = shown.view().Row(y)[x] & 0xFFFFFF;
        const Pixel b = plainWindow_.screen().view().Row(y)[x] & 0xFFFFFF;
        if (a != b) {
          ++mismatches;
          if (firstMismatch.empty())
            firstMismatch =
                "tick " + std::to_string(n_) + " at " + std::to_string(x) + "," + std::to_string(y);
          return;
        }
      }
  }

 public:
  int screenWidth = 0;

 private:
  SignWindow& real_;
  ServerScreen& display_;
  ScreenSign& plain_;
  MemoryWindow& plainWindow_;
  long long ticks_, n_ = 0;
  int64_t now_ = 0;
  bool drained_ = false;
};

int Check(ServerScreen& display, const std::string& file, int width, int height, int speed,
          long long ticks) {
  Globals g;
  g.settings.questionFile = file;
  g.settings.scrollSpeed = static_cast<uint8_t>(speed);
  g.twipsPerPixelX = g.twipsPerPixelY = 15;
  g.previewInterval = static_cast<int16_t>(speed * 20 + 5);
  g.windowWidthTwips = width * 15;
  g.windowHeightTwips = height * 15;
  g.scrollStep = 3 - speed;
  StreamBoxes boxes(std::cerr, "scroll_check");
  Messages messages(boxes);
  auto text = display.Text();
  MemoryWindow plainWindow(PlaceWindow(g));
  ScreenSign plain(g, plainWindow, *text, DefaultEnv(), messages, {11, false, true});
  plain.Start(plainWindow.image());
  auto windows = display.Windows();
  auto real = windows->OpenSignWindow({PlaceWindow(g), 0, kScreenCaption});
  if (!real.ok()) {
    std::printf("FAIL: cannot open the window: %s\n", real.status().message().c_str());
    return 1;
  }
  SteppedWindow stepped(*real.value(), display, plain, plainWindow, ticks);
  stepped.screenWidth = width;
  // Input is not watched: the pointer and caret of a test display are no one's.
  ScreenSign fast(g, stepped, *text, DefaultEnv(), messages, {11, false, false});
  RunSign(fast, stepped);
  const bool ok = stepped.mismatches == 0 && stepped.checked >= 3 && stepped.strayRepaints == 0;
  std::printf(
      "%s: %dx%d speed %d: %lld ticks, %lld checkpoints, %lld differ, %lld repaints "
      "while nothing covered it%s%s\n",
      ok ? "PASS" : "FAIL", width, height, speed, ticks, stepped.checked, stepped.mismatches,
      stepped.strayRepaints,
      stepped.firstMismatch.empty() ? "" : ", first: ", stepped.firstMismatch.c_str());
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: scroll_check QUESTION_FILE WIDTH HEIGHT SPEED TICKS\n");
    return 2;
  }
#ifdef _WIN32
  ServerScreen display(GetModuleHandleW(nullptr));
#else
  ServerScreen display;
  if (!display.ok()) {
    std::fprintf(stderr, "scroll_check: no X display\n");
    return 2;
  }
  x11::InstallTerminationHandlers();
#endif
  return Check(display, argv[1], std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
               std::atoll(argv[5]));
}
