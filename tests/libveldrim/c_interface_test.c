/* The C interface from C: this file is compiled as C99 with the warnings of
 * the project as errors, which proves that the header is C, and links with the
 * library as a C program does. Each check names what failed; the program
 * returns 1 when any did. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "veldrim.h"

/* Calls the library through its C header on small designs and compares codes, messages, counts and
   whole matrices with fixed expected values. Failed checks add to this one counter and the run
   goes on, so a single run can report several faults; main turns the total into the exit status.
   The test functions share one other piece of state, the matrix cells77: search() fills it and
   fieldBook() reads it, so search() has to run first. */
static int failures = 0;

/* The do/while (0) makes the macro a single statement, so it takes a semicolon and fits under an
   unbraced if. The condition is evaluated once, which matters because many checks make the library
   call inside it. */
#define CHECK(condition)                                                                  \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                                   \
        }                                                                                 \
    } while (0)

/* The cells of a 7 x 7 matrix with 21 ones. */
static int32_t cells77[7 * 7];

/* Refusals: the code, the message naming the argument, and nothing written. */
static void refusals(void) {
    /* The values lie just outside each limit: u = 50 is one more than 7 * 7 = 49. In the last row
       all three arguments are out of range and the expected refusal names v, so v is judged first,
       before a product v * b that would overflow 32 bits. */
    static const struct {
        int32_t v, b, u, code;
        const char* message;
    } cases[] = {
        {1, 7, 3, VELDRIM_ERROR_ROWS, "v must be from 2 to 75, not 1"},
        {76, 7, 3, VELDRIM_ERROR_ROWS, "v must be from 2 to 75, not 76"},
        {7, 0, 3, VELDRIM_ERROR_COLUMNS, "b must be from 1 to 100, not 0"},
        {7, 101, 3, VELDRIM_ERROR_COLUMNS, "b must be from 1 to 100, not 101"},
        {7, 7, -1, VELDRIM_ERROR_ONES, "u must be from 0 to v * b = 49, not -1"},
        {7, 7, 50, VELDRIM_ERROR_ONES, "u must be from 0 to v * b = 49, not 50"},
        {INT32_MIN, INT32_MAX, INT32_MAX, VELDRIM_ERROR_ROWS,
         "v must be from 2 to 75, not -2147483648"},
    };
    size_t k;
    for (k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        veldrim_bound bound;
        veldrim_outcome outcome;
        veldrim_error error;
        /* A known byte pattern goes in before the call, so that a write by a refused call shows:
           an untouched 32-bit field still reads 0x5a5a5a5a. */
        memset(&bound, 0x5a, sizeof bound);
        memset(&outcome, 0x5a, sizeof outcome);
        CHECK(veldrim_compute_bound(cases[k].v, cases[k].b, cases[k].u, &bound, &error) ==
              cases[k].code);
        CHECK(error.code == cases[k].code);
        CHECK(strcmp(error.message, cases[k].message) == 0);
        CHECK(bound.q_star == 0x5a5a5a5a);
        CHECK(veldrim_search(cases[k].v, cases[k].b, cases[k].u, 10, 1, NULL, NULL, NULL, &outcome,
                             &error) == cases[k].code);
        CHECK(strcmp(error.message, cases[k].message) == 0);
        CHECK(outcome.q == 0x5a5a5a5a);
        /* Without an error record the code alone. */
        CHECK(veldrim_search(cases[k].v, cases[k].b, cases[k].u, 10, 1, NULL, NULL, NULL, &outcome,
                             NULL) == cases[k].code);
    }
    {
        veldrim_error error;
        /* The sizes are valid here, so the null pointer alone is the reason for the refusal. */
        CHECK(veldrim_compute_bound(7, 7, 21, NULL, &error) == VELDRIM_ERROR_ARGUMENT);
        CHECK(strcmp(error.message, "bound must not be null") == 0);
        CHECK(veldrim_search(7, 7, 21, 10, 1, NULL, NULL, NULL, NULL, &error) ==
              VELDRIM_ERROR_ARGUMENT);
        CHECK(strcmp(error.message, "outcome must not be null") == 0);
    }
    /* The text for a code is general, without the argument's value that error.message carries; an
       unknown code still gets a string that can be compared. */
    CHECK(strcmp(veldrim_strerror(VELDRIM_ERROR_ROWS), "v is outside its range") == 0);
    CHECK(strcmp(veldrim_strerror(12345), "unknown error code") == 0);
}

