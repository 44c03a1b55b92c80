// make bench: the plain and the fast sweep side by side on the target shapes, the
// fast sweep on every path this processor runs, restart sweeps against ordinary
// ones, the progress line, and the program's start-up against an empty program.
// Google Benchmark prints each measurement as it goes, and a line on standard
// error names each one as it starts; one table at the end puts them side by side.
// Beyond the library's measurements, the table takes what three kinds of child
// process measure: the start-up; the share of rows that the bounds reject,
// counted by a program of its own (bench/row_counts.cpp) in a build of the
// search made to count, so that no timed search counts; and whole runs of the
// program against the build before this round (make bench builds it), in turn.
//
// Every search is seeded with 1. Two searches of the same shape over the same
// number of sweeps therefore make the same moves and the same draws whichever
// sweep runs them, and each row of the table says whether its two sides ran the
// same sweeps and ended with the same Q, bestQ and generator state.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "design/report_layout.hpp"
#include "search/progress_line.hpp"
#include "support/engine_run.hpp"
#include "support/spawn.hpp"

namespace veldrim {
namespace {

using testing::kSweepPaths;
using testing::NamedSweep;

const NamedSweep& pathInUse() {
    for (const NamedSweep& p : kSweepPaths) {
        if (p.path == sweepPathInUse()) return p;
    }
    return kSweepPaths[0];
}

// A shape with the sweeps of its whole run, the sweeps the plain sweep runs, and
// the sweeps of the whole processes timed against the build before this round.
// A plain sweep judges every candidate one by one, and every legal one with a pass
// over (v - 2)(b - 2) cells, so its cost grows faster than v²b². Measured here:
// about 0.024 ms a sweep at 5 x 6, 1 ms at 10 x 15, 0.3 s at 30 x 40, 3.6 to 7 s
// at 50 x 60 (the first sweeps from the starting matrix, with the most legal
// candidates, are the dearest) and 64 s for the first sweep at 75 x 100. It runs
// the whole run where that takes well under a minute, its first sweeps where the
// whole run would not, and not at all at full size, where one sweep alone takes
// over a minute. The plain runs take about 80 s together. A whole process takes
// from about 0.5 s (5 x 6) to 1.5 s (full size, the build before) with the sweeps
// given it: long enough that its start-up (about 1 ms) is a small part of it.
struct Shape {
    std::int32_t v, b, u, sweeps, plainSweeps, processSweeps;
};

const Shape kShapes[] = {
    {75, 100, 3750, 2000, 0, 2000},      {50, 60, 1200, 200, 5, 5000},
    {30, 40, 400, 2000, 60, 15000},      {10, 15, 45, 20000, 20000, 200000},
    {5, 6, 18, 200000, 200000, 1000000},
};
const Shape& kFullSize = kShapes[0];

std::string shapeName(const Shape& s, std::int32_t sweeps) {
    return std::to_string(s.v) + "x" + std::to_string(s.b) + "x" + std::to_string(s.u) + "/" +
           std::to_string(sweeps) + "sweeps";
}

// The sweeps of one kind: the first sweep of the search and each first sweep after
// a restart, which start from the cyclic matrix, or all others.
struct SweepKind {
    std::int64_t sweeps;
    std::int64_t nanos;
    std::int64_t moves;
};

// What a benchmark leaves for the table: its timed nanoseconds and sweeps over all
// iterations, each iteration's milliseconds per sweep, the outcome of its last
// search, and, when asked, the sweeps by kind.
struct Result {
    bool ran;
    std::int64_t nanos;
    std::int64_t sweeps;
    std::int64_t iterations;
    std::vector<double> msPerSweepEach;
    std::int32_t Q;
    std::int32_t bestQ;
    std::uint32_t generator;
    SweepKind restart;
    SweepKind ordinary;
    std::int64_t readings;  // sweeps after whose progress line the clock was read
};

double median(std::vector<double> x) {
    if (x.empty()) return 0;
    std::sort(x.begin(), x.end());
    const std::size_t n = x.size();
    return n % 2 == 1 ? x[n / 2] : (x[n / 2 - 1] + x[n / 2]) / 2;
}

// The median over the searches: on a shared machine a search now and then runs
// much slower than the others, and the median ignores it.
double msPerSweep(const Result& r) { return median(r.msPerSweepEach); }

bool sameOutcome(const Result& a, const Result& b) {
    return a.sweeps / a.iterations == b.sweeps / b.iterations && a.Q == b.Q && a.bestQ == b.bestQ &&
           a.generator == b.generator;
}

std::int64_t nanosSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                start)
        .count();
}

// One short line on standard error when a benchmark starts, so that a measurement
// of many seconds (a plain run takes up to 40) is seen to be under way. The library
// calls a benchmark several times while it settles on an iteration count; only
// the first call announces it.
void announce(const std::string& name) {
    static std::string last;
    if (name == last) return;
    last = name;
    std::fprintf(stderr, "measuring %s ...\n", name.c_str());
}

// 1 when the progress line just written was followed by a reading of the clock:
// a reading starts a new stride, all of whose lines are still to come.
std::int64_t readAfterLine(const ProgressPacing& pacing) {
    return pacing.linesToReading == pacing.sweepsPerReading ? 1 : 0;
}

