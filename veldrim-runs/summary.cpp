#include "veldrim-runs/summary.hpp"

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "veldrim-runs/seed_clock.hpp"

namespace veldrim::runs {

namespace {

// The login of a job as the summary shows it: GNU parallel's record where there
// is one (without the count of "n/LOGIN"), else what the job was told.
std::string hostOf(const JobFacts& f) {
    std::string host = f.log ? f.log->host : f.marks.login;
    const auto slash = host.find('/');
    if (slash != std::string::npos && slash > 0 && host.find_first_not_of("0123456789") == slash)
        host.erase(0, slash + 1);
    return host == ":" || host.empty() ? "local" : host;
}

// The ending of a job that GNU parallel saw end, from its status (128 + N for
// a program that signal N ended, as the shell gives it).
void classifyEnded(const JobFacts& f, SearchRow& row) {
    int status = f.log->signal != 0 ? 128 + f.log->signal : f.log->exitValue;
    // A stop that reaches a program after its search, at its exit prompt, ends it
    // by SIGINT with its report whole: the search ended by itself.
    if (status == 128 + SIGINT && f.out.complete && f.stop != StopReason::none) status = 0;
    if (status > 128) {
        row.ending = Ending::killed;
        row.code = status - 128;
    } else if (f.marks.outputError) {
        // The program found its own output unwritable and ended at once: what the
        // file holds is cut short wherever the device was full.
        row.ending = Ending::notWritten;
        row.code = status;
        row.cause = *f.marks.outputError;
    } else if (status != 0 || !f.out.complete) {
        row.ending = Ending::failed;
        row.code = status;
    } else if (f.out.optimal) {
        row.ending = Ending::bound;
    } else if (!f.marks.interrupted) {
        row.ending = Ending::budget;
    } else if (f.stop == StopReason::timeLimit) {
        row.ending = Ending::timeLimit;
    } else if (f.stop == StopReason::bound) {
        row.ending = Ending::stopped;
    } else {
        row.ending = Ending::interrupted;
        row.code = f.stop == StopReason::signal ? f.stopSignal : 0;
    }
}

}  // namespace

SearchRow classifySearch(std::uint32_t seed, const JobFacts& f) {
    SearchRow row;
    row.seed = seed;
    // GNU parallel makes a job's output file as it starts the job, before the job
    // can write its mark; a job it started on a full device has neither, but its
    // record.
    if (!f.log && !f.marks.started && !f.outputMade && f.marks.forged.empty()) return row;
    row.host = hostOf(f);
    row.sweeps = f.out.sweeps;
    row.qStar = f.out.qStar;
    row.bestQ = f.out.reportQ ? f.out.reportQ : f.out.lastBestQ;
    row.reached = f.reached;
    row.hasReport = f.out.complete;
    if (f.log) row.seconds = f.log->seconds;
    if (!f.marks.forged.empty()) {
        row.ending = Ending::forged;
        row.cause = f.marks.forged;
    } else if (!f.log) {
        // Ended with no record of GNU parallel's: killed with it.
        row.ending = Ending::killed;
    } else {
        classifyEnded(f, row);
    }
    if (searchFailed(row.ending)) row.hasReport = false;
    return row;
}

bool searchFailed(Ending ending) {
    return ending == Ending::failed || ending == Ending::forged || ending == Ending::notWritten ||
           ending == Ending::killed;
}

std::string endingText(const SearchRow& row) {
    switch (row.ending) {
        case Ending::bound:
            return "bound";
        case Ending::budget:
            return "sweeps spent";
        case Ending::timeLimit:
            return "time limit";
        case Ending::stopped:
            return "stopped, another met the bound";
        case Ending::interrupted: {
            const char* abbrev = row.code > 0 ? sigabbrev_np(row.code) : nullptr;
            if (row.code == 0 || row.code == SIGINT || !abbrev) return "interrupted";
            return "interrupted by SIG" + std::string(abbrev);
        }
        case Ending::forged:
            return "failed, marks not its job's";
        case Ending::failed:
            return "failed, status " + std::to_string(row.code);
        case Ending::notWritten:
            return "output not written";
        case Ending::killed: {
            if (row.code == 0) return "killed";
            const char* abbrev = sigabbrev_np(row.code);
            return "signal " + (abbrev ? "SIG" + std::string(abbrev) : std::to_string(row.code));
        }
        case Ending::notStarted:
            return "not started";
        case Ending::unreachable:
            return "unreachable";
    }
    return "?";
}

SearchRow unreachableRow(const std::string& login) {
    SearchRow row;
    row.host = login;
    row.ending = Ending::unreachable;
    return row;
}

bool betterSearch(std::int32_t lBestQ, std::optional<std::int32_t> lReached, std::uint32_t lSeed,
                  std::int32_t rBestQ, std::optional<std::int32_t> rReached, std::uint32_t rSeed) {
    if (lBestQ != rBestQ) return lBestQ < rBestQ;
    // A sweep not known counts as later than any known one.
    if (lReached != rReached) return lReached && (!rReached || *lReached < *rReached);
    return lSeed < rSeed;
}

std::vector<SearchRow> rankRows(std::vector<SearchRow> rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const SearchRow& l, const SearchRow& r) {
        const bool lRanked = l.hasReport && l.bestQ;
        const bool rRanked = r.hasReport && r.bestQ;
        if (lRanked != rRanked) return lRanked;
        const bool lLogin = l.ending == Ending::unreachable;
        const bool rLogin = r.ending == Ending::unreachable;
        if (lLogin != rLogin) return rLogin;
        if (lRanked) return betterSearch(*l.bestQ, l.reached, l.seed, *r.bestQ, r.reached, r.seed);
        return l.seed < r.seed;
    });
    return rows;
}

