// Runs a fuzz target once on each file named on the command line, as the fuzzing
// engine replays a corpus, so that every build of the tests replays the committed
// inputs with any compiler. A failing input aborts inside the target.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "no inputs to replay\n");
        return 1;
    }
    for (int k = 1; k < argc; ++k) {
        std::FILE* file = std::fopen(argv[k], "rb");
        if (file == nullptr) {
            std::fprintf(stderr, "cannot open %s\n", argv[k]);
            return 1;
        }
        std::vector<std::uint8_t> bytes;
        for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
            bytes.push_back(static_cast<std::uint8_t>(c));
        }
        std::fclose(file);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("%d inputs replayed\n", argc - 1);
    return 0;
}
