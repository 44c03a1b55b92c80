#include "veldrim-runs/search_output.hpp"

#include <charconv>
#include <cstdlib>
#include <vector>

namespace veldrim::runs {

namespace {

std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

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

bool isProgressLine(std::string_view line) {
    return line.rfind("it=", 0) == 0 && line.find(", Q*=") != std::string_view::npos;
}

}  // namespace

std::optional<std::int32_t> lastProgressBestQ(std::string_view tail) {
    const auto lines = linesOf(tail);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (isProgressLine(*line)) return fieldOf(*line, "bestQ=");
    }
    return std::nullopt;
}

SearchOutput parseSearchOutput(std::string_view head, std::string_view tail, std::int32_t b) {
    SearchOutput out;
    for (const auto line : linesOf(head)) {
        if (line.rfind("diss(", 0) == 0) {
            const auto close = line.find(") ");
            if (close != std::string_view::npos) out.qStar = numberIn(line.substr(close + 2));
            break;
        }
    }
    const auto lines = linesOf(tail);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (isProgressLine(*line)) {
            out.sweeps = fieldOf(*line, "it=").value_or(0);
            out.lastBestQ = fieldOf(*line, "bestQ=");
            break;
        }
    }
    // The closing lines, from the end: the exit prompt, " OPTIMAL" and its empty
    // line when the bound was met, the report's empty line, then its column sums
    // with the total.
    std::size_t i = lines.size();
    if (i > 0 && lines[i - 1] == "Press any key to exit") {
        out.complete = true;
        --i;
    } else {
        return out;
    }
    if (i >= 2 && lines[i - 1].empty() && lines[i - 2] == " OPTIMAL") {
        out.optimal = true;
        i -= 2;
    }
    const auto columnSums = static_cast<std::size_t>(2 * b);
    if (i >= 2 && lines[i - 1].empty() && lines[i - 2].size() > columnSums) {
        out.reportQ = numberIn(lines[i - 2].substr(columnSums));
    }
    if (!out.reportQ) out.complete = false;
    return out;
}

JobRecord parseJobRecord(std::string_view err) {
    JobRecord r;
    constexpr std::string_view start = "veldrim-runs: start ";
    constexpr std::string_view end = "veldrim-runs: end ";
    constexpr std::string_view writeError = "veldrim: error writing standard output";
    for (const auto line : linesOf(err)) {
        if (line.rfind(start, 0) == 0) {
            // The login may hold blanks (an ssh command of its own); the last two
            // words are the group and the time.
            const auto rest = line.substr(start.size());
            const auto timeAt = rest.rfind(' ');
            if (timeAt == std::string_view::npos || timeAt == 0) continue;
            const auto groupAt = rest.rfind(' ', timeAt - 1);
            if (groupAt == std::string_view::npos) continue;
            r.started = true;
            r.host = std::string(rest.substr(0, groupAt));
            r.group = std::strtoll(
                std::string(rest.substr(groupAt + 1, timeAt - groupAt - 1)).c_str(), nullptr, 10);
            r.startTime = std::strtod(std::string(rest.substr(timeAt + 1)).c_str(), nullptr);
        } else if (line.rfind(end, 0) == 0) {
            const auto rest = line.substr(end.size());
            const auto space = rest.find(' ');
            const auto status = numberIn(rest.substr(0, space));
            if (!status || space == std::string_view::npos) continue;
            r.ended = true;
            r.status = *status;
            r.endTime = std::strtod(std::string(rest.substr(space + 1)).c_str(), nullptr);
        } else if (line.rfind("veldrim: interrupted", 0) == 0) {
            r.interrupted = true;
        } else if (line.rfind(writeError, 0) == 0) {
            const auto cause = line.substr(writeError.size());
            r.outputError = cause.rfind(": ", 0) == 0 ? std::string(cause.substr(2)) : "";
        }
    }
    return r;
}

std::vector<std::string> unreachableLogins(std::string_view parallelLog) {
    constexpr std::string_view removed = "parallel: Warning: Removed ";
    std::vector<std::string> logins;
    for (const auto line : linesOf(parallelLog)) {
        if (line.rfind(removed, 0) == 0 && line.size() > removed.size() + 1 && line.back() == '.')
            logins.emplace_back(line.substr(removed.size(), line.size() - removed.size() - 1));
    }
    return logins;
}

}  // namespace veldrim::runs
