// Checks on screenshots for the end-to-end tests.
//   pixel_check lamps FILE X0 Y0 W H          the unlit-lamp grid at a 10-pixel pitch
//   pixel_check dots FILE X0 Y0 W H           grey dots at a 3-pixel pitch
//   pixel_check count FILE RRGGBB [X0 Y0 W H] prints how many pixels have that colour
// Exit status 0 when the check holds.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/bitmap.h"
#include "platform/png/png_io.h"

using namespace dovorez;

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  std::string what = argv[1];
  auto img = ReadPng(argv[2]);
  if (!img.ok()) {
    std::fprintf(stderr, "%s\n", img.status().message().c_str());
    return 2;
  }
  PixelView v = img.value().view();
  int x0 = 0, y0 = 0, w = v.width, h = v.height;
  int at = what == "count" ? 4 : 3;
  if (argc >= at + 4) {
    x0 = std::atoi(argv[at]), y0 = std::atoi(argv[at + 1]);
    w = std::atoi(argv[at + 2]), h = std::atoi(argv[at + 3]);
  }
  if (what == "count") {
    Pixel want = static_cast<Pixel>(std::strtoul(argv[3], nullptr, 16));
    long n = 0;
    for (int y = y0; y < y0 + h && y < v.height; ++y)
      for (int x = x0; x < x0 + w && x < v.width; ++x) n += v.Row(y)[x] == want;
    std::printf("%ld\n", n);
    return n > 0 ? 0 : 1;
  }
  long good = 0, total = 0;
  for (int y = y0; y < y0 + h && y < v.height; ++y)
    for (int x = x0; x < x0 + w && x < v.width; ++x) {
      Pixel p = v.Row(y)[x];
      if (what == "lamps") {
        // Lamp centres (5, 5) of each 10-pixel square: grey where unlit; corners always black.
        int cx = (x - x0) % 10, cy = (y - y0) % 10;
        if (cx == 0 && cy == 0) {
          ++total;
          good += p == kBlack;
        } else if (cx == 5 && cy == 5) {
          ++total;
          Pixel unlit = LampBitmap().view().Row(5)[67 + 5];
          const bool grey = ((p >> 16) & 0xFF) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF);
          good += p == unlit || !grey;  // or a lit lamp
        }
      } else if (what == "dots") {
        int cx = (x - x0) % 3, cy = (y - y0) % 3;
        ++total;
        bool dot = cx == 0 && cy == 0;
        good += dot ? p != kBlack : (p == kBlack);
      }
    }
  std::printf("%ld of %ld\n", good, total);
  return total > 0 && good * 100 >= total * 97 ? 0 : 1;
}
