#include "tools/kxd/kxd.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <span>
#include <sstream>

#include "base/utf8.h"
#include "questions/cp932.h"
#include "questions/questions.h"
#include "questions/text.h"
#include "resources/strings.h"
#include "settings_dialog/file_choice.h"
#include "startup/messages.h"

namespace dovorez::kxd {
namespace {

std::string Plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A letter in lower case, for the scripts whose capitals have a lower-case
// letter at a fixed distance: Latin (ASCII, Latin-1, full-width), Greek and
// Cyrillic; everything else is itself.
char32_t FoldCase(char32_t c) {
  if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
      (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
    return c + 0x20;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;  // Ａ-Ｚ
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;    // Ѐ-Џ
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
      c != 0x178 && c != 0x17F) {
    // Latin Extended-A pairs capitals and small letters as even and odd code
    // points, except between Ĺ and Ň and from Ÿ on, where they are odd and even.
    const bool oddCapitals = (c >= 0x139 && c <= 0x148) || c >= 0x179;
    if ((c % 2 == 1) == oddCapitals) return c + 1;
  }
  return c;
}

std::u32string Folded(const std::string& s) {
  std::u32string out = Utf8ToU32(s);
  for (char32_t& c : out) c = FoldCase(c);
  return out;
}

}  // namespace

bool DeckMatches(const std::string& deck, const std::string& wanted) {
  const std::u32string d = Folded(deck), w = Folded(wanted);
  return d == w || (d.starts_with(w) && d.substr(w.size()).starts_with(U"::"));
}

std::string WithWindowsForms(std::string_view text) {
  std::u32string cps = Utf8ToU32(text);
  for (char32_t& c : cps) {
    switch (c) {
      case 0x301C:
        c = 0xFF5E;
        break;  // 〜 WAVE DASH
      case 0x2016:
        c = 0x2225;
        break;  // ‖ DOUBLE VERTICAL LINE
      case 0x2212:
        c = 0xFF0D;
        break;  // − MINUS SIGN
      case 0x00A2:
        c = 0xFFE0;
        break;  // ¢
      case 0x00A3:
        c = 0xFFE1;
        break;  // £
      case 0x00AC:
        c = 0xFFE2;
        break;  // ¬
      case 0x2014:
        c = 0x2015;
        break;  // — EM DASH
      default:
        break;
    }
  }
  return U32ToUtf8(cps);
}

std::string EscapeField(const std::string& s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\\')
      out += "\\\\";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c < 0x20 || c == 0x7F)  // ESC and the like would act on the terminal
      out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
             static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
      const unsigned char c1 = static_cast<unsigned char>(s[++i]);  // U+0080 to U+009F
      out += std::string("\\u00") + kHex[c1 >> 4] + kHex[c1 & 15];
    } else
      out += s[i];
  }
  return out;
}

FileScan ScanBytes(std::string_view bytes) {
  FileScan scan{bytes.size(), 0};
  JudgeBytes(bytes, &scan.records);
  return scan;
}

Result<FileScan> ScanFile(Env& env, const std::string& path) {
  auto opened = env.OpenForReading(path);
  if (!opened.ok()) return opened.status();
  FileReader& f = *opened.value();
  FileScan scan{f.size(), 0};
  std::vector<char> buf(1 << 20);
  bool afterCr = false;
  for (uint64_t at = 0; at < scan.size;) {
    const uint64_t data = f.NextData(at);
    if (data != at) afterCr = false;  // a hole holds zeros only
    at = data;
    if (at >= scan.size) break;
    Result<size_t> got = f.ReadAt(at, buf.data(), buf.size());
    if (!got.ok()) return got.status();
    if (got.value() == 0) return Status::IoError(path + ": the file became shorter while read");
    for (size_t i = 0; i < got.value(); ++i) {
      if (afterCr && buf[i] == '\n') ++scan.records;
      afterCr = buf[i] == '\r';
    }
    at += got.value();
  }
  return scan;
}

Report Check(const std::string& path, const Result<std::string>& contents) {
  if (!contents.ok()) return Check(path, Result<FileScan>(contents.status()));
  return Check(path, Result<FileScan>(ScanBytes(contents.value())));
}

Report Check(const std::string& path, const Result<FileScan>& scan) {
  Report r;
  if (!scan.ok()) {
    r.lines.push_back(path + ": cannot be read (" + scan.status().message() +
                      "); the saver shows \"File読込Error\" and then its built-in question.");
    return r;
  }
  const size_t records = scan.value().records;
  const uint64_t size = scan.value().size;
  if (records == 0) {
    r.lines.push_back(
        path + ": " +
        (size == 0 ? std::string("the file is empty") : std::string("no record ends in CR LF")) +
        "; the saver shows its built-in question instead.");
  } else if (records > kMaxRecords) {
    r.lines.push_back(path + ": " + std::to_string(records) +
                      " records, more than the 32,767 the saver can count; it shows its built-in "
                      "question instead.");
  } else {
    r.saverUsesFile = true;
    r.lines.push_back(path + ": the saver chooses from " + Plural(records, "record.", "records."));
  }
  if (!AcceptableQuestionFileSize(size))
    r.lines.push_back(path + ": the settings window refuses it: " +
                      Plural(static_cast<size_t>(size), "byte", "bytes") +
                      " is not a positive whole multiple of the 351-byte record.");
  return r;
}

namespace {

void DumpTable(const QuestionTable& table, std::string& out) {
  const size_t n = table.recordCount() > 0 ? static_cast<size_t>(table.recordCount()) : 1;
  for (size_t i = 0; i < n; ++i) {
    QuestionFields f = table.Fields(i);
    out += std::to_string(i) + "\t" + EscapeField(f.question) + "\t" + EscapeField(f.answer) + "\n";
  }
}

}  // namespace

Report Dump(const std::string& path, const Result<std::string>& contents, std::string& out) {
  Report r = Check(path, contents);
  DumpTable(r.saverUsesFile ? QuestionTable::FromBytes(contents.value()) : QuestionTable::Builtin(),
            out);
  return r;
}

