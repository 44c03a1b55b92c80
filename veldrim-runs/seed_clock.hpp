#pragma once

#include <cstdint>
#include <string>

namespace veldrim::runs {

// The program seeds its generator with the calendar clock in whole seconds since
// 1970-01-01 00:00:00 UTC (the low 32 bits). A search is given the seed S by
// starting its clock at the second S: this is that second as libfaketime takes it,
// "YYYY-MM-DD HH:MM:SS" in UTC (read with TZ=UTC0).
std::string clockOfSeed(std::uint32_t seed);

}  // namespace veldrim::runs
