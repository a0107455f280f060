// Loading question files: the largest file the saver uses (32,767 records,
// about 11.5 MB), a 3 GB sparse file with records at both ends, and a dense
// file with no record end (every byte must be read). Each load is all the
// saver does before its first frame. Reports time per load and the peak heap
// in use during a load, also relative to the file size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "alloc_counter.h"
#include "questions/cp932.h"
#include "questions/questions.h"

namespace {

class NoBoxes : public dovorez::MessageBoxHost {
 public:
  uint8_t Show(dovorez::BoxStyle, const std::string&, const std::string&) override { return 1; }
};

std::string Record() {
  std::string q = dovorez::cp932::Encode("日本で一番高い山は何という名前でしょう？");
  std::string a = dovorez::cp932::Encode("富士山");
  return q + std::string(288 - q.size(), ' ') + a + std::string(60 - a.size(), ' ') + " \r\n";
}

struct TempFile {
  std::filesystem::path path;
  ~TempFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

void Load(benchmark::State& state, const std::string& path, uint64_t fileBytes, int16_t records) {
  NoBoxes boxes;
  dovorez::Messages messages(boxes);
  dovorez::LoadQuestions("", dovorez::DefaultEnv(), messages);  // warm the code-page tables
  size_t peak = 0;
  for (auto _ : state) {
    size_t base = dovorez::bench::LiveBytes();
    dovorez::bench::ResetPeak();
    auto t = dovorez::LoadQuestions(path, dovorez::DefaultEnv(), messages);
    benchmark::DoNotOptimize(t);
    if (t.recordCount() != records) state.SkipWithError("file not loaded as expected");
    peak = std::max(peak, dovorez::bench::PeakBytes() - base);
  }
  state.counters["file_MB"] = static_cast<double>(fileBytes) / 1e6;
  state.counters["peak_heap_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_heap_per_file"] = static_cast<double>(peak) / static_cast<double>(fileBytes);
}

void BM_LoadQuestions(benchmark::State& state) {
  TempFile f{std::filesystem::temp_directory_path() / "dovorez-bench-32767.kxd"};
  const std::string rec = Record();
  {
    std::ofstream out(f.path, std::ios::binary);
    for (int i = 0; i < 32767; ++i) out << rec;
  }
  Load(state, f.path.string(), rec.size() * 32767, 32767);
}
BENCHMARK(BM_LoadQuestions)->Unit(benchmark::kMillisecond);

// 3 GB, of which only the two records at each end are written: the rest is
// holes, which the loader passes over without reading.
void BM_LoadSparse3GB(benchmark::State& state) {
  TempFile f{std::filesystem::temp_directory_path() / "dovorez-bench-sparse.kxd"};
  const uint64_t size = 3ull << 30;
  const std::string rec = Record();
  {
    std::ofstream(f.path, std::ios::binary) << rec << rec;
    std::filesystem::resize_file(f.path, size - 2 * rec.size());
    std::ofstream(f.path, std::ios::binary | std::ios::app) << rec << rec;
  }
  // Three records before the one that runs through the holes.
  Load(state, f.path.string(), size, 4);
}
BENCHMARK(BM_LoadSparse3GB)->Unit(benchmark::kMillisecond);

// Bytes without any CR LF and without holes: every byte is read, a buffer at
// a time, and the file is not used. Size in MB as the argument.
void BM_LoadDense(benchmark::State& state) {
  TempFile f{std::filesystem::temp_directory_path() / "dovorez-bench-dense.kxd"};
  const uint64_t size = static_cast<uint64_t>(state.range(0)) << 20;
  {
    std::ofstream out(f.path, std::ios::binary);
    const std::string block(1 << 20, 'x');
    for (uint64_t i = 0; i < size >> 20; ++i) out << block;
  }
  Load(state, f.path.string(), size, 0);
}
BENCHMARK(BM_LoadDense)->Arg(512)->Unit(benchmark::kMillisecond);

}  // namespace
