/*
 * Holds the settings window's control table as one list built on first use, and derives everything
 * else from it: name lookups, the focus rule, rectangles at the window's scale, font sizes and the
 * version line. FindControl and ControlIndex scan the table by name and abort on a name it lacks.
 * ScaledRect and LinkRect turn the 96-dpi coordinates into pixels through DialogScale::Px.
 * FontPixels rounds a point size to whole pixels at 96 dpi before scaling it.
 */
#include "settings_dialog/layout.h"

#include <algorithm>
#include <cstdlib>

#include "base/numeric.h"
#include "resources/strings.h"
#include "resources/version.h"

namespace dovorez {

// Two cells differ from the window's first design, where neighbours shared a
// pixel: "ファイル" is 16 pixels high (it ended on the path box's first row)
// and the size buttons are 40 wide (each ran one pixel into the next).
const std::vector<Control>& SettingsLayout() {
  using K = ControlKind;
  // Built once, on the first call, so LoadResString for the link runs then. Each entry's tab value
  // equals its position in the vector. A child's position is relative to its frame:
  // picColorType(0) at 48,24 inside Frame1(0) at 184,60 lands at 232,84.
  static const std::vector<Control> controls = {
      {"Label1(0)", K::kLabel, "", 16, 8, 57, 16, "ファイル", 0},
      {"txtFilePath", K::kTextBox, "", 16, 24, 421, 19, "Text1", 1},
      {"cmdFileOpen", K::kPictureButton, "", 440, 24, 25, 21, "", 2},
      {"Label1(3)", K::kLabel, "", 16, 56, 65, 13, "フォント", 3},
      {"lstFontList", K::kListBox, "", 16, 72, 153, 160, "", 4},
      {"Frame1(0)", K::kFrame, "", 184, 60, 133, 93, "色", 5},
      {"Label1(4)", K::kLabel, "Frame1(0)", 12, 28, 29, 17, "問題", 6},
      {"picColorType(0)", K::kPictureBox, "Frame1(0)", 48, 24, 70, 21, "", 7},
      {"Label1(5)", K::kLabel, "Frame1(0)", 12, 60, 29, 17, "解答", 8},
      {"picColorType(1)", K::kPictureBox, "Frame1(0)", 48, 56, 70, 21, "", 9},
      {"Frame1(1)", K::kFrame, "", 328, 60, 137, 41, "サイズ", 10},
      {"optFontSiza(0)", K::kOptionButton, "Frame1(1)", 12, 20, 40, 13, "小", 11},
      {"optFontSiza(1)", K::kOptionButton, "Frame1(1)", 52, 20, 40, 13, "中", 12},
      {"optFontSiza(2)", K::kOptionButton, "Frame1(1)", 92, 20, 40, 13, "大", 13},
      {"Frame1(2)", K::kFrame, "", 328, 112, 137, 65, "スピード", 14},
      {"picSpeed", K::kPictureBox, "Frame1(2)", 8, 20, 121, 41, "", 15},
      {"Label1(1)", K::kLabel, "", 184, 176, 89, 13, "Fontサンプル", 16},
      {"lblFontStyle", K::kLabel, "", 184, 192, 281, 41, kFontSample, 17},
      {"cmdButton(1)", K::kButton, "", 336, 248, 57, 25, "ＯＫ", 18},
      {"cmdButton(0)", K::kButton, "", 408, 248, 57, 25, "ｷｬﾝｾﾙ", 19},
      {"lblURL", K::kLink, "", 56, 262, 0, 0, LoadResString(kStrHomePage), 20},
      {"picIcon", K::kPictureBox, "", 16, 248, 32, 32, "", 21},
  };
  return controls;
}

// A linear scan where the first match wins.
int ControlIndex(const std::string& name) {
  const auto& all = SettingsLayout();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].name == name) return static_cast<int>(i);
  std::abort();  // a name not in the table is a programming error
}

const Control& FindControl(const std::string& name) {
  // ControlIndex returns only a position inside the table or aborts, so this index is always in
  // range.
  return SettingsLayout()[static_cast<size_t>(ControlIndex(name))];
}

bool TakesFocus(const Control& c) {
  switch (c.kind) {
    case ControlKind::kLabel:
    case ControlKind::kFrame:
    case ControlKind::kLink:
      return false;
    case ControlKind::kPictureBox:
      // Every other kind (text box, list box, picture button, option and push buttons) reaches the
      // default branch and takes the focus.
      return c.name != "picIcon";
    default:
      return true;
  }
}

Rect ScaledRect(const Control& c, DialogScale scale) {
  int left = c.left, top = c.top;
  // Only the direct frame's offset is added; every frame in the table sits on the window itself.
  if (!c.container.empty()) {
    const Control& frame = FindControl(c.container);
    left += frame.left;
    top += frame.top;
  }
  // Edges are scaled, not widths. At 120 dpi, Label1(0) at 16,8 size 57x16 becomes left Px(16)=20,
  // top 10, right Px(73)=91 and bottom 30, so its width is 71.
  return {scale.Px(left), scale.Px(top), scale.Px(left + c.width), scale.Px(top + c.height)};
}

Rect LinkRect(DialogScale scale, int textWidth, int textHeight) {
  const Control& link = FindControl("lblURL");
  const int left = scale.Px(link.left), top = scale.Px(link.top);
  // A negative width or height counts as 0. The right edge is capped at Px(328): at 96 dpi the
  // link starts at 56, so a 300-pixel text would end at 356 and is cut to 328.
  return {left, top, std::min(left + std::max(textWidth, 0), scale.Px(kLinkRightLimit)),
          top + std::max(textHeight, 0)};
}

// Size indexes 0, 1 and 2 give 16, 24 and 32 points.
int SampleFontPoints(int sizeIndex) { return 16 + 8 * sizeIndex; }

int FontPixels(double points, DialogScale scale) {
  // 10 points is 13.33 pixels at 96 dpi, which rounds to 13; at 120 dpi Px(13) gives 16.
  return scale.Px(static_cast<int>(RoundHalfEven(points * 96 / 72)));
}

double FontPoints(double points, DialogScale scale) {
  // At 120 dpi, 10 points gives 16 pixels, which this returns as 16 * 72 / 120 = 9.6 points.
  return FontPixels(points, scale) * 72.0 / scale.dpi();
}

std::string VersionLine() {
  std::string middle = LoadResString(kStrVersion);
  const std::string major = std::to_string(kVersionMajor);
  // Every '@' is replaced by the major version. Each search resumes past the digits just inserted.
  for (size_t at = middle.find('@'); at != std::string::npos;
       at = middle.find('@', at + major.size()))
    middle.replace(at, 1, major);
  // The pieces are joined with no separator, so any spaces must come from the strings themselves.
  return LoadResString(kStrTitle) + middle + std::to_string(kVersionMinor);
}

}  // namespace dovorez
