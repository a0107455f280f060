// Provides the faces fontconfig knows, for the settings window's font list.
#include "platform/freetype/fc_fonts.h"

#include <span>

#include "platform/freetype/fc_handles.h"

namespace dovorez {

std::vector<FontEntry> EnumerateFonts() {
  std::vector<FontEntry> out;
  FcInit();
  fc::PatternPtr pat(FcPatternCreate());
  fc::ObjectSetPtr os(FcObjectSetBuild(FC_FULLNAME, FC_FAMILY, FC_LANG, nullptr));
  fc::FontSetPtr set(FcFontList(nullptr, pat.get(), os.get()));
  if (set) {
    for (FcPattern* f : std::span(set->fonts, static_cast<size_t>(set->nfont))) {
      FcChar8* name = nullptr;
      if (FcPatternGetString(f, FC_FULLNAME, 0, &name) != FcResultMatch &&
          FcPatternGetString(f, FC_FAMILY, 0, &name) != FcResultMatch)
        continue;
      FcLangSet* langs = nullptr;
      bool ja =
          FcPatternGetLangSet(f, FC_LANG, 0, &langs) == FcResultMatch &&
          FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
      out.push_back({reinterpret_cast<const char*>(name), false, ja});
    }
  }
  return out;
}

}  // namespace dovorez
