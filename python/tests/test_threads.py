"""Searches side by side: on Python threads, without the interpreter's lock, and
many seeds in one call on the library's threads."""

import threading
import time

import numpy as np
import pytest

import veldrim


def on_threads(calls):
    """Runs each call on a thread of its own, all started together; returns their
    results and each call's (start, end) on the monotonic clock."""
    results = [None] * len(calls)
    spans = [None] * len(calls)
    start = threading.Barrier(len(calls))

    def run(k):
        start.wait()
        began = time.perf_counter()
        results[k] = calls[k]()
        spans[k] = (began, time.perf_counter())

    threads = [threading.Thread(target=run, args=(k,)) for k in range(len(calls))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return results, spans


def test_two_threads_give_the_designs_of_one_at_a_time():
    shapes = [(75, 100, 3750, 600, 7), (75, 100, 3750, 600, 8)]
    alone = [veldrim.search(v, b, u, n, seed=s) for v, b, u, n, s in shapes]
    together, spans = on_threads([lambda s=s: veldrim.search(*s[:4], seed=s[4]) for s in shapes])
    for one, other in zip(alone, together):
        np.testing.assert_array_equal(one.incidence, other.incidence)
        assert (one.q, one.sweeps, one.minima, one.best_sweep) == \
               (other.q, other.sweeps, other.minima, other.best_sweep)
    # A search that held the interpreter's lock would keep the other from starting
    # until it returned: the two calls' spans would not overlap at all.
    overlap = min(end for _, end in spans) - max(began for began, _ in spans)
    assert overlap > 0.5 * min(end - began for began, end in spans), spans


def test_a_thread_with_progress_beside_one_without():
    seen = []
    calls = [lambda: veldrim.search(31, 31, 186, 200, seed=3, progress=seen.append),
             lambda: veldrim.search(31, 31, 186, 200, seed=4)]
    together, _ = on_threads(calls)
    for design, seed in zip(together, (3, 4)):
        np.testing.assert_array_equal(design.incidence,
                                      veldrim.search(31, 31, 186, 200, seed=seed).incidence)
    assert len(seen) == together[0].sweeps


def best_of(outcomes):
    """The best as search_many defines it, among the searches that ran."""
    ran = [o for o in outcomes if o.ending != "not_started"]
    return min(ran, key=lambda o: (o.q, o.best_sweep, o.seed))


def same_outcome(outcome, design):
    return (outcome.seed, outcome.q, outcome.q_star, outcome.optimal, outcome.sweeps,
            outcome.minima, outcome.best_sweep, outcome.ending) == \
           (design.seed, design.q, design.q_star, design.optimal, design.sweeps,
            design.minima, design.best_sweep, design.ending)


@pytest.mark.parametrize("threads", [1, 2, None])
def test_each_seed_gives_its_own_search(threads):
    seeds = [9, 1, 5, 2, 8, 3, 7]
    batch = veldrim.search_many(11, 11, 55, 40, seeds=seeds, threads=threads, all=True)
    assert [o.seed for o in batch.outcomes] == seeds
    for outcome in batch.outcomes:
        assert same_outcome(outcome, veldrim.search(11, 11, 55, 40, seed=outcome.seed)), outcome
    best = best_of(batch.outcomes)
    assert batch.outcomes[batch.best_index] is not None and \
        batch.outcomes[batch.best_index].seed == best.seed
    alone = veldrim.search(11, 11, 55, 40, seed=best.seed)
    np.testing.assert_array_equal(batch.best.incidence, alone.incidence)
    assert same_outcome(batch.best, alone)


def test_once_one_meets_the_bound_the_others_stop():
    seeds = list(range(1, 13))
    batch = veldrim.search_many(31, 31, 186, 100000, seeds=seeds, threads=4)
    assert batch.best.optimal
    for outcome in batch.outcomes:
        if outcome.ending == "stopped":
            # Stopped before its next sweep: the search with the sweeps it ran as budget.
            alone = veldrim.search(31, 31, 186, outcome.sweeps, seed=outcome.seed)
            assert (alone.q, alone.sweeps, alone.minima) == \
                   (outcome.q, outcome.sweeps, outcome.minima)
        elif outcome.ending != "not_started":
            assert same_outcome(outcome, veldrim.search(31, 31, 186, 100000, seed=outcome.seed))


def test_the_time_limit_stops_every_search():
    batch = veldrim.search_many(75, 100, 3750, 10**8, runs=2, threads=2, time=0.3)
    assert [o.ending for o in batch.outcomes] == ["stopped", "stopped"]
    for outcome in batch.outcomes:
        alone = veldrim.search(75, 100, 3750, outcome.sweeps, seed=outcome.seed)
        assert (alone.q, alone.minima) == (outcome.q, outcome.minima)


def test_runs_draws_distinct_seeds():
    batch = veldrim.search_many(7, 7, 21, 100, runs=20, all=True)
    # Seeds 2^31 apart are one search: drawn seeds stand below 2^31.
    assert all(o.seed < 2**31 for o in batch.outcomes)
    assert len({o.seed for o in batch.outcomes}) == 20
    assert all(o.optimal for o in batch.outcomes)


@pytest.mark.parametrize("case, kwargs, error, message", [
    ("seeds and runs", dict(seeds=[1], runs=1), TypeError, "either seeds or runs"),
    ("neither seeds nor runs", {}, TypeError, "either seeds or runs"),
    ("no seeds", dict(seeds=[]), ValueError, ""),
    ("a seed below 0", dict(seeds=[1, -1]), ValueError, r"seeds\[1\] must be from 0"),
    ("runs of none", dict(runs=0), ValueError, "runs must be from 1"),
    ("a time of none", dict(seeds=[1], time=0), ValueError, "time must be"),
    ("a time that is no number", dict(seeds=[1], time=float("nan")), ValueError, "time must be"),
    ("a seed that is text", dict(seeds=["1"]), TypeError, ""),
], ids=lambda x: x if isinstance(x, str) and " " in x else "")
def test_refused_batches(case, kwargs, error, message):
    with pytest.raises(error, match=message):
        veldrim.search_many(7, 7, 21, 10, **kwargs)


def test_a_refused_size_in_a_batch():
    with pytest.raises(ValueError, match="^b must be from 1 to 100, not 0$"):
        veldrim.search_many(7, 0, 21, 10, seeds=[1])
