// The whole program with a seed of the caller's choosing in place of the clock's:
// veldrim_seeded_session SEED runs one session over standard input, output and
// error, as the program does. The test of the search picture draws a run made
// with it, so that the run and its picture are the same every time.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "console/run_sequence.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: veldrim_seeded_session SEED\n", stderr);
        return 2;
    }
    const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
    return veldrim::runSession(stdin, stdout, stderr, seed);
}
