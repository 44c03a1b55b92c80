/* libveldrim: veldrim's search as a library.
 *
 * The same search as the program: for (v, b, u) it computes the bound Q*, builds
 * the cyclic starting matrix and runs the randomised descent over interchanges
 * with restarts, seeded with a 32-bit value (the value the program takes from the
 * clock), so that a search with seed S gives the design that the program gives
 * when its clock reads second S. The generator's results are bits 16 to 30 of its
 * state, and a step carries bit 31 of the state into bit 31 alone, so that seeds
 * S and S + 2^31 give the same search.
 *
 * The interface is C99. Every value crossing it has a fixed size; nothing is
 * allocated on the caller's behalf and no C++ exception crosses it. A function
 * that can fail returns VELDRIM_OK or an error code, and, where the caller gives
 * a veldrim_error, fills it with the code and a one-line message. A search keeps
 * all of its state to itself: any number of searches may run at once, one per
 * thread, and none changes another's result.
 *
 * Matrices are v x b cells of 0 or 1, row after row: cell (i, j), row i from 0
 * to v - 1 and column j from 0 to b - 1, is at index i * b + j.
 */
#ifndef VELDRIM_H
#define VELDRIM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The error codes. */
enum {
    VELDRIM_OK = 0,
    VELDRIM_ERROR_ROWS = 1,     /* v outside 2 to 75 */
    VELDRIM_ERROR_COLUMNS = 2,  /* b outside 1 to 100 */
    VELDRIM_ERROR_ONES = 3,     /* u outside 0 to v * b */
    VELDRIM_ERROR_ARGUMENT = 4, /* a required pointer is null, a count is out of range,
                                   or a matrix holds a cell other than 0 and 1 */
    VELDRIM_ERROR_MEMORY = 5,   /* the working storage could not be had */
    VELDRIM_ERROR_THREADS = 6   /* a thread could not be started */
};

/* Room for any message, its terminating zero included. */
#define VELDRIM_MESSAGE_CAPACITY 160

/* What went wrong: the code returned and a message that says which argument and
 * its range, e.g. "v must be from 2 to 75, not 80". */
typedef struct veldrim_error {
    int32_t code;
    char message[VELDRIM_MESSAGE_CAPACITY];
} veldrim_error;

/* The library's version: the project's one version, as the package carries it. */
const char* veldrim_version(void);

/* The message of a code without its values ("v is outside its range"). */
const char* veldrim_strerror(int32_t code);

/* The balance bound for (v, b, u): every row sum is row_floor or row_floor + 1,
 * with row_extra rows at the larger value; every column sum col_floor or
 * col_floor + 1, with col_extra at the larger; the bound's concurrences are
 * concurrence_floor on all pairs but concurrence_extra, which hold one more; and
 * q_star is Q*, the least Q any such matrix can have. */
typedef struct veldrim_bound {
    int32_t row_floor;
    int32_t row_extra;
    int32_t col_floor;
    int32_t col_extra;
    int32_t concurrence_floor;
    int32_t concurrence_extra;
    int32_t q_star;
} veldrim_bound;

/* Fills *bound for (v, b, u). Refuses sizes outside the limits (VELDRIM_ERROR_ROWS,
 * _COLUMNS, _ONES) and a null bound (VELDRIM_ERROR_ARGUMENT), writing nothing to
 * *bound. error may be null. */
int32_t veldrim_compute_bound(int32_t v, int32_t b, int32_t u, veldrim_bound* bound,
                              veldrim_error* error);

/* How a search ended. */
typedef enum veldrim_ending {
    VELDRIM_BOUND_MET = 0,    /* Q came down to Q* (also when the start met it, and when
                                 the last sweep of the budget or before a stop met it) */
    VELDRIM_BUDGET_SPENT = 1, /* Niter sweeps ran, or Niter is 0 or less */
    VELDRIM_STOPPED = 2,      /* the caller asked it to stop, or the time limit came */
    VELDRIM_NOT_STARTED = 3   /* of many searches: stopped before its first sweep */
} veldrim_ending;

/* One search's outcome. */
typedef struct veldrim_outcome {
    uint32_t seed;
    int32_t q;          /* bestQ: Q of the best matrix */
    int32_t q_star;     /* the bound */
    int32_t optimal;    /* 1 when q equals q_star, else 0 */
    int32_t sweeps;     /* sweeps run */
    int32_t minima;     /* nmins: sweeps that ended at a minimum or at the bound */
    int32_t best_sweep; /* the sweep after which bestQ last fell; 0 when it never fell */
    int32_t ending;     /* a veldrim_ending */
} veldrim_outcome;

