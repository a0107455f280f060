// Decks chosen in the settings window are converted while the window waits:
// a learner's largest deck (50,000 notes) as an Anki package and as Anki's
// text export, each into a question file in a scratch folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "base/env.h"
#include "tools/kxd/deck_import.h"

namespace {

std::filesystem::path Scratch() {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() / ("dovorez-bench-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  return dir;
}

void ImportAll(benchmark::State& state, const std::string& deck, const std::filesystem::path& dir) {
  const std::string folder = (dir / "data").string();
  for (auto _ : state) {
    dovorez::kxd::DeckImport r = dovorez::kxd::ImportDeck(deck, folder, dovorez::DefaultEnv());
    if (r.questions != 32767) state.SkipWithError(("converted: " + r.failure).c_str());
    benchmark::DoNotOptimize(r);
  }
  std::filesystem::remove_all(dir);
}

void BM_ImportDeckPackage50k(benchmark::State& state) {
  ImportAll(state, DOVOREZ_ANKI_PACKAGES_DIR "/large.apkg", Scratch());
}
BENCHMARK(BM_ImportDeckPackage50k)->Unit(benchmark::kMillisecond);

void BM_ImportDeckExport50k(benchmark::State& state) {
  const std::filesystem::path dir = Scratch();
  const std::string deck = (dir / "large.txt").string();
  {
    std::ofstream out(deck, std::ios::binary);
    out << "#separator:tab\n#html:true\n";
    for (int n = 1; n <= 50000; ++n)
      out << "漢字[かんじ]の 読[よ]み " << n << "\tかんじのよみ <b>" << n << "</b>\treading\n";
  }
  ImportAll(state, deck, dir);
}
BENCHMARK(BM_ImportDeckExport50k)->Unit(benchmark::kMillisecond);

}  // namespace
