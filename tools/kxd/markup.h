// What a field of a learner's deck says once its markup is gone: Anki's
// furigana ("漢字[かんじ]") and <ruby>, cloze deletions ("{{c1::東京::首都}}"),
// [sound:...] references, HTML tags and character references. A sign shows
// one line of plain text, so all of it becomes text or goes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dovorez::kxd {

enum class Furigana {
  kParen,  // 漢字(かんじ)
  kKanji,  // 漢字
  kKana,   // かんじ
};

struct MarkupOptions {
  bool anki = false;  // furigana, cloze and [sound:] are markup, not text
  bool html = false;  // tags and character references are markup
  Furigana furigana = Furigana::kParen;
};

// The cloze numbers a field uses, ascending and without repeats.
std::vector<int> ClozeNumbers(std::string_view field);

// The field as text for the sign. With `cloze` > 0, that deletion is a blank
// ("[...]", or "[hint]") and `deleted` receives its text (several deletions of
// one number joined by "、"); other deletions show as their text.
std::string FieldText(std::string_view field, const MarkupOptions& options, int cloze = 0,
                      std::string* deleted = nullptr);

// Line breaks (CR LF, LF) become one space each; a lone CR stays, since a
// record ends only at CR LF. Returns whether there was one.
bool ReplaceLineBreaks(std::string& text);

// HTML's named and numeric character references decoded; anything else
// (including an "&" that starts none) stays as it is.
std::string DecodeEntities(std::string_view text);

}  // namespace dovorez::kxd
