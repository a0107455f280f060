// Builds without the zip, SQLite and zstd libraries (an MSVC build where
// they are not installed) cannot read packages, and say how to get the same
// notes through Anki's plain-text export.
#include "tools/kxd/anki_package.h"

namespace dovorez::kxd {

PackResult PackPackage(const std::string& path, const PackOptions&) {
  PackResult r;
  r.fatal = Status::Error(path +
                          ": this build of dovorez-kxd cannot read Anki packages (.apkg, "
                          ".colpkg); in Anki, export the deck as \"Notes in Plain Text\" "
                          "(File > Export) and pack that file");
  return r;
}

}  // namespace dovorez::kxd
