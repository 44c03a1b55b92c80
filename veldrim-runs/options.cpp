#include "veldrim-runs/options.hpp"

#include <charconv>
#include <cmath>
#include <set>

namespace veldrim::runs {

namespace {

// A decimal integer that fills the whole text, within [low, high].
std::optional<std::int64_t> wholeNumber(const std::string& text, std::int64_t low,
                                        std::int64_t high) {
    std::int64_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || first == last) return std::nullopt;
    if (value < low || value > high) return std::nullopt;
    return value;
}

std::string rangeError(const std::string& name, const std::string& given, std::int64_t low,
                       std::int64_t high) {
    return name + " must be a whole number from " + std::to_string(low) + " to " +
           std::to_string(high) + ", not '" + given + "'";
}

constexpr std::int64_t kLargestSeed = 4294967295;
// A batch larger than this is a typing error, not a plan: each search keeps a
// file of its own.
constexpr std::int64_t kMostRuns = 100000;

}  // namespace

std::optional<std::vector<std::uint32_t>> parseSeedList(const std::string& text,
                                                        std::string& error) {
    std::vector<std::uint32_t> seeds;
    const auto dash = text.find('-');
    if (dash != std::string::npos && text.find(',') == std::string::npos) {
        const auto first = wholeNumber(text.substr(0, dash), 0, kLargestSeed);
        const auto last = wholeNumber(text.substr(dash + 1), 0, kLargestSeed);
        if (!first || !last || *last < *first) {
            error = "--seeds: '" + text +
                    "' is no range FIRST-LAST of seeds from 0 to 4294967295 with FIRST <= LAST";
            return std::nullopt;
        }
        if (*last - *first >= kMostRuns) {
            error =
                "--seeds: '" + text + "' holds more than " + std::to_string(kMostRuns) + " seeds";
            return std::nullopt;
        }
        for (std::int64_t s = *first; s <= *last; ++s)
            seeds.push_back(static_cast<std::uint32_t>(s));
        return seeds;
    }
    std::set<std::uint32_t> seen;
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        const std::string item =
            text.substr(start, comma == std::string::npos ? comma : comma - start);
        const auto seed = wholeNumber(item, 0, kLargestSeed);
        if (!seed) {
            error = "--seeds: '" + item + "' is no seed (a whole number from 0 to 4294967295)";
            return std::nullopt;
        }
        if (!seen.insert(static_cast<std::uint32_t>(*seed)).second) {
            error = "--seeds: the seed " + item + " is named twice";
            return std::nullopt;
        }
        seeds.push_back(static_cast<std::uint32_t>(*seed));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (seeds.size() > static_cast<std::size_t>(kMostRuns)) {
        error = "--seeds: more than " + std::to_string(kMostRuns) + " seeds";
        return std::nullopt;
    }
    return seeds;
}

