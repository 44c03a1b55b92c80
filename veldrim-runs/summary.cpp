#include "veldrim-runs/summary.hpp"

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "veldrim-runs/seed_clock.hpp"

namespace veldrim::runs {

SearchRow classifySearch(std::uint32_t seed, const JobRecord& job, const SearchOutput& out,
                         StopReason stop) {
    SearchRow row;
    row.seed = seed;
    if (!job.started) return row;
    row.host = job.host == ":" || job.host.empty() ? "local" : job.host;
    row.sweeps = out.sweeps;
    row.qStar = out.qStar;
    row.bestQ = out.reportQ ? out.reportQ : out.lastBestQ;
    row.hasReport = out.complete;
    if (job.ended) row.seconds = std::max(0.0, job.endTime - job.startTime);
    // A stop that reaches a program after its search, at its exit prompt, ends it
    // by SIGINT with its report whole: the search ended by itself.
    int status = job.status;
    if (status == 128 + SIGINT && out.complete && stop != StopReason::none) status = 0;
    // A job without its end mark was killed around the program.
    if (!job.ended) {
        row.ending = Ending::killed;
        row.code = 0;
    } else if (status > 128) {
        row.ending = Ending::killed;
        row.code = status - 128;
    } else if (job.outputError) {
        // The program found its own output unwritable and ended at once: what the
        // file holds is cut short wherever the device was full.
        row.ending = Ending::notWritten;
        row.code = status;
        row.cause = *job.outputError;
    } else if (status != 0 || !out.complete) {
        row.ending = Ending::failed;
        row.code = status;
    } else if (out.optimal) {
        row.ending = Ending::bound;
    } else if (!job.interrupted) {
        row.ending = Ending::budget;
    } else if (stop == StopReason::timeLimit) {
        row.ending = Ending::timeLimit;
    } else if (stop == StopReason::bound) {
        row.ending = Ending::stopped;
    } else {
        row.ending = Ending::interrupted;
    }
    if (searchFailed(row.ending)) row.hasReport = false;
    return row;
}

bool searchFailed(Ending ending) {
    return ending == Ending::failed || ending == Ending::notWritten || ending == Ending::killed;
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
        case Ending::interrupted:
            return "interrupted";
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

std::vector<SearchRow> rankRows(std::vector<SearchRow> rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const SearchRow& l, const SearchRow& r) {
        const bool lRanked = l.hasReport && l.bestQ;
        const bool rRanked = r.hasReport && r.bestQ;
        if (lRanked != rRanked) return lRanked;
        const bool lLogin = l.ending == Ending::unreachable;
        const bool rLogin = r.ending == Ending::unreachable;
        if (lLogin != rLogin) return rLogin;
        if (lRanked) {
            if (*l.bestQ != *r.bestQ) return *l.bestQ < *r.bestQ;
            if (l.sweeps != r.sweeps) return l.sweeps < r.sweeps;
        }
        return l.seed < r.seed;
    });
    return rows;
}

namespace {

std::string optionalText(const std::optional<std::int32_t>& value) {
    return value ? std::to_string(*value) : "";
}

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

}  // namespace

std::string summaryTsv(const std::vector<SearchRow>& ranked) {
    std::string text = "seed\thost\tended\tsweeps\tbestQ\tQ*\tseconds\n";
    for (const auto& row : ranked) {
        // A login may hold a tab only by mistake; it would split the row.
        std::string host = row.host;
        std::replace(host.begin(), host.end(), '\t', ' ');
        if (row.ending == Ending::unreachable) {
            text += "\t" + host + "\tunreachable\t\t\t\t\n";
            continue;
        }
        const std::string ended = row.ending == Ending::notWritten && !row.cause.empty()
                                      ? endingText(row) + ": " + row.cause
                                      : endingText(row);
        text += std::to_string(row.seed) + '\t' + host + '\t' + ended + '\t' +
                std::to_string(row.sweeps) + '\t' + optionalText(row.bestQ) + '\t' +
                optionalText(row.qStar) + '\t' +
                (row.ending == Ending::notStarted ? "" : secondsText(row.seconds)) + '\n';
    }
    return text;
}

std::string summaryTable(const std::vector<SearchRow>& ranked) {
    std::string text;
    char line[256];
    std::snprintf(line, sizeof line, "%10s  %-18s  %-30s  %10s  %6s  %6s  %8s\n", "seed", "host",
                  "ended", "sweeps", "bestQ", "Q*", "seconds");
    text += line;
    for (const auto& row : ranked) {
        std::string host = row.host.size() > 18 ? row.host.substr(0, 15) + "..." : row.host;
        if (row.ending == Ending::unreachable) {
            std::snprintf(line, sizeof line, "%10s  %-18s  unreachable\n", "", host.c_str());
        } else {
            std::snprintf(line, sizeof line, "%10u  %-18s  %-30s  %10d  %6s  %6s  %8s\n", row.seed,
                          host.c_str(), endingText(row).c_str(), row.sweeps,
                          optionalText(row.bestQ).c_str(), optionalText(row.qStar).c_str(),
                          row.ending == Ending::notStarted ? "" : secondsText(row.seconds).c_str());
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
