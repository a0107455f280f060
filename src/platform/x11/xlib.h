// Every Xlib header this front end uses, in one place. Xlib defines the macro
// "Status" (as int), which would rename the core's Status type; it is undone
// here, after the last X header has used it.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>

#undef Status

#include <memory>

namespace dovorez::x11 {

// Memory Xlib hands out (property data, window lists), freed with XFree on
// every path.
struct XFreeDeleter {
  void operator()(void* p) const {
    if (p) XFree(p);
  }
};
template <typename T>
using XPtr = std::unique_ptr<T, XFreeDeleter>;

}  // namespace dovorez::x11