Report DumpFile(Env& env, const std::string& path, std::string& out) {
  Report r = Check(path, ScanFile(env, path));
  if (!r.saverUsesFile) {
    DumpTable(QuestionTable::Builtin(), out);
    return r;
  }
  // Read as the saver reads it; a problem meanwhile is the report's, not a box's.
  std::ostringstream problems;
  StreamBoxes boxes(problems, "dovorez-kxd");
  Messages messages(boxes);
  DumpTable(LoadQuestions(path, env, messages), out);
  if (!problems.str().empty()) {
    r.saverUsesFile = false;
    r.lines.push_back(problems.str());
  }
  return r;
}

namespace {

constexpr size_t kKeptErrors = 1000;
// A row longer than this is no question of a quiz (and would only fill memory).
constexpr size_t kLongestRow = 1 << 20;
constexpr size_t kChunk = 1 << 16;

bool Blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && s.size() < 6 &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  if (s.find(from) == std::string::npos) return;
  std::string out;
  for (size_t i = 0; i < s.size();) {
    if (s.compare(i, from.size(), from) == 0) {
      out += to;
      i += from.size();
    } else {
      out += s[i++];
    }
  }
  s = std::move(out);
}

// Which encodings the bytes so far are well formed in, fed in pieces: UTF-8
// and code page 932, each with the first line and byte that is not, what
// the UTF-8 reading holds (characters of three or four bytes, as Japanese
// takes; two-byte letters beyond Latin, as Greek and Cyrillic are), and
// where NUL bytes fall (UTF-16 has one in every other byte of ASCII text).
class EncodingScan {
 public:
  struct Bad {
    size_t line = 0;
    unsigned char byte = 0;
  };

  void Feed(std::string_view s) {
    for (char ch : s) {
      const unsigned char c = static_cast<unsigned char>(ch);
      Utf8(c);
      Cp932(c);
      if (c == 0) ++(offset_ % 2 ? nulOdd_ : nulEven_);
      if (c == '\n') ++line_;
      ++offset_;
    }
  }
  // Ends the text: a sequence cut off at its end is not well formed.
  void Finish() {
    if (need_ && !utf8Bad_) utf8Bad_ = Bad{line_, 0};
    if (trail_ && !cpBad_) cpBad_ = Bad{line_, 0};
    need_ = 0;
    trail_ = false;
  }
  bool utf8() const { return !utf8Bad_ && need_ == 0; }
  bool cp932() const { return !cpBad_ && !trail_; }
  const std::optional<Bad>& utf8Bad() const { return utf8Bad_; }
  const std::optional<Bad>& cp932Bad() const { return cpBad_; }
  size_t wide() const { return wide_; }
  // The first two-byte UTF-8 character beyond the Latin letters, and its line.
  const std::string& foreign() const { return foreign_; }
  size_t foreignLine() const { return foreignLine_; }
  // The first two-byte UTF-8 character among them (accented Latin letters and
  // signs), and its line.
  const std::string& latin() const { return latin_; }
  size_t latinLine() const { return latinLine_; }
  // Most NUL bytes on one side of their pairs, and many of them.
  bool LooksUtf16() const {
    const uint64_t nul = nulEven_ + nulOdd_;
    return nul >= 2 && std::max(nulEven_, nulOdd_) * 10 >= nul * 9 && nul * 16 >= offset_;
  }

 private:
  void Utf8(unsigned char c) {
    if (utf8Bad_) return;
    if (need_) {
      if (c < lo_ || c > hi_) {
        utf8Bad_ = Bad{line_, c};
        return;
      }
      lo_ = 0x80, hi_ = 0xBF;
      value_ = (value_ << 6) | (c & 0x3F);
      if (--need_ == 0) {
        if (length_ >= 3)
          ++wide_;
        else if (value_ >= 0x250 && foreign_.empty())
          foreign_ = U32ToUtf8(std::u32string(1, static_cast<char32_t>(value_))),
          foreignLine_ = line_;
        else if (value_ < 0x250 && latin_.empty())
          latin_ = U32ToUtf8(std::u32string(1, static_cast<char32_t>(value_))), latinLine_ = line_;
      }
      return;
    }
    if (c < 0x80) return;
    if (c >= 0xC2 && c <= 0xDF)
      need_ = 1, value_ = c & 0x1F;
    else if (c == 0xE0)
      need_ = 2, lo_ = 0xA0, value_ = 0;
    else if (c == 0xED)
      need_ = 2, hi_ = 0x9F, value_ = 0;
    else if (c >= 0xE1 && c <= 0xEF)
      need_ = 2, value_ = c & 0x0F;
    else if (c == 0xF0)
      need_ = 3, lo_ = 0x90, value_ = 0;
    else if (c == 0xF4)
      need_ = 3, hi_ = 0x8F, value_ = 4;
    else if (c >= 0xF1 && c <= 0xF3)
      need_ = 3, value_ = c & 0x07;
    else
      utf8Bad_ = Bad{line_, c};
    length_ = need_ + 1;
  }

  void Cp932(unsigned char c) {
    if (cpBad_) return;
    if (trail_) {
      trail_ = false;
      if (!cp932::IsTrailByte(c)) cpBad_ = Bad{line_, c};
      return;
    }
    if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) return;
    if (cp932::IsLeadByte(c))
      trail_ = true;
    else
      cpBad_ = Bad{line_, c};
  }

  size_t line_ = 1;
  uint64_t offset_ = 0, nulEven_ = 0, nulOdd_ = 0;
  int need_ = 0, length_ = 0;
  uint32_t value_ = 0;
  unsigned char lo_ = 0x80, hi_ = 0xBF;
  std::optional<Bad> utf8Bad_, cpBad_;
  bool trail_ = false;
  size_t wide_ = 0;
  std::string foreign_, latin_;
  size_t foreignLine_ = 0, latinLine_ = 0;
};

// Valid UTF-8 that is Shift_JIS all the same: short half-width katakana
// read as UTF-8 make letters such as Greek or Cyrillic and never Japanese,
// which takes three bytes a character.
bool LooksShiftJis(const EncodingScan& scan) {
  return scan.utf8() && scan.wide() == 0 && !scan.foreign().empty() && scan.cp932();
}

