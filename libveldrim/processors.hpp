#pragma once

#include <cstdint>

namespace veldrim {

// The processors this process may run on, as nproc counts them: its affinity
// mask where the system keeps one (Linux, Windows), else the processors the
// C++ library reports; at least 1. Nothing else in the library asks the system
// about its processors.
std::int32_t processorsOfThisProcess();

}  // namespace veldrim