static void bound(void) {
    veldrim_bound found;
    veldrim_error error;
    CHECK(veldrim_compute_bound(7, 7, 21, &found, &error) == VELDRIM_OK);
    /* Success also fills in the error record, with the OK code and an empty message. */
    CHECK(error.code == VELDRIM_OK && error.message[0] == '\0');
    CHECK(found.row_floor == 3 && found.row_extra == 0);
    CHECK(found.col_floor == 3 && found.col_extra == 0);
    /* Seven columns of 3 ones hold 7 * 3 = 21 pairs of ones, and 7 rows form 21 pairs of rows, so
       each pair of rows meets once with none left over. */
    CHECK(found.concurrence_floor == 1 && found.concurrence_extra == 0);
    CHECK(found.q_star == 0);
    /* Here 11 columns of 5 ones hold 110 pairs over 55 pairs of rows, 2 for each, and the bound is
       no longer 0. */
    CHECK(veldrim_compute_bound(11, 11, 55, &found, NULL) == VELDRIM_OK && found.q_star == 55);
}

/* Seed 1 on 7 7 21: one sweep of 4 moves down to the bound, and this matrix. */
static void search(void) {
    /* Any two rows share exactly one column, as the bound asks: row 0 has ones in columns 1, 2 and
       5, row 1 in 0, 1 and 3, and they meet in column 1. */
    static const int32_t expected[7 * 7] = {
        0, 1, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1,
        1, 1, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1,
    };
    veldrim_outcome outcome;
    veldrim_error error;
    CHECK(veldrim_search(7, 7, 21, 50, 1, NULL, NULL, cells77, &outcome, &error) == VELDRIM_OK);
    CHECK(memcmp(cells77, expected, sizeof expected) == 0);
    CHECK(outcome.seed == 1 && outcome.q == 0 && outcome.q_star == 0 && outcome.optimal == 1);
    CHECK(outcome.sweeps == 1 && outcome.minima == 1 && outcome.best_sweep == 1);
    CHECK(outcome.ending == VELDRIM_BOUND_MET);
}

/* Niter of 0 or less: no sweep, the starting matrix and its Q. */
static void noSweep(void) {
    int32_t niter;
    for (niter = -1; niter <= 0; ++niter) {
        veldrim_outcome outcome;
        CHECK(veldrim_search(11, 11, 55, niter, 3, NULL, NULL, NULL, &outcome, NULL) == VELDRIM_OK);
        CHECK(outcome.q == 110 && outcome.q_star == 55 && outcome.optimal == 0);
        CHECK(outcome.sweeps == 0 && outcome.minima == 0 && outcome.best_sweep == 0);
        /* A budget of no sweeps counts as spent, not as stopped. */
        CHECK(outcome.ending == VELDRIM_BUDGET_SPENT);
    }
}

/* The progress callback: the lines of seed 3 on 11 11 55, and a stop after the
 * second sweep, which ends the search with the best matrix of that sweep. */
typedef struct {
    /* Counts on past the four kept records, so a surplus call shows in the total without writing
       beyond seen. */
    int32_t calls;
    int32_t stopAfter;
    veldrim_progress seen[4];
} Watch;

static int32_t watch(const veldrim_progress* progress, void* user) {
    Watch* w = (Watch*)user;
    if (w->calls < 4) w->seen[w->calls] = *progress;
    ++w->calls;
    /* The count is at least 1 by now, so a stopAfter of 0 never matches and the search runs on. */
    return w->calls == w->stopAfter;
}

