#include "platform/freetype/fc_fonts.h"

#include <fontconfig/fontconfig.h>

namespace dovorez {

std::vector<FontEntry> EnumerateFonts() {
  std::vector<FontEntry> out;
  FcInit();
  FcPattern* pat = FcPatternCreate();
  FcObjectSet* os = FcObjectSetBuild(FC_FULLNAME, FC_FAMILY, FC_LANG, nullptr);
  FcFontSet* set = FcFontList(nullptr, pat, os);
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* f = set->fonts[i];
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
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  return out;
}

}  // namespace dovorez
