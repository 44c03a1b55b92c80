/*
 * Turns the texts a batch job leaves behind into values: its standard error, a line of GNU
 * parallel's job log, and parallel's own messages. The three parsers share no state. Input that
 * doesn't fit is reported in the result: a reason in forged, an empty optional, or a login left
 * out. Lines are examined as views, but what is returned is copied into strings, so results may
 * outlive the text.
 */
#include "veldrim-runs/job_record.hpp"

#include <charconv>
#include <cstdlib>

#include "console/text_lines.hpp"

namespace veldrim::runs {

namespace {

// A whole number that fills the text, after blanks.
template <typename Number>
std::optional<Number> numberOf(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    Number value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so "12x" fails on end. An overflow
    // fails on ec: 4294967296 is no 32-bit seed, rather than 0.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Seconds as GNU parallel writes them: digits, a point and three digits, after blanks.
std::optional<double> secondsOf(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    // strtod alone would also take signs, exponents, "inf" and "nan".
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos)
        return std::nullopt;
    // The copy gives strtod the terminating zero that a view may lack.
    return std::strtod(std::string(text).c_str(), nullptr);
}

// The start mark's fields after "veldrim-runs: start ": the batch, the seed and
// the login, which may hold blanks (an ssh command of its own).
void readStartMark(std::string_view rest, std::string_view batch, std::uint32_t seed,
                   JobMarks& marks) {
    // Only the first two blanks separate: "7 42 ssh -p 2222 host" has them at 1 and 4, leaving
    // "ssh -p 2222 host" as login.
    const auto first = rest.find(' ');
    const auto second = first == std::string_view::npos ? first : rest.find(' ', first + 1);
    if (second == std::string_view::npos) {
        marks.forged = "a start mark without its batch, seed and login";
        return;
    }
    // An unreadable seed lands here too, as an empty optional never equals a value.
    if (rest.substr(0, first) != batch ||
        numberOf<std::uint32_t>(rest.substr(first + 1, second - first - 1)) != seed) {
        marks.forged = "a start mark of another batch or seed";
        return;
    }
    marks.started = true;
    marks.login = std::string(rest.substr(second + 1));
}

}  // namespace

JobMarks parseJobMarks(std::string_view err, std::string_view batch, std::uint32_t seed) {
    JobMarks marks;
    constexpr std::string_view ours = "veldrim-runs: ";
    constexpr std::string_view start = "veldrim-runs: start ";
    constexpr std::string_view writeError = "veldrim: error writing standard output";
    // Concerns lines with the job's prefix alone; other output may precede the start mark.
    bool first = true;
    for (const auto line : linesOf(err)) {
        if (line.rfind(ours, 0) == 0) {
            if (first && line.rfind(start, 0) == 0) {
                readStartMark(line.substr(start.size()), batch, seed, marks);
            } else if (marks.forged.empty()) {
                // The earliest reason is kept. A repeated start mark also ends here, with started
                // still true, so callers must check both.
                marks.forged =
                    "a line '" + std::string(line.substr(0, 60)) + "' that the job did not write";
            }
            first = false;
        } else if (line.rfind("veldrim: interrupted", 0) == 0) {
            marks.interrupted = true;
        } else if (line.rfind(writeError, 0) == 0) {
            const auto cause = line.substr(writeError.size());
            marks.outputError = cause.rfind(": ", 0) == 0 ? std::string(cause.substr(2)) : "";
        }
    }
    return marks;
}

std::optional<JobLogEntry> parseJobLogLine(std::string_view line) {
    const auto fields = linesOf(line, "\t");
    // Tabs inside the command give more than nine fields, which is fine.
    if (fields.size() < 9) return std::nullopt;
    JobLogEntry entry;
    const auto seq = numberOf<std::int64_t>(fields[0]);
    const auto started = secondsOf(fields[2]);
    const auto seconds = secondsOf(fields[3]);
    const auto send = numberOf<std::int64_t>(fields[4]);
    const auto receive = numberOf<std::int64_t>(fields[5]);
    const auto exitValue = numberOf<int>(fields[6]);
    const auto signal = numberOf<int>(fields[7]);
    // Fields that aren't stored must parse too, which helps reject a command's further lines.
    if (!seq || !started || !seconds || !send || !receive || !exitValue || !signal)
        return std::nullopt;
    entry.seq = *seq;
    entry.host = std::string(fields[1]);
    entry.seconds = *seconds;
    entry.exitValue = *exitValue;
    entry.signal = *signal;
    return entry;
}

std::vector<std::string> unreachableLogins(std::string_view parallelLog) {
    constexpr std::string_view removed = "parallel: Warning: Removed ";
    std::vector<std::string> logins;
    for (auto line : linesOf(parallelLog)) {
        if (line.rfind(removed, 0) != 0 || line.size() <= removed.size() + 1 || line.back() != '.')
            continue;
        line = line.substr(removed.size(), line.size() - removed.size() - 1);
        const auto slash = line.find('/');
        // "8/host" has its slash and first non-digit both at 1, so "host" remains; "/usr/bin/ssh
        // host" stays whole.
        if (slash != std::string_view::npos && slash > 0 &&
            line.find_first_not_of("0123456789") == slash)
            line.remove_prefix(slash + 1);
        logins.emplace_back(line);
    }
    return logins;
}

}  // namespace veldrim::runs
