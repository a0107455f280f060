// Loading the largest file the saver uses: 32,767 records, about 11.5 MB.
// Reports time per load and the peak heap in use during a load, relative to
// the file size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "alloc_counter.h"
#include "questions/cp932.h"
#include "questions/questions.h"

namespace {

class NoBoxes : public dovorez::MessageBoxHost {
 public:
  uint8_t Show(dovorez::BoxStyle, const std::string&, const std::string&) override { return 1; }
};

std::string MakeFile() {
  std::string q = dovorez::cp932::Encode("日本で一番高い山は何という名前でしょう？");
  std::string a = dovorez::cp932::Encode("富士山");
  std::string rec =
      q + std::string(288 - q.size(), ' ') + a + std::string(60 - a.size(), ' ') + " \r\n";
  std::string out;
  out.reserve(rec.size() * 32767);
  for (int i = 0; i < 32767; ++i) out += rec;
  return out;
}

void BM_LoadQuestions(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() / "dovorez-bench-32767.kxd";
  const std::string bytes = MakeFile();
  std::ofstream(path, std::ios::binary) << bytes;
  NoBoxes boxes;
  dovorez::Messages messages(boxes);
  dovorez::LoadQuestions("", dovorez::DefaultEnv(), messages);  // warm the code-page tables
  size_t peak = 0;
  for (auto _ : state) {
    size_t base = dovorez::bench::LiveBytes();
    dovorez::bench::ResetPeak();
    auto t = dovorez::LoadQuestions(path.string(), dovorez::DefaultEnv(), messages);
    benchmark::DoNotOptimize(t);
    if (t.intQueCount() != 32767) state.SkipWithError("file not loaded");
    peak = std::max(peak, dovorez::bench::PeakBytes() - base);
  }
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["peak_heap_per_file"] =
      static_cast<double>(peak) / static_cast<double>(bytes.size());
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadQuestions)->Unit(benchmark::kMillisecond);

}  // namespace
