// Provides where the Linux settings file lives, from the environment and, when
// HOME is unset, from the password database.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "startup/keyfile_store.h"

namespace dovorez {

std::string DefaultKeyFilePath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    std::string h = home && home[0] == '/' ? home : "";
    if (h.empty()) {
      if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        h = pw->pw_dir;
    }
    if (h.empty()) h = "/";  // no home anywhere: still never the current folder
    base = (h == "/" ? "" : h) + "/.config";
  }
  return base + "/DOVorez/settings.ini";
}

}  // namespace dovorez
