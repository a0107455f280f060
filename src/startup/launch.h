// The Linux front end's start, before the screen-saver command line:
// XScreenSaver's conventions (-root, -window-id ID, and $XSCREENSAVER_WINDOW
// when no mode key of ours is given), which window the sign fills, whether a
// message box may be shown, and which single-instance claim the start takes.
// Pure functions, so that every start a host or a person may make is decided
// by a table-tested rule, not by the platform's main.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/env.h"
#include "startup/startup.h"

namespace dovorez {

// What the arguments (after the options of XScreenSaver's settings page)
// and the environment ask for.
struct LaunchRequest {
  // The screen-saver command line: the arguments that are not XScreenSaver's,
  // joined by spaces.
  std::string commandLine;
  std::string modeKey;  // ModeKey(commandLine)
  // Inside XScreenSaver: the daemon's window (-window-id, or the variable
  // when no mode key of ours was given), or the root window (-root).
  std::optional<std::string> windowText;
  bool onRoot = false;
  bool insideXScreenSaver() const { return onRoot || windowText.has_value(); }
  // A person is looking: not inside XScreenSaver (whose screen and lock
  // dialog no box may cover) and not in a host's preview.
  bool boxesAllowed = false;
  // Which "this program runs here" claim the start takes: the saver's, the
  // settings window's, or none (a preview, XScreenSaver's hack, an unknown key).
  enum class Claim : uint8_t { kNone, kSaver, kSetting };
  Claim claim = Claim::kNone;
};

LaunchRequest ReadLaunchRequest(const std::vector<std::string>& args, Env& env);

struct LaunchDecision {
  StartupDecision startup;
  // The window the full-screen sign fills (XScreenSaver's), 0: one of its own.
  uint64_t inside = 0;
  // For Mode::kError: the exit status (2, a command line that cannot be run).
};

// Facts: the platform's; for XScreenSaver's window, `windowRect` says
// whether it exists and how large it is, and `rootWindow` names the root.
LaunchDecision DecideLaunch(const LaunchRequest& request, PlatformFacts facts,
                            const std::function<Result<Settings>()>& loadSettings);

}  // namespace dovorez
