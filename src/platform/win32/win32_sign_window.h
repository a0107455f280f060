// A window for the lamp sign on Windows: the full-screen saver (a topmost
// WS_POPUP window over the virtual screen, blank pointer) or the preview (a
// WS_CHILD of the host's window). Its image is a 32-bit top-down DIB section
// the core draws into; presenting copies only the given rows to the screen.
#pragma once

#include <windows.h>

#include <functional>

#include "display/sign_host.h"
#include "display/surface.h"

namespace dovorez::win32 {

class SignWindow : public SignHost {
 public:
  // Creates the window and its image, not yet shown.
  SignWindow(HINSTANCE instance, bool fullScreen, HWND parent, int x, int y, int width, int height);
  ~SignWindow() override;
  SignWindow(const SignWindow&) = delete;
  SignWindow& operator=(const SignWindow&) = delete;

  bool ok() const { return hwnd_ != nullptr && bits_ != nullptr; }
  PixelView image() const { return {bits_, width_, height_, width_}; }
  void Show();

  Point CursorPos() override;
  Point CaretPos() override;
  void SetTimer(int id, int milliseconds) override {
    ::SetTimer(hwnd_, static_cast<UINT_PTR>(id), milliseconds, nullptr);
  }
  void KillTimer(int id) override { ::KillTimer(hwnd_, static_cast<UINT_PTR>(id)); }
  void Present(int top, int rows) override;
  void EndProcess() override;

  struct Handlers {
    std::function<void(int)> timer;
    std::function<void()> key, click;
  };
  // The message loop; returns when the window is gone.
  void Run(const Handlers& handlers);

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

  bool fullScreen_;
  HWND hwnd_ = nullptr;
  HDC memDc_ = nullptr;
  HBITMAP dib_ = nullptr;
  HGDIOBJ oldBmp_ = nullptr;
  Pixel* bits_ = nullptr;
  int width_ = 0, height_ = 0;
  HCURSOR blank_ = nullptr;
  bool moved_ = false;  // a WM_MOUSEMOVE arrived since the last CursorPos()
  Point movePos_;
  const Handlers* handlers_ = nullptr;
};

}  // namespace dovorez::win32
