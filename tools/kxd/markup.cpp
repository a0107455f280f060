/*
 * Turns a deck field's markup into one line of plain text. With `anki` set, FieldText parses the
 * field into a tree of Node values (text runs and nested cloze deletions), and Render walks that
 * tree. Each text run goes through ConvertSegment: ResolveFurigana first rewrites bracket
 * readings, then HtmlToText strips tags and expands references through DecodeEntityAt. HtmlToText
 * hands <ruby> to RubyToText, which calls back into HtmlToText for each base and reading.
 * ClozeNumbers reuses the same parse, while ReplaceLineBreaks and DecodeEntities are separate
 * passes that share AddSpace and DecodeEntityAt.
 */
#include "tools/kxd/markup.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/utf8.h"

namespace dovorez::kxd {
namespace {

// A reference name without its "&" and ";", and the text it is replaced by.
struct Entity {
  const char* name;
  const char* text;
};
// DecodeEntityAt binary-searches this table, so it must stay sorted by name in plain byte order.
constexpr Entity kEntities[] = {
#include "tools/kxd/html_entities.inc"
};

// A reference is at most this long; a lone "&" followed by text is not one.
constexpr size_t kLongestReference = 40;

// Decodes the character reference at s[i] == '&' into `out`; the bytes it
// took, or 0 when none starts there.
size_t DecodeEntityAt(std::string_view s, size_t i, std::string& out) {
  const size_t semi = s.find(';', i + 1);
  // With no ";" the "&" stays as text; for "&amp;" the ";" is at i + 4, well within the limit.
  if (semi == std::string_view::npos || semi - i > kLongestReference) return 0;
  const std::string_view name = s.substr(i + 1, semi - i - 1);
  if (name.empty()) return 0;
  if (name[0] == '#') {
    const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    uint32_t cp = 0;
    for (char c : digits) {
      // A character that is not a digit of the chosen base rejects the whole reference, so "&#1a;"
      // stays literal.
      int d = c >= '0' && c <= '9'          ? c - '0'
              : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
              : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                            : -1;
      if (d < 0) return 0;
      // Clamping at 0x110000 on every step keeps long digit runs from wrapping; any clamped value
      // is still past U+10FFFF.
      cp = std::min<uint32_t>(cp * (hex ? 16 : 10) + static_cast<uint32_t>(d), 0x110000);
    }
    // What HTML itself makes of references to no character: U+FFFD for 0
    // here, and for surrogates and numbers past U+10FFFF in AppendUtf8.
    AppendUtf8(out, cp == 0 ? 0xFFFD : cp);
    // The bytes used include "&" and ";", so "&#x41;" appends "A" and returns 6.
    return semi - i + 1;
  }
  auto it = std::lower_bound(std::begin(kEntities), std::end(kEntities), name,
                             [](const Entity& e, std::string_view n) { return e.name < n; });
  // lower_bound only gives the insertion point, so an exact match is still needed; names are
  // compared case-sensitively.
  if (it == std::end(kEntities) || it->name != name) return 0;
  out += it->text;
  return semi - i + 1;
}

// `word` must be lowercase, since only the text from `s` is lowered, and `i` must not exceed
// s.size().
bool StartsWithNoCase(std::string_view s, size_t i, std::string_view word) {
  if (s.size() - i < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(s[i + k])) != word[k]) return false;
  return true;
}

size_t FindNoCase(std::string_view s, size_t from, std::string_view word) {
  for (size_t i = from; i < s.size(); ++i)
    if (StartsWithNoCase(s, i, word)) return i;
  return std::string_view::npos;
}

// A space that stands for a tag or a line break: never first, never doubled.
void AddSpace(std::string& out) {
  if (!out.empty() && out.back() != ' ') out += ' ';
}

// Tags that separate text, so "<p>a</p><p>b</p>" reads "a b" rather than "ab".
bool IsBlockTag(std::string_view name) {
  static constexpr std::string_view kBlocks[] = {
      "address",    "article", "aside",  "blockquote", "dd",    "div", "dl",    "dt", "fieldset",
      "figcaption", "figure",  "footer", "form",       "h1",    "h2",  "h3",    "h4", "h5",
      "h6",         "header",  "hr",     "li",         "main",  "nav", "ol",    "p",  "pre",
      "section",    "table",   "tbody",  "td",         "tfoot", "th",  "thead", "tr", "ul"};
  return std::find(std::begin(kBlocks), std::end(kBlocks), name) != std::end(kBlocks);
}

// With base "漢字" and reading "かんじ", this appends "漢字(かんじ)", "漢字" or "かんじ" depending on the mode.
void AppendReading(std::string& out, const std::string& base, const std::string& reading,
                   Furigana mode) {
  switch (mode) {
    case Furigana::kParen:
      out += base + "(" + reading + ")";
      break;
    case Furigana::kKanji:
      out += base;
      break;
    case Furigana::kKana:
      out += reading;
      break;
  }
}

// Declared ahead because RubyToText and HtmlToText call each other.
void HtmlToText(std::string_view s, const MarkupOptions& o, std::string& out);

// <ruby>漢<rp>(</rp><rt>かん</rt><rp>)</rp>字<rt>じ</rt></ruby>: each base
// with the reading that follows it.
void RubyToText(std::string_view inner, const MarkupOptions& o, std::string& out) {
  // Raw markup collected since the last reading; it becomes the base of the next <rt>.
  std::string base;
  size_t i = 0;
  while (i < inner.size()) {
    if (StartsWithNoCase(inner, i, "<rp")) {
      size_t close = FindNoCase(inner, i, "</rp>");
      // <rp> holds fallback parentheses, which are dropped whole; 5 is the length of "</rp>", and
      // an unclosed <rp> drops the rest.
      i = close == std::string_view::npos ? inner.size() : close + 5;
    } else if (StartsWithNoCase(inner, i, "<rt")) {
      size_t open = inner.find('>', i);
      size_t close = FindNoCase(inner, i, "</rt>");
      // A malformed <rt> ends the loop, so everything after it is lost except the pending base,
      // which is flushed below.
      if (open == std::string_view::npos || close == std::string_view::npos || close < open) break;
      std::string b, r;
      // The base and the reading are converted separately, so tags and references inside them are
      // resolved before they are combined.
      HtmlToText(base, o, b);
      HtmlToText(inner.substr(open + 1, close - open - 1), o, r);
      AppendReading(out, b, r, o.furigana);
      base.clear();
      i = close + 5;
    } else {
      base += inner[i++];
    }
  }
  // A trailing base with no reading, such as 字 without its <rt>, is output as plain text.
  HtmlToText(base, o, out);
}

void HtmlToText(std::string_view s, const MarkupOptions& o, std::string& out) {
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    // A "<" at the very end is kept as text.
    if (o.html && c == '<' && i + 1 < s.size()) {
      if (s.compare(i, 4, "<!--") == 0) {
        size_t end = s.find("-->", i + 4);
        // An unclosed comment swallows the rest of the input.
        i = end == std::string_view::npos ? s.size() : end + 3;
        continue;
      }
      const char next = s[i + 1];
      const bool closing = next == '/';
      // Only "<" followed by a letter, "/", "!" or "?" can open a tag, so "a < b" stays as it is.
      if (std::isalpha(static_cast<unsigned char>(next)) || closing || next == '!' || next == '?') {
        size_t end = s.find('>', i);
        // Without a ">" the "<" is literal.
        if (end != std::string_view::npos) {
          std::string name;
          // The name is the leading run of alphanumerics, lowercased: "<BR/>" gives "br" and
          // "<!DOCTYPE" gives "doctype".
          for (size_t k = i + (closing ? 2 : 1);
               k < end && std::isalnum(static_cast<unsigned char>(s[k])); ++k)
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(s[k])));
          // The content of script and style is dropped up to the matching closing tag; if there is
          // none, the rest is dropped.
          if (!closing && (name == "script" || name == "style")) {
            size_t close = FindNoCase(s, end, "</" + name);
            size_t gt = close == std::string_view::npos ? close : s.find('>', close);
            i = gt == std::string_view::npos ? s.size() : gt + 1;
            continue;
          }
          if (!closing && name == "ruby") {
            size_t close = FindNoCase(s, end, "</ruby>");
            size_t stop = close == std::string_view::npos ? s.size() : close;
            RubyToText(s.substr(end + 1, stop - end - 1), o, out);
            // 7 is the length of "</ruby>".
            i = close == std::string_view::npos ? s.size() : close + 7;
            continue;
          }
          // Every other tag vanishes, and a line break or block tag becomes at most one space.
          if (name == "br" || IsBlockTag(name)) AddSpace(out);
          i = end + 1;
          continue;
        }
      }
    }
    if (o.html && c == '&') {
      // A nonzero length means the decoded text is already appended; 0 leaves the "&" to be copied
      // as text.
      if (size_t n = DecodeEntityAt(s, i, out)) {
        i += n;
        continue;
      }
    }
    out += c;
    ++i;
  }
}

