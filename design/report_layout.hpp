#pragma once

// The layout of a run's output, which the program writes and its companions read
// back: the kinds of line in their order, the literal lines, the bound line's and
// the progress line's formats, and the field widths of the report. The printer,
// the dialogue, the progress line and every reader take them from here, so that a
// change of the layout is made once and reaches every side.

#include <cstddef>
#include <string_view>

namespace veldrim::layout {

// The lines of a run's output, in the order in which they come.
enum class Line {
    banner,        // kBannerStart, the program's web address, kBannerEnd
    prompt,        // each of kPrompts in turn, the answer typed on its line
    bound,         // kBoundLineFormat of v, b, u and Q*, after an empty line
    progress,      // one a sweep: kProgressLineFormat
    reportStart,   // the empty line that opens the report
    row,           // one a row: its cells, its sum, kRowSumSeparator, its concurrences
    afterRows,     // an empty line
    sums,          // the column sums and the total Q
    afterSums,     // an empty line, which ends the report
    optimal,       // kOptimal, only where the best matrix meets the bound
    afterOptimal,  // an empty line, after kOptimal only
    exitPrompt,    // kExitPrompt; then one character is read
};

// The report's fields. Each is a decimal number right-aligned in at least its
// width ("%*d"), wider where its value needs more characters; no separator stands
// between two fields but kRowSumSeparator, so that a wide value touches its left
// neighbour.
inline constexpr int kCellWidth = 2;              // a cell, a concurrence, a column sum
inline constexpr int kRowSumWidth = 4;            // a row's sum, after its cells
inline constexpr char kRowSumSeparator[] = "  ";  // after the row sum, before the concurrences
inline constexpr int kTotalWidth = 8;             // the total Q, after the column sums

// The literal lines. Each "\n" is a line end; every other character, blanks
// included, stands as written.
inline constexpr char kBannerStart[] = "\nGENERATION OF VELDRIMs. ";
inline constexpr char kBannerEnd[] = " \n\n";
// The four questions, in the order of their answers v, b, u and Niter. A prompt
// ends without a line end: the answer ends its line.
inline constexpr const char* kPrompts[4] = {
    "Number of rows? v=",
    "Number of columns? b=",
    "Number of ones? u=",
    "Maximum number of iterations? Niter=",
};
// The bound line of v, b, u and Q*, and the empty line before it.
inline constexpr char kBoundLineFormat[] = "\ndiss(%d,%d,%d) %d\n";
// The optimality line's text; an empty line follows it.
inline constexpr char kOptimal[] = " OPTIMAL";
// The exit prompt's text, a line of its own.
inline constexpr char kExitPrompt[] = "Press any key to exit";

// The text up to the first conversion of a format, without a line end before it.
constexpr std::string_view textBeforeFirstNumber(std::string_view format) {
    const std::size_t from = format.find_first_not_of('\n');
    return format.substr(from, format.find('%') - from);
}

// What opens every bound line: "diss(".
inline constexpr std::string_view kBoundLineStart = textBeforeFirstNumber(kBoundLineFormat);

// The progress line: its six fields in order, each its name, "=", and its value
// right-aligned in at least its width, the fields parted by kProgressSeparator and
// the line ended by a line end.
struct ProgressField {
    const char* name;  // as the progress line shows it
    int width;         // the least width of the value: 2 or 3
};
inline constexpr ProgressField kProgressFields[6] = {
    {"it", 3}, {"updts", 3}, {"nmins", 2}, {"Q", 3}, {"bestQ", 3}, {"Q*", 3},
};
inline constexpr char kProgressSeparator[] = ", ";

// The progress line's format for printf, made from the fields above:
// "it=%3d, updts=%3d, nmins=%2d, Q=%3d, bestQ=%3d, Q*=%3d\n".
struct ProgressFormat {
    char text[64];  // the format and its terminating zero
    constexpr ProgressFormat() : text{} {
        std::size_t at = 0;
        for (std::size_t f = 0; f < 6; ++f) {
            if (f > 0) {
                for (const char c : std::string_view(kProgressSeparator)) text[at++] = c;
            }
            for (const char c : std::string_view(kProgressFields[f].name)) text[at++] = c;
            text[at++] = '=';
            text[at++] = '%';
            text[at++] = static_cast<char>('0' + kProgressFields[f].width);
            text[at++] = 'd';
        }
        text[at++] = '\n';
        text[at] = '\0';
    }
};
inline constexpr ProgressFormat kProgressLineFormat{};

// The characters of a progress line other than its six values: 37.
constexpr int progressTextLength() {
    int length = 1;  // the line end
    for (std::size_t f = 0; f < 6; ++f) {
        length += static_cast<int>(std::string_view(kProgressFields[f].name).size()) + 1;
        if (f > 0) length += static_cast<int>(std::string_view(kProgressSeparator).size());
    }
    return length;
}
inline constexpr int kProgressTextLength = progressTextLength();

}  // namespace veldrim::layout