namespace {

std::string optionalText(const std::optional<std::int32_t>& value) {
    return value ? std::to_string(*value) : "";
}

std::string secondsText(const std::optional<double>& seconds) {
    if (!seconds) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", *seconds);
    return text;
}

}  // namespace

std::string summaryTsv(const std::vector<SearchRow>& ranked) {
    std::string text = "seed\thost\tended\tsweeps\tbestQ\treached\tQ*\tseconds\n";
    for (const auto& row : ranked) {
        // A login holds no tab (it is refused); a tab here would split the row.
        std::string host = row.host;
        std::replace(host.begin(), host.end(), '\t', ' ');
        if (row.ending == Ending::unreachable) {
            text += "\t" + host + "\tunreachable\t\t\t\t\t\n";
            continue;
        }
        const bool withCause = (row.ending == Ending::notWritten || row.ending == Ending::forged) &&
                               !row.cause.empty();
        std::string ended = withCause ? endingText(row) + ": " + row.cause : endingText(row);
        std::replace(ended.begin(), ended.end(), '\t', ' ');
        text += std::to_string(row.seed) + '\t' + host + '\t' + ended + '\t' +
                std::to_string(row.sweeps) + '\t' + optionalText(row.bestQ) + '\t' +
                optionalText(row.reached) + '\t' + optionalText(row.qStar) + '\t' +
                secondsText(row.seconds) + '\n';
    }
    return text;
}

std::string summaryTable(const std::vector<SearchRow>& ranked) {
    // 10 + 14 + 30 + 10 + 6 + 10 + 5 + 8 characters and 7 blanks: 100 columns.
    constexpr const char* kRow = "%10s %-14s %-30s %10s %6s %10s %5s %8s\n";
    std::string text;
    char line[256];
    std::snprintf(line, sizeof line, kRow, "seed", "host", "ended", "sweeps", "bestQ", "reached",
                  "Q*", "seconds");
    text += line;
    for (const auto& row : ranked) {
        const std::string host = row.host.size() > 14 ? row.host.substr(0, 11) + "..." : row.host;
        if (row.ending == Ending::unreachable) {
            std::snprintf(line, sizeof line, "%10s %-14s unreachable\n", "", host.c_str());
        } else {
            std::snprintf(line, sizeof line, kRow, std::to_string(row.seed).c_str(), host.c_str(),
                          endingText(row).c_str(), std::to_string(row.sweeps).c_str(),
                          optionalText(row.bestQ).c_str(), optionalText(row.reached).c_str(),
                          optionalText(row.qStar).c_str(), secondsText(row.seconds).c_str());
        }
        text += line;
    }
    return text;
}

std::string shellQuoted(const std::string& word) {
    const bool safe = !word.empty() && word.find_first_not_of(
                                           "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                           "0123456789@%+=:,./_-") == std::string::npos;
    if (safe) return word;
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string repeatCommand(const SearchRow& row, std::int32_t v, std::int32_t b, std::int32_t u,
                          std::int32_t Niter, const std::string& program,
                          const std::string& libfaketime) {
    const bool stoppedEarly = row.ending == Ending::timeLimit || row.ending == Ending::stopped ||
                              row.ending == Ending::interrupted;
    const std::int32_t niter = stoppedEarly ? row.sweeps : Niter;
    return "printf '" + std::to_string(v) + ' ' + std::to_string(b) + ' ' + std::to_string(u) +
           ' ' + std::to_string(niter) + "\\n\\n' | LD_PRELOAD=" + shellQuoted(libfaketime) +
           " FAKETIME=" + shellQuoted(clockOfSeed(row.seed)) +
           " TZ=UTC0 FAKETIME_DONT_FAKE_MONOTONIC=1 " + shellQuoted(program);
}

}  // namespace veldrim::runs
