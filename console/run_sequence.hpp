#pragma once

#include <cstdint>
#include <cstdio>

namespace veldrim {

// The address written in the banner.
inline constexpr const char* kWebAddress = "https://example.org/veldrim";

// One whole run over the given streams, with the generator seeded by the given
// seed: banner, dialogue, bound line, search, report, optimality line, exit prompt
// and the final one-character read. Returns the exit status: 1 when input ended
// before all four answers were given (no search is run), else 0.
int runSession(std::FILE* in, std::FILE* out, std::FILE* err, std::uint32_t seed);

// The program: runSession over standard input, output and error, seeded from the
// calendar clock in whole seconds (its low 32 bits).
int runProgram();

}  // namespace veldrim
