/*
 * Provides the termination signalling and the X11 sign window. SIGTERM, SIGINT and SIGHUP set a
 * flag and write a byte to a non-blocking pipe, which WaitUntil polls beside the X connection. A
 * SignWindow is either an override-redirect window on the root (full screen, with grabs and a
 * blank cursor) or a child of a host window that gets no input. It draws from a 32-bit image kept
 * in a MIT-SHM segment or in a vector. Each tick writes pixels, calls PresentRect or ScrollRows
 * and then WaitUntil. unsynced_ links a shared-memory put to the Sync in WaitUntil or Resize, so
 * the image is not overwritten while the server may still read it.
 */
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

// The one process-wide piece of state here: a signal handler can reach
// nothing else. Written only by the handler, read by the loops that wait.
int g_signalPipe[2] = {-1, -1};
// Set by the handler and tested by TerminationRequested, so a signal that arrives between polls is
// still seen.
volatile sig_atomic_t g_terminated = 0;

// The byte wakes a poll in WaitUntil; if the pipe is full, the non-blocking write fails, but the
// flag is already set, so the result is ignored.
void OnSignal(int) {
  g_terminated = 1;
  if (g_signalPipe[1] >= 0) {
    char c = 1;
    [[maybe_unused]] ssize_t n = write(g_signalPipe[1], &c, 1);
  }
}

}  // namespace

