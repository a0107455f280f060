// The program's string table: one source for every platform. Texts are UTF-8;
// ids are those the rest of the system asks for by number.
#pragma once

#include <string>

namespace dovorez {

enum StringId : int {
  kStrTitle = 10,          // "DO Vorez"
  kStrVersion = 11,        // " Version @.0 Level "
  kStrHomePage = 12,       // the project's documentation address
  kStrRetry = 20,          // second line of the file messages
  kStrFileMissing = 21,    // missing or unreadable file
  kStrFileUnusable = 22,   // refused file
  kStrSpeedScale = 24,     // speed-scale caption
  kStrHeightProbe = 25,    // text-height probe
  kStrOpenFilter = 30,     // open-file filter pairs, comma separated
  kStrOpenTitle = 31,      // open-file dialog title
  kStrFileError = 40,      // title of the file messages
  kStrSaveFailed = 41,     // the settings window cannot save
  kStrSaveRetry = 42,      // second line of that message
  kStrDefaultFace = 50,    // default display face, dialog font
  kStrBuiltinRecord = 100  // the built-in question record
};

// The string with that id; a programming error (aborts) for an unknown id.
const std::string& LoadResString(int id);

}  // namespace dovorez
