#include "platform/wayland/wayland_saver.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "base/env.h"
#include "base/random.h"
#include "display/screen_sign.h"
#include "display/sign_set_run.h"
#include "platform/freetype/ft_text.h"
#include "platform/gtk/gtk_ui.h"
#include "platform/wayland/layer_surfaces.h"
#include "platform/x11/x11_sign_window.h"
#include "startup/backend_choice.h"
#include "startup/keyfile_store.h"

namespace dovorez::wayland {
namespace {

// One saver or settings window per Wayland session, as under X11: a lock on
// a file in the session's runtime folder, held while it runs (the lock goes
// with the process, however it ends). Without a runtime folder there is
// nothing to check.
class InstanceLock {
 public:
  InstanceLock() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (!runtime || !*runtime) return;
    std::string name = display && *display ? display : "wayland-0";
    for (char& c : name)
      if (c == '/') c = '_';
    fd_ = open((std::string(runtime) + "/dovorez-saver-" + name + ".lock").c_str(),
               O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      close(fd_);
      fd_ = -1;
      held_elsewhere_ = true;
    }
  }
  ~InstanceLock() {
    if (fd_ >= 0) close(fd_);
  }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  bool heldElsewhere() const { return held_elsewhere_; }

 private:
  int fd_ = -1;
  bool held_elsewhere_ = false;
};

// The saver's sign on one output, with the output's own size and scale: the
// sign keeps a reference to its globals, so they live beside it.
class OutputSign : public Sign {
 public:
  OutputSign(Globals g, SignHost& host, TextRasteriser& text, Env& env, Messages& messages,
             ScreenOptions options)
      : g_(std::move(g)), sign_(g_, host, text, env, messages, options) {}
  Placement placement() const override { return sign_.placement(); }
  int Start(PixelView image) override { return sign_.Start(image); }
  int Tick() override { return sign_.Tick(); }
  bool Input(SignInput input) override { return sign_.Input(input); }
  void Reshape(int width, int height) override { sign_.Reshape(width, height); }
  void Repaint() override { sign_.Repaint(); }

 private:
  Globals g_;
  ScreenSign sign_;
};

// The start-up globals for an output of `width` x `height` pixels at
// `scale`: 96 dots per inch times the scale, as a desktop set to that scale.
Globals OutputGlobals(const Globals& base, int width, int height, int scale) {
  Globals g = base;
  const int32_t twips = TwipsPerPixel(96.0 * scale);
  g.twipsPerPixelX = g.twipsPerPixelY = twips;
  g.windowLeftTwips = g.windowTopTwips = 0;
  g.windowWidthTwips = width * twips;
  g.windowHeightTwips = height * twips;
  return g;
}

void Report(const std::string& text) {
  gtk::ReportStartProblem(text, true, x11::TerminationPipe());
}

}  // namespace

std::optional<int> RunIfChosen(const HackOptions& options, const std::string& key,
                               const std::string& raw, const std::string& programFolder) {
  const bool saver = key == "/S";
  const bool settings = key == "/C" || key.empty();
  if (!saver && !settings) return std::nullopt;
  const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
  const char* xDisplay = std::getenv("DISPLAY");
  DisplayFacts facts;
  facts.requested = options.backend;
  facts.waylandBuilt = true;
  facts.xDisplay = xDisplay && *xDisplay;
  facts.waylandNamed = waylandDisplay && *waylandDisplay;
  std::unique_ptr<LayerSurfaces> surfaces;
  if (options.backend == DisplayBackend::kWayland ||
      (options.backend == DisplayBackend::kAuto && waylandDisplay && *waylandDisplay)) {
    surfaces = LayerSurfaces::Connect();
    facts.waylandConnected = surfaces != nullptr;
    facts.layerShell = surfaces && surfaces->hasLayerShell();
  }
  if (settings) {
    if (!SettingsWindowOnWaylandAlone(facts)) return std::nullopt;
    surfaces.reset();  // GTK makes its own connection
  } else {
    const BackendChoice choice = ChooseSaverBackend(facts);
    if (choice.kind == BackendChoice::Kind::kX11) return std::nullopt;
    if (choice.kind == BackendChoice::Kind::kRefuse) {
      std::cerr << "dovorez: " << choice.reason << "\n";
      return 1;
    }
  }

  InstanceLock lock;
  PlatformFacts platform;
  platform.saverWindowExists = lock.heldElsewhere();
  platform.programFolder = programFolder;
  platform.pathSeparator = '/';
  platform.hexHandles = true;
  KeyFileStore store(DefaultEnv(), DefaultKeyFilePath());
  Settings stored;  // what the settings window shows and saves: never this run's options
  StartupDecision d = DecideStartup(raw, platform, [&] {
    Result<Settings> s = LoadSettings(store);
    if (s.ok()) stored = s.value();
    return s.ok() ? Result<Settings>(ApplyOverrides(stored, options.overrides)) : s;
  });
  switch (d.mode) {
    case Mode::kAlreadyRunning:
      return 0;
    case Mode::kError:
      Report(d.error);
      return 2;
    case Mode::kSetting:
      return gtk::RunSettingsMode(d.globals, stored, store);
    case Mode::kScreen:
      if (saver) break;
      return std::nullopt;
    default:
      return std::nullopt;
  }

  x11::InstallTerminationHandlers();
  if (!surfaces->Start()) return 1;
  // A box about the question file shows once, before the first surface
  // covers the screen; the signs of later outputs tell stderr.
  gtk::MessageBoxes gtkBoxes(x11::TerminationPipe());
  StreamBoxes stderrBoxes(std::cerr);
  Messages firstMessages(gtkBoxes), laterMessages(stderrBoxes);
  bool first = true;
  auto text = MakeFreeTypeRasteriser();
  const Globals base = d.globals;
  const uint64_t seed = ClockSeed();
  RunSigns(*surfaces, [&](int id, SignWindow& window) -> std::unique_ptr<Sign> {
    OutputWindow* output = surfaces->outputWindow(id);
    if (!output) return nullptr;
    Messages& messages = first ? firstMessages : laterMessages;
    first = false;
    return std::make_unique<OutputSign>(
        OutputGlobals(base, output->physicalWidth(), output->physicalHeight(), output->scale()),
        window, *text, DefaultEnv(), messages,
        ScreenOptions{seed + static_cast<uint64_t>(id), true, false});
  });
  return 0;
}

}  // namespace dovorez::wayland
