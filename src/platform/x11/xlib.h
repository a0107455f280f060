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
