#pragma once

#include <cstdint>
#include <string>

#include "console/run_sequence.hpp"
#include "support/capture.hpp"

namespace veldrim::testing {

struct SessionResult {
    std::string out;
    std::string err;
    int status;
    long unread;  // input characters the run left unread
};

// Runs the whole program in-process over the given input and seed.
inline SessionResult runSessionOn(const std::string& input, std::uint32_t seed) {
    Feed in(input);
    Capture out;
    Capture err;
    const int status = runSession(in.stream(), out.stream(), err.stream(), seed);
    return {out.text(), err.text(), status, in.remaining()};
}

inline constexpr const char* kBanner = "\nGENERATION OF VELDRIMs. https://example.org/veldrim \n\n";
inline constexpr const char* kPrompts =
    "Number of rows? v=Number of columns? b=Number of ones? u="
    "Maximum number of iterations? Niter=";

}  // namespace veldrim::testing
