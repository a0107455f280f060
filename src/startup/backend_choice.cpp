/*
 * Picks the saver's display backend from facts gathered about the session. An explicit request is
 * either honoured or refused with a message. Auto prefers Wayland with layer-shell, falls back to
 * X11, and refuses only when neither can cover the screen.
 */
#include "startup/backend_choice.h"

namespace dovorez {
namespace {

constexpr const char kUseInstead[] =
    "use a compositor that offers it (sway or another wlroots compositor, KDE Plasma) "
    "or an X11 session";

}  // namespace

BackendChoice ChooseSaverBackend(const DisplayFacts& f) {
  using Kind = BackendChoice::Kind;
  switch (f.requested) {
    case DisplayBackend::kX11:
      return {Kind::kX11, {}};
    case DisplayBackend::kWayland:
      if (!f.waylandBuilt)
        return {Kind::kRefuse,
                "this dovorez was built without Wayland support; use --backend x11."};
      if (!f.waylandConnected)
        return {Kind::kRefuse, "cannot connect to a Wayland compositor ($WAYLAND_DISPLAY)."};
      if (!f.layerShell)
        return {Kind::kRefuse,
                std::string("the Wayland compositor does not offer layer-shell "
                            "(wlr-layer-shell-unstable-v1), which the saver needs to cover "
                            "the screen; ") +
                    kUseInstead + "."};
      return {Kind::kWayland, {}};
    case DisplayBackend::kAuto:
      break;
  }
  // Under auto, a working Wayland with layer-shell wins over X11.
  if (f.waylandBuilt && f.waylandConnected && f.layerShell) return {Kind::kWayland, {}};
  // A named but silent Wayland display, with no X display either, gets its own message.
  if (!f.xDisplay && f.waylandBuilt && f.waylandNamed && !f.waylandConnected)
    return {Kind::kRefuse,
            "no Wayland compositor answers on $WAYLAND_DISPLAY and there is no X display "
            "($DISPLAY) either; start the saver from inside a desktop session (sway, KDE "
            "Plasma or an X11 session)."};
  // X11 is chosen whenever an X display exists, and also when no Wayland connection was made at
  // all.
  if (f.xDisplay || !f.waylandConnected) return {Kind::kX11, {}};
  // What remains is a connected Wayland without layer-shell and no X display.
  return {Kind::kRefuse,
          std::string("the Wayland compositor does not offer layer-shell "
                      "(wlr-layer-shell-unstable-v1), which the saver needs to cover the "
                      "screen, and there is no X display ($DISPLAY) to use instead; ") +
              kUseInstead + "."};
}

bool SettingsWindowOnWaylandAlone(const DisplayFacts& f) {
  // True unless X11 was requested, when a Wayland connection is all the session offers.
  return f.requested != DisplayBackend::kX11 && f.waylandBuilt && f.waylandConnected && !f.xDisplay;
}

}  // namespace dovorez
