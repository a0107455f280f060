// The uniform generator in [0, 1) behind the random choice of record and line.
// Our own (splitmix64) rather than <random>'s distributions, so that one seed
// gives the same sequence on every platform and compiler: golden images and
// tests depend on that.
#pragma once

#include <cstdint>

namespace dovorez {

class Random {
 public:
  explicit Random(uint64_t seed = 0) : state_(seed) {}
  void Seed(uint64_t seed) { state_ = seed; }

  double Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
  }

 private:
  uint64_t state_;
};

}  // namespace dovorez

namespace dovorez {

// A seed from the clocks, for runs that are not meant to repeat: two savers
// started in the same tick of the wall clock still differ by the steady clock.
uint64_t ClockSeed();

}  // namespace dovorez
