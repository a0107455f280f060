// Provides the Windows layer's errors as the core's statuses: the system's
// own words for an error code, and a file error with its path (a missing
// file or folder as NotFound, anything else as an I/O error).
#pragma once

#include <windows.h>

#include <string>

#include "base/status.h"

namespace dovorez::win32 {

std::string LastErrorText(DWORD err);
Status FileStatus(const std::string& path, DWORD err);

}  // namespace dovorez::win32
