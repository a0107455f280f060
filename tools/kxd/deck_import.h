// A deck chosen in the settings window (an Anki package, Anki's text export,
// a spreadsheet) made into a question file with the tool's defaults: the
// first two fields, furigana as 漢字(かんじ), every deck. The file goes in the
// user's data folder, never beside the deck (which may be read-only), and
// never over another deck's file.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "base/env.h"

namespace dovorez::kxd {

struct DeckImport {
  std::string kxdPath;               // the question file written; empty when none was
  size_t questions = 0;              // its records
  size_t leftOut = 0;                // records left out, over 32,767 ones included
  std::vector<std::string> reasons;  // the first of them, as the tool says them
  std::string failure;               // why no question file came of the deck
};

// Whether the name is that of a deck: .apkg, .colpkg, .txt, .tsv or .csv.
bool IsDeckName(const std::string& path);

// Converts `deck` into a question file in `folder` (made if missing), named
// after the deck. A deck converted before gets its own file again; another
// deck of the same name gets "NAME-2.kxd" and so on. The folder's
// "decks.idx" remembers which deck each file was made from.
DeckImport ImportDeck(const std::string& deck, const std::string& folder, Env& env);

// ImportDeck on a thread of its own, so that the caller's window goes on
// drawing: `wait` is called about every 50 ms with the time so far until the
// conversion is done (it handles the window's events and, past a blink, says
// that the work goes on).
DeckImport ImportDeckWhileWaiting(const std::string& deck, const std::string& folder, Env& env,
                                  const std::function<void(std::chrono::milliseconds)>& wait);

// What the box after a conversion says, in Japanese.
std::string DeckImportMessage(const std::string& deck, const DeckImport& result);
inline constexpr const char* kDeckImportCaption = "問題の取り込み";
// The title of the small window shown while a large deck is converted.
inline constexpr const char* kDeckImportBusyCaption = "問題を作っています";

// The user's data folder for question files made of decks:
// $XDG_DATA_HOME/dovorez (~/.local/share/dovorez) or %LOCALAPPDATA%\DO Vorez.
std::string DeckFolder();

}  // namespace dovorez::kxd