std::string Hex(unsigned char c) {
  static const char kHex[] = "0123456789ABCDEF";
  return std::string("0x") + kHex[c >> 4] + kHex[c & 15];
}

std::string CodePoint(char32_t c) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string digits;
  for (uint32_t v = c; v || digits.size() < 4; v >>= 4) digits.insert(digits.begin(), kHex[v & 15]);
  return "U+" + digits;
}

// Characters that show nothing by themselves (controls, spaces of other
// widths, joiners, marks that combine with what comes before, variation
// selectors): a message names them by number.
bool Invisible(char32_t c) {
  const std::pair<char32_t, char32_t> ranges[] = {
      {0x00, 0x20},     {0x7F, 0xA0},     {0xAD, 0xAD},     {0x300, 0x36F},     {0x34F, 0x34F},
      {0x61C, 0x61C},   {0x115F, 0x1160}, {0x180B, 0x180F}, {0x2000, 0x200F},   {0x2028, 0x202F},
      {0x205F, 0x206F}, {0x3000, 0x3000}, {0x3099, 0x309A}, {0x3164, 0x3164},   {0xFE00, 0xFE0F},
      {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF}};
  return std::any_of(std::begin(ranges), std::end(ranges),
                     [c](const auto& r) { return c >= r.first && c <= r.second; });
}

// A character as a message shows it: in quotes, or by number when it would
// show nothing.
std::string Shown(char32_t c) {
  return Invisible(c) ? CodePoint(c) : "\"" + U32ToUtf8(std::u32string(1, c)) + "\"";
}

// A control character other than TAB, CR and LF (which a record can hold),
// which the saver would draw as a block.
std::optional<char32_t> ControlIn(const std::string& text) {
  for (char32_t c : Utf8ToU32(text))
    if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || (c >= 0x7F && c <= 0x9F)) return c;
  return std::nullopt;
}

// Kana followed by a combining voiced or semi-voiced sound mark (U+3099,
// U+309A), as macOS file names and some exports write them, become the one
// character code page 932 has for them.
std::string ComposeKana(const std::string& text) {
  if (text.find("\u3099") == std::string::npos && text.find("\u309A") == std::string::npos)
    return text;
  auto voiced = [](char32_t b) -> char32_t {
    for (char32_t base : {0x3041u, 0x30A1u}) {  // hiragana, then katakana (0x60 on)
      const char32_t k = b - base + 0x3041;
      if (b < base || b > base + 0x5F) continue;
      if ((k >= 0x304B && k <= 0x3062 && k % 2 == 1) || k == 0x3064 || k == 0x3066 || k == 0x3068 ||
          (k >= 0x306F && k <= 0x307B && (k - 0x306F) % 3 == 0))
        return b + 1;
    }
    switch (b) {
      case 0x3046:
        return 0x3094;  // ゔ
      case 0x30A6:
        return 0x30F4;  // ヴ
      case 0x30EF:
      case 0x30F0:
      case 0x30F1:
      case 0x30F2:
        return b + 8;  // ヷ ヸ ヹ ヺ
      case 0x309D:
      case 0x30FD:
        return b + 1;  // ゞ ヾ
    }
    return 0;
  };
  auto semiVoiced = [](char32_t b) -> char32_t {
    for (char32_t base : {0x306Fu, 0x30CFu})  // は ひ ふ へ ほ, ハ ヒ フ ヘ ホ
      if (b >= base && b <= base + 12 && (b - base) % 3 == 0) return b + 2;
    return 0;
  };
  std::u32string in = Utf8ToU32(text), out;
  for (char32_t c : in) {
    char32_t composed = 0;
    if (!out.empty() && c == 0x3099) composed = voiced(out.back());
    if (!out.empty() && c == 0x309A) composed = semiVoiced(out.back());
    if (composed)
      out.back() = composed;
    else
      out += c;
  }
  return U32ToUtf8(out);
}

struct Row {
  size_t line = 0;
  std::vector<std::string> fields;
  bool tooLong = false;
  // A quoted field that runs over several lines and holds the separator
  // (rows swallowed by a quote that closes late): the line it opens on.
  size_t swallowingQuote = 0;
};

// Splits delimited text, fed in pieces, into rows of fields with their first
// line numbers. Quoted fields ("...", with "" for a quote) may hold the
// separator and line breaks; a lone CR is text. In code page 932 a trail
// byte is never read as a separator or quote.
class RowSplitter {
 public:
  RowSplitter(char sep, bool cp932, size_t firstLine)
      : sep_(sep), cp932_(cp932), line_(firstLine) {}

  template <typename F>
  void Feed(std::string_view chunk, F&& onRow) {
    for (char c : chunk) Byte(c, onRow);
  }
  template <typename F>
  void Finish(F&& onRow) {
    if (quoted_ && !quoteSeen_) unclosedQuote_ = quoteLine_;
    if (cr_) Append('\r'), cr_ = false;
    if (started_) EndRow(onRow);
  }
  // The line of a quote that opens a field and never closes (0: none): the
  // rest of the text after it became one field.
  size_t unclosedQuote() const { return unclosedQuote_; }

