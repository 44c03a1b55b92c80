#include "veldrim-report/command_line.hpp"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace veldrim::report {

namespace {

// The options, each declared here once: getopt_long's table, the usage and the
// messages of the checks are all made from this one.
enum class OptionId { blocks, csv, json, png, pngTable, randomise, help, version };

struct OptionEntry {
    OptionId id;
    const char* name;   // the long name, after "--"
    char letter;        // the short name, or 0 for none
    const char* value;  // the value's name in the usage, or null for an option without one
    const char* help;   // the usage's text; each '\n' starts a line under the first
};

constexpr OptionEntry kOptions[] = {
    {OptionId::blocks, "blocks", 'b', nullptr,
     "one line per column (block): its rows, numbered from 1"},
    {OptionId::csv, "csv", 'c', "FORM", "CSV with a header line (RFC 4180); FORM is one of"},
    {OptionId::json, "json", 'j', nullptr, "all of the above and the summary, as one JSON object"},
    {OptionId::png, "png", 'p', "FILE",
     "a picture of the incidence and concurrence matrices (gnuplot)"},
    {OptionId::pngTable, "png-table", 0, "FILE",
     "with --png: also the values drawn, as gnuplot's table"},
    {OptionId::randomise, "randomise", 'r', "SEED",
     "the field book randomised for the field: blocks and the plots\n"
     "of each block in an order drawn from SEED (0 to 4294967295),\n"
     "plots numbered 101, 102, ... in block 1; the seed is recorded"},
    {OptionId::help, "help", 'h', nullptr, "this text"},
    {OptionId::version, "version", 0, nullptr, "the version"},
};
constexpr std::int32_t kOptionCount = sizeof kOptions / sizeof kOptions[0];

// The forms of --csv, declared here once for the parser and the usage.
struct CsvForm {
    const char* name;
    OutputForm form;
    const char* help;
};

constexpr CsvForm kCsvForms[] = {
    {"fieldbook", OutputForm::fieldBook, "block,plot,treatment: a line per one"},
    {"incidence", OutputForm::incidence, "v lines of b cells, 0 or 1"},
    {"concurrence", OutputForm::concurrence, "v x v, the replications on the diagonal"},
};

const OptionEntry& entryOf(OptionId id) {
    for (const OptionEntry& e : kOptions) {
        if (e.id == id) return e;
    }
    return kOptions[0];
}

// The usage's column of the options' texts.
constexpr int kHelpColumn = 24;

// "  -c, --csv FORM" or "      --version", padded to kHelpColumn.
void writeOptionName(std::FILE* out, const OptionEntry& e) {
    int width =
        e.letter != 0 ? std::fprintf(out, "  -%c, ", e.letter) : std::fprintf(out, "      ");
    width += std::fprintf(out, "--%s", e.name);
    if (e.value != nullptr) width += std::fprintf(out, " %s", e.value);
    std::fprintf(out, "%*s", width < kHelpColumn ? kHelpColumn - width : 1, "");
}

void writeOptions(std::FILE* out) {
    for (const OptionEntry& e : kOptions) {
        writeOptionName(out, e);
        for (const char* c = e.help; *c != '\0'; ++c) {
            std::fputc(*c, out);
            if (*c == '\n') std::fprintf(out, "%*s", kHelpColumn, "");
        }
        std::fputc('\n', out);
        if (e.id != OptionId::csv) continue;
        for (const CsvForm& f : kCsvForms) {
            std::fprintf(out, "%*s%-12s %s\n", kHelpColumn + 2, "", f.name, f.help);
        }
    }
}

// The short options for getopt_long: ':' first, so that a missing value is
// told from an unknown option, and ':' after each letter that takes a value.
void shortOptions(char (&text)[2 * kOptionCount + 2]) {
    std::int32_t at = 0;
    text[at++] = ':';
    for (const OptionEntry& e : kOptions) {
        if (e.letter == 0) continue;
        text[at++] = e.letter;
        if (e.value != nullptr) text[at++] = ':';
    }
    text[at] = '\0';
}

// getopt_long's table; each entry's val is the option's place in kOptions plus
// kLongOnly, so that no letter is taken for one.
constexpr int kLongOnly = 256;

void longOptions(option (&table)[kOptionCount + 1]) {
    for (std::int32_t i = 0; i < kOptionCount; ++i) {
        table[i] = {kOptions[i].name,
                    kOptions[i].value != nullptr ? required_argument : no_argument, nullptr,
                    kLongOnly + i};
    }
    table[kOptionCount] = {nullptr, 0, nullptr, 0};
}

// The option that getopt_long returned, by its letter or its place.
const OptionEntry* entryFor(int got) {
    if (got >= kLongOnly && got < kLongOnly + kOptionCount) return &kOptions[got - kLongOnly];
    for (const OptionEntry& e : kOptions) {
        if (e.letter != 0 && e.letter == got) return &e;
    }
    return nullptr;
}

// The message for an option that getopt_long refused: arg is the word it was
// in, letter the short option's letter (0 for a long one).
void refusedOption(const char* arg, int letter, bool missingValue,
                   char (&message)[kMessageCapacity]) {
    if (missingValue) {
        if (letter != 0 && arg[1] != '-') {
            std::snprintf(message, kMessageCapacity, "option '-%c' needs a value", letter);
        } else {
            std::snprintf(message, kMessageCapacity, "option '%.*s' needs a value",
                          static_cast<int>(std::strcspn(arg, "=")), arg);
        }
        return;
    }
    if (letter != 0 && arg[1] != '-') {
        std::snprintf(message, kMessageCapacity, "unknown option '-%c'", letter);
        return;
    }
    // A long option: unknown, a prefix of more than one name, or given a value
    // that it does not take.
    const std::size_t length = std::strcspn(arg + 2, "=");
    std::int32_t matches = 0;
    for (const OptionEntry& e : kOptions) {
        if (std::strncmp(e.name, arg + 2, length) == 0) ++matches;
    }
    const char* format = matches > 1    ? "option '%.*s' is ambiguous: it begins more than one "
                                          "option's name"
                         : matches == 1 ? "option '%.*s' takes no value"
                                        : "unknown option '%.*s'";
    std::snprintf(message, kMessageCapacity, format, static_cast<int>(length + 2), arg);
}

// SEED: a decimal number from 0 to 4294967295, digits alone.
bool readSeed(const char* text, std::uint32_t& seed) {
    if (text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFull) return false;
    seed = static_cast<std::uint32_t>(value);
    return true;
}

// Takes one option that getopt_long read, with its value; false with the
// message set when the value is wrong.
bool takeOption(OptionId id, const char* value, Options& options, std::int32_t& forms,
                char (&message)[kMessageCapacity]) {
    switch (id) {
        case OptionId::blocks:
        case OptionId::json:
            options.form = id == OptionId::blocks ? OutputForm::blocks : OutputForm::json;
            ++forms;
            return true;
        case OptionId::csv:
            for (const CsvForm& f : kCsvForms) {
                if (std::strcmp(value, f.name) == 0) {
                    options.form = f.form;
                    ++forms;
                    return true;
                }
            }
            std::snprintf(message, kMessageCapacity, "--csv takes %s, %s or %s, not '%s'",
                          kCsvForms[0].name, kCsvForms[1].name, kCsvForms[2].name, value);
            return false;
        case OptionId::png:
        case OptionId::pngTable:
            (id == OptionId::png ? options.png : options.pngTable) = value;
            return true;
        case OptionId::randomise:
            options.randomise = true;
            if (readSeed(value, options.seed)) return true;
            std::snprintf(message, kMessageCapacity,
                          "--randomise takes a seed from 0 to 4294967295, not '%s'", value);
            return false;
        case OptionId::help:
        case OptionId::version:
            return true;
    }
    return true;
}

// The checks of the options taken together; false with the message set.
bool optionsAgree(const Options& options, std::int32_t forms, std::int32_t files,
                  char (&message)[kMessageCapacity]) {
    if (forms > 1) {
        std::snprintf(message, kMessageCapacity,
                      "--%s, --%s and --%s each write standard output: give one of them",
                      entryOf(OptionId::blocks).name, entryOf(OptionId::csv).name,
                      entryOf(OptionId::json).name);
        return false;
    }
    if (options.pngTable != nullptr && options.png == nullptr) {
        std::snprintf(message, kMessageCapacity, "--%s goes with --%s",
                      entryOf(OptionId::pngTable).name, entryOf(OptionId::png).name);
        return false;
    }
    const bool bookForm = options.form == OutputForm::fieldBook ||
                          options.form == OutputForm::blocks || options.form == OutputForm::json;
    if (options.randomise && !bookForm) {
        std::snprintf(message, kMessageCapacity, "--%s goes with --csv %s, --%s or --%s",
                      entryOf(OptionId::randomise).name, kCsvForms[0].name,
                      entryOf(OptionId::blocks).name, entryOf(OptionId::json).name);
        return false;
    }
    if (files > 1 && (forms > 0 || options.png != nullptr)) {
        std::snprintf(message, kMessageCapacity,
                      "a form or a picture is made of one FILE, and %d are given", files);
        return false;
    }
    return true;
}

}  // namespace

