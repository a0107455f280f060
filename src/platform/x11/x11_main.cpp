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

void Report(const std::string& text, bool box) {
  std::cerr << "dovorez: " << text << "\n";
  if (box && gtk::Init()) gtk::MessageBoxes().Show(BoxStyle::kStopOk, "DO Vorez", text);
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
      Report(d.error, boxes);
      return 2;
    case Mode::kScreen: {
      x11::InstallTerminationHandlers();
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
      x11::InstallTerminationHandlers();
      x11::WindowSystem windows(dpy);
      auto text = MakeFreeTypeRasteriser();
      run = RunPreview(d.globals, windows, *text);
      break;
    }
    case Mode::kSetting:
      // Nothing in the settings window needs a clean-up (a save replaces the
      // file atomically), so the signals' default action ends it at once,
      // even where a shell started it with SIGINT ignored.
      for (int sig : {SIGTERM, SIGINT, SIGHUP}) std::signal(sig, SIG_DFL);
      if (!gtk::Init()) {
        std::cerr << "dovorez: cannot open the settings window: no display for GTK.\n";
        return 1;
      }
      d.globals.settings = stored;
      return gtk::RunSettingsWindow(d.globals, store);
  }
  if (!run.ok()) {
    Report(run.message(), boxes);
    return 1;
  }
  return 0;
}
