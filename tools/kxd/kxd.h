// Question files for people: what the saver makes of a .kxd file, a dump of
// what it shows, and conversion to and from the decks learners already have:
// spreadsheets saved as TSV or CSV, Anki's "Notes in Plain Text" export, and
// (tools/kxd/anki_package.h) Anki's packages. Built on the saver's own loader
// and text helpers, so it reports exactly what the saver and the settings
// window will do.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/status.h"
#include "tools/kxd/markup.h"

namespace dovorez::kxd {

// The most records the saver counts (its count is a signed 16-bit number).
inline constexpr size_t kMaxRecords = 32767;

struct Report {
  bool saverUsesFile = false;      // the saver chooses from the file's records
  std::vector<std::string> lines;  // what to tell the user
};

// What check needs of a file: its size and its CR LF count.
struct FileScan {
  uint64_t size = 0;
  size_t records = 0;
};
// Counts a file's records reading it in pieces (holes passed over), so a
// huge file takes no more memory than a small one.
Result<FileScan> ScanFile(Env& env, const std::string& path);
FileScan ScanBytes(std::string_view bytes);

// The verdict on a file that could be scanned, or why it could not be read.
Report Check(const std::string& path, const Result<FileScan>& scan);
Report Check(const std::string& path, const Result<std::string>& contents);

// "index<TAB>question<TAB>answer" lines of what the saver shows; for a file
// that falls back, the built-in record as index 0 (saverUsesFile false).
Report Dump(const std::string& path, const Result<std::string>& contents, std::string& out);
// The same for a file read as the saver reads it (in pieces).
Report DumpFile(Env& env, const std::string& path, std::string& out);

// Backslash, CR, LF and TAB written as \\ \r \n \t, other control characters
// as \xNN (U+0080 to U+009F as \u00NN), so that none acts on a terminal.
std::string EscapeField(const std::string& s);

enum class HeaderRow { kAuto, kYes, kNo };
enum class MarkupKind { kAuto, kAnki, kPlain };

struct PackOptions {
  // Raw 1-based columns of a text file (0: not given); they win over fields.
  int questionColumn = 0;
  int answerColumn = 0;
  // A field by name (#columns, a header row, a note type) or 1-based number
  // among the note's fields; empty: the first and the second field.
  std::string questionField;
  std::string answerField;
  std::string deck;  // keep only this deck's notes (and its subdecks')
  bool strict = false;
  // "tsv", "csv" or "" (from Anki's #separator: header, else the file name, else the first line)
  std::string format;
  HeaderRow header = HeaderRow::kAuto;
  MarkupKind markup = MarkupKind::kAuto;
  Furigana furigana = Furigana::kParen;
  // "utf-8", "cp932" or "" (decided from the bytes, and said when not plain UTF-8)
  std::string encoding;
  bool shorten = false;  // cut long fields with "…" instead of leaving them out
  bool keepAll = false;  // keep records past kMaxRecords (for numbered parts)
};

struct PackResult {
  std::string kxd;                    // the records that packed (up to kMaxRecords unless keepAll)
  size_t records = 0;                 // all that packed, kept or not
  std::vector<std::string> errors;    // "line N: why; record left out"
  size_t moreErrors = 0;              // errors past the ones kept in `errors`
  std::vector<std::string> warnings;  // records written with a change the user should know of
  std::vector<std::string> notices;   // what pack decided on its own (header row, ...)
  std::string encoding;               // what the input was read as
  Status fatal;                       // nothing could be packed at all (bad option for this file)
};

// Whether a note in `deck` belongs to `wanted`: the deck itself or one below
// it ("日本語" holds "日本語::N5"), names compared as Anki compares them,
// without regard to letter case.
bool DeckMatches(const std::string& deck, const std::string& wanted);

// The characters that strict Shift_JIS tables (and so macOS and iOS) give
// where Windows has its own code points, as Windows has them: 〜 U+301C as
// ～ U+FF5E, ‖ U+2016 as ∥ U+2225, − U+2212 as － U+FF0D, ¢ £ ¬ as their
// full-width forms, — U+2014 as ― U+2015. Code page 932 writes these as
// 0x8160, 0x8161, 0x817C, 0x8191, 0x8192, 0x81CA and 0x815C.
std::string WithWindowsForms(std::string_view text);

// A note of a deck: its fields in order and where it came from.
struct Note {
  std::string where;                                // "line 12", "note 3"
  std::vector<std::string> fields;                  // the note's own fields only
  const std::vector<std::string>* names = nullptr;  // the fields' names, when known
  std::string notetype;
  std::string deck;
};

// Turns notes into records: chooses the question and answer fields, makes
// one record per cloze deletion, removes markup, and checks what a record
// can hold. Everything it leaves out or changes is reported in the result.
class Packer {
 public:
  Packer(const PackOptions& options, MarkupOptions markup, PackResult& result);
  // The note's question and answer fields, chosen by the field options.
  void AddNote(const Note& note);
  // A question and an answer as they are (raw columns of a text file).
  void AddFields(const std::string& where, const std::string& question, const std::string& answer);
  // Reports what was counted along the way; empties the output under --strict.
  void Finish();
  // Reports a record left out.
  void Fail(const std::string& where, const std::string& why);

 private:
  // Keeps an error, or past the first thousand only counts it.
  void Error(std::string message);
  void Emit(const std::string& where, std::string q, std::string a, bool qRawBlank, bool aRawBlank);
  // Fits a field into `limit` bytes of code page 932; false when it does not fit.
  bool Fit(const std::string& where, const char* what, std::string& text, std::string& bytes,
           size_t limit);

  const PackOptions& o_;
  MarkupOptions markup_;
  PackResult& r_;
  size_t lineBreakFields_ = 0;
  // Notes left out because their note type lacks a named field, by note type.
  std::map<std::string, size_t> missingField_;
};

// Where pack reads its input from: a file read in pieces, or bytes in memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `size` bytes; 0 at the end.
  virtual Result<size_t> Read(char* buf, size_t size) = 0;
  virtual Status Rewind() = 0;
};

class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string_view bytes) : bytes_(bytes) {}
  Result<size_t> Read(char* buf, size_t size) override;
  Status Rewind() override {
    pos_ = 0;
    return Status::Ok();
  }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

// A text file (TSV, CSV, Anki's plain-text export), read twice in pieces:
// once to tell its encoding, once to pack it.
PackResult PackText(const std::string& inputName, ByteSource& input, const PackOptions& options);
PackResult Pack(const std::string& inputName, const std::string& input, const PackOptions& options);

// Problems unpack cannot carry into its TSV, each named.
struct UnpackResult {
  std::string tsv;
  std::vector<std::string> problems;
};

// UTF-8 TSV with Anki's header lines, fields as HTML (so that Anki shows the
// text as it is, and pack reads it back to the same bytes).
UnpackResult Unpack(const std::string& kxd);

}  // namespace dovorez::kxd
