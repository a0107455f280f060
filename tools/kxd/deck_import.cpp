/*
 * Makes a question file from a deck chosen in the settings window. PackDeck reads the deck as an
 * Anki package or as delimited text, using the tool's default options. ImportDeck then keeps at
 * most kMaxRecords records and finds the file's name through the folder's decks.idx. It writes the
 * question file before it adds the index line. ImportDeckWhileWaiting runs ImportDeck on a worker
 * thread, and DeckImportMessage turns the outcome into the box's Japanese text.
 */
#include "tools/kxd/deck_import.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <memory>
#include <thread>

#include "tools/kxd/anki_package.h"
#include "tools/kxd/kxd.h"
#include "tools/kxd/kxd_files.h"

namespace dovorez::kxd {
namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// How many of the reasons for records left out the box shows.
constexpr size_t kReasonsShown = 3;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The file's name without its folder and, when it has one, its extension.
std::string Stem(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // A leading dot is part of the name, not an extension: "a/words.apkg" gives "words", and ".apkg"
  // stays ".apkg".
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "12,345"
std::string Grouped(size_t n) {
  std::string s = std::to_string(n);
  // Commas go in from the right every three digits: 12345 becomes "12,345", and 999 gets no comma.
  for (size_t at = s.size(); at > 3; at -= 3) s.insert(at - 3, ",");
  return s;
}

// The index's lines: "NAME.kxd<TAB>deck path".
std::vector<std::pair<std::string, std::string>> ReadIndex(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(from, end - from);
    const size_t tab = line.find('\t');
    // Lines without a tab are skipped.
    if (tab != std::string::npos) out.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    from = end + 1;
  }
  return out;
}

PackResult PackDeck(const std::string& deck) {
  PackOptions options;  // the tool's defaults
  Result<std::unique_ptr<InputFile>> input = InputFile::Open(deck);
  if (!input.ok()) {
    PackResult r;
    r.fatal = input.status();
    return r;
  }
  // A zip is recognised by its first four bytes even when its extension is not .apkg or .colpkg.
  char magic[4] = {};
  Result<size_t> got = input.value()->Read(magic, sizeof magic);
  const std::string lower = Lower(deck);
  if (lower.ends_with(".apkg") || lower.ends_with(".colpkg") ||
      (got.ok() && got.value() == 4 && std::memcmp(magic, "PK\3\4", 4) == 0)) {
    // PackPackage opens the package by its path, so the input opened here is released first.
    input.value().reset();
    return PackPackage(deck, options);
  }
  // The magic read consumed up to four bytes, and PackText must read from the start.
  Status rewound = input.value()->Rewind();
  if (!rewound.ok()) {
    PackResult r;
    r.fatal = rewound;
    return r;
  }
  return PackText(deck, *input.value(), options);
}

}  // namespace

bool IsDeckName(const std::string& path) {
  const std::string lower = Lower(path);
  for (const char* ext : {".apkg", ".colpkg", ".txt", ".tsv", ".csv"})
    if (lower.ends_with(ext)) return true;
  return false;
}