 private:
  template <typename F>
  void Byte(char c, F& onRow) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!started_) {
      started_ = true;
      row_.line = line_;
    }
    if (trail_) {
      trail_ = false;
      if (cp932::IsTrailByte(u)) {
        Append(c);
        return;
      }
    }
    if (quoteSeen_) {  // a quote inside a quoted field: "" or its end
      quoteSeen_ = false;
      if (c == '"') {
        Append('"');
        return;
      }
      quoted_ = false;
      CloseQuote();
    }
    if (cr_) {
      cr_ = false;
      if (c == '\n') {
        ++line_;
        EndRow(onRow);
        return;
      }
      Append('\r');
    }
    if (quoted_) {
      if (c == '"') {
        quoteSeen_ = true;
        return;
      }
      if (c == '\n') ++line_, quotedLines_ = true;
      if (c == sep_) quotedSeparator_ = true;
    } else if (c == '"' && atStart_) {
      quoted_ = true;
      atStart_ = false;
      quoteLine_ = line_;
      quotedLines_ = quotedSeparator_ = false;
      return;
    } else if (c == sep_) {
      row_.fields.push_back(std::move(field_));
      field_.clear();
      atStart_ = true;
      return;
    } else if (c == '\r') {
      cr_ = true;
      return;
    } else if (c == '\n') {
      ++line_;
      EndRow(onRow);
      return;
    }
    atStart_ = false;
    if (cp932_ && cp932::IsLeadByte(u)) trail_ = true;
    Append(c);
  }

  void Append(char c) {
    if (++rowBytes_ > kLongestRow) {
      row_.tooLong = true;
      return;
    }
    field_ += c;
  }

  void CloseQuote() {
    if (quotedLines_ && quotedSeparator_ && !row_.swallowingQuote)
      row_.swallowingQuote = quoteLine_;
    quotedLines_ = quotedSeparator_ = false;
  }

  template <typename F>
  void EndRow(F& onRow) {
    if (quoteSeen_) CloseQuote();
    row_.fields.push_back(std::move(field_));
    onRow(std::move(row_));
    row_ = Row{};
    field_.clear();
    started_ = quoted_ = quoteSeen_ = cr_ = trail_ = false;
    atStart_ = true;
    rowBytes_ = 0;
  }

  const char sep_;
  const bool cp932_;
  size_t line_;
  Row row_;
  std::string field_;
  size_t rowBytes_ = 0;
  bool started_ = false, quoted_ = false, quoteSeen_ = false, cr_ = false, trail_ = false;
  bool atStart_ = true;
  size_t quoteLine_ = 0, unclosedQuote_ = 0;
  bool quotedLines_ = false, quotedSeparator_ = false;
};

char SeparatorNamed(const std::string& value) {
  const std::string v = Lower(value);
  if (v == "tab") return '\t';
  if (v == "comma") return ',';
  if (v == "semicolon") return ';';
  if (v == "pipe") return '|';
  if (v == "space") return ' ';
  if (v == "colon") return ':';
  return value.size() == 1 ? value[0] : '\t';
}

// Anki's header lines ("#key:value" at the top of its plain-text export).
struct AnkiHeader {
  size_t lines = 0;
  size_t bytes = 0;  // from the start of the text, BOM not counted
  char sep = 0;
  bool html = false;
  bool htmlGiven = false;
  std::string columns;  // raw, split once the separator is known
  std::string notetype, deck;
  int notetypeColumn = 0, deckColumn = 0, tagsColumn = 0, guidColumn = 0;
};

bool ParseHeaderLine(const std::string& line, AnkiHeader& h) {
  if (line.empty() || line[0] != '#') return false;
  const size_t colon = line.find(':');
  if (colon == std::string::npos) return false;
  const std::string key = Lower(line.substr(1, colon - 1));
  const std::string value = line.substr(colon + 1);
  auto column = [&](int& out) {
    out = AllDigits(value) ? std::atoi(value.c_str()) : 0;
    return true;
  };
  if (key == "separator") {
    h.sep = SeparatorNamed(value);
    return true;
  }
  if (key == "html") {
    h.html = Lower(value) == "true";
    h.htmlGiven = true;
    return true;
  }
  if (key == "columns") return h.columns = value, true;
  if (key == "notetype") return h.notetype = value, true;
  if (key == "deck") return h.deck = value, true;
  if (key == "notetype column") return column(h.notetypeColumn);
  if (key == "deck column") return column(h.deckColumn);
  if (key == "tags column") return column(h.tagsColumn);
  if (key == "guid column") return column(h.guidColumn);
  return key == "if matches" || key == "match scope" || key == "tags";
}

AnkiHeader ReadHeader(std::string_view text) {
  AnkiHeader h;
  size_t pos = 0;
  while (pos < text.size() && text[pos] == '#') {
    const size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) break;  // a header line always ends in a line break
    std::string line(text.substr(pos, nl - pos));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!ParseHeaderLine(line, h)) break;
    ++h.lines;
    pos = nl + 1;
  }
  h.bytes = pos;
  return h;
}

std::vector<std::string> SplitOn(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    size_t at = s.find(sep, from);
    out.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return out;
    from = at + 1;
  }
}

bool IsWordFor(const std::string& cell, bool question) {
  static const char* const kQuestion[] = {
      "問題", "質問",     "問い",      "問", "設問",  "出題",   "表",   "表面", "おもて",
      "単語", "question", "questions", "q",  "front", "prompt", "term", "word"};
  static const char* const kAnswer[] = {"答え", "答",   "こたえ",     "解答",   "回答",   "正解",
                                        "裏",   "裏面", "うら",       "意味",   "answer", "answers",
                                        "a",    "back", "definition", "meaning"};
  std::string c = Lower(TrimSpaces(cell));
  while (!c.empty() && (c.back() == ':' || c.back() == '?')) c.pop_back();
  if (c.size() >= 3 && (c.ends_with("：") || c.ends_with("？"))) c.erase(c.size() - 3);
  for (const char* w :
       question ? std::span<const char* const>(kQuestion) : std::span<const char* const>(kAnswer))
    if (c == w) return true;
  return false;
}

// The 1-based field a --question-field or --answer-field option names among
// `names`; 0 when the names hold none of it.
size_t FieldNamed(const std::string& option, const std::vector<std::string>& names) {
  for (size_t i = 0; i < names.size(); ++i)
    if (Lower(TrimSpaces(names[i])) == Lower(TrimSpaces(option))) return i + 1;
  return 0;
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
  return s;
}

}  // namespace

Packer::Packer(const PackOptions& options, MarkupOptions markup, PackResult& result)
    : o_(options), markup_(markup), r_(result) {}

void Packer::Error(std::string message) {
  if (r_.errors.size() < kKeptErrors)
    r_.errors.push_back(std::move(message));
  else
    ++r_.moreErrors;
}

void Packer::Fail(const std::string& where, const std::string& why) {
  Error(where + ": " + why + "; record left out");
}

