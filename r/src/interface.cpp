// The package's compiled half: each .Call entry below turns R's values into the
// library's and back, and nothing more. The R functions check the arguments'
// types and shape the results; the library checks the ranges and does the work.
//
// Nothing here may leave a frame of the library by a long jump. R's errors and
// interrupts jump, so R is reached from inside a search only through R_tryCatch,
// which catches an interrupt or an error and hands it back as a condition: the
// callback then asks the search to stop, the search ends with its best matrix,
// and the condition goes back to the R function, which signals it again once the
// design is safe. Everything these entries allocate is R's (vectors they protect,
// or R_alloc, given back when the .Call returns), so an R error raised here
// before or after a search leaks nothing.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

#define R_NO_REMAP
#include <R.h>
#include <R_ext/Rdynload.h>
#include <Rinternals.h>

#include <veldrim.h>

namespace {

using Clock = std::chrono::steady_clock;

// How often a running search looks at R: an interrupt is noticed within this
// time plus 16 sweeps (a full-size sweep takes a quarter of a millisecond), and
// the progress bar is redrawn no more often. Looking costs a few microseconds
// (R_tryCatch evaluates a call), so at this rate it costs nothing one can measure,
// where looking after every sweep would cost several per cent on small designs.
constexpr auto kLookInterval = std::chrono::milliseconds(20);

// A failure of the library as R receives it: list(code, message), classed
// "veldrim_failure", which the R function turns into an error with its own call.
SEXP failure(const veldrim_error& error) {
    SEXP out = PROTECT(Rf_allocVector(VECSXP, 2));
    SEXP names = PROTECT(Rf_allocVector(STRSXP, 2));
    SET_STRING_ELT(names, 0, Rf_mkChar("code"));
    SET_STRING_ELT(names, 1, Rf_mkChar("message"));
    Rf_setAttrib(out, R_NamesSymbol, names);
    SET_VECTOR_ELT(out, 0, Rf_ScalarInteger(error.code));
    SET_VECTOR_ELT(out, 1, Rf_mkString(error.message));
    Rf_setAttrib(out, R_ClassSymbol, Rf_mkString("veldrim_failure"));
    UNPROTECT(2);
    return out;
}

// A named list of the given values, which the caller has protected.
SEXP namedList(const char* const* names, const SEXP* values, int count) {
    SEXP out = PROTECT(Rf_allocVector(VECSXP, count));
    SEXP names_ = PROTECT(Rf_allocVector(STRSXP, count));
    for (int i = 0; i < count; ++i) {
        SET_STRING_ELT(names_, i, Rf_mkChar(names[i]));
        SET_VECTOR_ELT(out, i, values[i]);
    }
    Rf_setAttrib(out, R_NamesSymbol, names_);
    UNPROTECT(2);
    return out;
}

// The outcome's fields as R integers, the seed apart (it may pass R's integers).
constexpr int kOutcomeFields = 7;
const char* const kOutcomeNames[kOutcomeFields] = {"q",      "q_star",     "optimal", "sweeps",
                                                   "minima", "best_sweep", "ending"};

void outcomeFields(const veldrim_outcome& o, int* to) {
    to[0] = o.q;
    to[1] = o.q_star;
    to[2] = o.optimal;
    to[3] = o.sweeps;
    to[4] = o.minima;
    to[5] = o.best_sweep;
    to[6] = o.ending;
}

// What a running search needs from R, and the condition R raised, if any.
struct Watch {
    SEXP caught;             // a protected list of one: the interrupt or error caught, or NULL
    SEXP classes;            // c("interrupt", "error"), protected
    Clock::time_point next;  // when to look at R again
    // The progress bar; drawn only when bar is true.
    bool bar;
    std::int32_t niter;
    std::int32_t q_star;
    int width;  // the console's width
    int drawn;  // the bar's last length in '=' and percentage, to redraw only on change
    int percent;
};

SEXP checkInterrupt(void*) {
    R_CheckUserInterrupt();
    return R_NilValue;
}

SEXP keepCondition(SEXP condition, void*) { return condition; }

// Looks at R: true when an interrupt (or an error, such as the elapsed-time limit
// that setTimeLimit sets) came, which is then kept in the watch.
bool interrupted(Watch& w) {
    SEXP condition =
        R_tryCatch(checkInterrupt, nullptr, w.classes, keepCondition, nullptr, nullptr, nullptr);
    if (condition == R_NilValue) return false;
    SET_VECTOR_ELT(w.caught, 0, condition);
    return true;
}

// One redraw of the bar, in the form of a text progress bar of R's, with the
// search's figures after it: "  |=====      |  40%  sweep 800 of 2000, bestQ 12, Q* 10".
void drawBar(Watch& w, std::int32_t it, std::int32_t bestQ, bool last) {
    char tail[96];
    const double share = w.niter > 0 ? static_cast<double>(it) / w.niter : 1.0;
    const int percent = static_cast<int>(100.0 * share);
    std::snprintf(tail, sizeof tail, " %3d%%  sweep %d of %d, bestQ %d, Q* %d", percent,
                  static_cast<int>(it), static_cast<int>(w.niter), static_cast<int>(bestQ),
                  static_cast<int>(w.q_star));
    int length = w.width - 4 - static_cast<int>(std::strlen(tail));
    if (length < 10) length = 10;
    if (length > 200) length = 200;
    const int filled = static_cast<int>(length * share);
    if (!last && filled == w.drawn && percent == w.percent) return;
    w.drawn = filled;
    w.percent = percent;
    char bar[208];
    for (int i = 0; i < length; ++i) bar[i] = i < filled ? '=' : ' ';
    bar[length] = '\0';
    Rprintf("\r  |%s|%s", bar, tail);
    if (last) Rprintf("\n");
    R_FlushConsole();
}

int32_t onSweep(const veldrim_progress* progress, void* user) {
    // The clock is read every kClockSweeps sweeps: reading it costs some 20 ns,
    // a tenth of the smallest designs' sweep, and at full size 16 sweeps take 4 ms.
    constexpr std::int32_t kClockSweeps = 16;
    if (progress->it % kClockSweeps != 0) return 0;
    Watch& w = *static_cast<Watch*>(user);
    const Clock::time_point now = Clock::now();
    if (now < w.next) return 0;
    w.next = now + kLookInterval;
    if (w.bar) drawBar(w, progress->it, progress->best_q, false);
    return interrupted(w) ? 1 : 0;
}

int32_t onPoll(void* user) { return interrupted(*static_cast<Watch*>(user)) ? 1 : 0; }

std::int32_t integerAt(SEXP x, int i) { return INTEGER(x)[i]; }

// Protects the watch's two R values; the caller unprotects 2.
void startWatch(Watch& w) {
    w.caught = PROTECT(Rf_allocVector(VECSXP, 1));
    w.classes = PROTECT(Rf_allocVector(STRSXP, 2));
    SET_STRING_ELT(w.classes, 0, Rf_mkChar("interrupt"));
    SET_STRING_ELT(w.classes, 1, Rf_mkChar("error"));
    w.next = Clock::now() + kLookInterval;
    w.bar = false;
    w.niter = 0;
    w.q_star = 0;
    w.width = 80;
    w.drawn = -1;
    w.percent = -1;
}

}  // namespace