void InstallTerminationHandlers() {
  // The pipe is made once; later calls only install the handlers again. If pipe() fails, the ends
  // stay -1 and only the flag reports a signal.
  if (g_signalPipe[0] < 0 && pipe(g_signalPipe) == 0) {
    // Non-blocking so the handler can never block on a full pipe; close-on-exec keeps both ends
    // out of programs this process starts.
    for (int fd : g_signalPipe) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    for (int fd : g_signalPipe) fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  // sa_flags is left zero, so a blocking call that these signals interrupt returns EINTR instead
  // of restarting.
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

int TerminationPipe() { return g_signalPipe[0]; }
bool TerminationRequested() { return g_terminated != 0; }

Result<std::unique_ptr<dovorez::SignWindow>> WindowSystem::OpenSignWindow(
    const SignWindowSpec& spec) {
  // A constructor failure is carried in the window's status; the window is then destroyed when
  // this returns.
  auto window = std::make_unique<SignWindow>(dpy_, spec);
  if (!window->status().ok()) return window->status();
  return std::unique_ptr<dovorez::SignWindow>(std::move(window));
}

SignWindow::SignWindow(Display* dpy, const SignWindowSpec& spec)
    : dpy_(dpy), parent_(static_cast<Window>(spec.parent)) {
  const Placement& o = spec.placement;
  width_ = o.width;
  height_ = o.height;
  // Sizes are refused before any X request, with a message such as "the window would be 0x768
  // pixels".
  if (width_ <= 0 || height_ <= 0 || width_ > 32767 || height_ > 32767) {
    status_ = Status::Error("the window would be " + std::to_string(width_) + "x" +
                            std::to_string(height_) + " pixels");
    return;
  }
  const int screen = DefaultScreen(dpy_);
  Visual* visual = DefaultVisual(dpy_, screen);
  // The masks are required so the image's 32-bit pixels go to the screen as they are, with no
  // colour conversion.
  if (DefaultDepth(dpy_, screen) < 24 || visual->red_mask != 0xFF0000 ||
      visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
    status_ = Status::Error("the X server's default visual is not 24-bit true colour");
    return;
  }
  XSetWindowAttributes a{};
  a.background_pixel = BlackPixel(dpy_, screen);
  unsigned long mask = CWBackPixel | CWEventMask;
  Window parent = fullScreen() ? RootWindow(dpy_, screen) : parent_;
  if (fullScreen()) {
    // override_redirect keeps a window manager from framing or moving the full-screen window.
    a.override_redirect = True;
    a.event_mask = KeyPressMask | ButtonPressMask | StructureNotifyMask | ExposureMask;
    mask |= CWOverrideRedirect;
  } else {
    a.event_mask = StructureNotifyMask | ExposureMask;  // input goes to the host
  }
  // Errors are cleared here and XSync forces those of XCreateWindow to arrive before the count is
  // checked.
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
  SetWindowName(dpy_, win_, spec.caption);
  if (fullScreen()) {
    // A monitor plugged in or a new resolution: the saver follows the screen.
    screen_ = VirtualScreen(dpy_);
    int errorBase = 0;
    if (XRRQueryExtension(dpy_, &randrEventBase_, &errorBase))
      XRRSelectInput(dpy_, RootWindow(dpy_, screen),
                     RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask);
    else
      randrEventBase_ = -1;
    // ConfigureNotify on the root still reports a screen size change when RandR is missing.
    XSelectInput(dpy_, RootWindow(dpy_, screen), StructureNotifyMask);
  } else {
    // Watching the host brings its DestroyNotify and ConfigureNotify to this connection; the
    // host's size becomes the baseline for kResized.
    XSelectInput(dpy_, parent_, StructureNotifyMask);
    if (auto r = WindowRect(dpy_, parent_)) {
      hostWidth_ = r->right - r->left;
      hostHeight_ = r->bottom - r->top;
    }
  }
  gc_ = XCreateGC(dpy_, win_, 0, nullptr);
  if (fullScreen()) {
    char none = 0;
    // A 1x1 zero bitmap serves as both the source and the mask, so the cursor draws nothing; the
    // pixmap can be freed once the cursor exists.
    Pixmap empty = XCreateBitmapFromData(dpy_, win_, &none, 1, 1);
    XColor black{};
    blank_ = XCreatePixmapCursor(dpy_, empty, empty, &black, &black, 0, 0);
    XFreePixmap(dpy_, empty);
    XDefineCursor(dpy_, win_, blank_);
  }
  // On failure win_ stays set, so the destructor still destroys the window.
  if (!CreateImage()) {
    status_ = Status::Error("cannot create the window's image");
    return;
  }
  // Drops errors from naming, selecting input and the cursor, which do not stop the window.
  TakeErrors();
}

void SignWindow::Show() {
  if (!win_) return;
  XMapRaised(dpy_, win_);
  // The sync makes the window mapped before the grabs, which fail on an unviewable window.
  XSync(dpy_, False);
  if (fullScreen()) {
    // Keys and clicks must reach the saver whatever had the focus before.
    for (int i = 0; i < 50; ++i) {
      if (XGrabKeyboard(dpy_, win_, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess)
        break;
      usleep(20000);
    }
    // The pointer grab is made once, with the blank cursor, and its result is not checked.
    XGrabPointer(dpy_, win_, True, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, blank_,
                 CurrentTime);
  }
  TakeErrors();
}

SignWindow::~SignWindow() {
  // The image goes first so that the shared segment is detached while the connection is still in
  // use.
  DestroyImage();
  if (gc_) XFreeGC(dpy_, gc_);
  if (win_) {
    XUngrabPointer(dpy_, CurrentTime);
    XUngrabKeyboard(dpy_, CurrentTime);
    XDestroyWindow(dpy_, win_);
  }
  if (blank_) XFreeCursor(dpy_, blank_);
  // Pushes the ungrabs and destruction to the server; errors from a window the server already
  // destroyed are discarded.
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
  // Shared memory is tried only for a display name beginning with ':', meaning a local server.
  bool local = name && name[0] == ':';
  if (local && XShmQueryVersion(dpy_, &major, &minor, &pixmaps)) {
    ximage_ = XShmCreateImage(dpy_, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &shm_,
                              static_cast<unsigned>(width_), static_cast<unsigned>(height_));
    // The image must be 32 bits per pixel, LSB first, with rows exactly width*4 bytes, so pixels_
    // can be a packed array: width 1920 gives 7680 bytes a row, and 1080 rows need 8294400 bytes.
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
          // An error from XShmAttach shows up only after the sync; the segment is then detached
          // and the vector path is used.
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
      // data is cleared so XDestroyImage frees only the XImage, not a segment it did not allocate.
      ximage_->data = nullptr;
      XDestroyImage(ximage_);
      ximage_ = nullptr;
    }
  }
  // The fallback image lives in a vector of width*height pixels, with a row pad of 32 bits and
  // rows of width*4 bytes.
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
    // The sync makes the server detach before this process does, so the server never reads a
    // segment that is gone.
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
  // Returns the pointer's position on the root, not relative to this window.
  XQueryPointer(dpy_, DefaultRootWindow(dpy_), &root, &child, &rx, &ry, &wx, &wy, &mask);
  return {rx, ry};
}

void SignWindow::PresentRect(int x, int y, int width, int height) {
  // Clipped to the image: x = -10, width = 50 on a 100-pixel image gives x0 = 0, x1 = 40; an empty
  // result sends nothing.
  const int x0 = std::max(0, x), x1 = std::min(width_, x + width);
  const int y0 = std::max(0, y), y1 = std::min(height_, y + height);
  if (!ximage_ || x1 <= x0 || y1 <= y0) return;
  // Sent with the next flush, in one piece with the tick's other requests.
  if (useShm_) {
    XShmPutImage(dpy_, win_, gc_, ximage_, x0, y0, x0, y0, static_cast<unsigned>(x1 - x0),
                 static_cast<unsigned>(y1 - y0), False);
    unsynced_ = true;  // WaitUntil waits for the server before the next tick writes the image
  } else {
    XPutImage(dpy_, win_, gc_, ximage_, x0, y0, x0, y0, static_cast<unsigned>(x1 - x0),
              static_cast<unsigned>(y1 - y0));
  }
}

// Moves the rows left by shift pixels, from x = shift to x = 0; the width is clamped to width_ -
// shift: with width_ 800, shift 4 and width 800, w is 796. A source that is covered produces
// GraphicsExpose, which Translate reports as kExposed.
void SignWindow::ScrollRows(int top, int rows, int shift, int width) {
  const int y0 = std::max(0, top), y1 = std::min(height_, top + rows);
  const int w = std::min(width, width_ - shift);
  if (!win_ || y1 <= y0 || w <= 0 || shift < 0) return;
  XCopyArea(dpy_, win_, win_, gc_, shift, y0, static_cast<unsigned>(w),
            static_cast<unsigned>(y1 - y0), 0, y0);
}

bool SignWindow::Resize(const Placement& p) {
  // The server must have finished reading the old shared image before it is detached.
  Sync();
  DestroyImage();
  width_ = p.width;
  height_ = p.height;
  // A full-screen window also moves, since the union's origin can change; an embedded window keeps
  // its place in the host.
  if (fullScreen())
    XMoveResizeWindow(dpy_, win_, p.x, p.y, static_cast<unsigned>(width_),
                      static_cast<unsigned>(height_));
  else
    XResizeWindow(dpy_, win_, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
  return CreateImage();
}

void SignWindow::Sync() {
  if (!unsynced_) return;
  XSync(dpy_, False);
  unsynced_ = false;
}

// steady_clock, so a change of the wall clock does not move deadlines.
int64_t SignWindow::NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::optional<WindowEvent> SignWindow::Translate(const XEvent& ev) {
  using Kind = WindowEvent::Kind;
  const Window root = DefaultRootWindow(dpy_);
  switch (ev.type) {
    case DestroyNotify:
      if (ev.xdestroywindow.window == win_) {
        // Clearing win_ makes later calls skip the window and keeps the destructor from destroying
        // it again.
        win_ = 0;
        return WindowEvent{Kind::kHostGone, {}};
      }
      if (!fullScreen() && ev.xdestroywindow.window == parent_)
        return WindowEvent{Kind::kHostGone, {}};
      return std::nullopt;
    case ConfigureNotify:
      if (!fullScreen() && ev.xconfigure.window == parent_ &&
          (ev.xconfigure.width != hostWidth_ || ev.xconfigure.height != hostHeight_)) {
        hostWidth_ = ev.xconfigure.width;
        hostHeight_ = ev.xconfigure.height;
        return WindowEvent{Kind::kResized, {0, 0, hostWidth_, hostHeight_}};
      }
      break;
    case Expose:
      // count 0 marks the last event of a series, so one series gives one kExposed.
      if (ev.xexpose.count == 0) return WindowEvent{Kind::kExposed, {}};
      return std::nullopt;
    case GraphicsExpose:
      // A scroll copied from a part of the window the screen does not hold
      // (covered): what it copied there is not the picture.
      if (ev.xgraphicsexpose.count == 0) return WindowEvent{Kind::kExposed, {}};
      return std::nullopt;
    case KeyPress:
      return WindowEvent{Kind::kKey, {}};
    case ButtonPress:
      return WindowEvent{Kind::kClick, {}};
  }
  if (fullScreen() &&
      ((ev.type == ConfigureNotify && ev.xconfigure.window == root) ||
       (randrEventBase_ >= 0 && (ev.type == randrEventBase_ + RRScreenChangeNotify ||
                                 ev.type == randrEventBase_ + RRNotify)))) {
    // Updates Xlib's idea of the screen size, so the fallback in VirtualScreen sees the new size.
    XRRUpdateConfiguration(const_cast<XEvent*>(&ev));
    const Rect now = VirtualScreen(dpy_);
    // One change can bring several notifications; only the first that changes the union gives
    // kResized.
    if (now == screen_) return std::nullopt;
    screen_ = now;
    return WindowEvent{Kind::kResized,
                       {now.left, now.top, now.right - now.left, now.bottom - now.top}};
  }
  return std::nullopt;
}

WindowEvent SignWindow::WaitUntil(int64_t deadlineMs) {
  using Kind = WindowEvent::Kind;
  const int xfd = ConnectionNumber(dpy_);
  const int sfd = TerminationPipe();
  for (;;) {
    // Termination is checked before events, so a signal wins over queued input.
    if (TerminationRequested()) return {Kind::kEnd, {}};
    while (XPending(dpy_)) {
      XEvent ev;
      XNextEvent(dpy_, &ev);
      if (auto event = Translate(ev)) return *event;
    }
    // Any error since the last drain makes an embedded window check whether its host still exists.
    if (TakeErrors() && !fullScreen() && !WindowRect(dpy_, parent_))
      return {Kind::kHostGone, {}};  // the host's window went away under us
    const int64_t now = NowMs();
    if (now >= deadlineMs) {
      Sync();  // the server has read the shared image before the next tick writes it
      return {Kind::kDeadline, {}};
    }
    XFlush(dpy_);
    pollfd fds[2] = {{xfd, POLLIN, 0}, {sfd, POLLIN, 0}};
    // A deadline 16 ms away polls for 16 ms; one an hour away polls for 60000 ms and then loops to
    // check again.
    const int r =
        poll(fds, sfd >= 0 ? 2 : 1, static_cast<int>(std::min<int64_t>(deadlineMs - now, 60000)));
    // A hang-up or error on the X socket means the server connection is gone.
    if (r > 0 && (fds[0].revents & (POLLHUP | POLLERR)))
      return {Kind::kEnd, {}};  // the display closed
  }
}

}  // namespace dovorez::x11
