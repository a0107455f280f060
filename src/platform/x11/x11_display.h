// X11 basics for the Linux front end: the connection (RAII), the checks start-up
// needs (windows by name, the virtual screen, dots per inch, a window's
// rectangle) and an error handler that records instead of exiting, so that a
// host window vanishing under us ends the program cleanly.
#pragma once

#include "platform/x11/xlib.h"

#include <optional>
#include <string>

#include "startup/startup.h"

namespace dovorez::x11 {

class Connection {
 public:
  Connection();  // opens $DISPLAY; ok() tells whether it worked
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool ok() const { return dpy_ != nullptr; }
  Display* dpy() const { return dpy_; }

 private:
  Display* dpy_ = nullptr;
};

// Errors the server reported since the last call (BadWindow and the like).
int TakeErrors();

// A top-level window with this WM_NAME or _NET_WM_NAME, also one a window
// manager has put inside a frame.
bool TopLevelWindowNamed(Display* dpy, const std::string& name);
// Union of the monitors (XRandR), or the screen when RandR has none.
Rect VirtualScreen(Display* dpy);
// Xft.dpi, else the screen's physical size.
double DotsPerInch(Display* dpy, bool horizontal);
// The window's rectangle in root coordinates, or nullopt when there is none.
std::optional<Rect> WindowRect(Display* dpy, Window w);

// Ownership of an X selection that says "this program runs here in this
// mode". Looking and claiming happen under a server grab, so of two starts a
// few milliseconds apart exactly one wins; the selection goes with the
// process (its owner window dies with the connection).
class InstanceClaim {
 public:
  InstanceClaim() = default;
  ~InstanceClaim();
  InstanceClaim(InstanceClaim&& o) noexcept;
  InstanceClaim& operator=(InstanceClaim&& o) noexcept;
  InstanceClaim(const InstanceClaim&) = delete;
  InstanceClaim& operator=(const InstanceClaim&) = delete;
  bool held() const { return owner_ != 0; }

 private:
  friend class ServerGrab;
  Display* dpy_ = nullptr;
  Window owner_ = 0;
};

// Holds the X server for the few requests that must not interleave with
// another client's.
class ServerGrab {
 public:
  explicit ServerGrab(Display* dpy);
  ~ServerGrab();
  ServerGrab(const ServerGrab&) = delete;
  ServerGrab& operator=(const ServerGrab&) = delete;
  // Whether some client owns the selection `name`.
  bool Owned(const char* name) const;
  // Takes the selection for this process.
  InstanceClaim Claim(const char* name);

 private:
  Display* dpy_;
};

inline constexpr const char* kSaverSelection = "_DOVOREZ_SAVER";
inline constexpr const char* kSettingSelection = "_DOVOREZ_SETTING";

// Names a window as both WM_NAME and _NET_WM_NAME (UTF-8).
void SetWindowName(Display* dpy, Window w, const std::string& name);

}  // namespace dovorez::x11
