// dovorez on Linux: the screen-saver command line (/s, /p <window>, /c), and
// XScreenSaver's conventions (-root, -window-id <id>, $XSCREENSAVER_WINDOW),
// which are read before the program's own mode key.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "base/env.h"
#include "display/preview_sign.h"
#include "display/screen_sign.h"
#include "platform/freetype/ft_text.h"
#include "platform/gtk/gtk_ui.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_sign_window.h"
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

uint64_t ClockSeed() {
  return static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
         (static_cast<uint64_t>(getpid()) << 32);
}

std::optional<unsigned long> ParseWindowId(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  unsigned long v = std::strtoul(text.c_str(), &end, 0);  // decimal or 0x-hex
  if (errno || *end || v == 0) return std::nullopt;
  return v;
}

// The full-screen sign, in its own window or inside XScreenSaver's.
int RunScreen(Display* dpy, const Globals& g, std::optional<Window> inside) {
  x11::InstallTerminationHandlers();
  gtk::MessageBoxes boxes;
  Messages messages(boxes);
  auto text = MakeFreeTypeRasteriser();
  const SurfaceSize size = InitSurfaceSize(g);
  x11::SignWindowOptions o;
  o.fullScreen = !inside;
  o.parent = inside.value_or(0);
  o.x = inside ? 0 : g.lngFormLeft / g.lngTwipX;
  o.y = inside ? 0 : g.lngFormTop / g.lngTwipY;
  o.width = size.lngScrW;
  o.height = size.lngScrH;
  o.name = kScreenCaption;
  x11::SignWindow window(dpy, o);
  if (!window.status().ok()) {
    std::cerr << "dovorez: cannot show the saver: " << window.status().message() << "\n";
    return 1;
  }
  ScreenSign sign(g, window, *text, DefaultEnv(), messages, {ClockSeed(), !inside, false});
  sign.FormLoad();
  sign.Prepare(window.image());
  window.Show();
  window.Run(
      {[&](int id) { sign.OnTimer(id); }, [&] { sign.OnKeyDown(); }, [&] { sign.OnClick(); }});
  return 0;
}

// The preview inside the host's window, following its size; ends with it.
int RunPreview(Display* dpy, Globals g) {
  x11::InstallTerminationHandlers();
  auto text = MakeFreeTypeRasteriser();
  if (!x11::WindowRect(dpy, static_cast<Window>(g.hwndParent))) {
    std::cerr << "dovorez: the preview window " << g.hwndParent << " does not exist.\n";
    return 1;
  }
  for (;;) {
    const SurfaceSize size = InitSurfaceSize(g);
    if (size.lngScrW <= 0 || size.lngScrH <= 0) return 0;  // nothing to draw in
    x11::SignWindowOptions o;
    o.fullScreen = false;
    o.parent = static_cast<Window>(g.hwndParent);
    o.width = size.lngScrW;
    o.height = size.lngScrH;
    o.name = "preview window";
    x11::SignWindow window(dpy, o);
    if (!window.status().ok()) return 0;  // the host went away meanwhile
    PreviewSign sign(g, window, *text);
    sign.FormLoad();
    sign.Start(window.image());
    window.Show();
    auto outcome = window.Run({[&](int id) { sign.OnTimer(id); }, nullptr, nullptr});
    if (outcome != x11::SignWindow::Outcome::kHostResized) return 0;
    g.lngFormWidth = window.newWidth * g.lngTwipX;
    g.lngFormHeight = window.newHeight * g.lngTwipY;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // XScreenSaver's conventions come first.
  std::optional<std::string> xssWindow;
  bool xssRoot = false;
  std::string raw;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // XScreenSaver 6 writes its options with two dashes; older ones with one.
    if (a == "-root" || a == "--root") {
      xssRoot = true;
    } else if ((a == "-window-id" || a == "--window-id") && i + 1 < argc) {
      xssWindow = argv[++i];
    } else {
      if (!raw.empty()) raw += ' ';
      raw += a;
    }
  }
  const char* envWindow = std::getenv("XSCREENSAVER_WINDOW");
  if (!xssWindow && envWindow && *envWindow) xssWindow = envWindow;
  const bool xss = xssWindow || xssRoot;

  x11::Connection conn;
  if (!conn.ok()) {
    std::cerr << "dovorez: cannot open the X display \""
              << (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") << "\".\n";
    return 1;
  }
  Display* dpy = conn.dpy();

  std::optional<Window> inside;
  if (xss) {
    if (xssWindow) {
      auto id = ParseWindowId(*xssWindow);
      if (!id || !x11::WindowRect(dpy, *id)) {
        std::cerr << "dovorez: no window " << *xssWindow << " to draw in (expected a window id, "
                  << "decimal or 0x-hex).\n";
        return 2;
      }
      inside = static_cast<Window>(*id);
    } else {
      inside = DefaultRootWindow(dpy);
    }
  }

  PlatformFacts facts;
  if (!xss) {
    facts.saverWindowExists = x11::TopLevelWindowNamed(dpy, kScreenCaption);
    facts.settingsWindowExists = x11::TopLevelWindowNamed(dpy, kSettingCaption);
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
  StartupDecision d =
      DecideStartup(xss ? std::string("/s") : raw, facts, [&] { return LoadSettings(store); });
  switch (d.mode) {
    case Mode::kAlreadyRunning:
    case Mode::kNone:
      return 0;
    case Mode::kError:
      std::cerr << "dovorez: " << d.error << "\n";
      return 2;
    case Mode::kScreen:
      return RunScreen(dpy, d.globals, inside);
    case Mode::kPreview:
      return RunPreview(dpy, d.globals);
    case Mode::kSetting:
      if (!gtk::Init()) {
        std::cerr << "dovorez: cannot open the settings window: no display for GTK.\n";
        return 1;
      }
      return gtk::RunSettingsWindow(d.globals, store);
  }
  return 0;
}
