// Provides owning handles for fontconfig and FreeType objects, so that every
// path out of a scope releases what it made.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <type_traits>

namespace dovorez::fc {

template <auto Release>
struct Deleter {
  template <typename T>
  void operator()(T* p) const {
    if (p) Release(p);
  }
};

using PatternPtr = std::unique_ptr<FcPattern, Deleter<FcPatternDestroy>>;
using FontSetPtr = std::unique_ptr<FcFontSet, Deleter<FcFontSetDestroy>>;
using ObjectSetPtr = std::unique_ptr<FcObjectSet, Deleter<FcObjectSetDestroy>>;
using LangSetPtr = std::unique_ptr<FcLangSet, Deleter<FcLangSetDestroy>>;
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, Deleter<FT_Done_Face>>;
using LibraryPtr = std::unique_ptr<std::remove_pointer_t<FT_Library>, Deleter<FT_Done_FreeType>>;

// Asks for faces that cover Japanese.
inline void AddJapanese(FcPattern* pat) {
  LangSetPtr ja(FcLangSetCreate());
  FcLangSetAdd(ja.get(), reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddLangSet(pat, FC_LANG, ja.get());
}

}  // namespace dovorez::fc