// Anki's furigana and [sound:] in raw field text: "日本語[にほんご]" and
// " 読[よ]み", where a space before the base marks where it starts and goes.
std::string ResolveFurigana(std::string_view s, Furigana mode) {
  std::string out;
  size_t readingEnd = 0;  // a base never reaches back into the reading before it
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '[') {
      out += s[i++];
      continue;
    }
    const size_t close = s.find(']', i + 1);
    // A "[" or line break before the "]" means this "[" opens no reading, so the bracket is kept.
    const size_t stop = s.find_first_of("[\n", i + 1);
    if (close == std::string_view::npos || (stop != std::string_view::npos && stop < close)) {
      out += s[i++];
      continue;
    }
    const std::string_view inside = s.substr(i + 1, close - i - 1);
    // Sound references are removed entirely.
    if (inside.starts_with("sound:")) {
      i = close + 1;
      continue;
    }
    // Walks back over what is already output to find where the base starts; it stops at a space,
    // ">", "]", a line break or readingEnd. Because these stops are ASCII, multibyte UTF-8
    // characters are never split.
    size_t b = out.size();
    while (b > readingEnd && out[b - 1] != ' ' && out[b - 1] != '>' && out[b - 1] != ']' &&
           out[b - 1] != '\n')
      --b;
    // With no base, or with an empty reading, the "[" stays as text.
    if (b == out.size() || inside.empty()) {
      out += s[i++];
      continue;
    }
    const std::string base = out.substr(b);
    // The space that marked the base is removed too: " 読[よ]み" in kParen gives "読(よ)み".
    out.erase(std::string_view(out).substr(0, b).ends_with(' ') ? b - 1 : b);
    AppendReading(out, base, std::string(inside), mode);
    // In "漢[かん]字[じ]", out becomes "漢(かん)" and the next backward walk stops here, so the second
    // base is just "字".
    readingEnd = out.size();
    i = close + 1;
  }
  return out;
}

