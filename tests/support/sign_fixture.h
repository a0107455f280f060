// Runs a sign against a window in memory with the tests' bitmap font.
#pragma once

#include <cstring>
#include <memory>

#include "display/memory_window.h"
#include "display/preview_sign.h"
#include "display/screen_sign.h"
#include "support/test_raster.h"
#include "support/test_support.h"

namespace dovorez::test {

inline Globals ScreenGlobals(int width, int height, Settings s = Settings{}) {
  PlatformFacts f;
  f.virtualWidth = width;
  f.virtualHeight = height;
  return DecideStartup("/s", f, [&] { return Result<Settings>(s); }).globals;
}

inline Globals PreviewGlobals(int width, int height, Settings s = Settings{}) {
  PlatformFacts f;
  f.windowRect = [=](uint64_t) { return Rect{0, 0, width, height}; };
  return DecideStartup("/p 7", f, [&] { return Result<Settings>(s); }).globals;
}

// Whether two screens show the same pixels in their first `width` columns:
// a full-screen sign's window reaches one scroll step beyond the screen's
// right edge, where nothing is shown.
inline bool SameScreen(const Surface& a, const Surface& b, int width) {
  if (a.height() != b.height() || a.width() < width || b.width() < width) return false;
  for (int y = 0; y < a.height(); ++y)
    if (std::memcmp(a.view().Row(y), b.view().Row(y), sizeof(Pixel) * width) != 0) return false;
  return true;
}

struct ScreenRun {
  explicit ScreenRun(const Globals& globals, ScreenOptions o = {}, Env* env = nullptr,
                     std::vector<std::string> tallFaces = {kTallFace})
      : g(globals),
        window(PlaceWindow(g)),
        text(std::move(tallFaces)),
        messages(boxes),
        sign(g, window, text, env ? *env : mem, messages, o) {
    delay = sign.Start(window.image());
  }
  void Tick() { delay = sign.Tick(); }
  const ScreenSign::State& s() const { return sign.state(); }
  // Ticks until the intro has handed over to the ticker; returns how many.
  int RunIntro() {
    int n = 0;
    while (s().phase == ScreenSign::Phase::kIntro && n < 10000) {
      Tick();
      ++n;
    }
    return n;
  }

  Globals g;
  MemoryWindow window;
  TestRasteriser text;
  RecordingBoxes boxes;
  Messages messages;
  MemEnv mem;
  ScreenSign sign;
  int delay = 0;  // what the sign last asked to wait
};

struct PreviewRun {
  explicit PreviewRun(const Globals& globals)
      : g(globals), window(PlaceWindow(g)), sign(g, window, text) {
    delay = sign.Start(window.image());
  }
  void Tick() { delay = sign.Tick(); }
  const PreviewSign::State& s() const { return sign.state(); }

  Globals g;
  MemoryWindow window;
  TestRasteriser text;
  PreviewSign sign;
  int delay = 0;
};

}  // namespace dovorez::test
