/*
 * Mixes the wall and steady clock counts through one Random draw, then XORs the steady count in
 * again to form the seed.
 */
#include "base/random.h"

#include <chrono>

namespace dovorez {

uint64_t ClockSeed() {
  const auto wall = std::chrono::system_clock::now().time_since_epoch().count();
  const auto steady = std::chrono::steady_clock::now().time_since_epoch().count();
  Random mix(static_cast<uint64_t>(wall) ^ (static_cast<uint64_t>(steady) << 21));
  return static_cast<uint64_t>(mix.Next() * 9007199254740992.0) ^ static_cast<uint64_t>(steady);
}

}  // namespace dovorez
