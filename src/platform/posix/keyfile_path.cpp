// Provides where the Linux settings file lives, from the environment and, when
// HOME is unset, from the password database.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "startup/keyfile_store.h"

namespace dovorez {

std::string DefaultKeyFilePath() {
  return KeyFilePathFrom(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), [] {
    const passwd* pw = ::getpwuid(::getuid());
    return pw ? pw->pw_dir : nullptr;
  });
}

}  // namespace dovorez
