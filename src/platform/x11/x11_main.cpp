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
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_sign_window.h"
#include "startup/hack_options.h"
#include "startup/keyfile_store.h"

using namespace dovorez;

namespace {

std::string ProgramFolder(const char* argv0) {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string path = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(argv0);
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::optional<unsigned long> ParseWindowId(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  unsigned long v = std::strtoul(text.c_str(), &end, 0);  // decimal or 0x-hex
  if (errno || *end || v == 0) return std::nullopt;
  return v;
}

// The mode key as start-up reads it: the first two characters after leading
// spaces, upper-cased.
std::string ModeKey(std::string_view raw) {
  std::string key(Trim(raw).substr(0, 2));
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

// A problem that stops a start: always on stderr; in a box too where a
// person is looking, unless GTK cannot draw one readably. The box closes at
// the termination signals like every wait of the program.
void Report(const std::string& text, bool box) {
  std::cerr << "dovorez: " << text << "\n";
  if (!box || x11::TerminationRequested()) return;
  if (const Status gui = gtk::Init(); !gui.ok()) {
    std::cerr << "dovorez: no box shown: " << gui.message() << ".\n";
    return;
  }
  gtk::MessageBoxes(x11::TerminationPipe()).Show(BoxStyle::kStopOk, "DO Vorez", text);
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
  // XScreenSaver's conventions come first.
  std::optional<std::string> xssWindow;
  bool xssRoot = false;
  std::string raw;
  const std::vector<std::string>& args = opts.rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // XScreenSaver 6 writes its options with two dashes; older ones with one.
    if (a == "-root" || a == "--root") {
      xssRoot = true;
    } else if ((a == "-window-id" || a == "--window-id") && i + 1 < args.size()) {
      xssWindow = args[++i];
    } else {
      if (!raw.empty()) raw += ' ';
      raw += a;
    }
  }
  const std::string key = ModeKey(raw);
  const bool modeKey = key == "/S" || key == "/P" || key == "/C";
  // The daemon's variable says where to draw only when no mode of our own was asked for.
  const char* envWindow = std::getenv("XSCREENSAVER_WINDOW");
  if (!xssWindow && !modeKey && envWindow && *envWindow) xssWindow = envWindow;
  const bool xss = xssWindow || xssRoot;
  const bool boxes = !xss && key != "/P";

  x11::Connection conn;
  if (!conn.ok()) {
    std::cerr << "dovorez: cannot open the X display \""
              << QuoteForMessage(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") << "\".\n";
    return 1;
  }
  Display* dpy = conn.dpy();

  std::optional<Window> inside;
  if (xss) {
    if (xssWindow) {
      auto id = ParseWindowId(*xssWindow);
      if (!id || !x11::WindowRect(dpy, *id)) {
        std::cerr << "dovorez: no window " << QuoteForMessage(*xssWindow)
                  << " to draw in (expected a window id, decimal or 0x-hex).\n";
        return 2;
      }
      inside = static_cast<Window>(*id);
    } else {
      inside = DefaultRootWindow(dpy);
    }
  }

  PlatformFacts facts;
  x11::InstanceClaim claim;
  if (!xss) {  // inside XScreenSaver the daemon decides what runs
    x11::ServerGrab grab(dpy);
    facts.saverWindowExists =
        x11::TopLevelWindowNamed(dpy, kScreenCaption) || grab.Owned(x11::kSaverSelection);
    facts.settingsWindowExists =
        x11::TopLevelWindowNamed(dpy, kSettingCaption) || grab.Owned(x11::kSettingSelection);
    if (!facts.saverWindowExists && !facts.settingsWindowExists &&
        (key == "/S" || key == "/C" || key.empty()))
      claim = grab.Claim(key == "/S" ? x11::kSaverSelection : x11::kSettingSelection);
  }
  Rect screen = inside ? x11::WindowRect(dpy, *inside).value_or(Rect{}) : x11::VirtualScreen(dpy);
  if (inside) screen = {0, 0, screen.right - screen.left, screen.bottom - screen.top};
  facts.virtualX = screen.left;
  facts.virtualY = screen.top;
  facts.virtualWidth = screen.right - screen.left;
  facts.virtualHeight = screen.bottom - screen.top;
  facts.dpiX = x11::DotsPerInch(dpy, true);
  facts.dpiY = x11::DotsPerInch(dpy, false);
  facts.programFolder = ProgramFolder(argv[0]);
  facts.pathSeparator = '/';
  facts.hexHandles = true;
  facts.windowRect = [dpy](uint64_t h) { return x11::WindowRect(dpy, static_cast<Window>(h)); };

  KeyFileStore store(DefaultEnv(), DefaultKeyFilePath());
  Settings stored;  // what the settings window shows and saves: never this run's options
  StartupDecision d = DecideStartup(xss ? std::string("/s") : raw, facts, [&] {
    Result<Settings> s = LoadSettings(store);
    if (s.ok()) stored = s.value();
    return s.ok() ? Result<Settings>(ApplyOverrides(stored, opts.overrides)) : s;
  });
  Status run;
  switch (d.mode) {
    case Mode::kAlreadyRunning:
      return 0;
    case Mode::kNone:
      // As the screen-saver command line says, an unknown mode does nothing;
      // a person who mistyped an option is told why nothing happened.
      std::cerr << "dovorez: nothing to do for \"" << QuoteForMessage(raw)
                << "\" (see dovorez --help).\n";
      return 0;
    case Mode::kError:
      Report(d.error, boxes);
      return 2;
    case Mode::kScreen: {
      // Inside XScreenSaver no box may cover the daemon's screen or its lock
      // dialog: a problem goes to stderr, which the daemon logs.
      gtk::MessageBoxes gtkBoxes(x11::TerminationPipe());
      StreamBoxes stderrBoxes(std::cerr);
      Messages messages(xss ? static_cast<MessageBoxHost&>(stderrBoxes) : gtkBoxes);
      x11::WindowSystem windows(dpy);
      auto text = MakeFreeTypeRasteriser();
      run = RunScreen(d.globals, windows, *text, DefaultEnv(), messages, inside.value_or(0));
      break;
    }
    case Mode::kPreview: {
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
      if (const Status gui = gtk::Init(); !gui.ok()) {
        std::cerr << "dovorez: cannot open the settings window: " << gui.message() << ".\n";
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
