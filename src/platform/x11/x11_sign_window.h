// A window for the lamp sign on X11: full screen (its own override-redirect
// window above all others, blank pointer, keyboard and pointer grabbed) or
// embedded (a child of a host's window: the preview, or XScreenSaver's
// window). Its image is the 32-bit pixel buffer the core draws into; rows are
// shown with MIT-SHM where the server has it, XPutImage otherwise. Timers run
// on the monotonic clock and keep their pace without drifting.
#pragma once

#include "platform/x11/xlib.h"

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/status.h"
#include "display/sign_host.h"
#include "display/surface.h"

namespace dovorez::x11 {

struct SignWindowOptions {
  bool fullScreen = true;
  Window parent = 0;  // embedded: the host's window
  int x = 0, y = 0, width = 0, height = 0;
  std::string name;
};

// SIGTERM and SIGINT end the loop at once, cleanly.
void InstallTerminationHandlers();

class SignWindow : public SignHost {
 public:
  // Creates the window and its image, not yet shown.
  SignWindow(Display* dpy, const SignWindowOptions& options);
  // Maps it (full screen: raised, keyboard and pointer grabbed).
  void Show();
  ~SignWindow() override;
  SignWindow(const SignWindow&) = delete;
  SignWindow& operator=(const SignWindow&) = delete;

  const Status& status() const { return status_; }
  PixelView image() const { return {pixels_, width_, height_, width_}; }
  Window window() const { return win_; }

  Point CursorPos() override;
  Point CaretPos() override { return {}; }  // X has no caret: one that never moves
  void SetTimer(int id, int milliseconds) override;
  void KillTimer(int id) override { timers_.erase(id); }
  void Present(int top, int rows) override;
  void EndProcess() override { ended_ = true; }

  struct Handlers {
    std::function<void(int)> timer;
    std::function<void()> key, click;
  };
  enum class Outcome { kEnded, kWindowGone, kTerminated, kHostResized };
  // Runs until the sign ends, the window goes, a signal arrives, or (embedded)
  // the host window changes size: then newWidth/newHeight tell the new size.
  Outcome Run(const Handlers& handlers);
  int newWidth = 0, newHeight = 0;

 private:
  using Clock = std::chrono::steady_clock;
  struct Timer {
    std::chrono::milliseconds interval;
    Clock::time_point next;
  };
  bool CreateImage();
  void DestroyImage();

  Display* dpy_;
  SignWindowOptions options_;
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
  std::map<int, Timer> timers_;
  bool ended_ = false;
};

}  // namespace dovorez::x11
