// Start-up: from the raw command line and what the platform reports, the mode
// to run and the values every mode reads. A pure function, so that every
// command line a host may pass is decided the same way on every platform.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/status.h"
#include "startup/settings.h"

namespace dovorez {

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Rect&) const = default;
};

// The module globals set at start-up; they live for the whole process.
struct Globals {
  Settings settings;
  std::string programFolder;
  int32_t twipsPerPixelX = 0, twipsPerPixelY = 0;
  int16_t previewInterval = 0;
  uint64_t hostWindow = 0;
  Rect hostRect;
  int32_t windowLeftTwips = 0, windowTopTwips = 0, windowWidthTwips = 0, windowHeightTwips = 0;
  int32_t scrollStep = 0;
};

struct PlatformFacts {
  bool saverWindowExists = false;     // a window captioned "ZADUV Screen"
  bool settingsWindowExists = false;  // a window captioned "DO Vorez Setting"
  int32_t virtualX = 0, virtualY = 0, virtualWidth = 0, virtualHeight = 0;
  double dpiX = 96, dpiY = 96;
  std::string programFolder;
  char pathSeparator = '\\';
  bool hexHandles = false;  // X window ids are often written 0x...
  uint64_t rootWindow = 0;  // X: the root window, which -root fills
  // The rectangle in screen pixels of a window, or nullopt when none has that handle.
  std::function<std::optional<Rect>(uint64_t)> windowRect;
};

enum class Mode { kNone, kAlreadyRunning, kScreen, kPreview, kSetting, kError };

struct StartupDecision {
  Mode mode = Mode::kNone;
  Globals globals;
  std::string error;  // for kError: what went wrong and what was expected
};

inline constexpr const char* kScreenCaption = "ZADUV Screen";
inline constexpr const char* kSettingCaption = "DO Vorez Setting";

// The mode key: the first two characters of the command line after its
// leading spaces, upper-cased.
std::string ModeKey(std::string_view rawCommandLine);

// A window handle written as a whole number (with `hex`, also 0x...),
// spaces around it ignored; nullopt for anything else.
std::optional<uint64_t> ParseWindowHandle(std::string_view text, bool hex);

// Logical units (1/1440 inch) per pixel at that many dots per inch.
int32_t TwipsPerPixel(double dpi);

// `loadSettings` is called once, after the single-instance check.
StartupDecision DecideStartup(std::string_view rawCommandLine, const PlatformFacts& facts,
                              const std::function<Result<Settings>()>& loadSettings);

}  // namespace dovorez
