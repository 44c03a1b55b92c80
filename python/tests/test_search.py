"""The module on its own: the bound, one search and its design, progress, and the
arguments it refuses."""

import math

import numpy as np
import pytest

import veldrim

# A search seeded with 1 on 7 7 21 meets the bound in its first sweep with these rows.
SEVEN_SEVEN_ROWS = [
    [0, 1, 1, 0, 0, 1, 0],
    [1, 1, 0, 1, 0, 0, 0],
    [1, 0, 1, 0, 1, 0, 0],
    [0, 0, 0, 1, 1, 1, 0],
    [0, 1, 0, 0, 1, 0, 1],
    [1, 0, 0, 0, 0, 1, 1],
    [0, 0, 1, 1, 0, 0, 1],
]


def q_of(incidence):
    """Q from scratch: the sum over all pairs of rows of C(concurrence, 2)."""
    lam = incidence.astype(np.int64) @ incidence.T.astype(np.int64)
    v = incidence.shape[0]
    return sum(math.comb(int(lam[k, l]), 2) for k in range(v) for l in range(k + 1, v))


def check_design(design, v, b, u):
    """Everything a design says of itself holds of its matrix."""
    m = design.incidence
    assert m.shape == (v, b) and m.dtype == np.int32
    assert set(np.unique(m)) <= {0, 1} and int(m.sum()) == u
    bound = veldrim.bound(v, b, u)
    rows, cols = m.sum(axis=1), m.sum(axis=0)
    assert sorted(rows) == sorted([bound.row_floor] * (v - bound.row_extra) +
                                  [bound.row_floor + 1] * bound.row_extra)
    assert sorted(cols) == sorted([bound.col_floor] * (b - bound.col_extra) +
                                  [bound.col_floor + 1] * bound.col_extra)
    assert design.q == q_of(m) and design.q >= design.q_star == bound.q_star
    assert design.optimal == (design.q == design.q_star)
    np.testing.assert_array_equal(design.concurrences, m @ m.T)
    assert design.blocks == [[i + 1 for i in range(v) if m[i, j]] for j in range(b)]
    assert (design.v, design.b, design.u) == (v, b, u)


# (v, b, u): row floor and extra, column floor and extra, concurrence floor and extra, Q*.
BOUNDS = [
    ((7, 7, 21), (3, 0, 3, 0, 1, 0, 0)),
    ((11, 11, 55), (5, 0, 5, 0, 2, 0, 55)),
    ((5, 3, 9), (1, 4, 3, 0, 0, 9, 0)),
    ((2, 1, 0), (0, 0, 0, 0, 0, 0, 0)),
    ((75, 100, 3750), (50, 0, 37, 50, 24, 1850, 810300)),
]


@pytest.mark.parametrize("shape, expected", BOUNDS)
def test_bound(shape, expected):
    x = veldrim.bound(*shape)
    assert (x.row_floor, x.row_extra, x.col_floor, x.col_extra, x.concurrence_floor,
            x.concurrence_extra, x.q_star) == expected
    assert f"q_star={expected[-1]})" in repr(x)


def test_the_seeded_search_of_seven_by_seven():
    design = veldrim.search(7, 7, 21, 1000, seed=1)
    assert design.incidence.tolist() == SEVEN_SEVEN_ROWS
    assert (design.seed, design.q, design.q_star, design.optimal) == (1, 0, 0, True)
    assert (design.sweeps, design.minima, design.best_sweep, design.ending) == (1, 1, 1, "bound_met")
    assert design.niter == 1000
    check_design(design, 7, 7, 21)


@pytest.mark.parametrize("v, b, u, niter, seed", [
    (11, 11, 55, 60, 3),
    (5, 3, 9, 3, 1),           # a local minimum above the bound: every sweep a minimum
    (25, 30, 150, 40, 7),
    (75, 100, 3750, 2, 11),    # full size
    (2, 1, 1, 5, 0),
    (10, 15, 0, 10, 2),        # no ones
    (3, 20, 60, 10, 4),        # every cell one
    (13, 13, 52, 100, 4294967295),
])
def test_a_design_is_what_it_says(v, b, u, niter, seed):
    design = veldrim.search(v, b, u, niter, seed=seed)
    check_design(design, v, b, u)
    assert design.seed == seed and 0 <= design.sweeps <= max(niter, 0)
    assert design.ending == ("bound_met" if design.optimal else "budget_spent")
    assert design.ending != "budget_spent" or design.sweeps == niter
    assert 0 <= design.best_sweep <= design.sweeps and design.minima <= design.sweeps
    again = veldrim.search(v, b, u, niter, seed=seed)
    np.testing.assert_array_equal(again.incidence, design.incidence)