void Packer::AddNote(const Note& note) {
  auto pick = [&](const std::string& option, size_t byDefault) -> size_t {
    if (option.empty()) return byDefault;
    if (AllDigits(option)) {
      // Beyond the fields of a known note type is no field; a spreadsheet
      // row that is short of cells only has empty ones.
      size_t n = static_cast<size_t>(std::atoi(option.c_str()));
      return note.names && !note.notetype.empty() && n > note.names->size() ? 0 : n;
    }
    return note.names ? FieldNamed(option, *note.names) : 0;
  };
  const size_t qi = pick(o_.questionField, 1), ai = pick(o_.answerField, 2);
  if (qi == 0 || ai == 0) {
    ++missingField_[note.notetype];
    return;
  }
  auto field = [&](size_t i) { return i <= note.fields.size() ? note.fields[i - 1] : ""; };
  AddFields(note.where, field(qi), field(ai));
}

void Packer::AddFields(const std::string& where, const std::string& question,
                       const std::string& answer) {
  std::string q = question, a = answer;
  if (ReplaceLineBreaks(q)) ++lineBreakFields_;
  if (ReplaceLineBreaks(a)) ++lineBreakFields_;
  // Blank in the source (a character reference to a tab counts as blank) is
  // not the same as left blank by removing a picture or a sound.
  auto rawBlank = [&](const std::string& f) { return Blank(markup_.html ? DecodeEntities(f) : f); };
  const bool qRawBlank = rawBlank(q), aRawBlank = rawBlank(a);
  const std::vector<int> clozes = markup_.anki ? ClozeNumbers(q) : std::vector<int>{};
  if (clozes.empty()) {
    Emit(where, FieldText(q, markup_), FieldText(a, markup_), qRawBlank, aRawBlank);
    return;
  }
  // A cloze note asks one question per deletion; its answer is the deleted text.
  for (int n : clozes) {
    std::string deleted;
    std::string text = FieldText(q, markup_, n, &deleted);
    Emit(where + " (cloze " + std::to_string(n) + ")", std::move(text), std::move(deleted), false,
         false);
  }
}

bool Packer::Fit(const std::string& where, const char* what, std::string& text, std::string& bytes,
                 size_t limit) {
  bytes = cp932::Encode(text);
  if (bytes.size() <= limit) return true;
  const std::string was = std::to_string(bytes.size());
  if (!o_.shorten) {
    Fail(where, std::string("the ") + what + " is " + was + " bytes in Shift_JIS, more than " +
                    std::to_string(limit));
    return false;
  }
  // Cut at a character, leaving room for "…" (two bytes).
  std::string cut, cutBytes;
  for (char32_t c : Utf8ToU32(text)) {
    std::string ch = U32ToUtf8(std::u32string(1, c));
    std::string b = cp932::Encode(ch);
    if (cutBytes.size() + b.size() + 2 > limit) break;
    cut += ch;
    cutBytes += b;
  }
  text = cut + "…";
  bytes = cp932::Encode(text);
  r_.warnings.push_back(where + ": the " + what + " was " + was + " bytes in Shift_JIS; cut to " +
                        std::to_string(bytes.size()) + " with \"…\"");
  return true;
}

void Packer::Emit(const std::string& where, std::string q, std::string a, bool qRawBlank,
                  bool aRawBlank) {
  for (std::string* f : {&q, &a}) {
    *f = ComposeKana(*f);
    ReplaceAll(*f, "\u00A0", " ");  // no-break spaces (&nbsp;) have no Shift_JIS form
    *f = WithWindowsForms(*f);
    // A CR LF made by a character reference would end the record early.
    if (f->find("\r\n") != std::string::npos) {
      ReplaceAll(*f, "\r\n", " ");
      ++lineBreakFields_;
    }
  }
  const bool qBlank = Blank(q), aBlank = Blank(a);
  if (qBlank && aBlank) {
    Fail(where, qRawBlank && aRawBlank
                    ? "the question and the answer are both empty (are the columns right?)"
                    : "nothing is left of the question and the answer once their markup is "
                      "removed (pictures or sounds only?)");
    return;
  }
  // A record with an empty side shows nothing to ask or nothing to answer
  // (Anki makes no card of a note whose front is empty).
  if (qBlank) {
    Fail(where, qRawBlank ? "the question is empty"
                          : "the question is empty once its markup is removed (a picture or a "
                            "sound only?)");
    return;
  }
  if (aBlank) {
    Fail(where, aRawBlank ? "the answer is empty"
                          : "the answer is empty once its markup is removed (a picture or a "
                            "sound only?)");
    return;
  }
  for (const auto& [text, what] : {std::pair{&q, "question"}, std::pair{&a, "answer"}})
    if (const std::optional<char32_t> c = ControlIn(*text)) {
      Fail(where, std::string("the ") + what + " holds the control character " + CodePoint(*c) +
                      ", which the saver would draw as a block");
      return;
    }
  if (!cp932::CanEncode(q) || !cp932::CanEncode(a)) {
    char32_t bad = 0;
    for (char32_t c : Utf8ToU32(q + a))
      if (!cp932::CanEncode(U32ToUtf8(std::u32string(1, c)))) {
        bad = c;
        break;
      }
    Fail(where, Shown(bad) + " has no code page 932 (Shift_JIS) form");
    return;
  }
  std::string qb, ab;
  if (!Fit(where, "question", q, qb, kQuestionBytes) || !Fit(where, "answer", a, ab, kAnswerBytes))
    return;
  qb.resize(kQuestionBytes, ' ');
  ab.resize(kAnswerBytes, ' ');
  std::string record = qb + ab + " \r\n";
  // The loader splits at every CR LF: a question ending in CR before an
  // answer beginning with LF would make two records.
  if (record.find("\r\n") != record.size() - 2) {
    Fail(where,
         "the question ends in CR and the answer begins with LF, which would split the record");
    return;
  }
  ++r_.records;
  if (o_.keepAll || r_.records <= kMaxRecords) r_.kxd += record;
}

void Packer::Finish() {
  if (lineBreakFields_)
    r_.warnings.push_back(Plural(lineBreakFields_, "field held", "fields held") +
                          " line breaks; each became a space (a record is one line)");
  for (const auto& [notetype, count] : missingField_) {
    std::string fields = o_.questionField + (o_.answerField.empty() ? "" : " / " + o_.answerField);
    std::string why = (notetype.empty() ? std::string("these notes have")
                                        : "note type \"" + notetype + "\" has") +
                      " no field " + fields + ": " + Plural(count, "note", "notes") + " left out";
    Error(why);
  }
  if (o_.strict && (!r_.errors.empty() || r_.moreErrors)) {
    r_.kxd.clear();
    r_.records = 0;
  }
}