void ConvertSegment(std::string_view raw, const MarkupOptions& o, std::string& out) {
  if (!o.anki) {
    HtmlToText(raw, o, out);
    return;
  }
  // Furigana is resolved before HTML, so tags that are still present end a base at their ">".
  HtmlToText(ResolveFurigana(raw, o.furigana), o, out);
}

// A field as text and cloze deletions; deletions nest.
struct Node {
  int cloze = 0;  // 0: plain text
  std::string text;
  // The raw text after "::"; it is never searched for nested deletions.
  std::string hint;
  // The content of a deletion; `text` stays empty for deletion nodes.
  std::vector<Node> kids;
};

// Openers at this depth are read as text, which bounds the recursion.
constexpr int kDeepestCloze = 16;

// "{{c12::" at s[i]: the number and where the content starts.
bool ClozeOpener(std::string_view s, size_t i, int& number, size_t& content) {
  if (s.compare(i, 3, "{{c") != 0 && s.compare(i, 3, "{{C") != 0) return false;
  size_t k = i + 3;
  int n = 0;
  // At most five digits are read, so `n` cannot overflow; "{{c12::" gives number 12 and content at
  // i + 7.
  while (k < s.size() && k - i < 8 && std::isdigit(static_cast<unsigned char>(s[k])))
    n = n * 10 + (s[k++] - '0');
  // No digits, "c0" or a missing "::" means this is not an opener.
  if (k == i + 3 || n == 0 || s.compare(k, 2, "::") != 0) return false;
  number = n;
  content = k + 2;
  return true;
}

