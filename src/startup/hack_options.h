// The Linux saver's own options: the choices XScreenSaver's settings page
// offers (question file, colours, font size, speed, font face) and --help and
// --version. They replace the stored settings for one run only, so a hack
// configured in XScreenSaver never rewrites what the settings window saved.
// Pure, so that every argument list is read the same way in tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "startup/settings.h"

namespace dovorez {

struct SettingsOverrides {
  std::optional<std::string> questionFile;
  std::optional<std::string> fontFace;
  std::optional<uint8_t> questionColor;
  std::optional<uint8_t> answerColor;
  std::optional<uint8_t> fontSize;
  std::optional<uint8_t> scrollSpeed;

  bool any() const {
    return questionFile || fontFace || questionColor || answerColor || fontSize || scrollSpeed;
  }
};

// The display system the Linux saver draws on; kAuto lets it choose.
enum class DisplayBackend : uint8_t { kAuto, kX11, kWayland };

struct HackOptions {
  SettingsOverrides overrides;
  DisplayBackend backend = DisplayBackend::kAuto;
  bool help = false;
  bool version = false;
  // One line per option whose value was refused, naming the option; the run
  // goes on with the stored value for it.
  std::vector<std::string> messages;
  // Every argument that is not one of these options, in order: the mode key
  // and XScreenSaver's own arguments.
  std::vector<std::string> rest;
};

// Options are accepted with one dash or two (XScreenSaver writes both), with
// the value as the next argument or after "=".
HackOptions ParseHackOptions(const std::vector<std::string>& args);

// The settings with each given option in place of the stored value.
Settings ApplyOverrides(Settings settings, const SettingsOverrides& overrides);

// `dovorez --help`: modes, options and where the settings live.
std::string HackUsage(std::string_view settingsLocation);
// `dovorez --version`.
std::string HackVersion();

}  // namespace dovorez
