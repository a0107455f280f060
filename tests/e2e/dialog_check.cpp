// Checks on the real settings window for the end-to-end tests, from what the
// window reports of itself (the GTK window's DOVOREZ_DIALOG_GEOMETRY file, or
// win32_probe's reading of the Windows window's child windows):
//
//   dialog_check geometry REPORT DPI   the window and every control at DPI's scale
//   dialog_check edges PNG REPORT      nothing drawn on the client area's outer rim
//   dialog_check focus REPORT          prints the control that has the focus
//   dialog_check colours PNG           prints how many pixels are strongly coloured
//                                      (a message box's icon, say, on grey and black)
//   dialog_check cursor DPI            the X pointer now is cursor 3, the hand,
//                                      at DPI's scale with its hot spot at the tip
//   dialog_check icon WINDOW           the window's 48-pixel icon is the program's
//                                      picture, black transparent, colours exact
//
// A report is lines of
//   scale DEVICE_DPI LAYOUT_DPI FACTOR   device pixels = FACTOR x layout pixels
//   client W H                           the client area, device pixels
//   window W H                           the outer size (Windows only)
//   control NAME X Y W H                 in the client area, device pixels
//   caption NAME X Y W H                 an option button's text (GTK only)
//   focus NAME
// Exit status 0 when every check holds; each failure is printed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#undef Status  // Xlib's macro; the core has a Status of its own

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/png/png_io.h"
#include "resources/embedded.h"
#include "settings_dialog/layout.h"
#include "settings_dialog/pictures.h"

using namespace dovorez;

namespace {

struct Report {
  int deviceDpi = 0, layoutDpi = 0, factor = 1;
  int clientW = 0, clientH = 0, windowW = 0, windowH = 0;
  std::map<std::string, Rect> controls;
  std::map<std::string, Rect> captions;  // option buttons' text (GTK only)
  std::string focus;
};

bool Read(const char* path, Report& r) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream s(line);
    std::string what;
    s >> what;
    if (what == "scale") {
      s >> r.deviceDpi >> r.layoutDpi >> r.factor;
    } else if (what == "client") {
      s >> r.clientW >> r.clientH;
    } else if (what == "window") {
      s >> r.windowW >> r.windowH;
    } else if (what == "control") {
      std::string name;
      int x, y, w, h;
      if (s >> name >> x >> y >> w >> h) r.controls[name] = {x, y, x + w, y + h};
    } else if (what == "caption") {
      std::string name;
      int x, y, w, h;
      if (s >> name >> x >> y >> w >> h) r.captions[name] = {x, y, x + w, y + h};
    } else if (what == "focus") {
      s >> r.focus;
    }
  }
  return r.deviceDpi > 0 && r.clientW > 0;
}

int failures = 0;
void Fail(const std::string& what) {
  std::printf("  %s\n", what.c_str());
  ++failures;
}
std::string Show(const Rect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
         std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}
