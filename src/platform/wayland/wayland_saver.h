// The Linux saver's way onto Wayland: `dovorez /s` in a session whose
// compositor offers layer-shell runs here, one sign per output; elsewhere
// X11 runs it, and where neither can, one line says why. The settings window
// comes here only where there is no X display.
#pragma once

#include <optional>
#include <string>

#include "startup/hack_options.h"

namespace dovorez::wayland {

// Outside XScreenSaver, for the mode key `modeKey` ("/S", "/C", "" ...):
// chooses the display system (--backend, $WAYLAND_DISPLAY, what the
// compositor offers, $DISPLAY). On Wayland, runs the saver (or, without an X
// display, the settings window) and returns the exit status; where the saver
// cannot run, says why on stderr and returns 1; nullopt: X11's turn.
std::optional<int> RunIfChosen(const HackOptions& options, const std::string& modeKey,
                               const std::string& rawCommandLine, const std::string& programFolder);

}  // namespace dovorez::wayland
