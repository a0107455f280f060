// Provides the lamp sign's window on X11: full screen (its own
// override-redirect window above all others, blank pointer, keyboard and
// pointer grabbed) or embedded (a child of a host's window: the preview, or
// XScreenSaver's window). Its image is the 32-bit pixel buffer the core draws
// into; new rectangles are sent with MIT-SHM where the server has it,
// XPutImage otherwise, and scrolled rows are copied by the server onto the
// window itself (a copy from a covered part asks for a repaint). It waits on the X connection and
// the termination signals until the core's run loop's deadline (on the monotonic clock) and reports
// what happened: keys, clicks, exposure, the host's or the screen's new size (RandR: a monitor
// plugged in, a new resolution), the host window gone, SIGTERM, SIGINT or SIGHUP.
#pragma once

#include "platform/x11/xlib.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/status.h"
#include "display/sign_run.h"
#include "display/surface.h"

namespace dovorez::x11 {

// The termination signals wake every wait of the process (the sign's loop,
// and a message box's) through one pipe; TerminationRequested() tells
// whether one came.
void InstallTerminationHandlers();
int TerminationPipe();
bool TerminationRequested();

class SignWindow : public dovorez::SignWindow {
 public:
  // Creates the window and its image, not yet shown; status() says whether it worked.
  SignWindow(Display* dpy, const SignWindowSpec& spec);
  ~SignWindow() override;
  SignWindow(const SignWindow&) = delete;
  SignWindow& operator=(const SignWindow&) = delete;

  const Status& status() const { return status_; }
  Window window() const { return win_; }

  PixelView image() override { return {pixels_, width_, height_, width_}; }
  Point CursorPos() override;
  Point CaretPos() override { return {}; }  // X has no caret: one that never moves
  void Present(int top, int rows) override { PresentRect(0, top, width_, rows); }
  void PresentRect(int x, int y, int width, int height) override;
  void ScrollRows(int top, int rows, int shift, int width) override;
  int64_t NowMs() override;
  void Show() override;
  WindowEvent WaitUntil(int64_t deadlineMs) override;
  bool Resize(const Placement& p) override;

 private:
  bool fullScreen() const { return parent_ == 0; }
  bool CreateImage();
  void DestroyImage();
  // The server has read the shared image: the sign may write it again.
  void Sync();
  // What an X event means to the run loop, if anything.
  std::optional<WindowEvent> Translate(const XEvent& ev);

  Display* dpy_;
  Window parent_;
  Status status_;
  Window win_ = 0;
  GC gc_ = nullptr;
  Cursor blank_ = 0;
  XImage* ximage_ = nullptr;
  XShmSegmentInfo shm_{};
  bool useShm_ = false;
  bool unsynced_ = false;  // rows were sent from the shared image since the last sync
  std::vector<Pixel> fallback_;
  Pixel* pixels_ = nullptr;
  int width_ = 0, height_ = 0;
  int hostWidth_ = 0, hostHeight_ = 0;  // embedded: the host's size as last seen
  Rect screen_{};                       // full screen: the virtual screen as last seen
  int randrEventBase_ = -1;
};

class WindowSystem : public dovorez::WindowSystem {
 public:
  explicit WindowSystem(Display* dpy) : dpy_(dpy) {}
  Result<std::unique_ptr<dovorez::SignWindow>> OpenSignWindow(const SignWindowSpec& spec) override;

 private:
  Display* dpy_;
};

}  // namespace dovorez::x11
