#pragma once

#include <string_view>
#include <vector>

namespace veldrim {

// The lines of a text, each without its line end (lineEnd, "\n" unless given):
// a last line without a line end is a line too, and an empty text has none. The
// views point into text, which must outlive them. Shared by the readers of the
// program's output and by the tests that read it back.
inline std::vector<std::string_view> linesOf(std::string_view text,
                                             std::string_view lineEnd = "\n") {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find(lineEnd, start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + lineEnd.size();
    }
    return lines;
}

}  // namespace veldrim
