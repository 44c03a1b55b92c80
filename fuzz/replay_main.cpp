// Runs a fuzz target once on each file named on the command line, and on each file
// of each directory named there (in the order of their names), as the fuzzing
// engine replays a corpus, so that every build of the tests replays the committed
// inputs with any compiler. A failing input aborts inside the target.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "no inputs to replay\n");
        return 1;
    }
    std::vector<std::string> inputs;
    for (int k = 1; k < argc; ++k) {
        std::error_code error;
        if (!std::filesystem::is_directory(argv[k], error)) {
            inputs.emplace_back(argv[k]);
            continue;
        }
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(argv[k], error)) {
            if (entry.is_regular_file()) files.push_back(entry.path().string());
        }
        if (error || files.empty()) {
            std::fprintf(stderr, "no inputs in %s\n", argv[k]);
            return 1;
        }
        std::sort(files.begin(), files.end());
        inputs.insert(inputs.end(), files.begin(), files.end());
    }
    for (const std::string& name : inputs) {
        std::FILE* file = std::fopen(name.c_str(), "rb");
        if (file == nullptr) {
            std::fprintf(stderr, "cannot open %s\n", name.c_str());
            return 1;
        }
        std::vector<std::uint8_t> bytes;
        for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
            bytes.push_back(static_cast<std::uint8_t>(c));
        }
        std::fclose(file);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}
