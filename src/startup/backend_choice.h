// Which display system the full-screen saver draws on under Linux: Wayland
// where the compositor offers layer-shell (a surface over every window and
// panel with the keyboard to itself), X11 otherwise; --backend chooses by
// hand. Where neither can host the saver, one line says why and what to use.
#pragma once

#include <cstdint>
#include <string>

#include "startup/hack_options.h"

namespace dovorez {

struct DisplayFacts {
  DisplayBackend requested = DisplayBackend::kAuto;
  bool waylandBuilt = false;      // this program has its Wayland window
  bool waylandConnected = false;  // a compositor answered on $WAYLAND_DISPLAY
  bool layerShell = false;        // ...and offers wlr-layer-shell
  bool xDisplay = false;          // $DISPLAY names an X display
  bool waylandNamed = false;      // $WAYLAND_DISPLAY is set (answered or not)
};

struct BackendChoice {
  enum class Kind : uint8_t { kX11, kWayland, kRefuse };
  Kind kind = Kind::kX11;
  std::string reason;  // kRefuse: the line for stderr, without the program's name
};

BackendChoice ChooseSaverBackend(const DisplayFacts& facts);

// The settings window is GTK's, which picks its own display backend; the X
// connection only serves the single-instance check. Without an X display
// (and not told to use X11) it opens on a Wayland compositor that answered.
bool SettingsWindowOnWaylandAlone(const DisplayFacts& facts);

}  // namespace dovorez