DeckImport ImportDeck(const std::string& deck, const std::string& folder, Env& env) {
  DeckImport out;
  PackResult r = PackDeck(deck);
  // Every kept error counts, plus the ones past the packer's kept limit; only the first
  // kReasonsShown are quoted.
  out.leftOut = r.errors.size() + r.moreErrors;
  for (size_t i = 0; i < r.errors.size() && i < kReasonsShown; ++i)
    out.reasons.push_back(r.errors[i]);
  if (!r.fatal.ok()) {
    out.failure = r.fatal.message();
    return out;
  }
  if (r.records == 0) {
    // No records with no errors means an empty deck; no records with errors means every note
    // failed.
    out.failure = r.errors.empty() ? "the deck holds no notes" : "every note was left out";
    return out;
  }
  out.questions = std::min(r.records, kMaxRecords);
  // Records past the cap also count as left out.
  out.leftOut += r.records - out.questions;

  Status made = env.CreateFolder(folder);
  if (!made.ok()) {
    out.failure = made.message();
    return out;
  }
  const std::string indexPath = folder + kSeparator + "decks.idx";
  Result<std::string> indexText = env.ReadFile(indexPath);
  auto index = ReadIndex(indexText.ok() ? indexText.value() : std::string());
  std::string name;
  // When the same deck was imported before, its earlier file name is reused and the index is not
  // rewritten.
  for (const auto& [file, source] : index)
    if (source == deck) name = file;
  const bool known = !name.empty();
  if (!known) {
    const std::string stem = Stem(deck);
    // Candidates run "words.kxd", "words-2.kxd", "words-3.kxd" and so on. A name is taken when the
    // index lists it (case aside) or when a file of that name already exists.
    for (int n = 1; name.empty(); ++n) {
      const std::string candidate = stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".kxd";
      const bool taken =
          std::any_of(index.begin(), index.end(),
                      [&](const auto& entry) { return Lower(entry.first) == Lower(candidate); }) ||
          env.FileSize(folder + kSeparator + candidate).ok();
      if (!taken) name = candidate;
    }
  }
  const std::string path = folder + kSeparator + name;
  // Each record is 351 bytes, so this keeps exactly the first `questions` records.
  Status written = env.WriteFileAtomically(path, r.kxd.substr(0, out.questions * 351));
  if (!written.ok()) {
    out.failure = written.message();
    return out;
  }
  // The index is written only after the question file has been written. If this write fails, the
  // file stays on disk, and the next import of this deck moves on to the next suffix.
  if (!known) {
    std::string text = indexText.ok() ? indexText.value() : std::string();
    // Without this newline, a last line lacking one would merge with the new entry.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += name + "\t" + deck + "\n";
    Status noted = env.WriteFileAtomically(indexPath, text);
    if (!noted.ok()) {
      out.failure = noted.message();
      return out;
    }
  }
  out.kxdPath = path;
  return out;
}

DeckImport ImportDeckWhileWaiting(const std::string& deck, const std::string& folder, Env& env,
                                  const std::function<void(std::chrono::milliseconds)>& wait) {
  DeckImport result;
  std::atomic<bool> done{false};
  // The lambda captures the locals by reference, which is why the thread is joined before they are
  // returned.
  std::thread worker([&] {
    result = ImportDeck(deck, folder, env);
    done = true;
  });
  const auto start = std::chrono::steady_clock::now();
  // `wait` decides the pacing; this loop only passes the time elapsed since the start.
  while (!done)
    wait(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start));
  worker.join();
  return result;
}

std::string DeckImportMessage(const std::string& deck, const DeckImport& result) {
  std::string text;
  // An empty kxdPath means no file was written, so the failure is shown.
  if (result.kxdPath.empty()) {
    text = "「" + BaseName(deck) + "」からは問題を作れませんでした。\n理由: " + result.failure;
  } else {
    text = "「" + BaseName(deck) + "」から問題を " + Grouped(result.questions) +
           " 問作りました。\n問題ファイル: " + result.kxdPath;
    // The cap note appears only when the cap was reached and some records were dropped.
    if (result.questions == kMaxRecords && result.leftOut)
      text += "\n(問題は 32,767 問までです。入らなかった分も下の数に含みます)";
  }
  if (result.leftOut) {
    text += "\n\n入らなかったノート: " + Grouped(result.leftOut) + " 件";
    for (const std::string& why : result.reasons) text += "\n・" + why;
    // An ellipsis marks left-out notes whose reasons are not listed.
    if (result.leftOut > result.reasons.size()) text += "\n・…";
  }
  if (result.kxdPath.empty()) text += "\n\n問題ファイルの指定は変わりません。";
  return text;
}

}  // namespace dovorez::kxd
