#include "startup/launch.h"

#include "base/trim.h"

namespace dovorez {

LaunchRequest ReadLaunchRequest(const std::vector<std::string>& args, Env& env) {
  LaunchRequest r;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // XScreenSaver 6 writes its options with two dashes; older ones with one.
    if (a == "-root" || a == "--root") {
      r.onRoot = true;
    } else if ((a == "-window-id" || a == "--window-id") && i + 1 < args.size()) {
      r.windowText = args[++i];
    } else {
      if (!r.commandLine.empty()) r.commandLine += ' ';
      r.commandLine += a;
    }
  }
  r.modeKey = ModeKey(r.commandLine);
  const bool ownModeKey = r.modeKey == "/S" || r.modeKey == "/P" || r.modeKey == "/C";
  // The daemon's variable says where to draw only when no mode of ours was asked for.
  if (!r.windowText && !ownModeKey) {
    if (auto w = env.Variable("XSCREENSAVER_WINDOW"); w && !w->empty()) r.windowText = *w;
  }
  r.boxesAllowed = !r.insideXScreenSaver() && r.modeKey != "/P";
  if (!r.insideXScreenSaver()) {
    if (r.modeKey == "/S")
      r.claim = LaunchRequest::Claim::kSaver;
    else if (r.modeKey == "/C" || r.modeKey.empty())
      r.claim = LaunchRequest::Claim::kSetting;
  }
  return r;
}

LaunchDecision DecideLaunch(const LaunchRequest& request, PlatformFacts facts,
                            const std::function<Result<Settings>()>& loadSettings) {
  LaunchDecision d;
  if (!request.insideXScreenSaver())
    return {DecideStartup(request.commandLine, facts, loadSettings), 0};
  // Inside XScreenSaver the daemon decides what runs: no instance check, and
  // the sign fills the daemon's window whatever the mode key says.
  facts.saverWindowExists = facts.settingsWindowExists = false;
  uint64_t inside = facts.rootWindow;
  if (request.windowText) {
    auto id = ParseWindowHandle(*request.windowText, true);
    if (!id || *id == 0 || !facts.windowRect || !facts.windowRect(*id)) {
      d.startup.mode = Mode::kError;
      d.startup.error = "no window \"" + QuoteForMessage(*request.windowText) +
                        "\" to draw in (expected a window id, decimal or 0x-hex).";
      return d;
    }
    inside = *id;
  }
  const std::optional<Rect> area = facts.windowRect ? facts.windowRect(inside) : std::nullopt;
  const Rect r = area.value_or(Rect{});
  facts.virtualX = facts.virtualY = 0;
  facts.virtualWidth = r.right - r.left;
  facts.virtualHeight = r.bottom - r.top;
  d.startup = DecideStartup("/s", facts, loadSettings);
  d.inside = inside;
  return d;
}

}  // namespace dovorez
