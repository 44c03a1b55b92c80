#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "design/incidence_matrix.hpp"

namespace veldrim::testing {

// The line of the text that starts at `start`, without its line end.
inline std::string lineAt(const std::string& text, std::size_t start) {
    const std::size_t end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Where two texts that should be the same part, by line: "line N: <a> against
// <b>" for the first line (numbered from 1) that differs, naming each side's
// end of text where one runs out first. Empty when they are the same.
inline std::string firstDifferentLine(const std::string& a, const std::string& b,
                                      const std::string& lineName = "line") {
    if (a == b) return "";
    std::size_t at = 0;
    std::int32_t number = 1;
    for (;;) {
        const bool aEnds = at >= a.size();
        const bool bEnds = at >= b.size();
        const std::string lineA = aEnds ? "(no more lines)" : lineAt(a, at);
        const std::string lineB = bEnds ? "(no more lines)" : lineAt(b, at);
        if (aEnds || bEnds || lineA != lineB ||
            (at + lineA.size() < a.size()) != (at + lineB.size() < b.size())) {
            return lineName + " " + std::to_string(number) + ": \"" + lineA + "\" against \"" +
                   lineB + "\"";
        }
        at += lineA.size() + 1;
        ++number;
    }
}

// The first row (numbered from 0) in which the v x columns blocks of two matrices
// differ, with both rows written out; empty when the blocks are the same.
inline std::string firstDifferentRow(const IncidenceMatrix& a, const IncidenceMatrix& b,
                                     std::int32_t v, std::int32_t columns) {
    for (std::int32_t i = 0; i < v; ++i) {
        if (std::memcmp(a.cells[i], b.cells[i], sizeof(std::int32_t) * columns) == 0) continue;
        std::string rowA, rowB;
        for (std::int32_t j = 0; j < columns; ++j) {
            rowA += std::to_string(a.cells[i][j]);
            rowB += std::to_string(b.cells[i][j]);
        }
        return "row " + std::to_string(i) + ": " + rowA + " against " + rowB;
    }
    return "";
}

// The answers as typed, with their line ends shown, for failure messages.
inline std::string shownAnswers(const std::string& answers) {
    std::string shown;
    for (const char c : answers) shown += c == '\n' ? std::string("\\n") : std::string(1, c);
    return "answers \"" + shown + "\"";
}

}  // namespace veldrim::testing