// One seeded search of the shape over the given sweeps per iteration, the set-up
// untimed. With byKind, each sweep is timed on its own and counted by kind; the two
// clock readings this adds are some 40 ns a sweep.
void searchBench(benchmark::State& state, std::string name, Shape shape, std::int32_t sweeps,
                 testing::SweepFor sweepFor, bool byKind, Result* result) {
    announce(name);
    std::FILE* sink = std::fopen("/dev/null", "w");
    Result r{};
    for (auto _ : state) {
        state.PauseTiming();
        auto s = testing::prepareRun(shape.v, shape.b, shape.u, sweeps, 1);
        const CandidateSweep sweep = sweepFor(s->cache);
        startSearch(*s, sweep);
        state.ResumeTiming();
        const std::int64_t sweepsBefore = r.sweeps;
        const auto started = std::chrono::steady_clock::now();
        if (byKind) {
            bool fromStart = true;
            for (;;) {
                const auto sweepStarted = std::chrono::steady_clock::now();
                if (!runSweep(*s, sink, sweep)) break;
                SweepKind& kind = fromStart ? r.restart : r.ordinary;
                kind.nanos += nanosSince(sweepStarted);
                kind.moves += s->run.updts;
                ++kind.sweeps;
                ++r.sweeps;
                r.readings += readAfterLine(s->pacing);
                fromStart = s->run.updts == 0;
            }
        } else {
            while (runSweep(*s, sink, sweep)) {
                ++r.sweeps;
                r.readings += readAfterLine(s->pacing);
            }
        }
        const std::int64_t nanos = nanosSince(started);
        r.nanos += nanos;
        if (r.sweeps > sweepsBefore) {
            r.msPerSweepEach.push_back(static_cast<double>(nanos) /
                                       static_cast<double>(r.sweeps - sweepsBefore) / 1e6);
        }
        ++r.iterations;
        r.Q = s->run.Q;
        r.bestQ = s->run.bestQ;
        r.generator = s->run.random;
    }
    std::fclose(sink);
    r.ran = true;
    state.counters["sweeps"] = static_cast<double>(r.sweeps) / static_cast<double>(r.iterations);
    state.counters["Q"] = r.Q;
    *result = std::move(r);
}

// The progress line as general formatting writes it, with the clock read before the
// sweep and again after, under the same flush rule: the measure of what writing the
// line by hand with one reading of the clock saves.
void formattedProgressLine(const RunState& s, ProgressPacing& pacing, std::FILE* out) {
    const std::int64_t started = steadyNanos();
    std::fprintf(out, layout::kProgressLineFormat.text, s.it, s.updts, s.nmins, s.Q, s.bestQ,
                 s.bound.qStar);
    const std::int64_t now = steadyNanos();
    if (now - pacing.lastFlushNanos >= 100'000'000 || now - started >= 20'000'000) {
        std::fflush(out);
        pacing.lastFlushNanos = now;
    }
}

// Progress lines with typical values, each as the end of a sweep writes it.
void progressLineBench(benchmark::State& state, bool byHand, Result* result) {
    std::FILE* sink = std::fopen("/dev/null", "w");
    auto search = testing::prepareRun(75, 100, 3750, 2000, 1);
    RunState& s = search->run;
    startPacing(search->pacing);
    s.updts = 17;
    s.nmins = 41;
    Result r{};
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        s.it = static_cast<std::int32_t>(r.sweeps % 2000 + 1);
        if (byHand) {
            writeProgressLine(s, search->pacing, sink);
        } else {
            formattedProgressLine(s, search->pacing, sink);
        }
        ++r.sweeps;
    }
    r.nanos = nanosSince(started);
    r.iterations = 1;
    r.ran = true;
    std::fclose(sink);
    *result = r;
}

// The program's start-up: the built program answering "2 1 1 0" (two rows, so
// the bound is met at once and no sweep runs) and an empty program, each spawned
// as a whole process with its input on a pipe and its output on /dev/null, in
// turn, so that both see the same drift of the machine.
struct StartUp {
    bool ran;
    std::int32_t runs;
    double programMs;
    double emptyMs;
};

// Wall time of one spawn to its end, in milliseconds; negative when it failed.
double spawnMs(const char* program) {
    const auto started = std::chrono::steady_clock::now();
    const int status = testing::exitStatusOf(testing::spawnWithAnswers(program, "2 1 1 0\n\n"));
    const double ms = static_cast<double>(nanosSince(started)) / 1e6;
    return status == 0 ? ms : -1;
}

StartUp measureStartUp(std::int32_t runs) {
    std::vector<double> program;
    std::vector<double> empty;
    for (std::int32_t k = 0; k < runs + 5; ++k) {
        const double a = spawnMs(VELDRIM_PROGRAM);
        const double b = spawnMs(VELDRIM_EMPTY_PROGRAM);
        if (a < 0 || b < 0) return StartUp{};
        // The first few warm the caches and are not counted.
        if (k < 5) continue;
        program.push_back(a);
        empty.push_back(b);
    }
    return StartUp{true, runs, median(program), median(empty)};
}

// The environment of this process as it is.
std::vector<std::string> ownEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    return env;
}