static void progress(void) {
    /* The first sweep reaches 59 while best_q is still the starting 110; the second moves nothing,
       counts a minimum and only then takes 59 as the best. That is why best_sweep is 2 and not 1. */
    static const veldrim_progress lines[4] = {
        {1, 20, 0, 59, 110}, {2, 0, 1, 59, 59}, {3, 23, 1, 61, 59}, {4, 1, 1, 60, 59}};
    Watch w;
    veldrim_outcome outcome;
    int k;
    memset(&w, 0, sizeof w);
    CHECK(veldrim_search(11, 11, 55, 4, 3, watch, &w, NULL, &outcome, NULL) == VELDRIM_OK);
    CHECK(w.calls == 4);
    for (k = 0; k < 4; ++k) {
        CHECK(w.seen[k].it == lines[k].it && w.seen[k].updts == lines[k].updts);
        CHECK(w.seen[k].nmins == lines[k].nmins && w.seen[k].q == lines[k].q);
        CHECK(w.seen[k].best_q == lines[k].best_q);
    }
    CHECK(outcome.sweeps == 4 && outcome.q == 59 && outcome.best_sweep == 2);
    CHECK(outcome.ending == VELDRIM_BUDGET_SPENT);

    memset(&w, 0, sizeof w);
    w.stopAfter = 2;
    /* With a budget of 1000 sweeps, an end after two can only come from the callback. */
    CHECK(veldrim_search(11, 11, 55, 1000, 3, watch, &w, NULL, &outcome, NULL) == VELDRIM_OK);
    CHECK(w.calls == 2 && outcome.sweeps == 2 && outcome.q == 59 && outcome.minima == 1);
    CHECK(outcome.ending == VELDRIM_STOPPED);

    /* A stop asked after the last sweep of the budget: the budget ended it. */
    memset(&w, 0, sizeof w);
    w.stopAfter = 4;
    CHECK(veldrim_search(11, 11, 55, 4, 3, watch, &w, NULL, &outcome, NULL) == VELDRIM_OK);
    CHECK(outcome.sweeps == 4 && outcome.ending == VELDRIM_BUDGET_SPENT);
}

/* The field book of the 7 7 21 design: 21 plots, numbered block by block. */
static void fieldBook(void) {
    veldrim_plot plots[7 * 7];
    /* Starts at a value no field book can have, so a count left unwritten fails the check. */
    int32_t count = -1;
    int32_t k;
    veldrim_error error;
    int32_t bad[4] = {0, 1, 2, 0};
    CHECK(veldrim_field_book(cells77, 7, 7, 0, 0, plots, &count, &error) == VELDRIM_OK);
    CHECK(count == 21);
    CHECK(plots[0].plot == 101 && plots[0].block == 1 && plots[0].column == 1);
    /* Column 0 of the matrix from search() has its first one in row 1, which is treatment 2, since
       plots count from 1 and cells from 0. */
    CHECK(plots[0].treatment == 2);
    for (k = 0; k < count; ++k) {
        /* Turns the 1-based treatment and column back into a cell index; each plot must fall on a
           one. */
        CHECK(cells77[(plots[k].treatment - 1) * 7 + plots[k].column - 1] == 1);
    }
    CHECK(veldrim_field_book(cells77, 7, 7, 1, 5, plots, &count, &error) == VELDRIM_OK);
    CHECK(count == 21);
    for (k = 0; k < count; ++k) {
        CHECK(cells77[(plots[k].treatment - 1) * 7 + plots[k].column - 1] == 1);
        /* Each block has 3 plots, so k % 3 is the place within the block: the entry k = 4, in
           block 2, must be plot 202. */
        CHECK(plots[k].plot == 100 * plots[k].block + k % 3 + 1);
    }
    CHECK(veldrim_field_book(bad, 2, 2, 0, 0, plots, &count, &error) == VELDRIM_ERROR_ARGUMENT);
    /* The message counts rows and columns from 0, unlike the plots: index 2 of a 2 x 2 matrix is
       row 1, column 0. */
    CHECK(strcmp(error.message, "cells must hold 0 or 1, not 2 at row 1, column 0") == 0);
    CHECK(veldrim_field_book(NULL, 2, 2, 0, 0, plots, &count, &error) == VELDRIM_ERROR_ARGUMENT);
    /* The row count must be refused before the cells are read: 80 x 7 would be 560 cells and the
       array holds 49. */
    CHECK(veldrim_field_book(cells77, 80, 7, 0, 0, plots, &count, &error) == VELDRIM_ERROR_ROWS);
}

static void facts(void) {
    CHECK(strcmp(veldrim_version(), VELDRIM_EXPECTED_VERSION) == 0);
    /* The number depends on the machine, so only its lower limit can be checked. */
    CHECK(veldrim_processors() >= 1);
}

int main(void) {
    refusals();
    bound();
    search();
    noSweep();
    progress();
    fieldBook();
    facts();
    if (failures != 0) {
        fprintf(stderr, "%d checks failed\n", failures);
        return 1;
    }
    printf("the C interface: every check passed\n");
    return 0;
}
