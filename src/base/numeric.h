// Arithmetic rules shared by the whole system: measured sizes and logical-unit
// values become whole numbers by rounding half to even, and '\' divisions
// truncate toward zero (C++'s own integer division).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace dovorez {

inline long long RoundHalfEven(double v) {
  double r = std::round(v);  // halves away from zero
  if (std::fabs(v - std::trunc(v)) == 0.5) r = 2.0 * std::round(v / 2.0);
  return static_cast<long long>(r);
}

inline int16_t ClampToInt16(long long v) {
  if (v < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  if (v > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  return static_cast<int16_t>(v);
}

}  // namespace dovorez