Result<size_t> StringSource::Read(char* buf, size_t size) {
  size_t n = std::min(size, bytes_.size() - pos_);
  std::copy_n(bytes_.data() + pos_, n, buf);
  pos_ += n;
  return n;
}

PackResult PackText(const std::string& inputName, ByteSource& input, const PackOptions& o) {
  PackResult result;
  std::vector<char> buf(kChunk);
  // First reading: the encoding (the whole file must be UTF-8 to be read as
  // UTF-8), and the top of the file for Anki's header lines and the separator.
  EncodingScan scan;
  std::string head;
  for (;;) {
    Result<size_t> n = input.Read(buf.data(), buf.size());
    if (!n.ok()) return result.fatal = n.status(), result;
    if (n.value() == 0) break;
    std::string_view piece(buf.data(), n.value());
    scan.Feed(piece);
    if (head.size() < kChunk) head += piece.substr(0, kChunk - head.size());
  }
  scan.Finish();
  const bool bom16 = head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF");
  if (bom16 || (o.encoding.empty() && scan.LooksUtf16())) {
    result.fatal = Status::Error(
        inputName + ": UTF-16 text (Excel's \"Unicode text\")" +
        (bom16 ? "" : ", without a byte-order mark (a NUL byte beside every letter)") +
        "; save it as \"CSV UTF-8\" or as \"CSV\" instead");
    return result;
  }
  const bool bom = head.starts_with("\xEF\xBB\xBF");
  size_t skip = 0;
  bool isCp932 = false;
  // "line 3 ... (byte 0xFF)" or, inside brackets, "line 3: byte 0xFF".
  auto byteOf = [](const EncodingScan::Bad& b) {
    return b.byte ? "byte " + Hex(b.byte) : std::string("a character cut off at the end");
  };
  auto lineOf = [](const EncodingScan::Bad& b) { return "line " + std::to_string(b.line); };
  auto where = [&](const EncodingScan::Bad& b) { return lineOf(b) + ": " + byteOf(b); };
  if (!o.encoding.empty()) {
    isCp932 = o.encoding == "cp932";
    result.encoding = isCp932 ? "code page 932, as --encoding says" : "UTF-8, as --encoding says";
  } else if (bom) {
    result.encoding = "UTF-8 with BOM";
  } else if (scan.utf8() && !LooksShiftJis(scan)) {
    result.encoding = "UTF-8";
    // Latin letters only, and valid Shift_JIS as well: half-width katakana
    // can read so (ﾅｲ as "Ų"), and so can accented words (café): say which.
    if (scan.wide() == 0 && scan.cp932() && !scan.latin().empty())
      result.notices.push_back(
          "read as UTF-8, where line " + std::to_string(scan.latinLine()) + " holds \"" +
          scan.latin() +
          "\"; the text is valid Shift_JIS too (half-width katakana), which --encoding cp932 "
          "reads");
  } else if (scan.utf8()) {
    // Short Shift_JIS text of half-width katakana is often valid UTF-8 too,
    // as Greek, Cyrillic and other letters, but never as Japanese.
    isCp932 = true;
    result.encoding = "code page 932";
    result.notices.push_back(
        "read as code page 932 (Shift_JIS): it is valid UTF-8 too, but as UTF-8 it holds no "
        "Japanese, only letters such as \"" +
        scan.foreign() + "\" (line " + std::to_string(scan.foreignLine()) +
        "); --encoding utf-8 reads it as UTF-8");
  } else if (scan.cp932()) {
    isCp932 = true;
    result.encoding = "code page 932";
    result.notices.push_back("read as code page 932 (Shift_JIS): " + lineOf(*scan.utf8Bad()) +
                             " is not UTF-8 (" + byteOf(*scan.utf8Bad()) +
                             "); --encoding utf-8 reads it as UTF-8 all the same");
  } else if (scan.wide() > 0) {
    result.fatal = Status::Error(
        inputName + ": " + lineOf(*scan.utf8Bad()) + " is not UTF-8 (" + byteOf(*scan.utf8Bad()) +
        "), though the text before it is; nothing written. Correct that line, or give "
        "--encoding utf-8 (the lines that are not UTF-8 are left out) or --encoding cp932");
    return result;
  } else {
    result.fatal = Status::Error(
        inputName + ": neither UTF-8 (" + where(*scan.utf8Bad()) + ") nor Shift_JIS (" +
        where(*scan.cp932Bad()) +
        "); nothing written. --encoding utf-8 or --encoding cp932 reads it as one of them, "
        "leaving out the lines that do not decode");
    return result;
  }
  if (bom && !isCp932) skip = 3;
  AnkiHeader h = ReadHeader(std::string_view(head).substr(skip));
  skip += h.bytes;
  char sep = h.sep;
  if (!sep) {
    const std::string lower = Lower(inputName);
    if (o.format == "csv" || (o.format.empty() && lower.ends_with(".csv")))
      sep = ',';
    else if (o.format == "tsv")
      sep = '\t';
    else {
      std::string_view first = std::string_view(head).substr(skip);
      first = first.substr(0, first.find('\n'));
      sep = first.find('\t') == std::string_view::npos && first.find(',') != std::string_view::npos
                ? ','
                : '\t';
    }
  }
  const bool anki = o.markup == MarkupKind::kAnki || (o.markup == MarkupKind::kAuto && h.lines > 0);
  MarkupOptions markup{anki, anki && (h.htmlGiven ? h.html : true), o.furigana};

  // The columns that are not the note's fields.
  std::vector<int> special;
  for (int c : {h.notetypeColumn, h.deckColumn, h.tagsColumn, h.guidColumn})
    if (c > 0) special.push_back(c);
  auto isSpecial = [&](size_t column) {
    return std::find(special.begin(), special.end(), static_cast<int>(column)) != special.end();
  };
  auto noteFields = [&](const std::vector<std::string>& columns) {
    std::vector<std::string> f;
    for (size_t i = 0; i < columns.size(); ++i)
      if (!isSpecial(i + 1)) f.push_back(columns[i]);
    return f;
  };
  std::vector<std::string> names;
  bool haveNames = false;
  if (!h.columns.empty()) {
    names = noteFields(SplitOn(h.columns, sep));
    haveNames = true;
  }
  auto isName = [](const std::string& opt) { return !opt.empty() && !AllDigits(opt); };
  const bool wantsNames = isName(o.questionField) || isName(o.answerField);
  HeaderRow header = o.header;
  if (haveNames || h.lines > 0) {
    if (header == HeaderRow::kAuto) header = HeaderRow::kNo;  // Anki writes no header row
  } else if (header == HeaderRow::kAuto && wantsNames) {
    header = HeaderRow::kYes;
    result.notices.push_back("the first row is read as a header: it names the fields");
  }
  if (!o.deck.empty() && h.deckColumn == 0 && h.deck.empty()) {
    result.fatal =
        Status::Error(inputName +
                      ": --deck needs the deck of each note, and this file names none (in Anki, "
                      "export \"Notes in Plain Text\" with \"Include deck name\")");
    return result;
  }
  auto checkNames = [&]() -> bool {
    for (const std::string* opt : {&o.questionField, &o.answerField}) {
      if (!isName(*opt)) continue;
      if (!haveNames) {
        result.fatal = Status::Error(inputName +
                                     ": the file does not name its fields (no "
                                     "#columns line or header row); give --question-field "
                                     "and --answer-field as numbers");
        return false;
      }
      if (FieldNamed(*opt, names) == 0) {
        result.fatal = Status::Error(inputName + ": no field is named \"" + *opt +
                                     "\" (the fields are: " + JoinNames(names) + ")");
        return false;
      }
    }
    return true;
  };
  // Names come from #columns or the header row; without either (--no-header,
  // or Anki's header lines without #columns) no note could have its field.
  if ((haveNames || header != HeaderRow::kYes) && !checkNames()) return result;

  Packer packer(o, markup, result);
  bool firstRow = true;
  std::set<std::string> decks;
  bool anyInDeck = false;
  size_t widest = 0;  // the most fields of a row that was packed
  bool semicolons = false, tabs = false;
  auto onRow = [&](Row&& row) {
    if (result.fatal.code() != StatusCode::kOk) return;
    // A line that does not decode in the encoding read is left out, named.
    std::string undecoded;
    for (std::string& f : row.fields) {
      EncodingScan field;
      field.Feed(f);
      field.Finish();
      const auto& bad = isCp932 ? field.cp932Bad() : field.utf8Bad();
      if (bad && undecoded.empty())
        undecoded = std::string("the line is not ") + (isCp932 ? "Shift_JIS" : "UTF-8") +
                    (bad->byte ? " (byte " + Hex(bad->byte) + ")" : std::string());
      if (!isCp932) continue;
      f = cp932::Decode(f);
      // Well formed but unassigned (a lead and trail byte with no character).
      if (undecoded.empty() && f.find("\uFFFD") != std::string::npos)
        undecoded = "the line holds bytes that are no Shift_JIS character";
    }
    const std::string where = "line " + std::to_string(row.line);
    if (std::all_of(row.fields.begin(), row.fields.end(), [](const std::string& f) {
          return f.find_first_not_of(" \t\r") == std::string::npos;
        }))
      return;
    if (firstRow) {
      firstRow = false;
      if (header == HeaderRow::kAuto) {
        auto cell = [&](int column, size_t fallback) {
          size_t c = column > 0 ? static_cast<size_t>(column) : fallback;
          return c >= 1 && c <= row.fields.size() ? row.fields[c - 1] : std::string();
        };
        std::string q = cell(o.questionColumn, 1), a = cell(o.answerColumn, 2);
        header = IsWordFor(q, true) && IsWordFor(a, false) ? HeaderRow::kYes : HeaderRow::kNo;
        result.notices.push_back(
            header == HeaderRow::kYes
                ? "the first row (\"" + q + "\" / \"" + a +
                      "\") is read as a header, not a question (--no-header packs it)"
                : "the first row (\"" + q + "\" / \"" + a +
                      "\") is packed as a question (--header would skip it)");
      }
      if (header == HeaderRow::kYes) {
        names = noteFields(row.fields);
        haveNames = true;
        checkNames();
        return;
      }
    }
    if (row.tooLong) {
      packer.Fail(where, "the row is longer than 1 MiB");
      return;
    }
    if (!undecoded.empty()) {
      packer.Fail(where, undecoded);
      return;
    }
    if (row.swallowingQuote)
      result.warnings.push_back(
          "line " + std::to_string(row.swallowingQuote) +
          ": a quoted field runs over several lines and holds the separator; if a quote is "
          "missing there, the lines after it were packed into one question");
    widest = std::max(widest, row.fields.size());
    for (const std::string& f : row.fields) {
      semicolons = semicolons || f.find(';') != f.npos;
      tabs = tabs || f.find('\t') != f.npos;
    }
    auto column = [&](size_t c) {
      return c >= 1 && c <= row.fields.size() ? row.fields[c - 1] : std::string();
    };
    Note note;
    note.where = where;
    note.deck = h.deckColumn ? column(static_cast<size_t>(h.deckColumn)) : h.deck;
    note.notetype = h.notetypeColumn ? column(static_cast<size_t>(h.notetypeColumn)) : h.notetype;
    if (!o.deck.empty()) {
      decks.insert(note.deck);
      if (!DeckMatches(note.deck, o.deck)) return;
      anyInDeck = true;
    }
    if (o.questionColumn || o.answerColumn) {
      packer.AddFields(where, column(static_cast<size_t>(o.questionColumn ? o.questionColumn : 1)),
                       column(static_cast<size_t>(o.answerColumn ? o.answerColumn : 2)));
      return;
    }
    note.fields = noteFields(row.fields);
    note.names = haveNames ? &names : nullptr;
    packer.AddNote(note);
  };

  // Second reading: the rows.
  Status rewound = input.Rewind();
  if (!rewound.ok()) return result.fatal = rewound, result;
  RowSplitter rows(sep, isCp932, h.lines + 1);
  for (;;) {
    Result<size_t> n = input.Read(buf.data(), buf.size());
    if (!n.ok()) return result.fatal = n.status(), result;
    if (n.value() == 0) break;
    std::string_view piece(buf.data(), n.value());
    const size_t drop = std::min(skip, piece.size());
    skip -= drop;
    rows.Feed(piece.substr(drop), onRow);
  }
  rows.Finish(onRow);
  if (!result.fatal.ok()) return result;
  if (rows.unclosedQuote()) {
    result.fatal = Status::Error(
        inputName + ": line " + std::to_string(rows.unclosedQuote()) +
        ": a quote (\") opens a field that never closes, so every line after it would be one "
        "question; nothing written. Close the field with a quote, or write a quote inside a "
        "quoted field as two (\"\")");
    return result;
  }
  const bool defaultColumns = !o.questionColumn && !o.answerColumn && o.answerField.empty();
  if (defaultColumns && widest == 1) {  // rows were read, none with a second column
    const std::string by = sep == '\t'  ? std::string("tabs")
                           : sep == ',' ? std::string("commas")
                                        : "\"" + std::string(1, sep) + "\"";
    result.fatal = Status::Error(
        inputName +
        ": no line has a second column, so every answer would be empty; nothing "
        "written. The columns are separated by " +
        by + " here" +
        (tabs && sep != '\t'        ? "; the lines hold tabs (--tsv reads them as columns)"
         : semicolons && sep != ';' ? "; the lines hold \";\" (a semicolon-separated export?): "
                                      "save them with tabs or commas"
                                    : std::string()));
    return result;
  }
  if (!o.deck.empty() && !anyInDeck) {
    decks.erase("");
    result.fatal =
        Status::Error(inputName + ": no note is in the deck \"" + o.deck + "\" (the decks are: " +
                      JoinNames(std::vector<std::string>(decks.begin(), decks.end())) + ")");
    return result;
  }
  packer.Finish();
  return result;
}

