#pragma once

#include <cstdint>
#include <cstdio>

namespace veldrim {

// The address written in the banner.
inline constexpr const char* kWebAddress = "https://example.org/veldrim";

// What a run does with console interrupts (Ctrl-C: SIGINT on POSIX systems, the
// console's Ctrl-C event on Windows; see console/interrupt.hpp).
enum class Interrupts {
    // Interrupts keep the disposition they have; for runs inside tests and the fuzzer.
    leftAlone,
    // During the search the first interrupt ends the search after the sweep under
    // way, and the run goes on as after a spent budget; a second one, or one outside
    // the search, takes the disposition interrupts had before.
    stopSearch,
};

// One whole run over the given streams, with the generator seeded by the given
// seed: banner, dialogue, bound line, search, report, optimality line, exit prompt
// and the final key (readAnyKey: one key on a terminal, one character elsewhere).
// Interrupts are left alone. Every line on err starts with "veldrim: "; after a
// prompt, the first one starts with a line end unless out and err are known to
// go to different places (mayShareALine). Returns the exit status: 1 when input
// ended or reading it failed before all four answers were given (no search is
// run; a line on err says which, with the cause of a read error where the C
// library gives one), or when writing to out failed (a line on err says so, with
// the cause where the C library gives one), else 0. A search that an
// interrupt stopped still reports, after a line on err that says after which sweep
// it stopped, and the status is 0.
int runSession(std::FILE* in, std::FILE* out, std::FILE* err, std::uint32_t seed);

// The same run, with interrupts treated as given.
int runSession(std::FILE* in, std::FILE* out, std::FILE* err, std::uint32_t seed,
               Interrupts interrupts);

// The program: runSession over standard input, output and error, seeded from the
// calendar clock in whole seconds (its low 32 bits), with interrupts stopping the
// search and the output written byte for byte as on every system (useExactOutput).
int runProgram();

}  // namespace veldrim