void writeUsage(std::FILE* out) {
    std::fputs(
        "Usage: veldrim-report [options] [FILE...]\n"
        "       veldrim-report [options] DIR\n"
        "Checks the report of a saved run of veldrim (its whole standard output; standard\n"
        "input when no FILE is given, or for -): every row sum, concurrence and column sum,\n"
        "the total Q, the bound Q* and \" OPTIMAL\" recomputed from the cells. Then says what\n"
        "the design is, or writes it in a form other tools read. Of several runs (more than\n"
        "one FILE, or the files of a folder DIR such as veldrim-runs writes), one line per\n"
        "run, best first.\n"
        "\n"
        "Options:\n",
        out);
    writeOptions(out);
    std::fputs(
        "\n"
        "A form, and the picture, are written only for a report that holds, and take one FILE.\n"
        "Without --randomise the field book (in --csv fieldbook, --blocks and --json) is the\n"
        "systematic plan: blocks in column order, treatments ascending in each. It must be\n"
        "randomised before it is used in the field.\n"
        "\n"
        "Exit status: 0 every report holds; 1 a report does not hold; 2 a file could not be\n"
        "read as a run's output, or the command line is wrong.\n",
        out);
}

CommandLine readCommandLine(int argc, char** argv, Options& options,
                            char (&message)[kMessageCapacity]) {
    options = Options{OutputForm::summary, nullptr, nullptr, false, 0, argc, 0};
    char shortText[2 * kOptionCount + 2];
    shortOptions(shortText);
    option longTable[kOptionCount + 1];
    longOptions(longTable);
    // A new scan of a new argv: both GNU's getopt and the BSD one that MinGW has
    // start afresh, their inner state reset, when optind is 0.
    optind = 0;
    opterr = 0;
    std::int32_t forms = 0;
    for (;;) {
        const int before = optind;
        const int got = getopt_long(argc, argv, shortText, longTable, nullptr);
        if (got == -1) break;
        const OptionEntry* e = entryFor(got);
        if (e == nullptr) {
            // optind has moved past the word only where getopt_long finished it.
            const int word = optind > before ? optind - 1 : optind;
            const char* arg = word < argc ? argv[word] : argv[argc - 1];
            refusedOption(arg, optopt, got == ':', message);
            return CommandLine::usageError;
        }
        if (e->id == OptionId::help) return CommandLine::help;
        if (e->id == OptionId::version) return CommandLine::version;
        if (!takeOption(e->id, optarg, options, forms, message)) return CommandLine::usageError;
    }
    const std::int32_t files = argc - optind;
    if (!optionsAgree(options, forms, files, message)) return CommandLine::usageError;
    options.firstFile = optind;
    options.fileCount = files;
    return CommandLine::run;
}

}  // namespace veldrim::report
