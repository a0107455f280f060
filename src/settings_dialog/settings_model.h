// Everything the settings window decides: its working copies, what a click on
// a picker, a size or a font does, the browse loop and OK's check and order of
// assignments. The platform views only place native controls, show the
// pickers' surfaces and forward events here.
#pragma once

#include <string>
#include <vector>

#include "base/env.h"
#include "display/text_raster.h"
#include "settings_dialog/file_choice.h"
#include "settings_dialog/font_list.h"
#include "settings_dialog/layout.h"
#include "settings_dialog/pickers.h"
#include "startup/messages.h"
#include "startup/startup.h"

namespace dovorez {

class SettingsModel {
 public:
  // `g` is the process's globals: fontSize follows the size buttons at
  // once; the rest of the settings change only on a successful OK.
  // `pickerFont` is the control font opened at the scale's dpi; the pickers
  // are drawn at that scale.
  SettingsModel(Globals& g, Env& env, Messages& messages, SettingsStore& store, Font& pickerFont,
                SystemColors colors, DialogScale scale = DialogScale());

  // Window load: version line, font list, pickers, size and speed.
  void Load(const std::vector<FontEntry>& fonts);
  // The window moved to a display of another scale: the pickers are drawn
  // again at it, with the control font opened at its dpi.
  void Rescale(DialogScale scale, Font& pickerFont);
  DialogScale scale() const { return scale_; }

  // A press at pixel column x of a picker (at the scale) chooses what the
  // picture shows in that column.
  void ColorClick(int index, int x);
  void SpeedClick(int x);
  // An arrow key on a focused picker: one colour or speed left (-1) or right
  // (+1) of the one shown, stopping at the ends.
  void ColorKey(int index, int step);
  void SpeedKey(int step);
  void SizeClick(int index);
  void FontClick(int entry);
  // The browse button: the path for the text box, or empty to leave it.
  std::string Browse(FileChooser& chooser, DeckImporter* decks = nullptr);

  enum class OkOutcome { kRefused, kSaved, kSaveFailed };
  // kRefused: the missing-file box was shown; focus back to the path box.
  // kSaveFailed: the store refused the write; saveMessage() is the text of
  // the box to show (in the window's language, naming where the settings
  // live) and saveError() the store's own account of why, for the log.
  OkOutcome Ok(const std::string& typedPath);
  const std::string& saveError() const { return saveError_; }
  std::string saveMessage() const;

  const std::string& versionLine() const { return versionLine_; }
  const FontList& fonts() const { return fonts_; }
  int selectedFont() const { return fonts_.selected; }
  // The option button to show selected: a stored size above the largest
  // shows as the largest, which is what the saver draws it at.
  int selectedSize() const { return FontSizeIndex(g_.settings); }
  const std::string& sampleFace() const { return sampleFace_; }
  int samplePoints() const { return SampleFontPoints(FontSizeIndex(g_.settings)); }
  const std::string& initialPath() const { return g_.settings.questionFile; }

  PixelView colorPicker(int index) { return colorPickers_[index == 0 ? 0 : 1].view(); }
  PixelView speedPicker() { return speed_.view(); }
  int32_t chosenQuestionColor() const { return chosenQuestionColor_; }
  int32_t chosenAnswerColor() const { return chosenAnswerColor_; }
  int32_t chosenScrollSpeed() const { return chosenScrollSpeed_; }

 private:
  void RedrawColor(int index);
  void RedrawSpeed();
  int ShownColor(int index) const;
  int ShownSpeed() const;

  Globals& g_;
  Env& env_;
  Messages& messages_;
  SettingsStore& store_;
  Font* pickerFont_;
  SystemColors colors_;
  DialogScale scale_;

  std::string versionLine_, sampleFace_, saveError_;
  FontList fonts_;
  int32_t chosenQuestionColor_ = 0, chosenAnswerColor_ = 1, chosenScrollSpeed_ = 1;
  Surface colorPickers_[2];
  Surface speed_;
};

}  // namespace dovorez