PackResult Pack(const std::string& inputName, const std::string& input, const PackOptions& o) {
  StringSource source(input);
  return PackText(inputName, source, o);
}

namespace {

// A field as HTML that shows exactly its text: nothing in it reads as a tag,
// a character reference, furigana, a cloze, or a header line.
std::string HtmlField(const std::string& f) {
  std::string out;
  for (size_t i = 0; i < f.size(); ++i) {
    switch (f[i]) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '[':
        out += "&#91;";
        break;
      case '{':
        out += "&#123;";
        break;
      case '\t':
        out += "&#9;";
        break;
      case '\r':
        out += "&#13;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '#':
        out += i == 0 ? "&#35;" : "#";
        break;
      default:
        // Other control characters as references, so that none reaches a terminal.
        if (static_cast<unsigned char>(f[i]) < 0x20 || f[i] == 0x7F)
          out += "&#" + std::to_string(static_cast<unsigned char>(f[i])) + ";";
        else
          out += f[i];
    }
  }
  if (out.find('"') == std::string::npos && (out.empty() || out[0] != ' ')) return out;
  std::string q = "\"";
  for (char c : out) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

}  // namespace

UnpackResult Unpack(const std::string& kxd) {
  UnpackResult r;
  r.tsv = "#separator:tab\n#html:true\n#columns:Question\tAnswer\n";
  size_t shown = 0, more = 0;
  auto problem = [&](std::string text) {
    if (shown++ < 20)
      r.problems.push_back(std::move(text));
    else
      ++more;
  };
  size_t start = 0, index = 0;
  for (;;) {
    size_t end = kxd.find("\r\n", start);
    if (end == std::string::npos) break;
    std::string_view bytes = std::string_view(kxd).substr(start, end - start);
    const std::string n = "record " + std::to_string(index);
    if (bytes.size() > kRecordSize - 2)
      problem(n + ": " + std::to_string(bytes.size() + 2) + " bytes, not 351; bytes 349 to " +
              std::to_string(bytes.size()) + " are not carried");
    else if (bytes.size() < kRecordSize - 2)
      problem(n + ": " + std::to_string(bytes.size() + 2) +
              " bytes, not 351 (its question and answer are carried as the saver reads them)");
    else if (bytes[kRecordSize - 3] != ' ')
      problem(n + ": its reserved byte (byte 349) is not a space and is not carried");
    auto rtrim = [](std::string_view s) {
      size_t e = s.find_last_not_of(' ');
      return s.substr(0, e == std::string_view::npos ? 0 : e + 1);
    };
    std::string_view qb = bytes.substr(0, std::min<size_t>(bytes.size(), kQuestionBytes));
    std::string_view ab = bytes.size() > static_cast<size_t>(kQuestionBytes)
                              ? bytes.substr(kQuestionBytes, kAnswerBytes)
                              : "";
    std::string q = cp932::Decode(rtrim(qb)), a = cp932::Decode(rtrim(ab));
    if (q.find("\uFFFD") != std::string::npos || a.find("\uFFFD") != std::string::npos)
      problem(n + ": holds bytes that are not Shift_JIS text");
    else if (const std::optional<char32_t> c = ControlIn(q + a))
      problem(n + ": holds the control character " + CodePoint(*c) +
              ", which the saver draws as a block; pack leaves such a record out");
    r.tsv += HtmlField(q) + "\t" + HtmlField(a) + "\n";
    start = end + 2;
    ++index;
  }
  if (index == 0) problem("no record ends in CR LF: nothing to unpack");
  if (start < kxd.size())
    problem(std::to_string(kxd.size() - start) +
            " bytes after the last CR LF are no record the saver shows and are not carried");
  if (more) r.problems.push_back("and " + std::to_string(more) + " more problems");
  // Text that pack would take for Shift_JIS (Greek or Cyrillic only, say)
  // begins with a byte-order mark, so that it reads back as UTF-8.
  EncodingScan scan;
  scan.Feed(r.tsv);
  scan.Finish();
  if (LooksShiftJis(scan)) r.tsv.insert(0, "\xEF\xBB\xBF");
  return r;
}

}  // namespace dovorez::kxd
