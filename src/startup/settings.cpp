/*
 * Reads and writes the six settings through any SettingsStore, as text under fixed keys, turning
 * the four numeric ones into bytes.
 */
#include "startup/settings.h"

#include "base/trim.h"
#include "resources/strings.h"

namespace dovorez {

std::optional<uint8_t> ConvertByte(std::string_view text) {
  const std::string_view digits = Trim(text);
  if (digits.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Checked after each digit, so "300" is refused at 300 before any overflow; a sign, a decimal
    // point or an inner space also makes the text invalid.
    if (value > 255) return std::nullopt;
  }
  return static_cast<uint8_t>(value);
}

namespace {

Status ReadText(SettingsStore& store, const char* key, const std::string& def, std::string& out) {
  auto r = store.Read(key);
  if (!r.ok()) return r.status();
  // Only a missing key takes the default; a key stored with an empty value reads as empty.
  out = r.value().value_or(def);
  return Status::Ok();
}

Status ReadByte(SettingsStore& store, const char* key, uint8_t def, uint8_t& out) {
  auto r = store.Read(key);
  if (!r.ok()) return r.status();
  if (!r.value()) {
    out = def;
    return Status::Ok();
  }
  auto v = ConvertByte(*r.value());
  if (!v)
    return Status::Error("The setting \"" + std::string(key) + "\" in " + store.Location() +
                         " holds \"" + QuoteForMessage(*r.value()) +
                         "\", which is not a whole number from 0 to 255. Correct or remove it, "
                         "then start DO Vorez again.");
  out = *v;
  return Status::Ok();
}

}  // namespace

Result<Settings> LoadSettings(SettingsStore& store) {
  Settings s;
  // The reads stop at the first failure, which is returned with its message; the defaults other
  // than the font face match the Settings fields.
  Status st = ReadText(store, kKeyFilePath, "", s.questionFile);
  if (st.ok()) st = ReadText(store, kKeyFontType, LoadResString(kStrDefaultFace), s.fontFace);
  if (st.ok()) st = ReadByte(store, kKeyQueColor, 0, s.questionColor);
  if (st.ok()) st = ReadByte(store, kKeyAnsColor, 1, s.answerColor);
  if (st.ok()) st = ReadByte(store, kKeyFontSize, 1, s.fontSize);
  if (st.ok()) st = ReadByte(store, kKeyScrollSpd, 1, s.scrollSpeed);
  if (!st.ok()) return st;
  return s;
}

Status SaveSettings(SettingsStore& store, const Settings& s) {
  // All six go in one Write, the numbers as decimal text that ConvertByte reads back.
  return store.Write({{kKeyFilePath, s.questionFile},
                      {kKeyFontType, s.fontFace},
                      {kKeyQueColor, std::to_string(s.questionColor)},
                      {kKeyAnsColor, std::to_string(s.answerColor)},
                      {kKeyFontSize, std::to_string(s.fontSize)},
                      {kKeyScrollSpd, std::to_string(s.scrollSpeed)}});
}

}  // namespace dovorez