// Runs the program with the arguments to its end and returns its standard output;
// ok says whether it exited with 0.
std::string outputOf(const std::vector<std::string>& args, bool& ok) {
    std::string text;
    int out[2];
    ok = false;
    if (pipe(out) != 0) return text;
    const pid_t pid = testing::spawnProgram({args, "", testing::SpawnInput::text, out[1]});
    close(out[1]);
    text = testing::readAll(out[0]);
    close(out[0]);
    ok = testing::exitStatusOf(pid) == 0;
    return text;
}

// The rows that the bounds judged over one search, and those of them then
// checked column by column, from the counting program (bench/row_counts.cpp): the
// search seeded with 1 over the same sweeps as the timed searches here, on the
// named path, in a build of the search made to count.
struct RowCounts {
    bool ran;
    std::int64_t judged;
    std::int64_t checked;
    std::int64_t sweeps;
    // The blocks descended row by row and those of them that held no move, in
    // the restart sweeps (`restarts` of the sweeps) and in the ordinary ones.
    std::int64_t restarts;
    std::int64_t restartDescended;
    std::int64_t restartWithoutMove;
    std::int64_t ordinaryDescended;
    std::int64_t ordinaryWithoutMove;
    // The first sweep's moves, and the median time of the table update alone
    // over all of them, replayed on the starting tables.
    std::int64_t firstMoves;
    std::int64_t updateNanos;
};

RowCounts countRows(const char* path, const Shape& s) {
    std::fprintf(stderr, "measuring the row checks of %dx%dx%d/%dsweeps on the %s path ...\n", s.v,
                 s.b, s.u, s.sweeps, path);
    bool ok = false;
    const std::string text =
        outputOf({VELDRIM_ROW_COUNTS_PROGRAM, path, std::to_string(s.v), std::to_string(s.b),
                  std::to_string(s.u), std::to_string(s.sweeps)},
                 ok);
    long long n[10] = {};
    if (!ok || std::sscanf(text.c_str(), "%lld %lld %lld %lld %lld %lld %lld %lld %lld %lld", &n[0],
                           &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8], &n[9]) != 10) {
        return RowCounts{};
    }
    return RowCounts{true, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9]};
}

// The build before this round, timed against this one as whole processes: the
// program of commit VELDRIM_BEFORE_COMMIT, built by make bench with the same
// compiler and flags. Empty when it can be timed, else why not.
std::string whyNoBefore() {
    const std::string commit = VELDRIM_BEFORE_COMMIT;
    if (commit.empty()) return "no commit named to time this build against";
    if (access(VELDRIM_BEFORE_PROGRAM, X_OK) != 0) {
        return "no build of " + commit +
               " (make bench builds it where git holds that commit; see its output)";
    }
    if (std::string(VELDRIM_LIBFAKETIME).empty()) {
        return "no libfaketime to fix the clock (Debian's package faketime)";
    }
    return "";
}

// This process's environment with the clock of a child fixed by libfaketime at
// the calendar's second 1 (1970-01-01 00:00:01 UTC), running on from there: the
// program seeds its generator from the clock in whole seconds, so every run is
// seeded with 1, as the searches above are, and both builds make the same
// sweeps. The steady clock, which paces the progress line's flushes, is left
// alone.
std::vector<std::string> fixedClockEnvironment() {
    std::vector<std::string> env;
    for (const std::string& entry : ownEnvironment()) {
        const std::string name = entry.substr(0, entry.find('='));
        if (name == "LD_PRELOAD" || name == "TZ" || name.rfind("FAKETIME", 0) == 0) continue;
        env.push_back(entry);
    }
    env.push_back(std::string("LD_PRELOAD=") + VELDRIM_LIBFAKETIME);
    env.push_back("FAKETIME=@1970-01-01 00:00:01");
    env.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
    env.push_back("TZ=UTC0");
    return env;
}

// Whole processes of this build (A) and the build before (B) on one shape, in
// turn A B A B: medians of each side's wall times and of the pairs' ratios A / B.
// One pair before the timed ones has its outputs compared (a hash and the length
// of each), and is not counted.
struct SideBySide {
    bool ran;
    std::int32_t pairs;
    double nowMs;
    double beforeMs;
    double ratio;
    bool sameOutput;
};

struct OutputPrint {
    std::uint64_t hash;
    std::uint64_t bytes;
    bool operator==(const OutputPrint&) const = default;
};

// One run of the program on the answers in the fixed clock's environment: its
// wall time from the spawn to the end of the wait in milliseconds, negative when
// it failed; with print, its output is read through a pipe and summed up there,
// otherwise it goes to /dev/null.
double timedRun(const char* program, const std::string& answers,
                const std::vector<std::string>& env, OutputPrint* print) {
    int out[2] = {-1, -1};
    if (print != nullptr && pipe(out) != 0) return -1;
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid =
        testing::spawnProgram({{program}, answers, testing::SpawnInput::text, out[1], -1, &env});
    if (out[1] >= 0) close(out[1]);
    if (print != nullptr) {
        // FNV-1a over the bytes.
        *print = OutputPrint{14695981039346656037ull, 0};
        testing::readToEnd(out[0], [&](const char* piece, std::size_t n) {
            for (std::size_t k = 0; k < n; ++k) {
                print->hash =
                    (print->hash ^ static_cast<unsigned char>(piece[k])) * 1099511628211ull;
            }
            print->bytes += n;
        });
        close(out[0]);
    }
    const bool ok = testing::exitStatusOf(pid) == 0;
    const double ms = static_cast<double>(nanosSince(started)) / 1e6;
    return ok ? ms : -1;
}

