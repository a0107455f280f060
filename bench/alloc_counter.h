// Counts heap bytes in use and their peak, through the global allocation
// functions of the benchmark program.
#pragma once

#include <cstddef>

namespace dovorez::bench {
void ResetPeak();
size_t PeakBytes();
size_t LiveBytes();
}  // namespace dovorez::bench
