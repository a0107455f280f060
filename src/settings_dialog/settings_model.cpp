/*
 * Keeps the settings window's working copies (the chosen colours and speed, the font list and the
 * sample face) and three picture surfaces sized from the layout at the current scale. Load fills
 * these from the globals and draws the pickers. Each click or key changes one copy and redraws its
 * picture. Ok checks the path, writes the copies into the globals' settings and saves them. Only a
 * pointer to the picker font is kept, so that font must outlive the model's redraws.
 */
#include "settings_dialog/settings_model.h"

#include <algorithm>

#include "questions/text.h"
#include "resources/strings.h"
#include "settings_dialog/layout.h"

namespace dovorez {

namespace {

Surface PictureFor(const char* control, DialogScale scale) {
  const Rect r = ScaledRect(FindControl(control), scale);
  // A blank picture the size of the control's rectangle at this scale.
  return Surface(r.right - r.left, r.bottom - r.top);
}

}  // namespace

SettingsModel::SettingsModel(Globals& g, Env& env, Messages& messages, SettingsStore& store,
                             Font& pickerFont, SystemColors colors, DialogScale scale)
    : g_(g),
      env_(env),
      messages_(messages),
      store_(store),
      pickerFont_(&pickerFont),
      colors_(colors),
      scale_(scale),
      colorPickers_{PictureFor("picColorType(0)", scale), PictureFor("picColorType(1)", scale)},
      speed_(PictureFor("picSpeed", scale)) {}

void SettingsModel::Rescale(DialogScale scale, Font& pickerFont) {
  scale_ = scale;
  pickerFont_ = &pickerFont;
  colorPickers_[0] = PictureFor("picColorType(0)", scale);
  colorPickers_[1] = PictureFor("picColorType(1)", scale);
  speed_ = PictureFor("picSpeed", scale);
  // The new surfaces keep nothing of the old pictures, so all three are drawn again.
  RedrawColor(0);
  RedrawColor(1);
  RedrawSpeed();
}

void SettingsModel::Load(const std::vector<FontEntry>& fonts) {
  versionLine_ = VersionLine();
  // Which entry is selected depends on the stored face.
  fonts_ = BuildFontList(fonts, g_.settings.fontFace);
  chosenQuestionColor_ = g_.settings.questionColor;
  chosenAnswerColor_ = g_.settings.answerColor;
  RedrawColor(0);
  RedrawColor(1);
  chosenScrollSpeed_ = g_.settings.scrollSpeed;
  RedrawSpeed();
  // The sample starts in the stored face, listed or not.
  sampleFace_ = g_.settings.fontFace;
}

// Stored values beyond the pickers' range are drawn as the colour or speed the
// saver actually uses for them; the working copy keeps the stored value until
// the user clicks, so OK without a click stores it unchanged.
int SettingsModel::ShownColor(int index) const {
  const int32_t c = index == 0 ? chosenQuestionColor_ : chosenAnswerColor_;
  // Out-of-range values show as 0 for the question and 1 for the answer: a stored answer colour of
  // 7 shows as 1.
  return c >= 0 && c <= 3 ? c : (index == 0 ? 0 : 1);
}

int SettingsModel::ShownSpeed() const {
  // Any speed outside 0 to 2 shows as 2.
  return chosenScrollSpeed_ >= 0 && chosenScrollSpeed_ <= 2 ? chosenScrollSpeed_ : 2;
}

void SettingsModel::RedrawColor(int index) {
  DrawColorPicker(colorPicker(index), ShownColor(index), scale_);
}

void SettingsModel::RedrawSpeed() {
  DrawSpeedBar(speed_.view(), ShownSpeed(), *pickerFont_, colors_, scale_);
}

void SettingsModel::ColorClick(int index, int x) {
  (index == 0 ? chosenQuestionColor_ : chosenAnswerColor_) = ColorHit(scale_.Unscaled(x));
  RedrawColor(index);
}

void SettingsModel::SpeedClick(int x) {
  chosenScrollSpeed_ = SpeedHit(scale_.Unscaled(x));
  RedrawSpeed();
}

void SettingsModel::ColorKey(int index, int step) {
  (index == 0 ? chosenQuestionColor_ : chosenAnswerColor_) =
      std::clamp(ShownColor(index) + step, 0, 3);
  RedrawColor(index);
}

void SettingsModel::SpeedKey(int step) {
  chosenScrollSpeed_ = std::clamp(ShownSpeed() + step, 0, 2);
  RedrawSpeed();
}

void SettingsModel::SizeClick(int index) {
  if (index < 0 || index > 2) return;
  // Written straight into the globals, unlike the other choices, so it is not tied to OK.
  g_.settings.fontSize = static_cast<uint8_t>(index);
}

void SettingsModel::FontClick(int entry) {
  if (entry < 0 || entry >= static_cast<int>(fonts_.entries.size())) return;
  fonts_.selected = entry;
  // The sample uses the listed text, not the stored name.
  sampleFace_ = fonts_.entries[static_cast<size_t>(entry)];
}

std::string SettingsModel::Browse(FileChooser& chooser, DeckImporter* decks) {
  return BrowseQuestionFile(chooser, env_, messages_,
                            MakeOpenFileRequest(g_.settings.questionFile, g_.programFolder), decks);
}

SettingsModel::OkOutcome SettingsModel::Ok(const std::string& typedPath) {
  if (!PathPassesOkCheck(typedPath, env_)) {
    messages_.ShowMessage(0, kStrFileError, kStrFileMissing, kStrRetry);
    return OkOutcome::kRefused;
  }
  Settings& s = g_.settings;
  // The check ran on the untyped-over text; spaces are trimmed only in what is stored.
  s.questionFile = TrimSpaces(typedPath);
  // The chosen face by its locale-independent name; with nothing chosen (the
  // stored face is not installed here) the stored face stays as it was.
  if (fonts_.selected >= 0) s.fontFace = fonts_.storedNames[static_cast<size_t>(fonts_.selected)];
  // Only the low byte is kept. A value never clicked is the stored one, which already fits.
  s.scrollSpeed = static_cast<uint8_t>(chosenScrollSpeed_ & 0xFF);
  s.questionColor = static_cast<uint8_t>(chosenQuestionColor_ & 0xFF);
  s.answerColor = static_cast<uint8_t>(chosenAnswerColor_ & 0xFF);
  // A failed save still leaves the new values in the globals.
  const Status st = SaveSettings(store_, s);
  if (!st.ok()) {
    saveError_ = st.message();
    return OkOutcome::kSaveFailed;
  }
  return OkOutcome::kSaved;
}

std::string SettingsModel::saveMessage() const {
  // The lines are joined with CRLF.
  return LoadResString(kStrSaveFailed) + "\r\n" + store_.Location() + "\r\n" +
         LoadResString(kStrSaveRetry);
}

}  // namespace dovorez
