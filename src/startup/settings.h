// The six persistent settings, their keys, defaults and text form, and the
// store they live in (application "DOVorez", section "Option").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/status.h"

namespace dovorez {

struct Settings {
  std::string questionFile;
  std::string fontFace;
  uint8_t questionColor = 0;
  uint8_t answerColor = 1;
  uint8_t fontSize = 1;
  uint8_t scrollSpeed = 1;
};

inline constexpr const char* kKeyFilePath = "File Path";
inline constexpr const char* kKeyFontType = "Font Type";
inline constexpr const char* kKeyQueColor = "Que Color";
inline constexpr const char* kKeyAnsColor = "Ans Color";
inline constexpr const char* kKeyFontSize = "Font Size";
inline constexpr const char* kKeyScrollSpd = "ScrollSpd";

using KeyValues = std::vector<std::pair<std::string, std::string>>;

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The stored text, or nullopt when the key (or the whole store) is missing.
  // An error means the store exists but cannot be read.
  virtual Result<std::optional<std::string>> Read(std::string_view key) = 0;
  // Writes the values in order, creating the store as needed.
  virtual Status Write(const KeyValues& values) = 0;
  // Where the values live, for reports a user can act on.
  virtual std::string Location() const = 0;
};

// Stored values load as they are (0-255). Where a value picks a lamp colour,
// the size of the letters or the pace, one outside the range the program
// writes stands for the nearest sensible choice: a colour index above 3 is
// that role's default colour, a font size above 2 the largest size (a larger
// one draws glyphs bigger than the sign's glyph canvas, so no lamp would ever
// light), a speed above 2 the slowest speed. The stored text is kept.
inline uint8_t QueColorIndex(const Settings& s) {
  return s.questionColor <= 3 ? s.questionColor : 0;
}
inline uint8_t AnsColorIndex(const Settings& s) { return s.answerColor <= 3 ? s.answerColor : 1; }
inline uint8_t FontSizeIndex(const Settings& s) { return s.fontSize <= 2 ? s.fontSize : 2; }
inline uint8_t SpeedIndex(const Settings& s) { return s.scrollSpeed <= 2 ? s.scrollSpeed : 2; }

// Decimal text of 0-255 with optional surrounding spaces; nothing else.
std::optional<uint8_t> ConvertByte(std::string_view text);

// Reads all six; a value that does not convert is an error naming the key,
// the text found and the store's location.
Result<Settings> LoadSettings(SettingsStore& store);
Status SaveSettings(SettingsStore& store, const Settings& settings);

}  // namespace dovorez
