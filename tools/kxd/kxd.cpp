#include "tools/kxd/kxd.h"

#include <algorithm>
#include <cstdlib>

#include "base/utf8.h"
#include "questions/cp932.h"
#include "questions/questions.h"
#include "questions/text.h"
#include "resources/strings.h"
#include "settings_dialog/file_choice.h"

namespace dovorez::kxd {
namespace {

std::string Plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Malformed UTF-8 does not survive a round trip through code points.
bool ValidUtf8(std::string_view s) { return U32ToUtf8(Utf8ToU32(s)) == s; }

}  // namespace

std::string EscapeField(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out;
}

Report Check(const std::string& path, const Result<std::string>& contents) {
  Report r;
  if (!contents.ok()) {
    r.lines.push_back(path + ": cannot be read (" + contents.status().message() +
                      "); the saver shows \"File読込Error\" and then its built-in question.");
    return r;
  }
  const std::string& bytes = contents.value();
  size_t records = 0;
  switch (JudgeBytes(bytes, &records)) {
    case FileVerdict::kUsable:
      r.saverUsesFile = true;
      r.lines.push_back(path + ": the saver chooses from " +
                        Plural(records, "record.", "records."));
      break;
    case FileVerdict::kNoRecords:
      r.lines.push_back(path + ": " +
                        (bytes.empty() ? std::string("the file is empty")
                                       : std::string("no record ends in CR LF")) +
                        "; the saver shows its built-in question instead.");
      break;
    case FileVerdict::kTooManyRecords:
      r.lines.push_back(path + ": " + std::to_string(records) +
                        " records, more than the 32,767 the saver can count; it shows its built-in "
                        "question instead.");
      break;
  }
  if (!AcceptableQuestionFileSize(bytes.size()))
    r.lines.push_back(path +
                      ": the settings window refuses it: " + Plural(bytes.size(), "byte", "bytes") +
                      " is not a positive whole multiple of the 351-byte record.");
  return r;
}

Report Dump(const std::string& path, const Result<std::string>& contents, std::string& out) {
  Report r = Check(path, contents);
  QuestionTable table =
      r.saverUsesFile ? QuestionTable::FromBytes(contents.value()) : QuestionTable::Builtin();
  const size_t n = table.intQueCount() > 0 ? static_cast<size_t>(table.intQueCount()) : 1;
  for (size_t i = 0; i < n; ++i) {
    QuestionFields f = ExtractFields(table.strQue(i));
    out += std::to_string(i) + "\t" + EscapeField(f.question) + "\t" + EscapeField(f.answer) + "\n";
  }
  return r;
}

namespace {

// Splits delimited text into rows of fields with their starting line numbers.
// Quoted fields ("...", with "" for a quote) may hold the separator and line breaks.
struct Row {
  size_t line;
  std::vector<std::string> fields;
};

std::vector<Row> SplitRows(std::string_view text, char sep) {
  std::vector<Row> rows;
  size_t i = 0, line = 1;
  while (i < text.size()) {
    Row row{line, {}};
    std::string field;
    bool quoted = false, atStart = true;
    for (;;) {
      if (i >= text.size()) {
        row.fields.push_back(std::move(field));
        break;
      }
      char c = text[i];
      if (quoted) {
        if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          i += 2;
        } else if (c == '"') {
          quoted = false;
          ++i;
        } else {
          if (c == '\n') ++line;
          field += c;
          ++i;
        }
        continue;
      }
      if (c == '"' && atStart) {
        quoted = true;
        atStart = false;
        ++i;
        continue;
      }
      if (c == sep) {
        row.fields.push_back(std::move(field));
        field.clear();
        atStart = true;
        ++i;
        continue;
      }
      if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
        i += c == '\r' ? 2 : 1;
        ++line;
        row.fields.push_back(std::move(field));
        break;
      }
      field += c;
      atStart = false;
      ++i;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string StripHtml(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '<') {
      size_t end = s.find('>', i);
      if (end == std::string::npos) {
        out += s.substr(i);
        break;
      }
      std::string tag = s.substr(i + 1, end - i - 1);
      std::transform(tag.begin(), tag.end(), tag.begin(),
                     [](unsigned char c) { return std::tolower(c); });
      if (tag.rfind("br", 0) == 0 && (tag.size() == 2 || tag[2] == ' ' || tag[2] == '/'))
        out += ' ';
      i = end + 1;
      continue;
    }
    if (s[i] == '&') {
      static const std::pair<const char*, const char*> kEntities[] = {
          {"&amp;", "&"}, {"&lt;", "<"},   {"&gt;", ">"},  {"&quot;", "\""},
          {"&#39;", "'"}, {"&apos;", "'"}, {"&nbsp;", " "}};
      bool done = false;
      for (auto [name, ch] : kEntities) {
        if (s.compare(i, std::string(name).size(), name) == 0) {
          out += ch;
          i += std::string(name).size();
          done = true;
          break;
        }
      }
      if (done) continue;
    }
    out += s[i++];
  }
  return out;
}

}  // namespace