SideBySide timeSideBySide(const Shape& s, std::int32_t pairs) {
    std::fprintf(stderr,
                 "measuring this build against %s: whole processes of %d %d %d x %d, %d pairs in "
                 "turn after one untimed ...\n",
                 VELDRIM_BEFORE_COMMIT, s.v, s.b, s.u, s.processSweeps, pairs);
    const std::string answers = std::to_string(s.v) + " " + std::to_string(s.b) + " " +
                                std::to_string(s.u) + " " + std::to_string(s.processSweeps) +
                                "\n\n";
    const std::vector<std::string> env = fixedClockEnvironment();
    OutputPrint now{};
    OutputPrint before{};
    if (timedRun(VELDRIM_PROGRAM, answers, env, &now) < 0 ||
        timedRun(VELDRIM_BEFORE_PROGRAM, answers, env, &before) < 0) {
        return SideBySide{};
    }
    std::vector<double> a;
    std::vector<double> b;
    std::vector<double> ratios;
    for (std::int32_t k = 0; k < pairs; ++k) {
        const double x = timedRun(VELDRIM_PROGRAM, answers, env, nullptr);
        const double y = timedRun(VELDRIM_BEFORE_PROGRAM, answers, env, nullptr);
        if (x < 0 || y < 0) return SideBySide{};
        a.push_back(x);
        b.push_back(y);
        ratios.push_back(x / y);
    }
    return SideBySide{true, pairs, median(a), median(b), median(ratios), now == before};
}

// What the processes outside the benchmark library measured, kept for the table.
struct ProcessResults {
    StartUp startUp;
    RowCounts rowsInUse[std::size(kShapes)];
    RowCounts fullSizeRowsOnPath[std::size(kSweepPaths)];
    std::string whyNoBefore;
    SideBySide sideBySide[std::size(kShapes)];
};

// Results of every benchmark, kept for the table.
struct Results {
    Result fast[std::size(kShapes)];
    Result fastOverPlainSweeps[std::size(kShapes)];
    Result plain[std::size(kShapes)];
    Result fullSizeOnPath[std::size(kSweepPaths)];
    Result lineByHand;
    Result lineFormatted;
};

