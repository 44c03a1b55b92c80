// Feeds arbitrary bytes as the whole standard input of a run. Built with the
// sanitizers, so that any overflow, leak or undefined behaviour anywhere in the
// dialogue, the bound, the construction, the search or the report ends the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/dialogue.hpp"
#include "console/run_sequence.hpp"

namespace {

// The largest run one input may ask for. Bigger matrices and longer searches
// reach no code that these do not, and would slow the fuzzing down a thousandfold.
constexpr std::int32_t kMaxCells = 200;
constexpr std::int32_t kMaxSweeps = 50;

const char kInputEnded[] = "\nveldrim: input ended before all four answers were given\n";
const char kExitPrompt[] = "Press any key to exit\n";

// A read stream over the bytes. fmemopen refuses an empty buffer in some C
// library versions; /dev/null reads as the same empty input.
std::FILE* openInput(std::vector<char>& bytes) {
    return bytes.empty() ? std::fopen("/dev/null", "r") : fmemopen(bytes.data(), bytes.size(), "r");
}

// Reads the four answers the way the run will, to see what the input asks for.
// An input that ends before the fourth answer is always small.
bool asksForASmallRun(std::vector<char>& bytes) {
    std::FILE* in = openInput(bytes);
    std::FILE* prompts = std::fopen("/dev/null", "w");
    if (in == nullptr || prompts == nullptr) std::abort();
    veldrim::Answers answers{};
    veldrim::StreamCauses causes{};
    // Reads from memory never fail, so the dialogue ends either way but that one.
    const bool complete =
        veldrim::askAnswers(in, prompts, answers, causes) == veldrim::AnswersEnd::allGiven;
    std::fclose(prompts);
    std::fclose(in);
    return !complete || (answers.v * answers.b <= kMaxCells && answers.Niter <= kMaxSweeps);
}

bool endsWith(const char* text, std::size_t size, const char* tail) {
    const std::size_t n = std::strlen(tail);
    return size >= n && std::memcmp(text + size - n, tail, n) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<char> bytes(data, data + size);
    // -1 keeps a rejected input out of the corpus.
    if (!asksForASmallRun(bytes)) return -1;

    std::FILE* in = openInput(bytes);
    char* outText = nullptr;
    std::size_t outSize = 0;
    char* errText = nullptr;
    std::size_t errSize = 0;
    std::FILE* out = open_memstream(&outText, &outSize);
    std::FILE* err = open_memstream(&errText, &errSize);
    if (in == nullptr || out == nullptr || err == nullptr) std::abort();

    const int status = veldrim::runSession(in, out, err, 1);
    std::fclose(in);
    std::fclose(out);
    std::fclose(err);

    // A run either ends at the exit prompt with nothing on the error stream, or
    // says that its input ended early; the output never fails here.
    const bool finished = status == 0 && errSize == 0 && endsWith(outText, outSize, kExitPrompt);
    const bool endedEarly = status == 1 && errSize == std::strlen(kInputEnded) &&
                            std::memcmp(errText, kInputEnded, errSize) == 0;
    if (!finished && !endedEarly) std::abort();
    std::free(outText);
    std::free(errText);
    return 0;
}
