// Anki's packages: a deck (.apkg) or a whole collection (.colpkg) is a zip
// holding the collection as SQLite: collection.anki2 or collection.anki21
// from older Anki, collection.anki21b (zstd-compressed) from current Anki,
// which also leaves a collection.anki2 that only asks to update Anki.
#pragma once

#include <string>

#include "tools/kxd/kxd.h"

#if DOVOREZ_KXD_PACKAGES
#define DOVOREZ_KXD_PACKAGE_NOTE ""
#else
#define DOVOREZ_KXD_PACKAGE_NOTE                                                   \
  "\n    (not in this build, which has no zip, SQLite or zstd library: in Anki,\n" \
  "    export the deck as \"Notes in Plain Text\" and pack that)"
#endif

namespace dovorez::kxd {

// The notes of the package at `path` as records, with the same options as a
// text export (fields by name or number, one deck, furigana, shortening).
PackResult PackPackage(const std::string& path, const PackOptions& options);

}  // namespace dovorez::kxd
