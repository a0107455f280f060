// Provides dovorez on Linux: the screen-saver command line (/s, /p <window>,
// /c), XScreenSaver's conventions (-root, -window-id <id>, and
// $XSCREENSAVER_WINDOW when no mode key is given) and the options of
// XScreenSaver's settings page (--file, --speed, ..., --help, --version). It gathers the display's
// facts, decides the mode and hands over to the shared runners or the GTK
// settings window. Problems that stop a start go to stderr and, where a person
// is looking (not inside XScreenSaver, not in a host's preview), to a box.
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/trim.h"
#include "display/sign_run.h"
#include "platform/freetype/ft_text.h"
#include "platform/gtk/gtk_ui.h"
#include "platform/wayland/wayland_saver.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_sign_window.h"
#include "startup/hack_options.h"
#include "startup/keyfile_store.h"
#include "startup/launch.h"

using namespace dovorez;

namespace {

std::string ProgramFolder(const char* argv0) {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string path = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(argv0);
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
  // The options of XScreenSaver's settings page replace stored settings for this run only.
  const HackOptions opts = ParseHackOptions({argv + 1, argv + argc});
  if (opts.help || opts.version) {
    std::cout << (opts.help ? HackUsage(DefaultKeyFilePath()) : HackVersion());
    return 0;
  }
  for (const auto& m : opts.messages) std::cerr << "dovorez: " << m << "\n";
  // From here on SIGTERM, SIGINT and SIGHUP end every wait, a box's too,
  // whatever the process was started with (a shell's background job ignores
  // SIGINT, nohup SIGHUP).
  x11::InstallTerminationHandlers();
  const LaunchRequest request = ReadLaunchRequest(opts.rest, DefaultEnv());
  const bool xss = request.insideXScreenSaver();
  const bool boxes = request.boxesAllowed;

  // The full-screen saver (and, without X, the settings window) may belong to a Wayland compositor.
  if (!xss)
    if (auto status = wayland::RunIfChosen(opts, request.modeKey, request.commandLine,
                                           ProgramFolder(argv[0])))
      return *status;

  x11::Connection conn;
  if (!conn.ok()) {
    std::cerr << "dovorez: cannot open the X display \""
              << QuoteForMessage(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") << "\".\n";
    return 1;
  }
  Display* dpy = conn.dpy();

  PlatformFacts facts;
  const Rect screen = x11::VirtualScreen(dpy);
  facts.virtualX = screen.left;
  facts.virtualY = screen.top;
  facts.virtualWidth = screen.right - screen.left;
  facts.virtualHeight = screen.bottom - screen.top;
  facts.dpiX = x11::DotsPerInch(dpy, true);
  facts.dpiY = x11::DotsPerInch(dpy, false);
  facts.programFolder = ProgramFolder(argv[0]);
  facts.pathSeparator = '/';
  facts.hexHandles = true;
  facts.rootWindow = DefaultRootWindow(dpy);
  facts.windowRect = [dpy](uint64_t h) { return x11::WindowRect(dpy, static_cast<Window>(h)); };

  // Looking for a running copy and claiming this start's place happen under
  // one server grab, so of two starts a few milliseconds apart exactly one wins.
  x11::InstanceClaim claim;
  std::optional<x11::ServerGrab> grab;
  if (!xss) {
    grab.emplace(dpy);
    facts.saverWindowExists =
        x11::TopLevelWindowNamed(dpy, kScreenCaption) || grab->Owned(x11::kSaverSelection);
    facts.settingsWindowExists =
        x11::TopLevelWindowNamed(dpy, kSettingCaption) || grab->Owned(x11::kSettingSelection);
    if (!facts.saverWindowExists && !facts.settingsWindowExists &&
        request.claim != LaunchRequest::Claim::kNone)
      claim = grab->Claim(request.claim == LaunchRequest::Claim::kSaver ? x11::kSaverSelection
                                                                        : x11::kSettingSelection);
    grab.reset();
  }

  KeyFileStore store(DefaultEnv(), DefaultKeyFilePath());
  Settings stored;  // what the settings window shows and saves: never this run's options
  const LaunchDecision launch = DecideLaunch(request, facts, [&] {
    Result<Settings> s = LoadSettings(store);
    if (s.ok()) stored = s.value();
    return s.ok() ? Result<Settings>(ApplyOverrides(stored, opts.overrides)) : s;
  });
  StartupDecision d = launch.startup;
  Status run;
  switch (d.mode) {
    case Mode::kAlreadyRunning:
      return 0;
    case Mode::kNone:
      // As the screen-saver command line says, an unknown mode does nothing;
      // a person who mistyped an option is told why nothing happened.
      std::cerr << "dovorez: nothing to do for \"" << QuoteForMessage(request.commandLine)
                << "\" (see dovorez --help).\n";
      return 0;
    case Mode::kError:
      gtk::ReportStartProblem(d.error, boxes, x11::TerminationPipe());
      return 2;
    case Mode::kScreen: {
      // Inside XScreenSaver no box may cover the daemon's screen or its lock
      // dialog: a problem goes to stderr, which the daemon logs.
      gtk::MessageBoxes gtkBoxes(x11::TerminationPipe());
      StreamBoxes stderrBoxes(std::cerr);
      Messages messages(xss ? static_cast<MessageBoxHost&>(stderrBoxes) : gtkBoxes);
      x11::WindowSystem windows(dpy);
      auto text = MakeFreeTypeRasteriser();
      run = RunScreen(d.globals, windows, *text, DefaultEnv(), messages, launch.inside);
      break;
    }
    case Mode::kPreview: {
      x11::WindowSystem windows(dpy);
      auto text = MakeFreeTypeRasteriser();
      run = RunPreview(d.globals, windows, *text);
      break;
    }
    case Mode::kSetting:
      return gtk::RunSettingsMode(d.globals, stored, store);
  }
  if (!run.ok()) {
    gtk::ReportStartProblem(run.message(), boxes, x11::TerminationPipe());
    return 1;
  }
  return 0;
}
