// Provides the lamp sign's window on Windows: the full-screen saver (a topmost
// WS_POPUP window over the virtual screen, blank pointer) or the preview (a
// WS_CHILD of the host's window that follows the host's size and ends when
// the host goes, destroyed or not). Its image is a 32-bit top-down DIB
// section the core draws into; presenting copies only the given rows.
#pragma once

#include <windows.h>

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
  void Run(Sign& sign) override;
  Point CursorPos() override;
  Point CaretPos() override;
  void Present(int top, int rows) override;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  bool fullScreen() const { return parent_ == nullptr; }
  bool CreateImage();
  void Tick();
  void Input(SignInput input);
  // The sign is over: the saver ends the process at once, the preview closes.
  void End();
  void SetDelay(int ms);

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
  Sign* sign_ = nullptr;
  int delay_ = 0;
  UINT_PTR timer_ = 0;
};

class WindowSystem : public dovorez::WindowSystem {
 public:
  explicit WindowSystem(HINSTANCE instance) : instance_(instance) {}
  Result<std::unique_ptr<dovorez::SignWindow>> OpenSignWindow(const SignWindowSpec& spec) override;

 private:
  HINSTANCE instance_;
};

}  // namespace dovorez::win32
