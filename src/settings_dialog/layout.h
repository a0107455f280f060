// The settings window as data: its controls with kind, container, position
// in pixels at 96 dots per inch, caption and tab order, and where each goes at
// the window's scale. Both platform views build their native controls from
// this table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings_dialog/scale.h"
#include "startup/startup.h"

namespace dovorez {

enum class ControlKind {
  kLabel,
  kTextBox,
  kPictureButton,
  kListBox,
  kFrame,
  kPictureBox,
  kOptionButton,
  kButton,
  kLink
};

struct Control {
  std::string name;  // e.g. "Label1(0)", "txtFilePath"
  ControlKind kind;
  std::string container;         // "" for the window, else the frame's name
  int left, top, width, height;  // pixels at 96 dpi; width/height 0 for "sized to its text"
  std::string caption;
  int tab;
};

// In tab order: the platforms create the controls in this order, which is
// also the order the keyboard's Tab visits those that take the focus.
const std::vector<Control>& SettingsLayout();
const Control& FindControl(const std::string& name);
// The table's position of a control, numbered as SettingsLayout() lists it.
int ControlIndex(const std::string& name);

// Which controls take the focus: labels and frames never do; the picture
// boxes do (the colour and speed pickers), except the program icon.
bool TakesFocus(const Control& c);

// Where a control goes at this scale, in the window's client coordinates (a
// control inside a frame is offset by the frame's position first). Every
// control scales alike; at 96 dpi this is the table.
Rect ScaledRect(const Control& c, DialogScale scale);

// The link is sized to its text but always ends left of OK: a longer text is
// cut at this edge, so OK stays whole and every pixel of it presses OK.
Rect LinkRect(DialogScale scale, int textWidth, int textHeight);

// The window's outer size on Windows and its client size on Linux (where the
// window manager draws the frame outside it): 490 x 310 at 96 dpi.
inline constexpr int kSettingsWidth = 490, kSettingsHeight = 310;
inline constexpr const char* kFontSample = "Aaあぁアァ亜宇";
// Every control's font: 10 points, which is 13 pixels high at 96 dpi.
inline constexpr double kControlFontPoints = 10;
inline constexpr double kVersionFontPoints = 9.75;
inline constexpr int kVersionX = 56, kVersionY = 248;
inline constexpr int kLinkRightLimit = 328;  // 8 pixels left of OK at 96 dpi

// The sample label: 16 + 8 * index points.
int SampleFontPoints(int sizeIndex);

// A font's height in pixels at the scale: its whole-pixel height at 96 dpi,
// scaled like any other length. Taking points at d dpi straight would round
// differently at each scale (10 points is 13 pixels at 96 dpi but 17 at 120,
// not 16), and text would outgrow the controls it was designed to fit.
int FontPixels(double points, DialogScale scale);
// The same height as points at the scale's dpi, for text interfaces that
// take points.
double FontPoints(double points, DialogScale scale);

// "DO Vorez Version 1.0 Level 0": strings 10 and 11 and the program's version.
std::string VersionLine();

}  // namespace dovorez