void registerAll(Results& results) {
    const NamedSweep& inUse = pathInUse();
    for (std::size_t k = 0; k < std::size(kShapes); ++k) {
        const Shape& shape = kShapes[k];
        // At full size the path in use is measured with the other paths below.
        if (&shape != &kFullSize) {
            const std::string name =
                "fast/" + std::string(inUse.name) + "/" + shapeName(shape, shape.sweeps);
            benchmark::RegisterBenchmark(name.c_str(), searchBench, name, shape, shape.sweeps,
                                         inUse.sweep, false, &results.fast[k])
                ->Unit(benchmark::kMillisecond);
        }
        if (shape.plainSweeps == 0) continue;
        // Plain runs are long: one iteration each.
        const std::string plain = "plain/" + shapeName(shape, shape.plainSweeps);
        benchmark::RegisterBenchmark(plain.c_str(), searchBench, plain, shape, shape.plainSweeps,
                                     testing::plainSweep, false, &results.plain[k])
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        if (shape.plainSweeps == shape.sweeps) continue;
        const std::string fast =
            "fast/" + std::string(inUse.name) + "/" + shapeName(shape, shape.plainSweeps);
        benchmark::RegisterBenchmark(fast.c_str(), searchBench, fast, shape, shape.plainSweeps,
                                     inUse.sweep, false, &results.fastOverPlainSweeps[k])
            ->Unit(benchmark::kMillisecond);
    }
    for (std::size_t k = 0; k < std::size(kSweepPaths); ++k) {
        if (!processorRunsSweepPath(kSweepPaths[k].path)) continue;
        const std::string name = "path/" + std::string(kSweepPaths[k].name) + "/" +
                                 shapeName(kFullSize, kFullSize.sweeps);
        benchmark::RegisterBenchmark(name.c_str(), searchBench, name, kFullSize, kFullSize.sweeps,
                                     kSweepPaths[k].sweep, true, &results.fullSizeOnPath[k])
            // Several searches where a search is short, one where it takes seconds.
            ->MinTime(4.0)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("progress_line/by_hand", progressLineBench, true,
                                 &results.lineByHand);
    benchmark::RegisterBenchmark("progress_line/formatted", progressLineBench, false,
                                 &results.lineFormatted);
}

std::string shapeCell(const Shape& s, std::int64_t sweeps) {
    return std::to_string(s.v) + " " + std::to_string(s.b) + " " + std::to_string(s.u) + " x " +
           std::to_string(sweeps);
}

// The table, made row by row and printed at the end. Each row is a list of cells
// under kColumns; a row's note, when it has one, is printed below the table under
// its number (rows with the same note share one), so that the table reads on a
// screen 100 characters wide. A new column is one more name in kColumns and one
// more cell in each row.
const char* const kColumns[] = {"measure", "unit", "v b u x sweeps", "A", "B", "A / B", "note"};
constexpr std::size_t kCells = std::size(kColumns);
struct Table {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> notes;
};

// "[n]". Built by appending: GCC 12 warns falsely (-Wrestrict) of "[" + text at -O3.
std::string noteMark(std::size_t n) {
    std::string mark = "[";
    mark += std::to_string(n);
    mark += "]";
    return mark;
}

void row(Table& table, const std::string& measure, const char* unit, const std::string& shape,
         const std::string& a, const std::string& b, const std::string& ratio,
         const std::string& note) {
    std::string mark;
    if (!note.empty()) {
        auto number = std::find(table.notes.begin(), table.notes.end(), note);
        if (number == table.notes.end()) number = table.notes.insert(number, note);
        mark = noteMark(static_cast<std::size_t>(number - table.notes.begin()) + 1);
    }
    table.rows.push_back({measure, unit, shape, a, b, ratio, mark});
}

// Width on the screen: the characters, not the bytes, of UTF-8 text ("µs").
std::size_t widthOf(const std::string& text) {
    std::size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

void printCells(const std::vector<std::string>& cells, const std::size_t (&widths)[kCells]) {
    std::string line = "|";
    for (std::size_t k = 0; k < kCells; ++k) {
        line += " " + cells[k] + std::string(widths[k] - widthOf(cells[k]), ' ') + " |";
    }
    std::printf("%s\n", line.c_str());
}

// The table as Markdown with its columns lined up, then each note as "[n] text",
// its words wrapped before column 100.
void printTable(const Table& table) {
    std::size_t widths[kCells];
    const std::vector<std::string> header(std::begin(kColumns), std::end(kColumns));
    for (std::size_t k = 0; k < kCells; ++k) {
        widths[k] = widthOf(header[k]);
        for (const auto& cells : table.rows) widths[k] = std::max(widths[k], widthOf(cells[k]));
    }
    std::printf("\n");
    printCells(header, widths);
    std::vector<std::string> rule;
    for (const std::size_t w : widths) rule.push_back(std::string(w, '-'));
    printCells(rule, widths);
    for (const auto& cells : table.rows) printCells(cells, widths);
    std::printf("\n");
    for (std::size_t n = 0; n < table.notes.size(); ++n) {
        std::string line = noteMark(n + 1);
        // Lines after the first start under the note's first word.
        const std::string indent(line.size(), ' ');
        const std::string& note = table.notes[n];
        for (std::size_t at = 0; at < note.size();) {
            std::size_t end = note.find(' ', at);
            if (end == std::string::npos) end = note.size();
            const std::string word = note.substr(at, end - at);
            if (widthOf(line) + 1 + widthOf(word) > 99) {
                std::printf("%s\n", line.c_str());
                line = indent;
            }
            line += " " + word;
            at = end + 1;
        }
        std::printf("%s\n", line.c_str());
    }
}

std::string number(double x, const char* format) {
    char text[64];
    std::snprintf(text, sizeof text, format, x);
    return text;
}

// Three significant digits, whatever the size.
std::string figure(double x) {
    if (x >= 100) return number(x, "%.0f");
    if (x >= 10) return number(x, "%.1f");
    if (x >= 1) return number(x, "%.2f");
    if (x >= 0.1) return number(x, "%.3f");
    if (x >= 0.01) return number(x, "%.4f");
    return number(x, "%.5f");
}

std::int64_t sweepsPerSearch(const Result& r) { return r.sweeps / r.iterations; }

std::string searches(const Result& r) {
    const std::size_t n = r.msPerSweepEach.size();
    return n == 1 ? std::string("1 search") : "median of " + std::to_string(n) + " searches";
}

std::string millions(std::int64_t n) {
    return n >= 1000 ? figure(static_cast<double>(n) / 1e6) + " M" : std::to_string(n);
}

// This build against the build before this round, shape by shape.
void sideBySideRows(Table& table, const ProcessResults& processes) {
    const std::string measure = std::string("now / before ") + VELDRIM_BEFORE_COMMIT;
    if (!processes.whyNoBefore.empty()) {
        row(table, measure, "ms/run", "", "not run", "", "",
            "before: not available: " + processes.whyNoBefore);
        return;
    }
    for (std::size_t k = 0; k < std::size(kShapes); ++k) {
        const Shape& shape = kShapes[k];
        const SideBySide& r = processes.sideBySide[k];
        if (!r.ran) {
            row(table, measure, "ms/run", shapeCell(shape, shape.processSweeps), "failed", "", "",
                "a run of either build failed");
            continue;
        }
        row(table, measure, "ms/run", shapeCell(shape, shape.processSweeps), figure(r.nowMs),
            figure(r.beforeMs), figure(r.ratio),
            std::string("whole processes of this build (A) and of ") + VELDRIM_BEFORE_COMMIT +
                " (B), the build before this round, with the same compiler and flags: answers on "
                "standard input, output to /dev/null, the clock fixed so that both are seeded "
                "with 1; medians of " +
                std::to_string(r.pairs) +
                " runs each, in turn A B A B, and A / B the median of the pairs' ratios; one "
                "pair more before them, untimed, " +
                (r.sameOutput ? "wrote the same output on both sides" : "WROTE DIFFERENT OUTPUTS"));
    }
}

// A path other than the one in use that this processor runs: its rows are
// counted, and shown, at full size only. The counting and the table ask the same.
bool otherPathHere(SweepPath path) {
    return processorRunsSweepPath(path) && path != pathInUse().path;
}

// The rows that the bounds spared a check, of those they judged, on the path in
// use at every shape and on the other paths at full size.
void rejectionRows(Table& table, const ProcessResults& processes) {
    const auto one = [&](const char* path, const Shape& shape, const RowCounts& r) {
        const std::string measure = std::string("rows rejected (") + path + ")";
        if (!r.ran) {
            row(table, measure, "%", shapeCell(shape, shape.sweeps), "failed", "", "",
                "the counting program failed");
        } else if (r.judged == 0) {
            row(table, measure, "%", shapeCell(shape, r.sweeps), "not used", "", "",
                "the bounds judged no row at this shape: the sweep checked its rows without "
                "them");
        } else {
            const double rate =
                100.0 * (1.0 - static_cast<double>(r.checked) / static_cast<double>(r.judged));
            row(table, measure, "%", shapeCell(shape, r.sweeps), number(rate, "%.1f"), "", "",
                "the share of rows rejected by their bounds, 1 - checked / judged: " +
                    millions(r.judged) + " rows judged by their bounds, " + millions(r.checked) +
                    " of them checked column by column; counted over the same seeded search in a "
                    "build made to count, apart from the timed ones");
        }
    };
    const char* inUse = pathInUse().name;
    for (std::size_t k = 0; k < std::size(kShapes); ++k) {
        one(inUse, kShapes[k], processes.rowsInUse[k]);
        if (&kShapes[k] != &kFullSize) continue;
        for (std::size_t p = 0; p < std::size(kSweepPaths); ++p) {
            if (!otherPathHere(kSweepPaths[p].path)) continue;
            one(kSweepPaths[p].name, kFullSize, processes.fullSizeRowsOnPath[p]);
        }
    }
}

// The blocks descended row by row that held no move, per sweep, restart sweeps
// against ordinary ones, on the path in use at every shape.
void descentRows(Table& table, const ProcessResults& processes) {
    const char* inUse = pathInUse().name;
    for (std::size_t k = 0; k < std::size(kShapes); ++k) {
        const Shape& shape = kShapes[k];
        const RowCounts& r = processes.rowsInUse[k];
        const std::string measure = std::string("descents, no move (") + inUse + ")";
        const std::int64_t ordinary = r.sweeps - r.restarts;
        if (!r.ran || r.restarts == 0 || ordinary == 0) {
            row(table, measure, "per sweep", shapeCell(shape, shape.sweeps), "failed", "", "",
                "the counting program failed, or its search had no sweep of one kind");
            continue;
        }
        const double a =
            static_cast<double>(r.restartWithoutMove) / static_cast<double>(r.restarts);
        const double b = static_cast<double>(r.ordinaryWithoutMove) / static_cast<double>(ordinary);
        const auto share = [](std::int64_t part, std::int64_t whole) {
            return whole == 0
                       ? std::string("none")
                       : number(100.0 * static_cast<double>(part) / static_cast<double>(whole),
                                "%.1f") +
                             " %";
        };
        row(
            table, measure, "per sweep", shapeCell(shape, r.sweeps), figure(a), figure(b),
            b > 0 ? figure(a / b) : "",
            "blocks descended row by row (the block after one with a move) that held no move, "
            "per sweep: restart sweeps (A) against ordinary ones (B), counted in a build made to "
            "count over the same seeded search, apart from the timed ones; the share of the "
            "descents that held no move, restart / ordinary, at each shape in turn: " +
                [&] {
                    std::string shares;
                    for (std::size_t m = 0; m < std::size(kShapes); ++m) {
                        const RowCounts& c = processes.rowsInUse[m];
                        if (!shares.empty()) shares += ", ";
                        shares += share(c.restartWithoutMove, c.restartDescended) + " / " +
                                  share(c.ordinaryWithoutMove, c.ordinaryDescended);
                    }
                    return shares;
                }());
    }
}

// A restart sweep's time per move split into the table update and the rest, the
// finding of the moves, at full size on the path: the update timed on its own by
// the counting program, the whole from the searches timed here.
void updateFindRow(Table& table, const char* path, const Result& r, const RowCounts& counts) {
    if (!r.ran || r.restart.moves == 0) return;
    const std::string measure = std::string("restart update/find (") + path + ")";
    if (!counts.ran || counts.firstMoves == 0) {
        row(table, measure, "µs/move", shapeCell(kFullSize, sweepsPerSearch(r)), "failed", "", "",
            "the counting program failed");
        return;
    }
    const double whole =
        static_cast<double>(r.restart.nanos) / static_cast<double>(r.restart.moves) / 1e3;
    const double update =
        static_cast<double>(counts.updateNanos) / static_cast<double>(counts.firstMoves) / 1e3;
    const double find = whole - update;
    row(table, measure, "µs/move", shapeCell(kFullSize, sweepsPerSearch(r)), figure(update),
        figure(find), find > 0 ? figure(update / find) : "",
        "a restart sweep's time per move (" + figure(whole) +
            " µs, from the restart sweeps timed above) split into the table update (A) and the "
            "rest, finding the moves (B): the update timed on its own over the " +
            std::to_string(counts.firstMoves) +
            " moves of the search's first sweep, replayed on the starting tables, median of 51 "
            "replays");
}

void printResults(const Results& results, const ProcessResults& processes) {
    const StartUp& startUp = processes.startUp;
    Table table;
    const char* inUse = pathInUse().name;
    // The path in use at full size, measured with the other paths.
    const Result* inUseResult = nullptr;
    for (std::size_t k = 0; k < std::size(kSweepPaths); ++k) {
        if (kSweepPaths[k].path == pathInUse().path && results.fullSizeOnPath[k].ran) {
            inUseResult = &results.fullSizeOnPath[k];
        }
    }

    for (std::size_t k = 0; k < std::size(kShapes); ++k) {
        const Shape& shape = kShapes[k];
        if (&shape == &kFullSize && inUseResult == nullptr) continue;
        const Result& fast = &shape == &kFullSize ? *inUseResult : results.fast[k];
        if (!fast.ran) continue;
        const std::string measure = std::string("plain / fast (") + inUse + ")";
        const Result& plain = results.plain[k];
        if (!plain.ran) {
            row(table, measure, "ms/sweep", shapeCell(shape, sweepsPerSearch(fast)), "not run",
                figure(msPerSweep(fast)), "",
                "plain not run: one plain sweep here takes over a minute; B " + searches(fast));
            continue;
        }
        const Result& same =
            shape.plainSweeps == shape.sweeps ? fast : results.fastOverPlainSweeps[k];
        if (!same.ran) continue;
        std::string how = shape.plainSweeps == shape.sweeps
                              ? "same seed, same sweeps; B " + searches(fast)
                              : "plain over the first " + std::to_string(sweepsPerSearch(plain)) +
                                    " sweeps, A / B over those (fast " + figure(msPerSweep(same)) +
                                    " ms there, " + searches(same) + "); B over all, " +
                                    searches(fast);
        how += sameOutcome(plain, same) ? "; same Q, bestQ, generator" : "; OUTCOMES DIFFER";
        row(table, measure, "ms/sweep", shapeCell(shape, sweepsPerSearch(fast)),
            figure(msPerSweep(plain)), figure(msPerSweep(fast)),
            figure(msPerSweep(plain) / msPerSweep(same)), how);
    }

    sideBySideRows(table, processes);

    // How often the progress line's pacing read the clock, in the searches above.
    for (std::size_t k = 0; k < std::size(kShapes); ++k) {
        const Shape& shape = kShapes[k];
        const Result& r =
            &shape == &kFullSize && inUseResult != nullptr ? *inUseResult : results.fast[k];
        if (!r.ran || r.sweeps == 0) continue;
        row(table, "clock readings", "per sweep", shapeCell(shape, sweepsPerSearch(r)),
            number(static_cast<double>(r.readings) / static_cast<double>(r.sweeps), "%.3f"), "", "",
            "readings of the clock after the progress lines, over the sweeps of the searches timed "
            "above (fast, the path in use); 1 reads it after every line");
    }
    rejectionRows(table, processes);
    descentRows(table, processes);

    // Paths at full size: each path that runs, against the one in use.
    for (std::size_t k = 0; k < std::size(kSweepPaths) && inUseResult != nullptr; ++k) {
        const Result& r = results.fullSizeOnPath[k];
        if (!r.ran || &r == inUseResult) continue;
        const std::string measure = std::string(kSweepPaths[k].name) + " / " + inUse + " path";
        row(table, measure, "ms/sweep", shapeCell(kFullSize, sweepsPerSearch(r)),
            figure(msPerSweep(r)), figure(msPerSweep(*inUseResult)),
            figure(msPerSweep(r) / msPerSweep(*inUseResult)),
            "same seed, same sweeps; A " + searches(r) + ", B " + searches(*inUseResult) +
                (sameOutcome(r, *inUseResult) ? "; same Q, bestQ, generator"
                                              : "; OUTCOMES DIFFER"));
    }
    for (std::size_t k = 0; k < std::size(kSweepPaths); ++k) {
        if (!processorRunsSweepPath(kSweepPaths[k].path)) {
            row(table, std::string(kSweepPaths[k].name) + " path", "", "not run", "", "", "",
                "not built, or this processor lacks it");
        }
    }

    // Restart sweeps against ordinary ones, at full size on each path.
    for (std::size_t k = 0; k < std::size(kSweepPaths); ++k) {
        const Result& r = results.fullSizeOnPath[k];
        if (!r.ran || r.restart.sweeps == 0 || r.ordinary.sweeps == 0) continue;
        const SweepKind& a = r.restart;
        const SweepKind& b = r.ordinary;
        const double aMs = static_cast<double>(a.nanos) / static_cast<double>(a.sweeps) / 1e6;
        const double bMs = static_cast<double>(b.nanos) / static_cast<double>(b.sweeps) / 1e6;
        const double aMoves = static_cast<double>(a.moves) / static_cast<double>(a.sweeps);
        const double bMoves = static_cast<double>(b.moves) / static_cast<double>(b.sweeps);
        const std::string path = kSweepPaths[k].name;
        row(table, "restart/ordinary (" + path + ")", "ms/sweep",
            shapeCell(kFullSize, sweepsPerSearch(r)), figure(aMs), figure(bMs), figure(aMs / bMs),
            std::to_string(a.sweeps) + " restart sweeps against " + std::to_string(b.sweeps) +
                " ordinary ones in " + std::to_string(r.iterations) +
                " searches, each sweep timed on its own");
        row(table, "restart/ordinary (" + path + ")", "moves",
            shapeCell(kFullSize, sweepsPerSearch(r)), figure(aMoves), figure(bMoves),
            figure(aMoves / bMoves), "moves per sweep, restart sweeps against ordinary ones");
        if (a.moves > 0 && b.moves > 0) {
            const double aPerMove =
                static_cast<double>(a.nanos) / static_cast<double>(a.moves) / 1e3;
            const double bPerMove =
                static_cast<double>(b.nanos) / static_cast<double>(b.moves) / 1e3;
            row(table, "restart/ordinary (" + path + ")", "µs/move",
                shapeCell(kFullSize, sweepsPerSearch(r)), figure(aPerMove), figure(bPerMove),
                figure(aPerMove / bPerMove),
                "a sweep's whole time over the moves it made; a restart sweep's time beyond an "
                "ordinary one's, over its moves beyond an ordinary one's: " +
                    figure((aMs - bMs) * 1e3 / (aMoves - bMoves)) + " µs");
        }
    }

    // The restart sweeps' time per move, update against find, at full size on each path.
    for (std::size_t k = 0; k < std::size(kSweepPaths); ++k) {
        if (kSweepPaths[k].path == pathInUse().path) {
            updateFindRow(table, kSweepPaths[k].name, results.fullSizeOnPath[k],
                          processes.rowsInUse[&kFullSize - kShapes]);
        } else if (otherPathHere(kSweepPaths[k].path)) {
            updateFindRow(table, kSweepPaths[k].name, results.fullSizeOnPath[k],
                          processes.fullSizeRowsOnPath[k]);
        }
    }

    if (results.lineByHand.ran && results.lineFormatted.ran) {
        const double byHand = static_cast<double>(results.lineByHand.nanos) /
                              static_cast<double>(results.lineByHand.sweeps);
        const double formatted = static_cast<double>(results.lineFormatted.nanos) /
                                 static_cast<double>(results.lineFormatted.sweeps);
        row(table, "line by hand / fprintf", "ns/line", "", figure(byHand), figure(formatted),
            figure(byHand / formatted),
            "the progress line to /dev/null with its flush rule: a reading of the clock after "
            "every stride of lines against two readings a line");
    }
    if (startUp.ran) {
        row(table, "start-up / empty program", "ms", "2 1 1 0, no sweep", figure(startUp.programMs),
            figure(startUp.emptyMs), figure(startUp.programMs / startUp.emptyMs),
            "medians of " + std::to_string(startUp.runs) + " spawns each, in turn; difference " +
                number(startUp.programMs - startUp.emptyMs, "%+.3f") + " ms");
    } else {
        row(table, "start-up / empty program", "ms", "", "failed", "", "", "a spawn failed");
    }
    printTable(table);
}

}  // namespace
}  // namespace veldrim

