/*
 * Implements the X11 helpers: the display connection, a process-wide error counter, window lookup
 * by name, the monitors' union, dots per inch, a window's root rectangle, window naming and the
 * single-instance selection. The Connection constructor installs RecordError before opening the
 * display, so a failed request only bumps g_errors; callers clear the count with TakeErrors, make
 * the request (with a round trip) and read it again. Owned and Claim run through a ServerGrab,
 * whose lifetime is the grab. The InstanceClaim that Claim returns owns the hidden window that
 * holds the selection.
 */
#include "platform/x11/x11_display.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace dovorez::x11 {
namespace {

// Counts every error reported on any connection since the last TakeErrors, not per Display.
int g_errors = 0;

// Replaces Xlib's default handler, which prints and exits; only the count survives, so which
// request failed is not kept.
int RecordError(Display*, XErrorEvent*) {
  ++g_errors;
  return 0;
}

// Asks for up to 1024 32-bit units (4096 bytes) of _NET_WM_NAME as UTF8_STRING; a name of another
// type or format gives nullopt, not a converted string.
std::optional<std::string> NetWmName(Display* dpy, Window w) {
  Atom name = XInternAtom(dpy, "_NET_WM_NAME", False),
       utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, w, name, 0, 1024, False, utf8, &type, &format, &n, &after, &data) !=
      Success)
    return std::nullopt;
  XPtr<unsigned char> owned(data);
  if (data && type == utf8 && format == 8) return std::string(reinterpret_cast<char*>(data), n);
  return std::nullopt;
}

// _NET_WM_NAME is tried first, then WM_NAME; both comparisons are exact byte matches with no
// trimming or case folding.
bool Named(Display* dpy, Window w, const std::string& want) {
  if (auto n = NetWmName(dpy, w); n && *n == want) return true;
  XTextProperty tp{};
  if (!XGetWMName(dpy, w, &tp)) return false;
  XPtr<unsigned char> owned(tp.value);
  return tp.value && std::string(reinterpret_cast<char*>(tp.value), tp.nitems) == want;
}

}  // namespace

Connection::Connection() {
  XSetErrorHandler(RecordError);
  dpy_ = XOpenDisplay(nullptr);
}

Connection::~Connection() {
  if (dpy_) XCloseDisplay(dpy_);
}

int TakeErrors() {
  int n = g_errors;
  g_errors = 0;
  return n;
}

bool TopLevelWindowNamed(Display* dpy, const std::string& name) {
  Window root, parent, *list = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &list, &n)) return false;
  XPtr<Window> children(list);
  bool found = false;
  // Stops at the first match; a child's own children are queried only when the child itself did
  // not match, so two levels are searched and no deeper.
  for (unsigned i = 0; i < n && !found; ++i) {
    found = Named(dpy, children.get()[i], name);
    // A window manager's frame holds the client one level down.
    Window r2, p2, *innerList = nullptr;
    unsigned m = 0;
    if (!found && XQueryTree(dpy, children.get()[i], &r2, &p2, &innerList, &m)) {
      XPtr<Window> inner(innerList);
      for (unsigned j = 0; j < m && !found; ++j) found = Named(dpy, inner.get()[j], name);
    }
  }
  // Also empties the counter, so a later caller's check does not see BadWindow errors from this
  // search.
  TakeErrors();  // windows may vanish while we look
  return found;
}

// Two monitors, 1920x1080 at (0,0) and 1280x1024 at (1920,0), give {0, 0, 3200, 1080}; a gap
// between monitors stays inside the union.
Rect VirtualScreen(Display* dpy) {
  Rect r{0, 0, DisplayWidth(dpy, DefaultScreen(dpy)), DisplayHeight(dpy, DefaultScreen(dpy))};
  int ev, err;
  if (!XRRQueryExtension(dpy, &ev, &err)) return r;
  struct FreeResources {
    void operator()(XRRScreenResources* r) const { XRRFreeScreenResources(r); }
  };
  struct FreeCrtc {
    void operator()(XRRCrtcInfo* c) const { XRRFreeCrtcInfo(c); }
  };
  std::unique_ptr<XRRScreenResources, FreeResources> res(
      XRRGetScreenResourcesCurrent(dpy, DefaultRootWindow(dpy)));
  if (!res) return r;
  bool any = false;
  Rect u;
  for (int i = 0; i < res->ncrtc; ++i) {
    std::unique_ptr<XRRCrtcInfo, FreeCrtc> c(XRRGetCrtcInfo(dpy, res.get(), res->crtcs[i]));
    // A CRTC with no mode or a zero size is switched off and is skipped; if all are skipped, the
    // core screen size in r is returned.
    if (c && c->mode != None && c->width > 0 && c->height > 0) {
      Rect m{c->x, c->y, c->x + static_cast<int32_t>(c->width),
             c->y + static_cast<int32_t>(c->height)};
      u = any ? Rect{std::min(u.left, m.left), std::min(u.top, m.top), std::max(u.right, m.right),
                     std::max(u.bottom, m.bottom)}
              : m;
      any = true;
    }
  }
  return any ? u : r;
}