bool Inside(const Rect& in, const Rect& out) {
  return in.left >= out.left && in.top >= out.top && in.right <= out.right &&
         in.bottom <= out.bottom;
}
bool Overlap(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

int Geometry(const Report& r, int dpi) {
  const DialogScale layout(r.layoutDpi);
  auto px = [&](int at96) { return r.factor * layout.Px(at96); };
  if (r.deviceDpi != dpi) Fail("the window draws at " + std::to_string(r.deviceDpi) + " dpi");
  if (r.windowW > 0) {  // Windows: the outer size is the design's, scaled
    if (r.windowW != px(kSettingsWidth) || r.windowH != px(kSettingsHeight))
      Fail("outer size " + std::to_string(r.windowW) + "x" + std::to_string(r.windowH));
    if (r.clientW > r.windowW || r.clientH > r.windowH) Fail("client larger than the window");
  } else if (r.clientW != px(kSettingsWidth) || r.clientH != px(kSettingsHeight)) {
    Fail("client size " + std::to_string(r.clientW) + "x" + std::to_string(r.clientH) + ", not " +
         std::to_string(px(kSettingsWidth)) + "x" + std::to_string(px(kSettingsHeight)));
  }
  const Rect client{0, 0, r.clientW, r.clientH};
  for (const Control& c : SettingsLayout()) {
    auto it = r.controls.find(c.name);
    if (it == r.controls.end()) {
      Fail(c.name + " is missing");
      continue;
    }
    const Rect& got = it->second;
    const Rect want = ScaledRect(c, layout);
    if (got.left != r.factor * want.left || got.top != r.factor * want.top)
      Fail(c.name + " at " + Show(got) + ", not at (" + std::to_string(r.factor * want.left) + "," +
           std::to_string(r.factor * want.top) + ")");
    if (c.width > 0 && (got.right - got.left < r.factor * (want.right - want.left) ||
                        got.bottom - got.top < r.factor * (want.bottom - want.top)))
      Fail(c.name + " is " + Show(got) + ", smaller than its design");
    if (got.right <= got.left || got.bottom <= got.top) Fail(c.name + " is empty");
    if (!Inside(got, client)) Fail(c.name + " " + Show(got) + " leaves the client area");
    if (!c.container.empty() && r.controls.count(c.container) &&
        !Inside(got, r.controls.at(c.container)))
      Fail(c.name + " " + Show(got) + " leaves " + c.container + " " +
           Show(r.controls.at(c.container)));
  }
  const auto& all = SettingsLayout();
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j) {
      const Control &a = all[i], &b = all[j];
      if (a.container == b.name || b.container == a.name) continue;  // a frame holds its own
      if (!r.controls.count(a.name) || !r.controls.count(b.name)) continue;
      if (Overlap(r.controls.at(a.name), r.controls.at(b.name)))
        Fail(a.name + " " + Show(r.controls.at(a.name)) + " overlaps " + b.name + " " +
             Show(r.controls.at(b.name)));
    }
  // An option button's text follows its round mark (12 design pixels inside
  // the theme's one-pixel ring) after a gap of 4, and stays inside the button.
  if (r.windowW == 0 && r.captions.size() < 3)
    Fail("the option buttons' captions are not reported");
  for (const auto& [name, caption] : r.captions) {
    if (!r.controls.count(name)) continue;
    const Rect& button = r.controls.at(name);
    const int in = px(12) + 2 * r.factor + px(4);
    if (caption.left - button.left != in)
      Fail(name + "'s caption starts " + std::to_string(caption.left - button.left) +
           " pixels in, not " + std::to_string(in));
    if (!Inside(caption, button)) Fail(name + "'s caption " + Show(caption) + " leaves the button");
    // ... and at the design's own scale (where the text is no taller than the
    // mark) the button is no taller than its design or its mark, whichever is
    // taller: the theme's spacing does not swell it. Larger text makes the
    // line taller at other scales.
    const int tallest = std::max(px(13), px(12) + 2 * r.factor);
    if (r.layoutDpi == 96 && button.bottom - button.top > tallest)
      Fail(name + " is " + std::to_string(button.bottom - button.top) +
           " pixels high, not at most " + std::to_string(tallest));
  }
  if (r.controls.count("lblURL") && r.controls.count("cmdButton(1)") &&
      r.controls.at("lblURL").right > r.controls.at("cmdButton(1)").left)
    Fail("the link does not end left of OK");
  return failures == 0 ? 0 : 1;
}

// The outer rim of the client area (two design pixels wide) holds nothing but
// the window's background: no control or text runs into the window's edge.
int Edges(const char* png, const Report& r) {
  auto img = ReadPng(png);
  if (!img.ok()) {
    std::fprintf(stderr, "%s\n", img.status().message().c_str());
    return 2;
  }
  const PixelView v = img.value().view();
  if (v.width < r.clientW || v.height < r.clientH) {
    Fail("the screenshot is smaller than the client area");
    return 1;
  }
  const int rim = r.factor * DialogScale(r.layoutDpi).Px(2);
  const Pixel background = v.Row(r.clientH / 2)[r.clientW - 1];
  long stray = 0;
  for (int y = 0; y < r.clientH; ++y)
    for (int x = 0; x < r.clientW; ++x) {
      const bool onRim = x < rim || y < rim || x >= r.clientW - rim || y >= r.clientH - rim;
      if (onRim && v.Row(y)[x] != background) ++stray;
    }
  if (stray > 0) Fail(std::to_string(stray) + " pixels drawn on the window's outer rim");
  return failures == 0 ? 0 : 1;
}

long Coloured(const char* png) {
  auto img = ReadPng(png);
  if (!img.ok()) return -1;
  const PixelView v = img.value().view();
  long n = 0;
  for (int y = 0; y < v.height; ++y)
    for (int x = 0; x < v.width; ++x) {
      const Pixel p = v.Row(y)[x];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      n += std::max({r, g, b}) - std::min({r, g, b}) > 80;
    }
  return n;
}

