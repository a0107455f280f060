#include "settings_dialog/pickers.h"

#include <algorithm>

#include "base/numeric.h"
#include "display/bitmap.h"
#include "resources/strings.h"

namespace dovorez {

const Surface& KnobSprite() {
  static const Surface sprite = [] {
    // K black, W white, L pale blue, H light edge, D blue edge.
    static const char* const kRows[17] = {
        "HHHHHHHHK"
        "WWWWWWWWW",
        "HLLLLLLDK"
        "WWWWWWWWW",
        "HLLLLLLDK"
        "WWWWWWWWW",
        "HLLLLLLDK"
        "WWWWWWWWW",
        "HLLLLLLDK"
        "WWWWWWWWW",
        "HLLLLLLDK"
        "WWWWWWWWW",
        "HLLLLLLDK"
        "WWWWWWWWW",
        "HLLLLLLDK"
        "WWWWWWWWW",
        "HLLLLLLDK"
        "WWWWWWWWW",
        "HLLLLLLDK"
        "WWWWWWWWW",
        "HLLLLLLDK"
        "WWWWWWWWW",
        "HLLLLLLDK"
        "WWWWWWWWW",
        "HLLLLLLDK"
        "WWWWWWWWW",
        "WHLLLLDKW"
        "KWWWWWWWK",
        "WWHLLDKWW"
        "KKWWWWWKK",
        "WWWHDKWWW"
        "KKKWWWKKK",
        "WWWWKWWWW"
        "KKKKWKKKK"};
    Surface s(18, 17);
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 18; ++x) {
        Pixel p = kWhite;
        switch (kRows[y][x]) {
          case 'K':
            p = kBlack;
            break;
          case 'L':
            p = Rgb(179, 192, 255);
            break;
          case 'H':
            p = Rgb(226, 226, 255);
            break;
          case 'D':
            p = Rgb(69, 129, 232);
            break;
          default:
            break;
        }
        s.view().Row(y)[x] = p;
      }
    return s;
  }();
  return sprite;
}

int ColorHit(double x) {
  return static_cast<int>(std::clamp<long long>(RoundHalfEven(x) / 16, 0, 3));
}
int SpeedHit(double x) {
  return static_cast<int>(std::clamp<long long>(RoundHalfEven(x) / 43, 0, 2));
}

void DrawColorMark(PixelView picker, int color) {
  Fill(picker, kBlack);
  CopyRect(picker, 0, 0, LampBitmap().width(), LampBitmap().height(), LampBitmap().view(), 0, 0);
  if (color < 0 || color > 3) return;
  const Pixel green = Rgb(0, 255, 0);
  const int left = 16 * color + 1, right = 16 * color + 15;  // inclusive, as GDI's Rectangle draws
  for (int x = left; x <= right; ++x) {
    SetPixel(picker, x, 1, green);
    SetPixel(picker, x, 14, green);
  }
  for (int y = 1; y <= 14; ++y) {
    SetPixel(picker, left, y, green);
    SetPixel(picker, right, y, green);
  }
}

namespace {

// A sunken two-pixel edge around [l, r) x [t, b), drawn as DrawEdge draws
// EDGE_SUNKEN with BF_RECT: outer shadow/highlight, inner dark shadow/light.
void SunkenEdge(PixelView v, int l, int t, int r, int b, const SystemColors& c) {
  auto hline = [&](int x0, int x1, int y, Pixel p) {
    for (int x = x0; x < x1; ++x) SetPixel(v, x, y, p);
  };
  auto vline = [&](int x, int y0, int y1, Pixel p) {
    for (int y = y0; y < y1; ++y) SetPixel(v, x, y, p);
  };
  // Outer: top and left in shadow, bottom and right in highlight.
  hline(l, r - 1, t, c.shadow);
  vline(l, t, b - 1, c.shadow);
  hline(l, r, b - 1, c.highlight);
  vline(r - 1, t, b, c.highlight);
  // Inner.
  hline(l + 1, r - 2, t + 1, c.darkShadow);
  vline(l + 1, t + 1, b - 2, c.darkShadow);
  hline(l + 1, r - 1, b - 2, c.light);
  vline(r - 2, t + 1, b - 1, c.light);
}

}  // namespace

void DrawColorPicker(PixelView picker, int color, DialogScale scale) {
  Surface at96(kColorPickerWidth, kColorPickerHeight);
  DrawColorMark(at96.view(), color);
  ScalePicture(picker, at96.view(), scale);
}

void DrawSpeedBar(PixelView picker, int speed, Font& font, const SystemColors& colors,
                  DialogScale scale) {
  // The caption lies below the marks and the knob, so drawing it last (at its
  // own size) gives the same picture as drawing it between them.
  Surface at96(kSpeedPickerWidth, kSpeedPickerHeight, colors.buttonFace);
  const PixelView v = at96.view();
  SunkenEdge(v, 4, 7, 118, 10, colors);
  for (int x = 4; x <= 116; x += 56)
    for (int y = 18; y < 22; ++y) SetPixel(v, x, y, colors.windowText);
  if (speed >= 0 && speed <= 2) {
    const int k = 56 * speed;
    const PixelView sprite = KnobSprite().view();
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 9; ++x) {
        if (!v.Contains(k + x, 1 + y)) continue;
        Pixel& p = v.Row(1 + y)[k + x];
        p |= sprite.Row(y)[9 + x];  // SRCPAINT: the mask whitens the knob's area
        p &= sprite.Row(y)[x];      // SRCAND: the image paints into it
      }
  }
  ScalePicture(picker, v, scale);
  // The caption: drawn black by the font, then coloured as the window text.
  // Letters drawn at their size round their advances up or down, so at some
  // scales the line comes out a few pixels longer than the design's; then its
  // last word is set flush with the picture's right edge, not cut by it.
  Surface caption(picker.width, picker.height, kWhite);
  const std::string& text = LoadResString(kStrSpeedScale);
  const int x = scale.Px(2), y = scale.Px(25);
  const size_t gapEnd = text.find_last_of(' '), gapStart = text.find_last_not_of(' ', gapEnd);
  if (x + font.TextWidth(text) <= picker.width || gapEnd == std::string::npos ||
      gapStart == std::string::npos) {
    font.Draw(caption.view(), x, y, text);
  } else {
    const std::string head = text.substr(0, gapStart + 1), tail = text.substr(gapEnd + 1);
    font.Draw(caption.view(), x, y, head);
    font.Draw(caption.view(),
              std::max(x + font.TextWidth(head), picker.width - font.TextWidth(tail)), y, tail);
  }
  for (int y = 0; y < picker.height; ++y)
    for (int x = 0; x < picker.width; ++x)
      if (caption.view().Row(y)[x] == kBlack) picker.Row(y)[x] = colors.windowText;
}

}  // namespace dovorez
