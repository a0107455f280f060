// The settings window as data: its controls with kind, container, pixel
// position, caption and tab order, and the font and size rules of its start.
// Both platform views build their native controls from this table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
  bool placedAtLoad;  // keeps these pixel values at any resolution
};

const std::vector<Control>& SettingsLayout();
const Control& FindControl(const std::string& name);

// Where a control goes at this resolution: the nine load controls keep their
// pixel positions; the others are laid out in logical units and scale.
Rect ControlRect(const Control& c, int32_t twipX, int32_t twipY);
// The same in the window's coordinates: a control inside a frame is offset by
// the frame's position.
Rect WindowRectOf(const Control& c, int32_t twipX, int32_t twipY);

inline constexpr int kSettingsWidth = 490, kSettingsHeight = 310;  // outer size in pixels
inline constexpr const char* kFontSample = "Aaあぁアァ亜宇";
inline constexpr double kVersionFontPoints = 9.75;
inline constexpr int kVersionX = 56, kVersionY = 248;

// Every control's font: (lngTwipX * 10) \ 15 points in string 50's face.
int ControlFontPoints(int32_t twipX);
// The sample label: 16 + 8 * index points.
int SampleFontPoints(int sizeIndex);

// "DO Vorez Version 1.0 Level 0": strings 10 and 11 and the program's version.
std::string VersionLine();

}  // namespace dovorez