PackResult Pack(const std::string& inputName, const std::string& input, const PackOptions& o) {
  PackResult result;
  std::string text;
  if (input.rfind("\xEF\xBB\xBF", 0) == 0) {
    text = input.substr(3);
    result.encoding = "UTF-8 with BOM";
  } else if (ValidUtf8(input)) {
    text = input;
    result.encoding = "UTF-8";
  } else {
    text = cp932::Decode(input);
    result.encoding = "code page 932";
  }
  // Anki's header lines: "#key:value" at the top.
  char sep = 0;
  bool html = false;
  size_t headerLines = 0, pos = 0;
  while (pos < text.size() && text[pos] == '#') {
    size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t colon = line.find(':');
    std::string key = colon == std::string::npos ? line.substr(1) : line.substr(1, colon - 1);
    std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
    if (key == "separator") {
      sep = value == "tab" || value == "Tab"               ? '\t'
            : value == "comma" || value == "Comma"         ? ','
            : value == "semicolon" || value == "Semicolon" ? ';'
            : value == "pipe" || value == "Pipe"           ? '|'
            : value == "space" || value == "Space"         ? ' '
            : value.size() == 1                            ? value[0]
                                                           : '\t';
    } else if (key == "html") {
      html = value == "true";
    }
    ++headerLines;
    pos = nl == std::string::npos ? text.size() : nl + 1;
  }
  if (!sep) {
    std::string lower = inputName;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (o.format == "csv" ||
        (o.format.empty() && lower.size() > 4 && lower.substr(lower.size() - 4) == ".csv"))
      sep = ',';
    else if (o.format == "tsv")
      sep = '\t';
    else {
      size_t nl = text.find('\n', pos);
      std::string first = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
      sep = first.find('\t') == std::string::npos && first.find(',') != std::string::npos ? ','
                                                                                          : '\t';
    }
  }
  for (Row& row : SplitRows(std::string_view(text).substr(pos), sep)) {
    const size_t line = row.line + headerLines;
    bool blank = std::all_of(row.fields.begin(), row.fields.end(), [](const std::string& f) {
      return f.find_first_not_of(" \t\r") == std::string::npos;
    });
    if (blank) continue;
    auto column = [&](int c) -> std::string {
      return c >= 1 && static_cast<size_t>(c) <= row.fields.size()
                 ? row.fields[static_cast<size_t>(c) - 1]
                 : "";
    };
    std::string q = column(o.questionColumn), a = column(o.answerColumn);
    if (html) {
      q = StripHtml(q);
      a = StripHtml(a);
    }
    auto fail = [&](const std::string& why) {
      result.errors.push_back("line " + std::to_string(line) + ": " + why + "; record left out");
    };
    if (q.find_first_not_of(" \t") == std::string::npos &&
        a.find_first_not_of(" \t") == std::string::npos) {
      fail("the question and the answer are both empty (are the columns right?)");
      continue;
    }
    if (q.find_first_of("\r\n") != std::string::npos ||
        a.find_first_of("\r\n") != std::string::npos) {
      fail("a field holds a line break, which would split the record");
      continue;
    }
    if (!cp932::CanEncode(q) || !cp932::CanEncode(a)) {
      std::string bad;
      for (char32_t c : Utf8ToU32(q + a))
        if (!cp932::CanEncode(U32ToUtf8(std::u32string(1, c)))) {
          bad = U32ToUtf8(std::u32string(1, c));
          break;
        }
      fail("\"" + bad + "\" has no code page 932 (Shift_JIS) form");
      continue;
    }
    std::string qb = cp932::Encode(q), ab = cp932::Encode(a);
    if (qb.size() > kQuestionBytes) {
      fail("the question is " + std::to_string(qb.size()) + " bytes in Shift_JIS, more than 288");
      continue;
    }
    if (ab.size() > kAnswerBytes) {
      fail("the answer is " + std::to_string(ab.size()) + " bytes in Shift_JIS, more than 60");
      continue;
    }
    qb.resize(kQuestionBytes, ' ');
    ab.resize(kAnswerBytes, ' ');
    result.kxd += qb + ab + " \r\n";
    ++result.records;
  }
  if (o.strict && !result.errors.empty()) {
    result.kxd.clear();
    result.records = 0;
  }
  return result;
}

std::string Unpack(const std::string& kxd, std::vector<std::string>& warnings) {
  std::string out = "#separator:tab\n#html:false\n";
  QuestionTable t = QuestionTable::FromBytes(kxd);
  if (t.builtin()) {
    warnings.push_back("no records: nothing to unpack");
    return out;
  }
  auto quote = [](const std::string& f) {
    bool needs = f.find_first_of("\t\"\r\n") != std::string::npos ||
                 (!f.empty() && (f[0] == ' ' || f[0] == '#'));
    if (!needs) return f;
    std::string q = "\"";
    for (char c : f) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
  };
  for (int i = 0; i < t.intQueCount(); ++i) {
    // The fields as stored, padding removed: Pack adds the same padding back.
    std::string bytes(t.rawQue(static_cast<size_t>(i)));
    std::string qb = bytes.substr(0, std::min<size_t>(bytes.size(), kQuestionBytes));
    std::string ab =
        bytes.size() > kQuestionBytes ? bytes.substr(kQuestionBytes, kAnswerBytes) : "";
    auto rtrim = [](std::string s) {
      s.erase(s.find_last_not_of(' ') + 1);
      return s;
    };
    std::string q = cp932::Decode(rtrim(qb)), a = cp932::Decode(rtrim(ab));
    if (q.find("\uFFFD") != std::string::npos || a.find("\uFFFD") != std::string::npos)
      warnings.push_back("record " + std::to_string(i) +
                         " holds bytes that are not Shift_JIS text");
    out += quote(q) + "\t" + quote(a) + "\n";
  }
  return out;
}

}  // namespace dovorez::kxd
