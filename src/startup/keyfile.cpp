/*
 * Holds the settings file as its list of lines and edits that list in place, so comments, other
 * groups and unknown keys are written back as they were. Parse only splits the text, Get and Set
 * each rescan every line while noting whether it lies below a header of the wanted group, and
 * Serialize joins the lines again. Set escapes values and Get unescapes them.
 */
#include "startup/keyfile.h"

#include "base/trim.h"

namespace dovorez {
namespace {

constexpr std::string_view kBlanks = " \t";

std::optional<std::string_view> GroupName(std::string_view line) {
  std::string_view t = Trim(line, kBlanks);
  // The name inside the brackets is not trimmed, so "[ Option ]" is a different group from
  // "[Option]".
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']') return t.substr(1, t.size() - 2);
  return std::nullopt;
}

// Key and raw value of a "Key=Value" line; nullopt for comments and others.
std::optional<std::pair<std::string_view, std::string_view>> Entry(std::string_view line) {
  std::string_view t = Trim(line, kBlanks);
  if (t.empty() || t[0] == '#' || t[0] == ';') return std::nullopt;
  // The first '=' splits, so a key cannot hold one; only leading blanks leave the value, so
  // trailing spaces are kept.
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  std::string_view value = line.substr(eq + 1);
  size_t b = value.find_first_not_of(" \t");
  value = b == std::string_view::npos ? std::string_view() : value.substr(b);
  return std::make_pair(Trim(line.substr(0, eq), kBlanks), value);
}

std::string Escape(std::string_view v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    char c = v[i];
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (c == ' ' && i == 0)
      out += "\\s";  // a leading space would be trimmed on reading
    else
      out += c;
  }
  return out;
}

std::string Unescape(std::string_view v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    // A backslash at the very end, or before an unknown letter as in "\q", stays as written.
    if (v[i] != '\\' || i + 1 == v.size()) {
      out += v[i];
      continue;
    }
    char n = v[++i];
    if (n == 'n')
      out += '\n';
    else if (n == 'r')
      out += '\r';
    else if (n == 't')
      out += '\t';
    else if (n == 's')
      out += ' ';
    else if (n == '\\')
      out += '\\';
    else {
      out += '\\';
      out += n;
    }
  }
  return out;
}

}  // namespace

KeyFile KeyFile::Parse(std::string_view text) {
  KeyFile kf;
  // A UTF-8 byte order mark is dropped and is not written back.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? text.npos : nl - pos);
    // Every trailing CR goes: keeping one would turn "[Group]\r\r\n" into a
    // group header only after the next save, moving the keys below it.
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    kf.lines_.emplace_back(line);
    // A final newline ends the last line without adding an empty one, so "a\n" becomes one line
    // and serializes back to "a\n".
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  return kf;
}

std::optional<std::string> KeyFile::Get(std::string_view group, std::string_view key) const {
  std::optional<std::string> found;
  bool in = false;
  for (const std::string& line : lines_) {
    if (auto g = GroupName(line)) {
      in = *g == group;
      continue;
    }
    if (!in) continue;
    if (auto e = Entry(line); e && e->first == key) found = Unescape(e->second);  // last one wins
  }
  return found;
}

void KeyFile::Set(std::string_view group, std::string_view key, std::string_view value) {
  // Appended piece by piece: GCC 12 misreports operator+ chains (-Wrestrict).
  std::string line(key);
  line += '=';
  line += Escape(value);
  bool in = false;
  std::optional<size_t> lastInGroup, groupLine, existing;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (auto g = GroupName(lines_[i])) {
      in = *g == group;
      if (in && !groupLine) groupLine = i;
      continue;
    }
    if (!in) continue;
    if (!Trim(lines_[i], kBlanks).empty()) lastInGroup = i;
    // When the key appears more than once, only the last, the one Get reads, is replaced.
    if (auto e = Entry(lines_[i]); e && e->first == key) existing = i;
  }
  if (existing) {
    lines_[*existing] = line;
  } else if (groupLine) {
    // A new key goes after the group's last non-blank line, keeping blank lines before the next
    // group below it: {"[Option]", "A=1", "", "[X]"} gains "B=2" at index 2.
    size_t at = (lastInGroup ? *lastInGroup : *groupLine) + 1;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), line);
  } else {
    // A blank line separates a new group from non-blank text above it.
    if (!lines_.empty() && !Trim(lines_.back(), kBlanks).empty()) lines_.emplace_back();
    std::string header = "[";
    header += group;
    header += ']';
    lines_.push_back(std::move(header));
    lines_.push_back(line);
  }
}

std::string KeyFile::Serialize() const {
  std::string out;
  for (const std::string& l : lines_) out += l + "\n";
  return out;
}

}  // namespace dovorez
