// dovorez-render: runs the real full-screen or preview sign against a window
// in memory and writes what that window shows as PNG.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "base/env.h"
#include "display/memory_window.h"
#include "display/preview_sign.h"
#include "display/screen_sign.h"
#include "platform/freetype/ft_text.h"
#include "platform/png/png_io.h"
#include "resources/strings.h"

using namespace dovorez;

namespace {

// Prints the reason and the usage, and returns 2 for main to use as its exit status.
int Usage(const char* why) {
  std::cerr
      << "dovorez-render: " << why << "\n"
      << "usage: dovorez-render [--mode screen|preview] [--size WxH] [--ticks N] [--seed S]\n"
         "                      [--every K] [--out FILE.png] [--file PATH] [--font-type FACE]\n"
         "                      [--que-color N] [--ans-color N] [--font-size N] [--scroll-spd N]\n";
  return 2;
}

bool ParseInt(const char* s, long long lo, long long hi, long long& out) {
  char* end = nullptr;
  long long v = std::strtoll(s, &end, 10);
  // Rejects an empty string, trailing characters and values outside [lo, hi].
  if (!*s || *end || v < lo || v > hi) return false;
  out = v;
  return true;
}

// With "dovorez.png" and 42 this gives "dovorez-000042.png"; a name containing no ".png" gets the
// suffix appended.
std::string Numbered(const std::string& out, long long n) {
  char num[16];
  std::snprintf(num, sizeof num, "-%06lld", n);
  size_t dot = out.rfind(".png");
  return dot == std::string::npos ? out + num + ".png" : out.substr(0, dot) + num + ".png";
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = "screen", out = "dovorez.png";
  long long width = 1024, height = 768, ticks = 100, seed = 1, every = 0;
  Settings s;
  s.fontFace = LoadResString(kStrDefaultFace);
  // Every option takes a value, so arguments are consumed in pairs.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return Usage(("missing value after " + a).c_str());
    const char* v = argv[++i];
    if (a == "--mode") {
      mode = v;
      if (mode != "screen" && mode != "preview") return Usage("--mode is screen or preview");
    } else if (a == "--size") {
      if (std::sscanf(v, "%lldx%lld", &width, &height) != 2 || width < 1 || height < 1 ||
          width > 16384 || height > 16384)
        return Usage("--size is WxH, each 1 to 16384");
    } else if (a == "--ticks") {
      if (!ParseInt(v, 0, 100000000, ticks)) return Usage("--ticks is a whole number");
    } else if (a == "--seed") {
      if (!ParseInt(v, 0, INT64_MAX, seed)) return Usage("--seed is a whole number");
    } else if (a == "--every") {
      if (!ParseInt(v, 0, 100000000, every)) return Usage("--every is a whole number");
    } else if (a == "--out") {
      out = v;
    } else if (a == "--file") {
      s.questionFile = v;
    } else if (a == "--font-type") {
      s.fontFace = v;
    } else if (a == "--que-color" || a == "--ans-color" || a == "--font-size" ||
               a == "--scroll-spd") {
      // One parser serves all four byte settings, and the ternary below picks which field receives
      // the value.
      auto b = ConvertByte(v);
      if (!b) return Usage((a + " is a whole number from 0 to 255").c_str());
      (a == "--que-color"   ? s.questionColor
       : a == "--ans-color" ? s.answerColor
       : a == "--font-size" ? s.fontSize
                            : s.scrollSpeed) = *b;
    } else {
      return Usage(("unknown option " + a).c_str());
    }
  }

  // Describes a screen in memory of the requested size; whatever handle is passed, the window
  // rectangle is the whole screen.
  PlatformFacts facts;
  facts.virtualWidth = static_cast<int32_t>(width);
  facts.virtualHeight = static_cast<int32_t>(height);
  facts.programFolder = ".";
  facts.pathSeparator = '/';
  facts.windowRect = [&](uint64_t) {
    return Rect{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
  };
  // Startup is decided from a full-screen or preview command line, and the settings loader returns
  // the options parsed above.
  StartupDecision d =
      DecideStartup(mode == "screen" ? "/s" : "/p 1", facts, [&] { return Result<Settings>(s); });
  const Globals& g = d.globals;
  MemoryWindow window(PlaceWindow(g));
  auto text = MakeFreeTypeRasteriser();
  StreamBoxes boxes(std::cerr, "dovorez-render");
  Messages messages(boxes);

  std::unique_ptr<Sign> sign;
  if (mode == "screen")
    sign = std::make_unique<ScreenSign>(g, window, *text, DefaultEnv(), messages,
                                        ScreenOptions{static_cast<uint64_t>(seed), true, false});
  else
    sign = std::make_unique<PreviewSign>(g, window, *text);
  // The screen sign's window reaches beyond the screen by one scroll step;
  // the picture is the part on the screen.
  Surface shown(static_cast<int>(width), static_cast<int>(height));
  // Copies the on-screen part of the window and writes it; a write failure is reported and
  // returned as false.
  auto save = [&](const std::string& path) {
    CopyRect(shown.view(), 0, 0, shown.width(), shown.height(), window.screen().view(), 0, 0);
    Status st = WritePng(path, shown.view());
    if (!st.ok()) std::cerr << "dovorez-render: " << st.message() << "\n";
    return st.ok();
  };
  bool saved = true;
  window.Run(*sign, ticks, [&](long long t) {
    // An `every` of 0 disables snapshots; with 25 and 100 ticks, the ticks divisible by 25 are
    // saved.
    if (every > 0 && t % every == 0) saved = save(Numbered(out, t));
    return saved;
  });
  // The final picture is written only if every snapshot succeeded; the exit status is 0 on success
  // and 1 otherwise.
  return saved && save(out) ? 0 : 1;
}
