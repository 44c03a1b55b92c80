/*
 * Turns the words of a command line into a Parsed: options, an action or the text of a refusal.
 * One table, kOptions, feeds getopt_long's tables, the range checks and the help text, so an
 * option's names and limits stand in one place. parseCommandLine runs getopt_long over copies of
 * the words, hands a recognised option to takeOption and a failed one to refusal, then gives what
 * is left to takeOperands and settles the number of runs last. The first refusal ends the reading.
 * getopt_long keeps its place in global variables, so calls must not overlap between threads.
 */
#include "veldrim-runs/options.hpp"

#include <getopt.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "design/incidence_matrix.hpp"

namespace veldrim::runs {

namespace {

// codeOf adds 256 to these values for an option without a short name. A new option needs a row in
// kOptions and a case in takeOption as well.
enum class Name { runs, jobs, seeds, time, all, out, sshLogin, sshLoginFile, help, version };

// One option: getopt_long is given its names, --help its lines, and the checks
// its range.
struct OptionEntry {
    Name name;
    char shortName;        // '\0' for a long name alone
    const char* longName;  // without the dashes
    const char* value;     // the value's name in --help; nullptr for an option without one
    // Both limits are allowed values for -n and -j, but a time must lie above its low of 0. Rows
    // whose option takes no number leave both at 0.
    double low, high;      // the range of a numeric value
    const char* help;      // its lines in --help, one per '\n'
};

// 2^32 - 1, the most a std::uint32_t holds; kept in 64 bits so that a loop can step past it
// without wrapping.
constexpr std::int64_t kLargestSeed = 4294967295;
// A batch larger than this is a typing error, not a plan: each search keeps a
// file of its own.
constexpr std::int64_t kMostRuns = 100000;
// -j beyond this is a typing error too; it matches the count of n/LOGIN.
constexpr std::int64_t kMostJobs = 1024;
// The time limit's largest value, some 115 days.
constexpr double kLongestTime = 1e7;

// Every option of the command, in the order of --help.
constexpr OptionEntry kOptions[] = {
    {Name::runs, 'n', "runs", "N", 1, kMostRuns,
     "searches in the batch (default: the processors this command may\n"
     "run on, as nproc counts them, or the seeds given)"},
    {Name::jobs, 'j', "jobs", "J", 1, kMostJobs,
     "at most J searches at once on each machine (default: the\n"
     "processors of each machine)"},
    {Name::seeds, '\0', "seeds", "LIST", 0, 0,
     "the seeds, as S1,S2,... or FIRST-LAST (default: N distinct\n"
     "seeds drawn at random)"},
    {Name::time, 't', "time", "SECONDS", 0, kLongestTime,
     "stop each search after SECONDS, as Ctrl-C stops it; it still\n"
     "reports its best matrix"},
    {Name::all, '\0', "all", nullptr, 0, 0,
     "let every search run to its own end (by default, once one meets\n"
     "the bound, every other is stopped and reports its best)"},
    {Name::out, 'o', "out", "DIR", 0, 0,
     "the folder for the results, new or empty (default: a new folder\n"
     "veldrim-runs-V-B-U-DATE-TIME here)"},
    {Name::sshLogin, 'S', "sshlogin", "LOGIN", 0, 0,
     "run searches on LOGIN, as GNU parallel takes it: \":\" is this\n"
     "machine, n/LOGIN runs at most n there; may be given again.\n"
     "Without it, every search runs on this machine"},
    {Name::sshLoginFile, '\0', "sshloginfile", "FILE", 0, 0,
     "the logins listed in FILE, one a line, likewise"},
    {Name::help, 'h', "help", nullptr, 0, 0, "show this help and exit"},
    {Name::version, '\0', "version", nullptr, 0, 0, "show the version and exit"},
};

// getopt_long's code for an option: its short name, else a code above every byte.
int codeOf(const OptionEntry& entry) {
    // Short names are below 256, so the two kinds cannot clash: --seeds, third in Name, gets 256 +
    // 2 = 258.
    return entry.shortName != '\0' ? entry.shortName : 256 + static_cast<int>(entry.name);
}

// The reverse of codeOf. nullptr means that no option has the code, as with the optopt of 0 that
// getopt_long leaves for an unknown long name; refusal relies on this.
const OptionEntry* entryOfCode(int code) {
    for (const auto& entry : kOptions) {
        if (codeOf(entry) == code) return &entry;
    }
    return nullptr;
}

// The name of an option as --help and the messages write it.
std::string displayName(const OptionEntry& entry) {
    return entry.shortName != '\0' ? std::string("-") + entry.shortName
                                   : std::string("--") + entry.longName;
}

// A decimal integer that fills the whole text, within [low, high].
std::optional<std::int64_t> wholeNumber(const std::string& text, std::int64_t low,
                                        std::int64_t high) {
    std::int64_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    // from_chars stops without an error at the first character that is no digit, so "12x" is
    // caught by end falling short of last. Empty text and values beyond 64 bits are reported in
    // ec.
    if (ec != std::errc() || end != last || first == last) return std::nullopt;
    if (value < low || value > high) return std::nullopt;
    return value;
}

// Picks out words such as "-5", which getopt_long would read as bundled short options. A lone "-",
// "-5x" and "-1.5" do not count and stay for getopt_long to judge.
bool isNegativeNumber(const std::string& word) {
    return word.size() > 1 && word[0] == '-' &&
           word.find_first_not_of("0123456789", 1) == std::string::npos;
}

std::string rangeError(const std::string& name, const std::string& given, std::int64_t low,
                       std::int64_t high) {
    return name + " must be a whole number from " + std::to_string(low) + " to " +
           std::to_string(high) + ", not '" + given + "'";
}

// What the options give before the operands are read.
struct Given {
    // Empty means that -n was not given, which the end of parseCommandLine must tell apart from a
    // number that could disagree with --seeds.
    std::optional<std::int64_t> runs;
    bool seeds = false;
};

// Checks one option's value and keeps it; false with p.error set on a refusal.
bool takeOption(const OptionEntry& entry, const std::string& typed, const std::string& value,
                Parsed& p, Given& given) {
    Options& o = p.options;
    const auto low = static_cast<std::int64_t>(entry.low);
    const auto high = static_cast<std::int64_t>(entry.high);
    switch (entry.name) {
        case Name::runs:
        case Name::jobs: {
            const auto n = wholeNumber(value, low, high);
            if (!n) p.error = rangeError(typed, value, low, high);
            if (!n) return false;
            if (entry.name == Name::runs) given.runs = n;
            if (entry.name == Name::jobs) o.jobs = static_cast<std::int32_t>(*n);
            return true;
        }
        case Name::time: {
            char* end = nullptr;
            const double t = std::strtod(value.c_str(), &end);
            // strtod leaves end at the start of an empty text, where *end is '\0' too, hence the
            // separate test for emptiness. 0 is refused, 0.5 and 10000000 pass, and the words
            // "nan" and "inf", which strtod reads as numbers, fail as not finite.
            if (!value.empty() && *end == '\0' && std::isfinite(t) && t > entry.low &&
                t <= entry.high) {
                o.timeLimit = t;
                return true;
            }
            p.error = typed + " must be a number of seconds above 0 and at most " +
                      std::to_string(high) + ", not '" + value + "'";
            return false;
        }
        case Name::seeds: {
            const auto seeds = parseSeedList(value, p.error);
            if (seeds) o.seeds = *seeds;
            given.seeds = true;
            return seeds.has_value();
        }
        case Name::out:
            // "--out=" gives an empty value. It is refused because an empty Options::out means
            // that no folder was named.
            if (value.empty()) p.error = typed + " needs a folder name";
            o.out = value;
            return !value.empty();
        case Name::sshLogin:
            return parseLogins(value, o.logins, p.error);
        case Name::sshLoginFile:
            o.sshLoginFiles.push_back(value);
            return true;
        case Name::all:
            o.all = true;
            return true;
        case Name::help:
            p.action = Action::showHelp;
            return true;
        case Name::version:
            p.action = Action::showVersion;
            return true;
    }
    return false;
}

// The long names that an abbreviation could stand for.
std::vector<std::string> longNamesStartingWith(const std::string& typed) {
    std::vector<std::string> names;
    // Skips the dashes and stops before "=VALUE". Without a '=' the length is npos - 2, which
    // substr cuts to the end of the word: "--s" and "--s=3" both give "s".
    const std::string prefix = typed.substr(2, typed.find('=') - 2);
    for (const auto& entry : kOptions) {
        const std::string name = entry.longName;
        if (name == prefix) return {"--" + name};
        if (name.rfind(prefix, 0) == 0) names.push_back("--" + name);
    }
    return names;
}

// The message for what getopt_long refused: word is the argument it was reading.
std::string refusal(int code, int optopt, const std::string& word) {
    // getopt_long leaves the option's code in optopt when a known option lacks a value or a long
    // one has a value too many, and 0 for a long name it cannot settle; entry is null in that last
    // case.
    const OptionEntry* entry = entryOfCode(optopt);
    const bool isLong = word.rfind("--", 0) == 0;
    const std::string typed =
        isLong ? word.substr(0, word.find('=')) : std::string("-") + static_cast<char>(optopt);
    if (code == ':') return "option " + (isLong ? typed : displayName(*entry)) + " needs a value";
    // A known long option that is not short of a value was given one it does not take, as in
    // --all=1.
    if (entry && isLong) return "option " + typed + " takes no value";
    if (isLong) {
        // What remains is unknown or the start of several names: "--s" lists --seeds, --sshlogin
        // and --sshloginfile.
        const auto names = longNamesStartingWith(word);
        if (names.size() > 1) {
            std::string list;
            for (const auto& name : names) list += (list.empty() ? "" : ", ") + name;
            return "option " + typed + " is ambiguous: " + list;
        }
        return "unknown option " + typed;
    }
    return "unknown option " + typed;
}

// The four operands, checked against the data model's limits.
bool takeOperands(const std::vector<std::string>& operands, Options& o, std::string& error) {
    const char* names[] = {"V", "B", "U", "NITER"};
    if (operands.size() < 4) {
        // The number of operands is also the index of the first one missing: after "7 7" it is 2,
        // which names U.
        error = "missing argument " + std::string(names[operands.size()]) +
                " (the command takes V B U NITER)";
        return false;
    }
    if (operands.size() > 4) {
        error = "unexpected argument '" + operands[4] + "'";
        return false;
    }
    const auto v = wholeNumber(operands[0], kMinRows, kMaxRows);
    if (!v) error = rangeError("V (rows)", operands[0], kMinRows, kMaxRows);
    if (!v) return false;
    const auto b = wholeNumber(operands[1], kMinColumns, kMaxColumns);
    if (!b) error = rangeError("B (columns)", operands[1], kMinColumns, kMaxColumns);
    if (!b) return false;
    // V and B are checked first because their product limits U: 7 rows and 7 columns allow 0 to 49
    // ones.
    const auto u = wholeNumber(operands[2], 0, *v * *b);
    if (!u) error = rangeError("U (ones, at most V*B)", operands[2], 0, *v * *b);
    if (!u) return false;
    // The range is that of the type alone, so negative values pass and the cast below keeps the
    // value.
    const auto niter = wholeNumber(operands[3], INT32_MIN, INT32_MAX);
    if (!niter) error = rangeError("NITER", operands[3], INT32_MIN, INT32_MAX);
    if (!niter) return false;
    o.v = static_cast<std::int32_t>(*v);
    o.b = static_cast<std::int32_t>(*b);
    o.u = static_cast<std::int32_t>(*u);
    o.Niter = static_cast<std::int32_t>(*niter);
    return true;
}

// getopt_long's tables, made from kOptions.
struct GetoptTables {
    std::string shortOptions = ":";  // ':' first: a missing value is told apart
    std::vector<option> longOptions;
    GetoptTables() {
        for (const auto& entry : kOptions) {
            const int hasValue = entry.value ? required_argument : no_argument;
            if (entry.shortName != '\0') {
                // The loop builds ":n:j:t:o:S:h", where a ':' after a letter says that the option
                // takes a value.
                shortOptions += entry.shortName;
                if (entry.value) shortOptions += ':';
            }
            // The null flag makes getopt_long return the code, so a long name and its short one
            // arrive as the same number. The names point to string literals, which outlive the
            // table.
            longOptions.push_back({entry.longName, hasValue, nullptr, codeOf(entry)});
        }
        longOptions.push_back({nullptr, 0, nullptr, 0});
    }
};

}  // namespace

std::optional<std::vector<std::uint32_t>> parseSeedList(const std::string& text,
                                                        std::string& error) {
    std::vector<std::uint32_t> seeds;
    const auto dash = text.find('-');
    // A dash makes a range only when there is no comma: "1-3,5" is read as a list and refused at
    // its item "1-3".
    if (dash != std::string::npos && text.find(',') == std::string::npos) {
        const auto first = wholeNumber(text.substr(0, dash), 0, kLargestSeed);
        const auto last = wholeNumber(text.substr(dash + 1), 0, kLargestSeed);
        if (!first || !last || *last < *first) {
            error = "--seeds: '" + text +
                    "' is no range FIRST-LAST of seeds from 0 to 4294967295 with FIRST <= LAST";
            return std::nullopt;
        }
        // The range holds last - first + 1 seeds, so 0-99999 is just allowed and 0-100000 is not.
        // Testing before the loop keeps a range such as 0-4294967295 from filling memory.
        if (*last - *first >= kMostRuns) {
            error =
                "--seeds: '" + text + "' holds more than " + std::to_string(kMostRuns) + " seeds";
            return std::nullopt;
        }
        // s has 64 bits because a 32-bit counter would wrap to 0 after 4294967295 and never pass
        // last.
        for (std::int64_t s = *first; s <= *last; ++s)
            seeds.push_back(static_cast<std::uint32_t>(s));
        return seeds;
    }
    // Repeats are found by value, so "7,07" is refused, while the vector keeps the order given.
    std::set<std::uint32_t> seen;
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        // For the last item the count is npos, which takes the rest of the text. Empty text or a
        // trailing comma yields an empty item, which is refused as no seed.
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
    static const GetoptTables tables;
    Parsed p;
    Given given;
    // A negative number is hidden from getopt_long behind a byte no option starts
    // with, so that it stays an operand or an option's value; the byte is dropped
    // where the word is read back.
    std::vector<std::string> words = {"veldrim-runs"};
    for (const auto& arg : args) words.push_back(isNegativeNumber(arg) ? '\x01' + arg : arg);
    std::vector<char*> argv;
    std::map<const char*, std::string> original;
    // words must not change from here on: argv points into its strings, and original is keyed by
    // those same addresses.
    for (std::size_t i = 0; i < words.size(); ++i) {
        argv.push_back(words[i].data());
        if (i > 0) original[words[i].data()] = args[i - 1];
    }
    argv.push_back(nullptr);
    // getopt_long may reorder the pointers in argv but not the text, so an address still finds the
    // word as typed. An attached value, such as the 5 of -n5, starts inside its word; it is not
    // found and is taken as it stands.
    const auto asGiven = [&original](const char* word) {
        const auto found = original.find(word);
        return found != original.end() ? found->second : std::string(word);
    };

    // optind 0 has glibc start afresh, whatever an earlier call left.
    optind = 0;
    opterr = 0;
    const int argc = static_cast<int>(words.size());
    int code = 0;
    int index = -1;
    while ((code = getopt_long(argc, argv.data(), tables.shortOptions.c_str(),
                               tables.longOptions.data(), &index)) != -1) {
        const std::string word = optind > 0 && optind <= argc ? argv[optind - 1] : "";
        if (code == '?' || code == ':') {
            p.error = refusal(code, optopt, word);
            return p;
        }
        const OptionEntry& entry = *entryOfCode(code);
        // The name as typed: the long one where a long one was read.
        const bool readLong = index >= 0;
        const std::string typed =
            readLong ? std::string("--") + entry.longName : displayName(entry);
        // getopt_long sets index for long names only, so without this reset a short option after a
        // long one would be reported by its long name.
        index = -1;
        if (!takeOption(entry, typed, optarg ? asGiven(optarg) : "", p, given)) return p;
        // --help and --version end the reading before the operands are checked, so they work
        // without any. A refusal earlier on the line still comes first.
        if (p.action != Action::runBatch) return p;
    }
    std::vector<std::string> operands;
    for (int i = optind; i < argc; ++i) operands.push_back(asGiven(argv[i]));

    Options& o = p.options;
    if (!takeOperands(operands, o, p.error)) return p;
    // Compared after the loop because the two may come in either order. With --seeds 5-8, -n 4
    // passes and -n 3 is refused.
    if (given.seeds && given.runs && static_cast<std::size_t>(*given.runs) != o.seeds.size()) {
        p.error = "-n " + std::to_string(*given.runs) + " does not match the " +
                  std::to_string(o.seeds.size()) + " seeds of --seeds";
        return p;
    }
    // The seed list decides first, then -n, then the processors. kMostRuns bounds the first two,
    // so the cast keeps their values.
    o.runs = static_cast<std::int32_t>(given.seeds ? static_cast<std::int64_t>(o.seeds.size())
                                                   : given.runs.value_or(processors));
    return p;
}

std::string usageText() {
    std::string text =
        "Usage: veldrim-runs [options] V B U NITER\n\n"
        "Runs many seeded searches of one design side by side (with GNU parallel), on this\n"
        "machine or over others through ssh, keeps every search's output, and hands over the\n"
        "best one with the command that repeats it byte for byte.\n\n"
        "  V B U NITER           the program's four answers: rows (" +
        std::to_string(kMinRows) + " to " + std::to_string(kMaxRows) + "), columns (" +
        std::to_string(kMinColumns) + " to " + std::to_string(kMaxColumns) +
        "),\n"
        "                        ones (0 to V*B) and the most sweeps per search\n";
    constexpr std::size_t kHelpColumn = 24;
    for (const auto& entry : kOptions) {
        std::string names = entry.shortName != '\0' ? std::string("  -") + entry.shortName + ", --"
                                                    : std::string("      --");
        names += entry.longName;
        if (entry.value) names += std::string(" ") + entry.value;
        // At least two blanks must separate the names from the help: "  -S, --sshlogin LOGIN" has
        // 22 characters and just fits, while "      --sshloginfile FILE" has 25 and sends its help
        // to the next line.
        names += names.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - names.size(), ' ')
                                                 : "\n" + std::string(kHelpColumn, ' ');
        text += names;
        for (const char* c = entry.help; *c != '\0'; ++c) {
            text += *c;
            // Indents the lines after the first, so the texts in kOptions carry no padding of
            // their own.
            if (*c == '\n') text += std::string(kHelpColumn, ' ');
        }
        text += '\n';
    }
    text +=
        "\nDIR/seed-S.txt holds each search's standard output, DIR/summary.tsv a row per search,\n"
        "DIR/best.txt the best search's output: the lowest bestQ, reached in the fewest\n"
        "sweeps, then the lowest seed. Exit status: 0 when every search ended by itself, 1\n"
        "when a search failed or a result could not be written, 2 for a usage error, 128 + N\n"
        "after signal N stopped the batch (130 after Ctrl-C, 143 after SIGTERM).\n";
    return text;
}

}  // namespace veldrim::runs
