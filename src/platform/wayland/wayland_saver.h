// The Linux saver's way onto Wayland: `dovorez /s` in a session whose
// compositor offers layer-shell runs here, one sign per output; elsewhere
// X11 runs it, and where neither can, one line says why.
#pragma once

#include <optional>
#include <string>

#include "startup/hack_options.h"

namespace dovorez::wayland {

// For the full-screen saver outside XScreenSaver: chooses the display system
// (--backend, $WAYLAND_DISPLAY, what the compositor offers, $DISPLAY). On
// Wayland, runs the saver and returns the exit status; where the saver
// cannot run, says why on stderr and returns 1; nullopt: X11's turn.
std::optional<int> RunSaverIfChosen(const HackOptions& options, const std::string& rawCommandLine,
                                    const std::string& programFolder);

}  // namespace dovorez::wayland
