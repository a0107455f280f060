// Provides the faces fontconfig knows, for the settings window's font list.
#include "platform/freetype/fc_fonts.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "platform/freetype/fc_handles.h"

namespace dovorez {
namespace {

struct Name {
  std::string text, lang;
};

// Every value of a name element with the language its sibling element gives
// it. fontconfig puts the names in the locale's language first.
std::vector<Name> NamesOf(FcPattern* f, const char* element, const char* langElement) {
  std::vector<Name> out;
  FcChar8* text = nullptr;
  for (int i = 0; FcPatternGetString(f, element, i, &text) == FcResultMatch; ++i) {
    FcChar8* lang = nullptr;
    Name n{reinterpret_cast<const char*>(text), ""};
    if (FcPatternGetString(f, langElement, i, &lang) == FcResultMatch && lang)
      n.lang = reinterpret_cast<const char*>(lang);
    out.push_back(std::move(n));
  }
  return out;
}

// The name that reads the same under every locale: the English one, else
// the one of no stated language, else the first in byte order (fontconfig's
// own order follows the locale).
std::string LocaleFreeName(const std::vector<Name>& names) {
  for (const char* lang : {"en", ""})
    for (const Name& n : names)
      if (n.lang == lang) return n.text;
  std::string first;
  for (const Name& n : names)
    if (first.empty() || n.text < first) first = n.text;
  return first;
}

}  // namespace

std::vector<FontEntry> EnumerateFonts() {
  std::vector<FontEntry> out;
  FcInit();
  fc::PatternPtr pat(FcPatternCreate());
  fc::ObjectSetPtr os(
      FcObjectSetBuild(FC_FULLNAME, FC_FULLNAMELANG, FC_FAMILY, FC_FAMILYLANG, FC_LANG, nullptr));
  fc::FontSetPtr set(FcFontList(nullptr, pat.get(), os.get()));
  if (set) {
    for (FcPattern* f : std::span(set->fonts, static_cast<size_t>(set->nfont))) {
      const std::vector<Name> full = NamesOf(f, FC_FULLNAME, FC_FULLNAMELANG);
      const std::vector<Name> family = NamesOf(f, FC_FAMILY, FC_FAMILYLANG);
      // A face without a full name (as a variable font's own face) goes by its family.
      const std::vector<Name>& shown = full.empty() ? family : full;
      if (shown.empty()) continue;
      FcLangSet* langs = nullptr;
      bool ja =
          FcPatternGetLangSet(f, FC_LANG, 0, &langs) == FcResultMatch &&
          FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
      FontEntry e{shown.front().text, false, ja, {}, LocaleFreeName(shown)};
      for (const std::vector<Name>* names : {&full, &family})
        for (const Name& n : *names)
          if (n.text != e.fullName &&
              std::find(e.otherNames.begin(), e.otherNames.end(), n.text) == e.otherNames.end())
            e.otherNames.push_back(n.text);
      out.push_back(std::move(e));
    }
  }
  return out;
}

}  // namespace dovorez
