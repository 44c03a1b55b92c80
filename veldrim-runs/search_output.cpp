#include "veldrim-runs/search_output.hpp"

#include <charconv>
#include <cstdlib>
#include <vector>

#include "console/text_lines.hpp"
#include "design/report_layout.hpp"

namespace veldrim::runs {

namespace {

// A progress field's name with its "=": "it=", "bestQ=", "Q*=".
constexpr std::string_view kSweepField = "it=";
constexpr std::string_view kBestQField = "bestQ=";
constexpr std::string_view kLastField = "Q*=";
static_assert(layout::kProgressFields[0].name == kSweepField.substr(0, 2) &&
                  layout::kProgressFields[4].name == kBestQField.substr(0, 5) &&
                  layout::kProgressFields[5].name == kLastField.substr(0, 2),
              "the progress line's fields, as the layout names them");

std::optional<std::int32_t> numberIn(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

// The value after "name=" in a progress line.
std::optional<std::int32_t> fieldOf(std::string_view line, std::string_view name) {
    const auto at = line.find(name);
    if (at == std::string_view::npos) return std::nullopt;
    return numberIn(line.substr(at + name.size()));
}

// A progress line starts with its first field and holds its last one.
bool isProgressLine(std::string_view line) {
    return line.rfind(kSweepField, 0) == 0 &&
           line.find(std::string(layout::kProgressSeparator) + std::string(kLastField)) !=
               std::string_view::npos;
}

}  // namespace

std::optional<std::int32_t> lastProgressBestQ(std::string_view tail) {
    const auto lines = linesOf(tail);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (isProgressLine(*line)) return fieldOf(*line, kBestQField);
    }
    return std::nullopt;
}

SearchOutput parseSearchOutput(std::string_view head, std::string_view tail, std::int32_t b) {
    SearchOutput out;
    for (const auto line : linesOf(head)) {
        if (line.rfind(layout::kBoundLineStart, 0) == 0) {
            const auto close = line.find(") ");
            if (close != std::string_view::npos) out.qStar = numberIn(line.substr(close + 2));
            break;
        }
    }
    const auto lines = linesOf(tail);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (isProgressLine(*line)) {
            out.sweeps = fieldOf(*line, kSweepField).value_or(0);
            out.lastBestQ = fieldOf(*line, kBestQField);
            break;
        }
    }
    // The closing lines, from the end: the exit prompt (a whole output ends with
    // its line end), " OPTIMAL" and its empty line when the bound was met, the
    // report's empty line, then its column sums with the total.
    std::size_t i = lines.size();
    if (i > 0 && lines[i - 1] == layout::kExitPrompt && tail.back() == '\n') {
        out.complete = true;
        --i;
    } else {
        return out;
    }
    if (i >= 2 && lines[i - 1].empty() && lines[i - 2] == layout::kOptimal) {
        out.optimal = true;
        i -= 2;
    }
    const auto columnSums = static_cast<std::size_t>(layout::kCellWidth * b);
    if (i >= 2 && lines[i - 1].empty() && lines[i - 2].size() > columnSums) {
        out.reportQ = numberIn(lines[i - 2].substr(columnSums));
    }
    if (!out.reportQ) out.complete = false;
    return out;
}

namespace {

// The first whole progress line that starts at or after offset: its "it" and
// "bestQ", or nothing when none does.
struct SweepLine {
    std::int32_t it;
    std::int32_t bestQ;
};

std::optional<SweepLine> firstSweepLineFrom(const ReadOutput& read, std::uint64_t size,
                                            std::uint64_t offset) {
    constexpr std::size_t kPiece = 1024;
    // From the byte before offset: a line starts at offset when that byte ends
    // the line before, and the first line end found from there says so.
    std::uint64_t at = offset == 0 ? 0 : offset - 1;
    std::string text;
    std::size_t lineStart = std::string::npos;
    if (offset == 0) lineStart = 0;
    while (at < size) {
        const std::string piece = read(at, kPiece);
        if (piece.empty()) break;
        at += piece.size();
        text += piece;
        if (lineStart == std::string::npos) {
            const auto end = text.find('\n');
            if (end == std::string::npos) continue;
            lineStart = end + 1;
        }
        for (auto end = text.find('\n', lineStart); end != std::string::npos;
             end = text.find('\n', lineStart)) {
            const std::string_view line(text.data() + lineStart, end - lineStart);
            lineStart = end + 1;
            if (!isProgressLine(line)) continue;
            const auto it = fieldOf(line, kSweepField);
            const auto bestQ = fieldOf(line, kBestQField);
            if (it && bestQ) return SweepLine{*it, *bestQ};
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::int32_t> sweepReaching(const ReadOutput& read, std::uint64_t size,
                                          std::int32_t bestQ, std::int32_t startQ) {
    if (startQ <= bestQ) return 0;
    // The least offset from which the first progress line shows bestQ or lower
    // (or from which none follows): the line found from there is the first one
    // at bestQ, since every line before it shows more.
    std::uint64_t low = 0;
    std::uint64_t high = size;
    while (low < high) {
        const std::uint64_t middle = low + (high - low) / 2;
        const auto line = firstSweepLineFrom(read, size, middle);
        if (!line || line->bestQ <= bestQ) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    const auto line = firstSweepLineFrom(read, size, low);
    if (!line || line->bestQ > bestQ) return std::nullopt;
    return line->it;
}

}  // namespace veldrim::runs