extern "C" {

// The library's version text.
SEXP veldrim_r_version() { return Rf_mkString(veldrim_version()); }

// The processors this process may use.
SEXP veldrim_r_processors() { return Rf_ScalarInteger(veldrim_processors()); }

// The bound of sizes = c(v, b, u) as the seven integers of veldrim_bound, in
// its order, or a failure.
SEXP veldrim_r_bound(SEXP sizes) {
    veldrim_bound bound;
    veldrim_error error;
    if (veldrim_compute_bound(integerAt(sizes, 0), integerAt(sizes, 1), integerAt(sizes, 2), &bound,
                              &error) != VELDRIM_OK) {
        return failure(error);
    }
    SEXP out = PROTECT(Rf_allocVector(INTSXP, 7));
    int* to = INTEGER(out);
    to[0] = bound.row_floor;
    to[1] = bound.row_extra;
    to[2] = bound.col_floor;
    to[3] = bound.col_extra;
    to[4] = bound.concurrence_floor;
    to[5] = bound.concurrence_extra;
    to[6] = bound.q_star;
    UNPROTECT(1);
    return out;
}

// One search. sizes = c(v, b, u, niter); seed a double from 0 to 2^32 - 1;
// bar TRUE for the progress bar, width the console's width. Returns
// list(cells (v * b, row after row), outcome (integers), condition (the
// interrupt or error that stopped it, or NULL)), or a failure.
SEXP veldrim_r_search(SEXP sizes, SEXP seed, SEXP bar, SEXP width) {
    const std::int32_t v = integerAt(sizes, 0);
    const std::int32_t b = integerAt(sizes, 1);
    const std::int32_t u = integerAt(sizes, 2);
    const std::int32_t niter = integerAt(sizes, 3);
    veldrim_bound bound;
    veldrim_error error;
    if (veldrim_compute_bound(v, b, u, &bound, &error) != VELDRIM_OK) return failure(error);

    Watch w;
    startWatch(w);
    w.bar = LOGICAL(bar)[0] == TRUE;
    w.niter = niter;
    w.q_star = bound.q_star;
    w.width = INTEGER(width)[0];
    SEXP cells = PROTECT(Rf_allocVector(INTSXP, static_cast<R_xlen_t>(v) * b));
    veldrim_outcome outcome;
    const std::int32_t status =
        veldrim_search(v, b, u, niter, static_cast<std::uint32_t>(REAL(seed)[0]), onSweep, &w,
                       INTEGER(cells), &outcome, &error);
    if (status != VELDRIM_OK) {
        UNPROTECT(3);
        return failure(error);
    }
    if (w.bar && outcome.sweeps > 0) drawBar(w, outcome.sweeps, outcome.q, true);

    SEXP fields = PROTECT(Rf_allocVector(INTSXP, kOutcomeFields));
    outcomeFields(outcome, INTEGER(fields));
    SEXP names = PROTECT(Rf_allocVector(STRSXP, kOutcomeFields));
    for (int i = 0; i < kOutcomeFields; ++i) SET_STRING_ELT(names, i, Rf_mkChar(kOutcomeNames[i]));
    Rf_setAttrib(fields, R_NamesSymbol, names);
    const char* const listNames[] = {"cells", "outcome", "condition"};
    const SEXP values[] = {cells, fields, VECTOR_ELT(w.caught, 0)};
    SEXP out = namedList(listNames, values, 3);
    UNPROTECT(5);
    return out;
}

// Many searches. sizes = c(v, b, u, niter); seeds doubles from 0 to 2^32 - 1;
// options = c(threads, run_all); time_limit in seconds (0: none). Returns
// list(seeds, outcomes (a count x 7 integer matrix, a row per search), best
// (from 1), cells (the best's, v * b row after row), condition), or a failure.
SEXP veldrim_r_search_many(SEXP sizes, SEXP seeds, SEXP options, SEXP time_limit) {
    const std::int32_t v = integerAt(sizes, 0);
    const std::int32_t b = integerAt(sizes, 1);
    const std::int32_t count = static_cast<std::int32_t>(Rf_xlength(seeds));
    std::uint32_t* seeds_ = reinterpret_cast<std::uint32_t*>(R_alloc(count, sizeof(std::uint32_t)));
    for (std::int32_t k = 0; k < count; ++k) seeds_[k] = static_cast<std::uint32_t>(REAL(seeds)[k]);
    veldrim_outcome* outcomes =
        reinterpret_cast<veldrim_outcome*>(R_alloc(count, sizeof(veldrim_outcome)));

    Watch w;
    startWatch(w);
    veldrim_many_options many;
    std::memset(&many, 0, sizeof many);
    many.threads = integerAt(options, 0);
    many.run_all = integerAt(options, 1);
    many.time_limit = REAL(time_limit)[0];
    many.poll = onPoll;
    many.user = &w;
    SEXP cells = PROTECT(Rf_allocVector(INTSXP, static_cast<R_xlen_t>(v) * b));
    std::int32_t best = 0;
    veldrim_error error;
    if (veldrim_search_many(v, b, integerAt(sizes, 2), integerAt(sizes, 3), seeds_, count, &many,
                            outcomes, &best, INTEGER(cells), &error) != VELDRIM_OK) {
        UNPROTECT(3);
        return failure(error);
    }

    SEXP table = PROTECT(Rf_allocMatrix(INTSXP, count, kOutcomeFields));
    int* to = INTEGER(table);
    for (std::int32_t k = 0; k < count; ++k) {
        int row[kOutcomeFields];
        outcomeFields(outcomes[k], row);
        for (int f = 0; f < kOutcomeFields; ++f) to[static_cast<R_xlen_t>(f) * count + k] = row[f];
    }
    SEXP seedsOut = PROTECT(Rf_allocVector(REALSXP, count));
    for (std::int32_t k = 0; k < count; ++k) REAL(seedsOut)[k] = outcomes[k].seed;
    SEXP bestOut = PROTECT(Rf_ScalarInteger(best + 1));
    const char* const listNames[] = {"seeds", "outcomes", "best", "cells", "condition"};
    const SEXP values[] = {seedsOut, table, bestOut, cells, VECTOR_ELT(w.caught, 0)};
    SEXP out = namedList(listNames, values, 5);
    UNPROTECT(6);
    return out;
}

// The field book of a v x b matrix of cells (v * b integers, row after row):
// systematic when randomise is FALSE, else randomised by seed. Returns
// list(plot, block, treatment, column), or a failure.
SEXP veldrim_r_field_book(SEXP cells, SEXP sizes, SEXP randomise, SEXP seed) {
    const std::int32_t v = integerAt(sizes, 0);
    const std::int32_t b = integerAt(sizes, 1);
    const R_xlen_t room = static_cast<R_xlen_t>(v) * b;
    veldrim_plot* plots =
        reinterpret_cast<veldrim_plot*>(R_alloc(room > 0 ? room : 1, sizeof(veldrim_plot)));
    std::int32_t count = 0;
    veldrim_error error;
    if (veldrim_field_book(INTEGER(cells), v, b, LOGICAL(randomise)[0] == TRUE ? 1 : 0,
                           static_cast<std::uint32_t>(REAL(seed)[0]), plots, &count,
                           &error) != VELDRIM_OK) {
        return failure(error);
    }
    SEXP columns[4];
    for (int c = 0; c < 4; ++c) columns[c] = PROTECT(Rf_allocVector(INTSXP, count));
    for (std::int32_t p = 0; p < count; ++p) {
        INTEGER(columns[0])[p] = plots[p].plot;
        INTEGER(columns[1])[p] = plots[p].block;
        INTEGER(columns[2])[p] = plots[p].treatment;
        INTEGER(columns[3])[p] = plots[p].column;
    }
    const char* const listNames[] = {"plot", "block", "treatment", "column"};
    SEXP out = namedList(listNames, columns, 4);
    UNPROTECT(4);
    return out;
}

}  // extern "C"

namespace {

// An entry as R's table of routines holds it. Through void (*)(), the function
// type that matches every other, so that the cast says it is meant.
template <typename Function>
DL_FUNC routine(Function f) {
    return reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(f));
}

const R_CallMethodDef kEntries[] = {{"version", routine(veldrim_r_version), 0},
                                    {"processors", routine(veldrim_r_processors), 0},
                                    {"bound", routine(veldrim_r_bound), 1},
                                    {"search", routine(veldrim_r_search), 4},
                                    {"search_many", routine(veldrim_r_search_many), 4},
                                    {"field_book", routine(veldrim_r_field_book), 4},
                                    {nullptr, nullptr, 0}};

}  // namespace

extern "C" {

void R_init_veldrim(DllInfo* dll) {
    R_registerRoutines(dll, nullptr, kEntries, nullptr, nullptr);
    R_useDynamicSymbols(dll, FALSE);
    R_forceSymbols(dll, TRUE);
}

}  // extern "C"
