#include "platform/x11/x11_sign_window.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/x11/x11_display.h"

namespace dovorez::x11 {
namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
  if (g_signalPipe[1] >= 0) {
    char c = 1;
    [[maybe_unused]] ssize_t n = write(g_signalPipe[1], &c, 1);
  }
}

}  // namespace

void InstallTerminationHandlers() {
  if (g_signalPipe[0] < 0 && pipe(g_signalPipe) == 0) {
    for (int fd : g_signalPipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    for (int fd : g_signalPipe) fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

SignWindow::SignWindow(Display* dpy, const SignWindowOptions& o) : dpy_(dpy), options_(o) {
  width_ = o.width;
  height_ = o.height;
  if (width_ <= 0 || height_ <= 0 || width_ > 32767 || height_ > 32767) {
    status_ = Status::Error("the window would be " + std::to_string(width_) + "x" +
                            std::to_string(height_) + " pixels");
    return;
  }
  const int screen = DefaultScreen(dpy_);
  Visual* visual = DefaultVisual(dpy_, screen);
  if (DefaultDepth(dpy_, screen) < 24 || visual->red_mask != 0xFF0000 ||
      visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
    status_ = Status::Error("the X server's default visual is not 24-bit true colour");
    return;
  }
  XSetWindowAttributes a{};
  a.background_pixel = BlackPixel(dpy_, screen);
  unsigned long mask = CWBackPixel | CWEventMask;
  Window parent = o.fullScreen ? RootWindow(dpy_, screen) : o.parent;
  if (o.fullScreen) {
    a.override_redirect = True;
    a.event_mask = KeyPressMask | ButtonPressMask | StructureNotifyMask | ExposureMask;
    mask |= CWOverrideRedirect;
  } else {
    a.event_mask = StructureNotifyMask | ExposureMask;  // input goes to the host
  }
  TakeErrors();
  win_ = XCreateWindow(dpy_, parent, o.x, o.y, static_cast<unsigned>(width_),
                       static_cast<unsigned>(height_), 0, CopyFromParent, InputOutput,
                       CopyFromParent, mask, &a);
  XSync(dpy_, False);
  if (TakeErrors()) {
    win_ = 0;
    status_ = Status::Error("cannot create a window there");
    return;
  }
  SetWindowName(dpy_, win_, o.name);
  if (!o.fullScreen) XSelectInput(dpy_, o.parent, StructureNotifyMask);
  gc_ = XCreateGC(dpy_, win_, 0, nullptr);
  if (o.fullScreen) {
    char none = 0;
    Pixmap empty = XCreateBitmapFromData(dpy_, win_, &none, 1, 1);
    XColor black{};
    blank_ = XCreatePixmapCursor(dpy_, empty, empty, &black, &black, 0, 0);
    XFreePixmap(dpy_, empty);
    XDefineCursor(dpy_, win_, blank_);
  }
  if (!CreateImage()) {
    status_ = Status::Error("cannot create the window's image");
    return;
  }
  TakeErrors();
}

void SignWindow::Show() {
  if (!win_) return;
  XMapRaised(dpy_, win_);
  XSync(dpy_, False);
  if (options_.fullScreen) {
    // Keys and clicks must reach the saver whatever had the focus before.
    for (int i = 0; i < 50; ++i) {
      if (XGrabKeyboard(dpy_, win_, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess)
        break;
      usleep(20000);
    }
    XGrabPointer(dpy_, win_, True, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, blank_,
                 CurrentTime);
  }
  TakeErrors();
}

SignWindow::~SignWindow() {
  DestroyImage();
  if (gc_) XFreeGC(dpy_, gc_);
  if (win_) {
    XUngrabPointer(dpy_, CurrentTime);
    XUngrabKeyboard(dpy_, CurrentTime);
    XDestroyWindow(dpy_, win_);
  }
  if (blank_) XFreeCursor(dpy_, blank_);
  XSync(dpy_, False);
  TakeErrors();
}

bool SignWindow::CreateImage() {
  const int screen = DefaultScreen(dpy_);
  Visual* visual = DefaultVisual(dpy_, screen);
  const int depth = DefaultDepth(dpy_, screen);
  int major, minor;
  Bool pixmaps;
  const char* name = DisplayString(dpy_);
  bool local = name && name[0] == ':';
  if (local && XShmQueryVersion(dpy_, &major, &minor, &pixmaps)) {
    ximage_ = XShmCreateImage(dpy_, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &shm_,
                              static_cast<unsigned>(width_), static_cast<unsigned>(height_));
    if (ximage_ && ximage_->bits_per_pixel == 32 && ximage_->byte_order == LSBFirst &&
        ximage_->bytes_per_line == width_ * 4) {
      shm_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(ximage_->bytes_per_line) * height_,
                          IPC_CREAT | 0600);
      if (shm_.shmid >= 0) {
        shm_.shmaddr = ximage_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        TakeErrors();
        if (shm_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(dpy_, &shm_)) {
          XSync(dpy_, False);
          shmctl(shm_.shmid, IPC_RMID, nullptr);  // freed once both sides detach
          if (!TakeErrors()) {
            useShm_ = true;
            pixels_ = reinterpret_cast<Pixel*>(ximage_->data);
            Fill(image(), kBlack);
            return true;
          }
          XShmDetach(dpy_, &shm_);
        }
        if (shm_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm_.shmaddr);
        shmctl(shm_.shmid, IPC_RMID, nullptr);
      }
    }
    if (ximage_) {
      ximage_->data = nullptr;
      XDestroyImage(ximage_);
      ximage_ = nullptr;
    }
  }
  fallback_.assign(static_cast<size_t>(width_) * height_, kBlack);
  ximage_ = XCreateImage(dpy_, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                         reinterpret_cast<char*>(fallback_.data()), static_cast<unsigned>(width_),
                         static_cast<unsigned>(height_), 32, width_ * 4);
  if (!ximage_ || ximage_->bits_per_pixel != 32 || ximage_->byte_order != LSBFirst) return false;
  pixels_ = fallback_.data();
  return true;
}

void SignWindow::DestroyImage() {
  if (!ximage_) return;
  if (useShm_) {
    XShmDetach(dpy_, &shm_);
    XSync(dpy_, False);
    shmdt(shm_.shmaddr);
  }
  ximage_->data = nullptr;  // the pixels are ours (shared segment or vector)
  XDestroyImage(ximage_);
  ximage_ = nullptr;
}

Point SignWindow::CursorPos() {
  Window root, child;
  int rx = 0, ry = 0, wx, wy;
  unsigned mask;
  XQueryPointer(dpy_, DefaultRootWindow(dpy_), &root, &child, &rx, &ry, &wx, &wy, &mask);
  return {rx, ry};
}

void SignWindow::SetTimer(int id, int ms) {
  auto interval = std::chrono::milliseconds(ms > 0 ? ms : 1);
  timers_[id] = {interval, Clock::now() + interval};
}

void SignWindow::Present(int top, int rows) {
  int y0 = std::max(0, top), y1 = std::min(height_, top + rows);
  if (!ximage_ || y1 <= y0) return;
  if (useShm_) {
    XShmPutImage(dpy_, win_, gc_, ximage_, 0, y0, 0, y0, static_cast<unsigned>(width_),
                 static_cast<unsigned>(y1 - y0), False);
    XFlush(dpy_);
    unsynced_ = true;  // Run() waits for the server before the next tick writes the image
  } else {
    XPutImage(dpy_, win_, gc_, ximage_, 0, y0, 0, y0, static_cast<unsigned>(width_),
              static_cast<unsigned>(y1 - y0));
    XFlush(dpy_);
  }
}

SignWindow::Outcome SignWindow::Run(const Handlers& h) {
  const int xfd = ConnectionNumber(dpy_);
  for (;;) {
    while (XPending(dpy_)) {
      XEvent ev;
      XNextEvent(dpy_, &ev);
      if (ev.type == DestroyNotify && ev.xdestroywindow.window == win_) {
        win_ = 0;
        return Outcome::kWindowGone;
      }
      if (ev.type == DestroyNotify && !options_.fullScreen &&
          ev.xdestroywindow.window == options_.parent)
        return Outcome::kWindowGone;
      if (ev.type == ConfigureNotify && !options_.fullScreen &&
          ev.xconfigure.window == options_.parent &&
          (ev.xconfigure.width != options_.width || ev.xconfigure.height != options_.height)) {
        newWidth = ev.xconfigure.width;
        newHeight = ev.xconfigure.height;
        return Outcome::kHostResized;
      }
      if (ev.type == Expose && ev.xexpose.count == 0) Present(0, height_);
      if (ev.type == KeyPress && h.key) h.key();
      if (ev.type == ButtonPress && h.click) h.click();
      if (ended_) return Outcome::kEnded;
    }
    if (TakeErrors() && !options_.fullScreen && !WindowRect(dpy_, options_.parent))
      return Outcome::kWindowGone;  // the host's window went away under us

    auto now = Clock::now();
    int due = 0;
    auto nextAt = now + std::chrono::seconds(1);
    for (auto& [id, t] : timers_) {
      if (t.next <= now && !due) due = id;
      nextAt = std::min(nextAt, t.next);
    }
    if (due) {
      if (unsynced_) {  // the server has read the shared image before it changes
        XSync(dpy_, False);
        unsynced_ = false;
      }
      Timer& t = timers_[due];
      t.next += t.interval;
      if (now - t.next > t.interval) t.next = now + t.interval;  // fell behind: no burst
      if (h.timer) h.timer(due);
      if (ended_) return Outcome::kEnded;
      continue;
    }
    XFlush(dpy_);
    pollfd fds[2] = {{xfd, POLLIN, 0}, {g_signalPipe[0], POLLIN, 0}};
    int wait = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(nextAt - now).count());
    int r = poll(fds, g_signalPipe[0] >= 0 ? 2 : 1, std::max(0, wait));
    if (r > 0 && g_signalPipe[0] >= 0 && (fds[1].revents & POLLIN)) return Outcome::kTerminated;
    if (r > 0 && (fds[0].revents & (POLLHUP | POLLERR))) return Outcome::kWindowGone;
  }
}

}  // namespace dovorez::x11
