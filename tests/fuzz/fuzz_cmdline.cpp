// Start-up's decision on arbitrary command lines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "startup/startup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  // Each command line is decided under both values of hexHandles.
  for (bool hex : {false, true}) {
    dovorez::PlatformFacts f;
    f.virtualWidth = 1024;
    f.virtualHeight = 768;
    f.hexHandles = hex;
    f.windowRect = [](uint64_t h) -> std::optional<dovorez::Rect> {
      // Odd handles get a 152 by 112 window and even ones none, so decisions see both a found and
      // a missing window.
      if (h % 2) return dovorez::Rect{0, 0, 152, 112};
      return std::nullopt;
    };
    // The settings loader always succeeds with default settings, so only the command line varies.
    auto d = dovorez::DecideStartup(
        line, f, [] { return dovorez::Result<dovorez::Settings>(dovorez::Settings{}); });
    // An error decision must carry a message; an empty one stops the fuzzer.
    if (d.mode == dovorez::Mode::kError && d.error.empty()) __builtin_trap();
  }
  return 0;
}
