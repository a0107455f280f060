// One ticker tick (scroll, feed, and the band copied into a window-sized
// target) against the cost of copying that band alone. BM_TickPlain is the
// straightforward back buffer that moves every pixel every tick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "support/sign_fixture.h"

namespace {

using dovorez::Surface;

dovorez::Settings BenchSettings() {
  dovorez::Settings s;
  s.scrollSpeed = 1;  // the default speed
  s.fontSize = 1;
  return s;
}

constexpr int kTicks = 4000;  // both benchmarks run exactly these ticks' bands

struct Band {
  int top, rows;
};

// The bands the sign shows over kTicks ticks after its intro, so that the
// baseline copies exactly the pixels the ticks show.
const std::vector<Band>& BandTrace(int w, int h) {
  static std::map<std::pair<int, int>, std::vector<Band>> cache;
  auto& trace = cache[{w, h}];
  if (trace.empty()) {
    dovorez::test::ScreenRun run(dovorez::test::ScreenGlobals(w, h, BenchSettings()),
                                 {1, true, false});
    run.RunIntro();
    run.window.keepScreen = false;
    for (int i = 0; i < kTicks; ++i) {
      run.Tick();
      trace.push_back({run.s().bandTop, run.s().bandHeight});
    }
  }
  return trace;
}

void Tick(benchmark::State& state, bool plain) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  dovorez::test::ScreenRun run(dovorez::test::ScreenGlobals(w, h, BenchSettings()),
                               {1, true, plain});
  run.RunIntro();
  run.window.keepScreen = false;  // showing the band is the platform's cost, not the tick's
  long long rows = 0, ticks = 0;
  for (auto _ : state) {
    run.Tick();
    rows += run.s().bandHeight;
    ++ticks;
  }
  state.counters["band_rows"] = static_cast<double>(rows) / static_cast<double>(ticks);
}

void BM_Tick(benchmark::State& state) { Tick(state, false); }
void BM_TickPlain(benchmark::State& state) { Tick(state, true); }

void BM_BandCopy(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const std::vector<Band>& trace = BandTrace(w, h);
  const int width = dovorez::PlaceWindow(dovorez::test::ScreenGlobals(w, h, BenchSettings())).width;
  Surface back(width, h), window(width, h);
  long long rows = 0;
  size_t i = 0;
  for (auto _ : state) {
    const Band& b = trace[i++ % trace.size()];
    const int top = std::max(0, b.top), end = std::min(h, b.top + b.rows);
    if (end > top)
      std::memcpy(
          window.view().Row(top), back.view().Row(top),
          sizeof(dovorez::Pixel) * static_cast<size_t>(width) * static_cast<size_t>(end - top));
    benchmark::ClobberMemory();
    rows += b.rows;
  }
  state.counters["band_rows"] = static_cast<double>(rows) / static_cast<double>(i);
}

#define SIZES Args({1920, 1080})->Args({3840, 2160})->Args({7680, 2160})->Iterations(kTicks)
BENCHMARK(BM_BandCopy)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tick)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickPlain)->SIZES->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// What reaches the window per ticker tick: bytes written into the window
// image and bytes handed to the display server (pixels the display moves on
// the screen itself are not sent). Ways: 0 the plain algorithm (the whole
// band), 1 the band's changed rows whole (before the screen scrolled
// itself), 2 the screen scrolls itself and gets the new columns only.
void BM_WindowTraffic(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const int way = static_cast<int>(state.range(2));
  dovorez::ScreenOptions options{1, true, way == 0, way == 1};
  dovorez::test::ScreenRun run(dovorez::test::ScreenGlobals(w, h, BenchSettings()), options);
  run.RunIntro();
  run.window.keepScreen = false;
  const long long image0 = run.sign.traffic().imageBytes, sent0 = run.window.bytesSent;
  long long ticks = 0;
  for (auto _ : state) {
    run.Tick();
    ++ticks;
  }
  const double n = static_cast<double>(ticks);
  state.counters["image_bytes_per_tick"] =
      static_cast<double>(run.sign.traffic().imageBytes - image0) / n;
  state.counters["sent_bytes_per_tick"] = static_cast<double>(run.window.bytesSent - sent0) / n;
  long long band = 0;
  for (int i = 0; i < 200; ++i) {
    run.Tick();
    band += 4LL * run.s().screenWidth * run.s().bandHeight;
  }
  state.counters["band_bytes_per_tick"] = static_cast<double>(band) / 200.0;
}
BENCHMARK(BM_WindowTraffic)
    ->ArgsProduct({{1920}, {1080}, {0, 1, 2}})
    ->ArgsProduct({{3840}, {2160}, {0, 1, 2}})
    ->ArgNames({"w", "h", "way"})
    ->Iterations(kTicks)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