@pytest.mark.parametrize("niter", [0, -1, -2147483648])
def test_no_budget_runs_no_sweep(niter):
    design = veldrim.search(11, 11, 55, niter, seed=3)
    assert (design.sweeps, design.minima, design.best_sweep, design.ending) == (0, 0, 0,
                                                                                "budget_spent")
    check_design(design, 11, 11, 55)
    # The starting matrix does not depend on the seed.
    np.testing.assert_array_equal(design.incidence,
                                  veldrim.search(11, 11, 55, niter, seed=4).incidence)


def test_a_start_that_meets_the_bound_runs_no_sweep():
    design = veldrim.search(2, 1, 0, 100, seed=1)
    assert (design.sweeps, design.ending, design.optimal) == (0, "bound_met", True)


def test_a_drawn_seed_is_recorded_and_repeats_the_search():
    first = veldrim.search(25, 30, 150, 30)
    second = veldrim.search(25, 30, 150, 30)
    assert first.seed != second.seed  # one in 2**32 to fail by chance
    again = veldrim.search(25, 30, 150, 30, seed=first.seed)
    np.testing.assert_array_equal(again.incidence, first.incidence)
    assert (again.q, again.sweeps) == (first.q, first.sweeps)


def test_the_design_is_read_only():
    design = veldrim.search(7, 7, 21, 10, seed=1)
    with pytest.raises(ValueError):
        design.incidence[0, 0] = 1
    with pytest.raises(ValueError):
        design.concurrences[0, 0] = 1
    with pytest.raises(AttributeError):
        design.q = 3


def test_progress_sees_every_sweep_and_can_stop_the_search():
    seen = []
    design = veldrim.search(11, 11, 55, 60, seed=3, progress=seen.append)
    assert [p.it for p in seen] == list(range(1, design.sweeps + 1))
    assert (seen[-1].nmins, seen[-1].best_q) == (design.minima, design.q)
    assert all(a.best_q >= b.best_q for a, b in zip(seen, seen[1:]))
    assert seen[0].q == 59 and seen[0].best_q == 110   # a lower Q, not yet recorded
    assert repr(seen[0]) == "Progress(it=1, updts=20, nmins=0, q=59, best_q=110)"

    stopped = veldrim.search(11, 11, 55, 60, seed=3, progress=lambda p: p.it == 5)
    assert (stopped.ending, stopped.sweeps) == ("stopped", 5)
    # A stopped search is the search with the sweeps it ran as its budget.
    budget = veldrim.search(11, 11, 55, 5, seed=3)
    np.testing.assert_array_equal(stopped.incidence, budget.incidence)
    assert stopped.q == budget.q


def test_what_progress_raises_comes_out_with_the_design():
    def fails(p):
        if p.it == 4:
            raise LookupError("from the callable")

    with pytest.raises(LookupError, match="from the callable") as raised:
        veldrim.search(11, 11, 55, 60, seed=3, progress=fails)
    design = raised.value.design
    assert (design.ending, design.sweeps) == ("stopped", 4)
    np.testing.assert_array_equal(design.incidence,
                                  veldrim.search(11, 11, 55, 4, seed=3).incidence)


# Sizes the library refuses, each with the argument named and the value given.
REFUSED = [
    ("v below its range", (1, 7, 7, 10), r"^v must be from 2 to 75, not 1$"),
    ("v above its range", (76, 7, 7, 10), r"^v must be from 2 to 75, not 76$"),
    ("b below its range", (7, 0, 0, 10), r"^b must be from 1 to 100, not 0$"),
    ("b above its range", (7, 101, 7, 10), r"^b must be from 1 to 100, not 101$"),
    ("u below its range", (7, 7, -1, 10), r"^u must be from 0 to v \* b = 49, not -1$"),
    ("u above its range", (7, 7, 50, 10), r"^u must be from 0 to v \* b = 49, not 50$"),
    ("v beyond 32 bits", (2**40, 7, 7, 10), r"^v is outside its range \(1099511627776\)$"),
    ("niter beyond 32 bits", (7, 7, 21, 2**31), r"^niter must be .*, not 2147483648$"),
]