// Parses until the end, or (inside a deletion) until its "}}" or "::hint}}".
// Returns false when a deletion is not closed, so the caller reads its
// opener as text.
bool ParseNodes(std::string_view s, size_t& i, int depth, std::vector<Node>& nodes,
                std::string* hint) {
  std::string text;
  // Moves the pending text into a plain node; the clear also resets the moved-from string.
  auto flush = [&] {
    if (!text.empty()) nodes.push_back(Node{0, std::move(text), {}, {}});
    text.clear();
  };
  while (i < s.size()) {
    int n = 0;
    size_t content = 0;
    if (depth < kDeepestCloze && ClozeOpener(s, i, n, content)) {
      size_t j = content;
      Node node{n, {}, {}, {}};
      // The nested parse works on a copy of the position, so if it fails, `i` is unchanged and the
      // opener's bytes fall through to the text below one at a time.
      if (ParseNodes(s, j, depth + 1, node.kids, &node.hint)) {
        flush();
        nodes.push_back(std::move(node));
        i = j;
        continue;
      }
    }
    if (hint && s.compare(i, 2, "}}") == 0) {
      flush();
      i += 2;
      return true;
    }
    // A hint runs to the next "}}" and also ends the deletion.
    if (hint && s.compare(i, 2, "::") == 0) {
      size_t end = s.find("}}", i + 2);
      if (end == std::string_view::npos) return false;
      flush();
      *hint = std::string(s.substr(i + 2, end - i - 2));
      i = end + 2;
      return true;
    }
    text += s[i++];
  }
  flush();
  // At the top level reaching the end is success; inside a deletion it means the deletion was
  // never closed.
  return hint == nullptr;
}

std::vector<Node> Parse(std::string_view field) {
  std::vector<Node> nodes;
  size_t i = 0;
  // The result is ignored because the top level always succeeds.
  ParseNodes(field, i, 0, nodes, nullptr);
  return nodes;
}

// Numbers are collected in pre-order, nested ones included and repeats kept; ClozeNumbers sorts
// them and removes the repeats.
void CollectNumbers(const std::vector<Node>& nodes, std::vector<int>& out) {
  for (const Node& n : nodes) {
    if (n.cloze) out.push_back(n.cloze);
    CollectNumbers(n.kids, out);
  }
}

// Only deletions numbered `target` are blanked: "{{c1::東京::首都}}" with target 1 gives "[首都]" and
// records "東京". Other deletions are transparent, but the walk still looks inside them for the
// target.
void Render(const std::vector<Node>& nodes, int target, const MarkupOptions& o, std::string& out,
            std::vector<std::string>* deleted) {
  for (const Node& n : nodes) {
    if (!n.cloze) {
      // Each run is converted separately, so furigana and tags never span a deletion boundary.
      ConvertSegment(n.text, o, out);
    } else if (n.cloze == target) {
      std::string text;
      // Target 0 matches no deletion, so any nested deletions show as their text.
      Render(n.kids, 0, o, text, nullptr);
      if (deleted) deleted->push_back(std::move(text));
      std::string hint;
      ConvertSegment(n.hint, o, hint);
      out += '[';
      out += hint.empty() ? std::string("...") : hint;
      out += ']';
    } else {
      Render(n.kids, target, o, out, deleted);
    }
  }
}

}  // namespace

std::vector<int> ClozeNumbers(std::string_view field) {
  std::vector<int> numbers;
  CollectNumbers(Parse(field), numbers);
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

std::string FieldText(std::string_view field, const MarkupOptions& o, int cloze,
                      std::string* deleted) {
  std::string out;
  // Without `anki`, cloze syntax is ordinary text, and `cloze` and `deleted` are ignored;
  // `deleted` is left untouched.
  if (!o.anki) {
    ConvertSegment(field, o, out);
    return out;
  }
  std::vector<std::string> parts;
  Render(Parse(field), cloze, o, out, &parts);
  if (deleted) {
    deleted->clear();
    // Several blanks of one number are joined in document order; if none match, the result is
    // empty.
    for (const std::string& p : parts) *deleted += (deleted->empty() ? "" : "、") + p;
  }
  return out;
}

bool ReplaceLineBreaks(std::string& text) {
  // Text without a line feed is left as it is.
  if (text.find('\n') == std::string::npos) return false;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The CR of a CR LF pair is skipped, so the pair yields one space; AddSpace turns "a\n\nb" and
    // "a \nb" into "a b".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n')
      AddSpace(out);
    else
      out += text[i];
  }
  text = std::move(out);
  return true;
}

std::string DecodeEntities(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    // Decodes the same way HtmlToText does, but regardless of any options.
    if (text[i] == '&')
      if (size_t n = DecodeEntityAt(text, i, out)) {
        i += n;
        continue;
      }
    out += text[i++];
  }
  return out;
}

}  // namespace dovorez::kxd
