/*
 * Replaces the program's plain global new and delete so that each block they hand out carries a
 * 16-byte header holding its size. Frees subtract that size again, and live and peak byte counts
 * are kept atomically for ResetPeak, PeakBytes and LiveBytes.
 */
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "alloc_counter.h"

namespace {
std::atomic<size_t> g_live{0}, g_peak{0};

void* Allocate(size_t n) {
  // A size header in front of each block, so that frees can be counted.
  void* p = std::malloc(n + 16);
  if (!p) throw std::bad_alloc();
  *static_cast<size_t*>(p) = n;
  size_t live = g_live += n;
  size_t peak = g_peak.load();
  // Raises the peak only while live exceeds it; a failed exchange reloads the peak, so concurrent
  // allocations leave the largest value.
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
  // Callers get the address past the header, and Free steps back these same 16 bytes.
  return static_cast<char*>(p) + 16;
}

void Free(void* p) {
  if (!p) return;
  void* base = static_cast<char*>(p) - 16;
  g_live -= *static_cast<size_t*>(base);
  std::free(base);
}
}  // namespace

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, size_t) noexcept { Free(p); }
void operator delete[](void* p, size_t) noexcept { Free(p); }

namespace dovorez::bench {
// Restarting the peak at the current live count lets a caller measure growth over a span as
// PeakBytes minus its earlier LiveBytes.
void ResetPeak() { g_peak = g_live.load(); }
size_t PeakBytes() { return g_peak.load(); }
size_t LiveBytes() { return g_live.load(); }
}  // namespace dovorez::bench

BENCHMARK_MAIN();