@pytest.mark.parametrize("case, args, message", REFUSED, ids=[c[0] for c in REFUSED])
def test_refused_sizes(case, args, message):
    with pytest.raises(ValueError, match=message):
        veldrim.search(*args, seed=1)
    if "niter" not in case:
        with pytest.raises(ValueError, match=message):
            veldrim.bound(*args[:3])


@pytest.mark.parametrize("case, call", [
    ("a float for v", lambda: veldrim.search(7.0, 7, 21, 10)),
    ("text for niter", lambda: veldrim.search(7, 7, 21, "10")),
    ("a float seed", lambda: veldrim.search(7, 7, 21, 10, seed=1.5)),
    ("a progress that cannot be called", lambda: veldrim.search(7, 7, 21, 10, progress=3)),
    ("a missing argument", lambda: veldrim.bound(7, 7)),
], ids=lambda x: x if isinstance(x, str) else "")
def test_wrong_types(case, call):
    with pytest.raises(TypeError):
        call()


@pytest.mark.parametrize("seed", [-1, 2**32])
def test_seeds_outside_32_bits(seed):
    with pytest.raises(ValueError, match=f"seed must be from 0 to 4294967295, not {seed}"):
        veldrim.search(7, 7, 21, 10, seed=seed)


def test_numpy_integers_are_integers():
    design = veldrim.search(np.int64(7), np.int32(7), np.uint8(21), np.int16(10), seed=np.uint32(1))
    assert design.incidence.tolist() == SEVEN_SEVEN_ROWS


def test_repr_and_text():
    design = veldrim.search(7, 7, 21, 1000, seed=1)
    assert repr(design) == ("Design(v=7, b=7, u=21, seed=1, q=0, q_star=0, optimal=True, "
                            "sweeps=1, ending='bound_met')")
    lines = str(design).split("\n")
    assert lines[0] == ("7 x 7 design with 21 ones, seed 1: Q = 0, Q* = 0, optimal; "
                        "the bound met after 1 sweep")
    assert lines[1:] == [" " + " ".join(str(c) for c in row) for row in SEVEN_SEVEN_ROWS]
    assert str(veldrim.search(5, 3, 9, 3, seed=1)).split("\n")[0].endswith(
        ": Q = 1, Q* = 0; 3 sweeps, the budget spent")


def test_systematic_field_book():
    design = veldrim.search(11, 11, 55, 60, seed=3)
    book = design.field_book()
    assert book.dtype.names == ("plot", "block", "treatment", "column")
    assert len(book) == 55
    expected = [(100 * (j + 1) + p + 1, j + 1, t, j + 1)
                for j, block in enumerate(design.blocks) for p, t in enumerate(block)]
    assert [tuple(int(x) for x in row) for row in book] == expected


@pytest.mark.parametrize("seed", [0, 1, 12345, 4294967295])
def test_randomised_field_book_keeps_the_design(seed):
    design = veldrim.search(25, 30, 150, 20, seed=5)
    book = design.field_book(randomise=seed)
    assert list(book["block"]) == sorted(book["block"])
    assert list(book["plot"] // 100) == list(book["block"])
    assert len(set(book["plot"])) == len(book) == 150
    for j in range(1, 31):
        in_column = book[book["column"] == j]
        assert sorted(in_column["treatment"]) == design.blocks[j - 1]
        assert len(set(in_column["block"])) == 1
    assert [tuple(r) for r in design.field_book(randomise=seed)] == [tuple(r) for r in book]
    other = design.field_book(randomise=(seed + 1) % 2**32)
    assert [tuple(r) for r in other] != [tuple(r) for r in book]


def test_randomise_outside_32_bits():
    design = veldrim.search(7, 7, 21, 10, seed=1)
    with pytest.raises(ValueError, match="randomise must be a seed from 0 to 4294967295"):
        design.field_book(randomise=-1)
