#include "settings_dialog/layout.h"

#include <cstdlib>

#include "resources/strings.h"
#include "resources/version.h"

namespace dovorez {

const std::vector<Control>& SettingsLayout() {
  using K = ControlKind;
  static const std::vector<Control> controls = {
      {"Label1(0)", K::kLabel, "", 16, 8, 57, 17, "ファイル", 0, false},
      {"txtFilePath", K::kTextBox, "", 16, 24, 421, 19, "Text1", 1, true},
      {"cmdFileOpen", K::kPictureButton, "", 440, 24, 25, 21, "", 2, true},
      {"Label1(3)", K::kLabel, "", 16, 56, 65, 13, "フォント", 3, false},
      {"lstFontList", K::kListBox, "", 16, 72, 153, 160, "", 4, true},
      {"Frame1(0)", K::kFrame, "", 184, 60, 133, 93, "色", 5, true},
      {"Label1(4)", K::kLabel, "Frame1(0)", 12, 28, 29, 17, "問題", 6, false},
      {"picColorType(0)", K::kPictureBox, "Frame1(0)", 48, 24, 70, 21, "", 7, false},
      {"Label1(5)", K::kLabel, "Frame1(0)", 12, 60, 29, 17, "解答", 8, false},
      {"picColorType(1)", K::kPictureBox, "Frame1(0)", 48, 56, 70, 21, "", 9, false},
      {"Frame1(1)", K::kFrame, "", 328, 60, 137, 41, "サイズ", 10, true},
      {"optFontSiza(0)", K::kOptionButton, "Frame1(1)", 12, 20, 41, 13, "小", 11, false},
      {"optFontSiza(1)", K::kOptionButton, "Frame1(1)", 52, 20, 41, 13, "中", 12, false},
      {"optFontSiza(2)", K::kOptionButton, "Frame1(1)", 92, 20, 41, 13, "大", 13, false},
      {"Frame1(2)", K::kFrame, "", 328, 112, 137, 65, "スピード", 14, true},
      {"picSpeed", K::kPictureBox, "Frame1(2)", 8, 20, 121, 41, "", 15, false},
      {"Label1(1)", K::kLabel, "", 184, 176, 89, 13, "Fontサンプル", 16, false},
      {"lblFontStyle", K::kLabel, "", 184, 192, 281, 41, kFontSample, 17, true},
      {"cmdButton(1)", K::kButton, "", 336, 248, 57, 25, "ＯＫ", 18, true},
      {"cmdButton(0)", K::kButton, "", 408, 248, 57, 25, "ｷｬﾝｾﾙ", 19, true},
      {"lblURL", K::kLink, "", 56, 262, 0, 0, LoadResString(kStrHomePage), 20, false},
      {"picIcon", K::kPictureBox, "", 16, 248, 32, 32, "", 21, false},
  };
  return controls;
}

const Control& FindControl(const std::string& name) {
  for (const Control& c : SettingsLayout())
    if (c.name == name) return c;
  std::abort();  // a name not in the table is a programming error
}

Rect ControlRect(const Control& c, int32_t twipX, int32_t twipY) {
  if (c.placedAtLoad || twipX <= 0 || twipY <= 0)
    return {c.left, c.top, c.left + c.width, c.top + c.height};
  auto sx = [&](int v) { return v * 15 / twipX; };
  auto sy = [&](int v) { return v * 15 / twipY; };
  return {sx(c.left), sy(c.top), sx(c.left + c.width), sy(c.top + c.height)};
}

Rect WindowRectOf(const Control& c, int32_t twipX, int32_t twipY) {
  Rect r = ControlRect(c, twipX, twipY);
  if (c.container.empty()) return r;
  Rect f = ControlRect(FindControl(c.container), twipX, twipY);
  return {r.left + f.left, r.top + f.top, r.right + f.left, r.bottom + f.top};
}

int ControlFontPoints(int32_t twipX) { return twipX * 10 / 15; }
int SampleFontPoints(int sizeIndex) { return 16 + 8 * sizeIndex; }

std::string VersionLine() {
  std::string middle = LoadResString(kStrVersion);
  const std::string major = std::to_string(kVersionMajor);
  for (size_t at = middle.find('@'); at != std::string::npos;
       at = middle.find('@', at + major.size()))
    middle.replace(at, 1, major);
  return LoadResString(kStrTitle) + middle + std::to_string(kVersionMinor);
}

}  // namespace dovorez