// The server's current pointer image against hand.cur replicated to the
// scale: the same size, hot spot and shape (opaque where the hand is).
int PointerIsTheHand(int dpi) {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return 2;
  XFixesCursorImage* img = XFixesGetCursorImage(dpy);
  if (!img) return 2;
  auto hand = DecodeCursor(EmbeddedHandCur());
  if (!hand.ok()) return 2;
  const CursorImage& c = hand.value();
  const DialogScale scale(dpi);
  const int size = scale.Px(c.image.width());
  std::printf("pointer %dx%d, hot spot (%d, %d)\n", img->width, img->height, img->xhot, img->yhot);
  if (img->width != size || img->height != size || img->xhot != scale.Px(c.hotX) ||
      img->yhot != scale.Px(c.hotY)) {
    Fail("not the hand at " + std::to_string(dpi) + " dpi");
  } else {
    long wrong = 0, colour = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const unsigned long argb = img->pixels[y * size + x];
        const bool opaque = (argb >> 24) > 0x80;
        const int sx = std::min(scale.Unscaled(x), c.image.width() - 1);
        const int sy = std::min(scale.Unscaled(y), c.image.height() - 1);
        const bool want = c.opaque[static_cast<size_t>(sy * c.image.width() + sx)];
        wrong += opaque != want;
        // An opaque pixel is the hand's own colour, channel for channel.
        colour += opaque && want && (argb & 0xFFFFFF) != (c.image.view().Row(sy)[sx] & 0xFFFFFF);
      }
    if (wrong > 0) Fail(std::to_string(wrong) + " pixels differ from the hand's shape");
    if (colour > 0) Fail(std::to_string(colour) + " pixels differ from the hand's colours");
  }
  XFree(img);
  XCloseDisplay(dpy);
  return failures == 0 ? 0 : 1;
}

// The window's _NET_WM_ICON, which GTK fills from the pixbuf the window
// hands it, against the picture the program draws for its icon.
int IconIsTheProgram(unsigned long window) {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return 2;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, window, XInternAtom(dpy, "_NET_WM_ICON", False), 0, 1 << 20, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) != Success ||
      !data || format != 32) {
    Fail("the window has no icon");
  } else {
    // Format-32 properties come back as longs: width, height, then ARGB pixels, per size.
    const auto* v = reinterpret_cast<const unsigned long*>(data);
    const Surface want = ProgramIconPicture(48);
    bool found = false;
    for (unsigned long i = 0; i + 2 <= count && !found;) {
      const unsigned long w = v[i], h = v[i + 1];
      if (w * h > count - i - 2) break;
      if (w == 48 && h == 48) {
        found = true;
        long alpha = 0, colour = 0;
        for (int y = 0; y < 48; ++y)
          for (int x = 0; x < 48; ++x) {
            // Xlib hands back 32-bit items in longs, sign-extended on 64-bit hosts.
            const unsigned long argb =
                v[i + 2 + static_cast<unsigned long>(y * 48 + x)] & 0xFFFFFFFFul;
            const Pixel p = want.view().Row(y)[x] & 0xFFFFFF;
            const bool clear = p == (kBlack & 0xFFFFFF);
            alpha += (argb >> 24) != (clear ? 0u : 255u);
            colour += !clear && (argb & 0xFFFFFF) != p;
          }
        std::printf("icon 48x48: %ld pixels with the wrong alpha, %ld with the wrong colour\n",
                    alpha, colour);
        if (alpha > 0 || colour > 0) Fail("the icon is not the program's picture");
      }
      i += 2 + w * h;
    }
    if (!found) Fail("the window has no 48-pixel icon");
  }
  if (data) XFree(data);
  XCloseDisplay(dpy);
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string what = argv[1];
  Report r;
  if (what == "focus") {
    if (!Read(argv[2], r)) return 2;
    std::printf("%s\n", r.focus.c_str());
    return 0;
  }
  if (what == "geometry" && argc >= 4) {
    if (!Read(argv[2], r)) return 2;
    return Geometry(r, std::atoi(argv[3]));
  }
  if (what == "colours") {
    const long n = Coloured(argv[2]);
    std::printf("%ld\n", n);
    return n >= 0 ? 0 : 2;
  }
  if (what == "icon") return IconIsTheProgram(std::strtoul(argv[2], nullptr, 0));
  if (what == "cursor") return PointerIsTheHand(std::atoi(argv[2]));
  if (what == "edges" && argc >= 4) {
    if (!Read(argv[3], r)) return 2;
    return Edges(argv[2], r);
  }
  return 2;
}
