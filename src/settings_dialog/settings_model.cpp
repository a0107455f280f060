#include "settings_dialog/settings_model.h"

#include "questions/text.h"
#include "resources/strings.h"
#include "settings_dialog/layout.h"

namespace dovorez {

SettingsModel::SettingsModel(Globals& g, Env& env, Messages& messages, SettingsStore& store,
                             Font& pickerFont, SystemColors colors)
    : g_(g),
      env_(env),
      messages_(messages),
      store_(store),
      pickerFont_(pickerFont),
      colors_(colors),
      colorPickers_{Surface(kColorPickerWidth, kColorPickerHeight),
                    Surface(kColorPickerWidth, kColorPickerHeight)},
      speed_(kSpeedPickerWidth, kSpeedPickerHeight) {}

void SettingsModel::Load(const std::vector<FontEntry>& fonts) {
  strVersion_ = VersionLine();
  fonts_ = BuildFontList(fonts, g_.settings.strFontType);
  lngDlgQueColor_ = g_.settings.bytQueColor;
  lngDlgAnsColor_ = g_.settings.bytAnsColor;
  RedrawColor(0);
  RedrawColor(1);
  lngDlgScrollSpd_ = g_.settings.bytScrollSpd;
  RedrawSpeed();
  // The sample starts in the stored face, listed or not.
  sampleFace_ = g_.settings.strFontType;
}

// Stored values beyond the pickers' range are drawn as the colour or speed the
// saver actually uses for them; the working copy keeps the stored value until
// the user clicks, so OK without a click stores it unchanged.
void SettingsModel::RedrawColor(int index) {
  const int32_t c = index == 0 ? lngDlgQueColor_ : lngDlgAnsColor_;
  DrawColorMark(colorPicker(index), c >= 0 && c <= 3 ? c : (index == 0 ? 0 : 1));
}

void SettingsModel::RedrawSpeed() {
  const int32_t s = lngDlgScrollSpd_;
  DrawSpeedBar(speed_.view(), s >= 0 && s <= 2 ? s : 2, pickerFont_, colors_);
}

void SettingsModel::ColorClick(int index, double x) {
  int hit = ColorHit(x);
  (index == 0 ? lngDlgQueColor_ : lngDlgAnsColor_) = hit;
  RedrawColor(index);
}

void SettingsModel::SpeedClick(double x) {
  lngDlgScrollSpd_ = SpeedHit(x);
  RedrawSpeed();
}

void SettingsModel::SizeClick(int index) {
  if (index < 0 || index > 2) return;
  g_.settings.bytFontSize = static_cast<uint8_t>(index);
}

void SettingsModel::FontClick(int entry) {
  if (entry < 0 || entry >= static_cast<int>(fonts_.entries.size())) return;
  fonts_.selected = entry;
  sampleFace_ = fonts_.entries[static_cast<size_t>(entry)];
}

std::string SettingsModel::Browse(FileChooser& chooser) {
  return BrowseQuestionFile(chooser, env_, messages_,
                            MakeOpenFileRequest(g_.settings.strFilePath, g_.strAppPath));
}

SettingsModel::OkOutcome SettingsModel::Ok(const std::string& typedPath) {
  if (!PathPassesOkCheck(typedPath, env_)) {
    messages_.ShowMessage(0, kStrFileError, kStrFileMissing, kStrRetry);
    return OkOutcome::kRefused;
  }
  Settings& s = g_.settings;
  s.strFilePath = TrimSpaces(typedPath);
  s.strFontType = fonts_.selected >= 0 ? fonts_.entries[static_cast<size_t>(fonts_.selected)] : "";
  s.bytScrollSpd = static_cast<uint8_t>(lngDlgScrollSpd_ & 0xFF);
  s.bytQueColor = static_cast<uint8_t>(lngDlgQueColor_ & 0xFF);
  s.bytAnsColor = static_cast<uint8_t>(lngDlgAnsColor_ & 0xFF);
  Status st = SaveSettings(store_, s);
  if (!st.ok()) {
    saveError_ = st.message();
    return OkOutcome::kSaveFailed;
  }
  return OkOutcome::kSaved;
}

}  // namespace dovorez
