// Provides the lamp sign's window on Windows: the full-screen saver (a topmost
// WS_POPUP window over the virtual screen, blank pointer) or the preview (a
// WS_CHILD of the host's window that follows the host's size and ends when
// the host goes, destroyed or not). Its image is a 32-bit top-down DIB
// section the core draws into; presenting copies only the given rectangles,
// and scrolled rows are copied by the window onto itself (ScrollDC: what it
// cannot copy, a covered part, is painted again by the sign). It
// waits for messages until the core's run loop's deadline and reports what
// happened: keys, clicks, pointer moves, the host's or the screen's new size
// (WM_DISPLAYCHANGE), the window or its host gone.
#pragma once

#include <windows.h>

#include <deque>
#include <memory>

#include "display/sign_run.h"
#include "display/surface.h"
#include "platform/win32/win32_handles.h"

namespace dovorez::win32 {

class SignWindow : public dovorez::SignWindow {
 public:
  // Creates the window and its image, not yet shown.
  SignWindow(HINSTANCE instance, const SignWindowSpec& spec);
  ~SignWindow() override;
  SignWindow(const SignWindow&) = delete;
  SignWindow& operator=(const SignWindow&) = delete;

  bool ok() const { return hwnd_ != nullptr && bits_ != nullptr; }

  PixelView image() override { return {bits_, width_, height_, width_}; }
  Point CursorPos() override;
  Point CaretPos() override;
  void Present(int top, int rows) override { PresentRect(0, top, width_, rows); }
  void PresentRect(int x, int y, int width, int height) override;
  void ScrollRows(int top, int rows, int shift, int width) override;
  int64_t NowMs() override { return static_cast<int64_t>(GetTickCount64()); }
  void Show() override;
  WindowEvent WaitUntil(int64_t deadlineMs) override;
  bool Resize(const Placement& p) override;
  // The saver ends the process at once; the preview closes its window.
  void SignOver() override;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  bool fullScreen() const { return parent_ == nullptr; }
  bool CreateImage();
  void Report(WindowEvent::Kind kind, Placement area = {}) { events_.push_back({kind, area}); }

  HWND parent_;
  HWND hwnd_ = nullptr;
  // The image: the DIB section selected into a memory context, released in
  // the reverse order (selection undone, bitmap deleted, context deleted).
  UniqueMemoryDc memDc_;
  UniqueBitmap dib_;
  Selection selected_;
  Pixel* bits_ = nullptr;
  int width_ = 0, height_ = 0;
  int hostWidth_ = 0, hostHeight_ = 0;
  HCURSOR blank_ = nullptr;
  bool moved_ = false;  // a WM_MOUSEMOVE arrived since the last CursorPos()
  Point movePos_;
  std::deque<WindowEvent> events_;  // reported by the window procedure, not yet handed out
};

class WindowSystem : public dovorez::WindowSystem {
 public:
  explicit WindowSystem(HINSTANCE instance) : instance_(instance) {}
  Result<std::unique_ptr<dovorez::SignWindow>> OpenSignWindow(const SignWindowSpec& spec) override;

 private:
  HINSTANCE instance_;
};

}  // namespace dovorez::win32
