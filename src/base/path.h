// Folder names of '/'-separated paths, shared by the settings store and the
// POSIX environment.
#pragma once

#include <string>

namespace dovorez {

// The folder that holds `path`: "/" for a file at the root, "." for a bare
// name.
inline std::string ParentFolder(const std::string& path) {
  const size_t s = path.rfind('/');
  return s == std::string::npos ? "." : s == 0 ? "/" : path.substr(0, s);
}

}  // namespace dovorez
