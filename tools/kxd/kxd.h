// Question files for people: what the saver makes of a .kxd file, a dump of
// what it shows, and conversion to and from the TSV or CSV that spreadsheets
// and flashcard programs (Anki's "Notes in Plain Text") export. Built on the
// saver's own loader and text helpers, so it reports exactly what the saver
// and the settings window will do.
#pragma once

#include <string>
#include <vector>

#include "base/status.h"

namespace dovorez::kxd {

struct Report {
  bool saverUsesFile = false;      // the saver chooses from the file's records
  std::vector<std::string> lines;  // what to tell the user
};

// `size`/`bytes` of a file that could be read; `readError` when it could not.
Report Check(const std::string& path, const Result<std::string>& contents);

// "index<TAB>question<TAB>answer" lines of what the saver shows; for a file
// that falls back, the built-in record as index 0 (saverUsesFile false).
Report Dump(const std::string& path, const Result<std::string>& contents, std::string& out);

// Backslash, CR, LF and TAB written as \\ \r \n \t.
std::string EscapeField(const std::string& s);

struct PackOptions {
  int questionColumn = 1;  // 1-based
  int answerColumn = 2;
  bool strict = false;
  // "tsv", "csv" or "" (from Anki's #separator: header, else the file name, else the first line)
  std::string format;
};

struct PackResult {
  std::string kxd;  // the records that packed
  size_t records = 0;
  std::vector<std::string> errors;  // "line N: why", each record left out
  std::string encoding;             // what the input was read as
};

PackResult Pack(const std::string& inputName, const std::string& input, const PackOptions& options);

// UTF-8 TSV (with Anki's header lines) that Pack reads back to the same bytes.
// Records whose text was not valid code page 932 are named in `warnings`.
std::string Unpack(const std::string& kxd, std::vector<std::string>& warnings);

}  // namespace dovorez::kxd