/* The numbers of a progress line, after each sweep. */
typedef struct veldrim_progress {
    int32_t it;
    int32_t updts;
    int32_t nmins;
    int32_t q;
    int32_t best_q;
} veldrim_progress;

/* Called after each sweep, on the thread of the search; a nonzero return asks
 * the search to stop, and it then ends as an interrupt ends the program's: before
 * its next sweep, with the best matrix it has. */
typedef int32_t (*veldrim_progress_fn)(const veldrim_progress* progress, void* user);

/* One search of (v, b, u) with at most niter sweeps, seeded with seed. progress
 * (may be null) is called after each sweep with user. On VELDRIM_OK the best
 * matrix is in cells (v * b entries; may be null when only the outcome is wanted)
 * and *outcome says how it went. The working storage (a few hundred kilobytes)
 * is taken once before the first sweep and given back on return; nothing is
 * allocated while the sweeps run. Bad sizes and a null outcome are refused with
 * their code, writing nothing but *error. */
int32_t veldrim_search(int32_t v, int32_t b, int32_t u, int32_t niter, uint32_t seed,
                       veldrim_progress_fn progress, void* user, int32_t* cells,
                       veldrim_outcome* outcome, veldrim_error* error);

/* Called about every 10 ms on the thread that called veldrim_search_many, while
 * the searches run and none has been asked to stop; a nonzero return stops every
 * search (each ends VELDRIM_STOPPED, or VELDRIM_NOT_STARTED). */
typedef int32_t (*veldrim_poll_fn)(void* user);

/* How many searches run at once, and when they end. Zeroed, it is the default. */
typedef struct veldrim_many_options {
    int32_t threads;      /* at most this many at once, up to VELDRIM_MAX_THREADS; 0: the
                             processors this process may use */
    int32_t run_all;      /* nonzero: every search runs to its own end; 0: once one meets
                             the bound the others are stopped */
    double time_limit;    /* seconds after which every search still running is stopped;
                             0 or less: none */
    veldrim_poll_fn poll; /* may be null */
    void* user;           /* passed to poll */
} veldrim_many_options;

/* The most searches one call of veldrim_search_many takes, and the most threads
 * it may be asked for: each thread takes a few hundred kilobytes of its own. */
#define VELDRIM_MAX_SEARCHES 1000000
#define VELDRIM_MAX_THREADS 1024

/* count searches of (v, b, u), the k-th seeded with seeds[k], on threads of this
 * process. Each search that runs to its own end gives exactly the outcome and
 * matrix of veldrim_search with its seed. outcomes receives count entries in the
 * order of seeds; *best the index of the best: the lowest q, then the lowest
 * best_sweep, then the lowest seed, among the searches that ran a sweep or met
 * the bound at the start (0 when none ran); best_cells (may be null) its matrix
 * (the starting matrix when none ran).
 * options may be null for the defaults. count must be from 1 to
 * VELDRIM_MAX_SEARCHES. */
int32_t veldrim_search_many(int32_t v, int32_t b, int32_t u, int32_t niter, const uint32_t* seeds,
                            int32_t count, const veldrim_many_options* options,
                            veldrim_outcome* outcomes, int32_t* best, int32_t* best_cells,
                            veldrim_error* error);

/* The processors this process may run on (as nproc counts them), at least 1. */
int32_t veldrim_processors(void);

/* One plot of a field book. */
typedef struct veldrim_plot {
    int32_t plot;      /* 100 * block + its place in the block: 101, 102, ... */
    int32_t block;     /* the block in the field's order, from 1 */
    int32_t treatment; /* the treatment: the matrix row, from 1 */
    int32_t column;    /* the matrix column the block is, from 1 */
} veldrim_plot;

/* The field book of a v x b design: one plot per one of cells, block after
 * block. Systematic when randomise is 0 (blocks in column order, treatments
 * ascending), else randomised by seed (blocks in a random order, and the plots
 * of each block in a random order), the plan that veldrim-report --randomise SEED
 * gives. plots has room for at least the number of ones (v * b always
 * suffices); *count receives how many were written. */
int32_t veldrim_field_book(const int32_t* cells, int32_t v, int32_t b, int32_t randomise,
                           uint32_t seed, veldrim_plot* plots, int32_t* count,
                           veldrim_error* error);

#ifdef __cplusplus
}
#endif

#endif /* VELDRIM_H */