Parsed parseCommandLine(const std::vector<std::string>& args, std::int32_t processors) {
    Parsed p;
    Options& o = p.options;
    std::vector<std::string> operands;
    std::optional<std::int64_t> runs;
    std::optional<std::int64_t> jobs;
    bool seedsGiven = false;
    const auto fail = [&p](std::string message) {
        p.error = std::move(message);
        return p;
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool hasValue = false;
        // --name=value and -xVALUE as well as the value in the next argument.
        if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            value = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
            hasValue = true;
        } else if (arg.size() > 2 && arg[0] == '-' && arg[1] != '-' &&
                   std::string("njto").find(arg[1]) != std::string::npos) {
            value = arg.substr(2);
            arg = arg.substr(0, 2);
            hasValue = true;
        }
        const auto takeValue = [&](std::string& into) {
            if (hasValue) {
                into = value;
                return true;
            }
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        const bool takesValue = arg == "-n" || arg == "--runs" || arg == "-j" || arg == "--jobs" ||
                                arg == "-t" || arg == "--time" || arg == "-o" || arg == "--out" ||
                                arg == "--seeds" || arg == "--sshlogin" || arg == "-S" ||
                                arg == "--sshloginfile";
        std::string given;
        if (takesValue && !takeValue(given)) return fail("option " + arg + " needs a value");
        if (!takesValue && hasValue) return fail("option " + arg + " takes no value");

        if (arg == "-h" || arg == "--help") {
            p.action = Action::showHelp;
            return p;
        } else if (arg == "--version") {
            p.action = Action::showVersion;
            return p;
        } else if (arg == "-n" || arg == "--runs") {
            runs = wholeNumber(given, 1, kMostRuns);
            if (!runs) return fail(rangeError(arg, given, 1, kMostRuns));
        } else if (arg == "-j" || arg == "--jobs") {
            jobs = wholeNumber(given, 1, 1024);
            if (!jobs) return fail(rangeError(arg, given, 1, 1024));
        } else if (arg == "-t" || arg == "--time") {
            char* end = nullptr;
            const double t = std::strtod(given.c_str(), &end);
            if (given.empty() || *end != '\0' || !std::isfinite(t) || t <= 0 || t > 1e7)
                return fail(arg +
                            " must be a number of seconds above 0 and at most 10000000, not '" +
                            given + "'");
            o.timeLimit = t;
        } else if (arg == "-o" || arg == "--out") {
            if (given.empty()) return fail(arg + " needs a folder name");
            o.out = given;
        } else if (arg == "--seeds") {
            std::string error;
            const auto seeds = parseSeedList(given, error);
            if (!seeds) return fail(error);
            o.seeds = *seeds;
            seedsGiven = true;
        } else if (arg == "--sshlogin" || arg == "-S") {
            o.sshLogins.push_back(given);
        } else if (arg == "--sshloginfile") {
            o.sshLoginFiles.push_back(given);
        } else if (arg == "--all") {
            o.all = true;
        } else if (arg == "--") {
            operands.insert(operands.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                            args.end());
            break;
        } else if (arg.size() > 1 && arg[0] == '-' && !wholeNumber(arg, INT32_MIN, INT32_MAX)) {
            return fail("unknown option " + arg);
        } else {
            operands.push_back(arg);
        }
    }

    const char* names[] = {"V", "B", "U", "NITER"};
    if (operands.size() < 4)
        return fail("missing argument " + std::string(names[operands.size()]) +
                    " (the command takes V B U NITER)");
    if (operands.size() > 4) return fail("unexpected argument '" + operands[4] + "'");
    const auto v = wholeNumber(operands[0], 2, 75);
    if (!v) return fail(rangeError("V (rows)", operands[0], 2, 75));
    const auto b = wholeNumber(operands[1], 1, 100);
    if (!b) return fail(rangeError("B (columns)", operands[1], 1, 100));
    const auto u = wholeNumber(operands[2], 0, *v * *b);
    if (!u) return fail(rangeError("U (ones, at most V*B)", operands[2], 0, *v * *b));
    const auto niter = wholeNumber(operands[3], INT32_MIN, INT32_MAX);
    if (!niter) return fail(rangeError("NITER", operands[3], INT32_MIN, INT32_MAX));
    o.v = static_cast<std::int32_t>(*v);
    o.b = static_cast<std::int32_t>(*b);
    o.u = static_cast<std::int32_t>(*u);
    o.Niter = static_cast<std::int32_t>(*niter);

    if (seedsGiven && runs && static_cast<std::size_t>(*runs) != o.seeds.size())
        return fail("-n " + std::to_string(*runs) + " does not match the " +
                    std::to_string(o.seeds.size()) + " seeds of --seeds");
    o.runs = static_cast<std::int32_t>(seedsGiven ? static_cast<std::int64_t>(o.seeds.size())
                                                  : runs.value_or(processors));
    o.jobs = static_cast<std::int32_t>(jobs.value_or(processors));
    return p;
}

std::string usageText() {
    return R"(Usage: veldrim-runs [options] V B U NITER

Runs many seeded searches of one design side by side (with GNU parallel), on this
machine or over others through ssh, keeps every search's output, and hands over the
best one with the command that repeats it byte for byte.

  V B U NITER           the program's four answers: rows (2 to 75), columns (1 to 100),
                        ones (0 to V*B) and the most sweeps per search
  -n, --runs N          searches in the batch (default: the number of processors)
  -j, --jobs J          at most J searches at once on each machine (default: the
                        number of processors)
      --seeds LIST      the seeds, as S1,S2,... or FIRST-LAST (default: N distinct
                        seeds drawn at random)
  -t, --time SECONDS    stop each search after SECONDS, as Ctrl-C stops it; it still
                        reports its best matrix
      --all             let every search run to its own end (by default, once one meets
                        the bound, every other is stopped and reports its best)
  -o, --out DIR         the folder for the results, new or empty (default: a new folder
                        veldrim-runs-V-B-U-DATE-TIME here)
  -S, --sshlogin LOGIN  run searches on LOGIN too, as GNU parallel takes it (":" is this
                        machine); may be given again
      --sshloginfile F  the logins listed in F, likewise
  -h, --help            show this help and exit
      --version         show the version and exit

DIR/seed-S.txt holds each search's standard output, DIR/summary.tsv a row per search,
DIR/best.txt the best search's output. Exit status: 0 when every search ended by
itself, 1 when a search failed or a result could not be written, 2 for a usage
error, 130 after Ctrl-C.
)";
}

}  // namespace veldrim::runs
