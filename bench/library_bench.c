/* make library-bench's measuring program, a C program on libveldrim as a user
 * writes one (bench/library_scaling.sh runs it):
 *   library_bench rate K SECONDS SEED
 *     K full-size searches (75 100 3750, seeded SEED to SEED + K - 1, no budget
 *     to speak of) on K threads of this process, all stopped after SECONDS:
 *     prints the sweeps they ran in all, the seconds the call took and the
 *     processor seconds this process used in it.
 *   library_bench first V B U K SEED
 *     K searches of (V, B, U) seeded SEED to SEED + K - 1 on K threads, the
 *     others stopped once one meets the bound (or all after 120 s): prints the
 *     call's seconds, the winner's seed, the seconds the winner's search takes
 *     alone, 1 when it met the bound, and the winner's own seconds in a crowd:
 *     the same K searches run again, each on a thread of its own started here
 *     with veldrim_search, the others stopped by their callbacks once one meets
 *     the bound, timed from the search's own start to its end.
 *   library_bench fixed SWEEPS REPEATS
 *     one full-size search of SWEEPS sweeps from seed 1, REPEATS times: prints
 *     the seconds of each. */
#define _POSIX_C_SOURCE 200809L /* clock_gettime */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include "veldrim.h"

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* The processor seconds (user and system) this process has used. */
static double processorSeconds(void) {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (double)(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           (double)(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

static int failed(int32_t code, const veldrim_error* error) {
    fprintf(stderr, "library_bench: %s\n", code == VELDRIM_OK ? "?" : error->message);
    return 1;
}

static int rate(int32_t k, double seconds, uint32_t seed) {
    uint32_t seeds[1024];
    veldrim_outcome outcomes[1024];
    veldrim_many_options options;
    veldrim_error error;
    int32_t best = 0;
    int64_t sweeps = 0;
    int32_t i;
    double start, took, used;
    int32_t code;
    if (k < 1 || k > 1024) return 2;
    for (i = 0; i < k; ++i) seeds[i] = seed + (uint32_t)i;
    memset(&options, 0, sizeof options);
    options.threads = k;
    options.run_all = 1;
    options.time_limit = seconds;
    used = processorSeconds();
    start = now();
    code = veldrim_search_many(75, 100, 3750, INT32_MAX, seeds, k, &options, outcomes, &best, NULL,
                               &error);
    took = now() - start;
    used = processorSeconds() - used;
    if (code != VELDRIM_OK) return failed(code, &error);
    for (i = 0; i < k; ++i) sweeps += outcomes[i].sweeps;
    printf("%lld %.6f %.6f\n", (long long)sweeps, took, used);
    return 0;
}

/* The crowd: one search per thread, stopped by its callback once any has met
 * the bound; the first to meet it records its own seconds. */
typedef struct {
    int32_t v, b, u;
    uint32_t seed;
    int* met;         /* set once one has met the bound */
    double* ownTime;  /* the first one's own seconds */
    pthread_mutex_t* lock;
} CrowdSearch;

static int32_t stopOnceMet(const veldrim_progress* progress, void* user) {
    const CrowdSearch* c = (const CrowdSearch*)user;
    (void)progress;
    return __atomic_load_n(c->met, __ATOMIC_RELAXED);
}

static void* crowdSearch(void* user) {
    CrowdSearch* c = (CrowdSearch*)user;
    veldrim_outcome o;
    const double start = now();
    veldrim_search(c->v, c->b, c->u, INT32_MAX, c->seed, stopOnceMet, c, NULL, &o, NULL);
    if (o.optimal != 0) {
        const double took = now() - start;
        pthread_mutex_lock(c->lock);
        if (__atomic_load_n(c->met, __ATOMIC_RELAXED) == 0) {
            *c->ownTime = took;
            __atomic_store_n(c->met, 1, __ATOMIC_RELAXED);
        }
        pthread_mutex_unlock(c->lock);
    }
    return NULL;
}

static double crowd(int32_t v, int32_t b, int32_t u, int32_t k, uint32_t seed) {
    static pthread_t threads[1024];
    static CrowdSearch searches[1024];
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    int met = 0;
    double ownTime = -1;
    int32_t i;
    for (i = 0; i < k; ++i) {
        CrowdSearch c = {v, b, u, seed + (uint32_t)i, &met, &ownTime, &lock};
        searches[i] = c;
        pthread_create(&threads[i], NULL, crowdSearch, &searches[i]);
    }
    for (i = 0; i < k; ++i) pthread_join(threads[i], NULL);
    return ownTime;
}

static int first(int32_t v, int32_t b, int32_t u, int32_t k, uint32_t seed) {
    uint32_t seeds[1024];
    veldrim_outcome outcomes[1024];
    veldrim_outcome alone;
    veldrim_many_options options;
    veldrim_error error;
    int32_t best = 0;
    int32_t i;
    double start, took, aloneTook;
    int32_t code;
    if (k < 1 || k > 1024) return 2;
    for (i = 0; i < k; ++i) seeds[i] = seed + (uint32_t)i;
    memset(&options, 0, sizeof options);
    options.threads = k;
    options.time_limit = 120;
    start = now();
    code = veldrim_search_many(v, b, u, INT32_MAX, seeds, k, &options, outcomes, &best, NULL,
                               &error);
    took = now() - start;
    if (code != VELDRIM_OK) return failed(code, &error);
    start = now();
    code = veldrim_search(v, b, u, INT32_MAX, outcomes[best].seed, NULL, NULL, NULL, &alone,
                          &error);
    aloneTook = now() - start;
    if (code != VELDRIM_OK) return failed(code, &error);
    printf("%.6f %u %.6f %d %.6f\n", took, outcomes[best].seed, aloneTook, outcomes[best].optimal,
           crowd(v, b, u, k, seed));
    return 0;
}

static int fixed(int32_t sweeps, int32_t repeats) {
    int32_t r;
    for (r = 0; r < repeats; ++r) {
        veldrim_outcome o;
        veldrim_error error;
        const double start = now();
        const int32_t code =
            veldrim_search(75, 100, 3750, sweeps, 1, NULL, NULL, NULL, &o, &error);
        if (code != VELDRIM_OK) return failed(code, &error);
        printf("%.6f\n", now() - start);
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 5 && strcmp(argv[1], "rate") == 0) {
        return rate(atoi(argv[2]), atof(argv[3]), (uint32_t)strtoul(argv[4], NULL, 10));
    }
    if (argc == 7 && strcmp(argv[1], "first") == 0) {
        return first(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]),
                     (uint32_t)strtoul(argv[6], NULL, 10));
    }
    if (argc == 4 && strcmp(argv[1], "fixed") == 0) return fixed(atoi(argv[2]), atoi(argv[3]));
    fputs("usage: library_bench rate K SECONDS SEED | first V B U K SEED | fixed SWEEPS REPEATS\n",
          stderr);
    return 2;
}
