// The colour and speed pickers of the settings window, drawn into surfaces
// that the platform view shows in its picture boxes.
#pragma once

#include <cstdint>

#include "display/surface.h"
#include "display/text_raster.h"
#include "settings_dialog/scale.h"

namespace dovorez {

inline constexpr int kColorPickerWidth = 70, kColorPickerHeight = 21;
inline constexpr int kSpeedPickerWidth = 121, kSpeedPickerHeight = 41;

// The platform's system colours that the speed picker is drawn with.
struct SystemColors {
  Pixel buttonFace = Rgb(240, 240, 240);
  Pixel windowText = kBlack;
  Pixel highlight = kWhite;           // 3D highlight
  Pixel light = Rgb(227, 227, 227);   // 3D light
  Pixel shadow = Rgb(160, 160, 160);  // 3D shadow
  Pixel darkShadow = Rgb(105, 105, 105);
};

// The 18 x 17 knob sprite: the knob on white (x 0-8) and its mask (x 9-17).
const Surface& KnobSprite();

// A click at x chooses the colour x \ 16 (0 green .. 3 blue, beyond clamped).
int ColorHit(double x);
// A click at x chooses the speed x \ 43 (0 fast .. 2 slow).
int SpeedHit(double x);

// The dot strip with a green frame around dot `color`, at 96 dpi. A colour
// outside 0-3 has no dot: no frame is drawn.
void DrawColorMark(PixelView picker, int color);
// The same at the window's scale, into a picture of the control's size.
void DrawColorPicker(PixelView picker, int color, DialogScale scale);

// The whole speed picker at the window's scale: the groove, three marks and
// the knob at `speed` (a speed outside 0-2 has no mark: no knob is drawn)
// drawn at 96 dpi and scaled by ScalePicture(), then the caption in `font`,
// which the caller opens at the scale's dpi, so its letters are drawn at
// their size rather than enlarged.
void DrawSpeedBar(PixelView picker, int speed, Font& font, const SystemColors& colors,
                  DialogScale scale = DialogScale());

}  // namespace dovorez