// One Xft.dpi value serves both axes; a value atof cannot read, or one that is zero or negative,
// falls through to the physical size. For example, 1920 pixels over 508 mm gives 1920 * 25.4 / 508
// = 96; a screen reporting 0 mm gives 96.0 outright.
double DotsPerInch(Display* dpy, bool horizontal) {
  if (const char* rms = XResourceManagerString(dpy)) {
    XrmInitialize();
    struct DestroyDatabase {
      void operator()(_XrmHashBucketRec* db) const { XrmDestroyDatabase(db); }
    };
    std::unique_ptr<_XrmHashBucketRec, DestroyDatabase> db(XrmGetStringDatabase(rms));
    char* type = nullptr;
    XrmValue value{};
    double dpi = 0;
    if (db && XrmGetResource(db.get(), "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
      dpi = std::atof(value.addr);
    if (dpi > 0) return dpi;
  }
  int s = DefaultScreen(dpy);
  double px = horizontal ? DisplayWidth(dpy, s) : DisplayHeight(dpy, s);
  double mm = horizontal ? DisplayWidthMM(dpy, s) : DisplayHeightMM(dpy, s);
  return mm > 0 ? px * 25.4 / mm : 96.0;
}

std::optional<Rect> WindowRect(Display* dpy, Window w) {
  // Clears older errors so that only failures of these two requests count below.
  TakeErrors();
  XWindowAttributes a{};
  if (!XGetWindowAttributes(dpy, w, &a) || TakeErrors()) return std::nullopt;
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
  if (TakeErrors()) return std::nullopt;
  // The origin is where the window's (0,0) lands on the root, so the border is left out: at
  // (100,50) a 640x480 window gives {100, 50, 740, 530}.
  return Rect{x, y, x + a.width, y + a.height};
}

// Both names are set because Named accepts either, and clients may read only one of them.
void SetWindowName(Display* dpy, Window w, const std::string& name) {
  XStoreName(dpy, w, name.c_str());
  XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False),
                  XInternAtom(dpy, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(name.data()),
                  static_cast<int>(name.size()));
}

ServerGrab::ServerGrab(Display* dpy) : dpy_(dpy) { XGrabServer(dpy_); }

// XSync makes the ungrab reach the server before the caller goes on.
ServerGrab::~ServerGrab() {
  XUngrabServer(dpy_);
  XSync(dpy_, False);
}

bool ServerGrab::Owned(const char* name) const {
  return XGetSelectionOwner(dpy_, XInternAtom(dpy_, name, False)) != None;
}

// The owner is a 1x1 InputOnly window at (-1,-1) with override_redirect, never mapped, so no
// window manager handles it. Ownership is read back after the set; if another client holds the
// selection, the window is destroyed and an empty claim (held() false) is returned.
InstanceClaim ServerGrab::Claim(const char* name) {
  InstanceClaim c;
  XSetWindowAttributes a{};
  a.override_redirect = True;
  Window w = XCreateWindow(dpy_, DefaultRootWindow(dpy_), -1, -1, 1, 1, 0, 0, InputOnly,
                           CopyFromParent, CWOverrideRedirect, &a);
  const Atom atom = XInternAtom(dpy_, name, False);
  XSetSelectionOwner(dpy_, atom, w, CurrentTime);
  if (XGetSelectionOwner(dpy_, atom) == w) {
    c.dpy_ = dpy_;
    c.owner_ = w;
  } else {
    XDestroyWindow(dpy_, w);
  }
  return c;
}

InstanceClaim::InstanceClaim(InstanceClaim&& o) noexcept
    : dpy_(o.dpy_), owner_(std::exchange(o.owner_, 0)) {}

InstanceClaim& InstanceClaim::operator=(InstanceClaim&& o) noexcept {
  if (this != &o) {
    // Destroying the old owner window gives up the selection it held before taking over the other
    // one.
    if (owner_) XDestroyWindow(dpy_, owner_);
    dpy_ = o.dpy_;
    owner_ = std::exchange(o.owner_, 0);
  }
  return *this;
}

InstanceClaim::~InstanceClaim() {
  if (owner_) XDestroyWindow(dpy_, owner_);
}

}  // namespace dovorez::x11