int main(int argc, char** argv) {
    using namespace veldrim;
    static Results results{};
    registerAll(results);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
        // Debian's Google Benchmark is built without NDEBUG, and then warns "Library was
        // built as DEBUG. Timings may be affected." before the first measurement. The
        // warning is about the library's own build; what is measured is this file's
        // code and the program's, whose build type is told here.
#if defined(NDEBUG) && defined(__OPTIMIZE__)
    std::fprintf(stderr,
                 "note: a \"Library was built as DEBUG\" warning below is the benchmark library's "
                 "own build type;\n      the code measured here is built as Release (optimised, "
                 "assertions off).\n");
#else
    std::fprintf(stderr,
                 "note: the code measured here is NOT built as Release; its figures do not stand "
                 "for the program's.\n");
#endif
    benchmark::RunSpecifiedBenchmarks();
    const std::int32_t spawns = 300;
    std::fprintf(stderr,
                 "measuring the start-up: %d spawns of the program and of an empty one ...\n",
                 spawns + 5);
    static ProcessResults processes{};
    processes.startUp = measureStartUp(spawns);
    for (std::size_t k = 0; k < std::size(kShapes); ++k) {
        processes.rowsInUse[k] = countRows(pathInUse().name, kShapes[k]);
    }
    for (std::size_t p = 0; p < std::size(kSweepPaths); ++p) {
        if (!otherPathHere(kSweepPaths[p].path)) continue;
        processes.fullSizeRowsOnPath[p] = countRows(kSweepPaths[p].name, kFullSize);
    }
    processes.whyNoBefore = whyNoBefore();
    if (processes.whyNoBefore.empty()) {
        for (std::size_t k = 0; k < std::size(kShapes); ++k) {
            processes.sideBySide[k] = timeSideBySide(kShapes[k], 7);
        }
    } else {
        std::fprintf(stderr, "not measuring this build against the build before: %s\n",
                     processes.whyNoBefore.c_str());
    }
    printResults(results, processes);
    benchmark::Shutdown();
    return 0;
}
