"""The module against the built program: a search with seed S gives the program's
design when the program's clock reads second S, sweep for sweep, and the field
book is veldrim-report's."""

import csv
import io
import random
import subprocess

import numpy as np
import pytest

import veldrim

# (v, b, u, niter, seed): designs met at once, after restarts, never (a local
# minimum above the bound), full size (both sweep paths' widths), the edges of
# the sizes, budgets of none, and seeds at both ends of 32 bits.
CASES = [
    (7, 7, 21, 1000, 1),
    (11, 11, 55, 60, 3),
    (13, 13, 52, 100, 870290414),
    (5, 3, 9, 3, 1),
    (25, 30, 150, 300, 2),
    (31, 31, 186, 200, 3),
    (75, 100, 3750, 3, 1),
    (75, 100, 3750, 2, 4294967295),
    (2, 1, 1, 5, 0),
    (10, 15, 0, 10, 2),
    (3, 20, 60, 10, 4),
    (7, 7, 21, 0, 5),
    (7, 7, 21, -3, 5),
    (40, 64, 960, 20, 86399),
    (33, 65, 700, 20, 86400),
]


def random_cases(count):
    """Shapes drawn over the whole range of the sizes, with small budgets."""
    draw = random.Random(20270104)
    cases = []
    for _ in range(count):
        v, b = draw.randint(2, 75), draw.randint(1, 100)
        u = draw.randint(0, v * b)
        cases.append((v, b, u, draw.randint(1, 12), draw.randint(0, 2**32 - 1)))
    return cases


def compare_with_program(run_program, v, b, u, niter, seed):
    ran = run_program(v, b, u, niter, seed)
    seen = []
    design = veldrim.search(v, b, u, niter, seed=seed, progress=seen.append)
    case = f"{v} {b} {u} {niter} with seed {seed}"
    lines = [(p.it, p.updts, p.nmins, p.q, p.best_q) for p in seen]
    for k, (mine, theirs) in enumerate(zip(lines, ran.progress)):
        assert mine == theirs, f"{case}: sweep {k + 1} is {mine} here, {theirs} in the program"
    assert len(lines) == len(ran.progress), f"{case}: {len(lines)} sweeps, the program's " \
                                            f"{len(ran.progress)}"
    for i, (mine, theirs) in enumerate(zip(design.incidence.tolist(), ran.cells)):
        assert mine == theirs, f"{case}: row {i + 1} is {mine} here, {theirs} in the program"
    assert design.q_star == ran.q_star and design.optimal == ran.optimal, case
    sweeps = ran.progress[-1][0] if ran.progress else 0
    minima = ran.progress[-1][2] if ran.progress else 0
    assert (design.sweeps, design.minima) == (sweeps, minima), case
    assert design.ending == ("bound_met" if ran.optimal else "budget_spent"), case
    # Without progress the search runs unlocked and unwatched: still the same design.
    quiet = veldrim.search(v, b, u, niter, seed=seed)
    np.testing.assert_array_equal(quiet.incidence, design.incidence, err_msg=case)
    return design, ran


@pytest.mark.parametrize("v, b, u, niter, seed", CASES)
def test_the_programs_design(run_program, v, b, u, niter, seed):
    design, ran = compare_with_program(run_program, v, b, u, niter, seed)
    if ran.progress:
        assert design.q == ran.progress[-1][4]


def test_the_programs_designs_on_random_shapes(run_program):
    for case in random_cases(40):
        compare_with_program(run_program, *case)


def fieldbook_csv(report, output, *options):
    done = subprocess.run([report, "--csv", "fieldbook", *options], input=output,
                          capture_output=True, text=True, timeout=30, check=False)
    assert done.returncode == 0, done.stderr
    return list(csv.DictReader(io.StringIO(done.stdout)))


def report_randomises(report):
    done = subprocess.run([report, "--help"], capture_output=True, text=True, timeout=30,
                          check=False)
    return "--randomise" in done.stdout


@pytest.mark.parametrize("v, b, u, niter, seed", [(11, 11, 55, 60, 3), (25, 30, 150, 50, 2),
                                                  (5, 3, 9, 3, 1)])
def test_the_field_book_is_veldrim_reports(run_program, report, v, b, u, niter, seed):
    ran = run_program(v, b, u, niter, seed)
    design = veldrim.search(v, b, u, niter, seed=seed)
    plans = [(None, ())]
    if report_randomises(report):
        plans += [(s, ("--randomise", str(s))) for s in (1, 2024, 4294967295)]
    for randomise, options in plans:
        theirs = fieldbook_csv(report, ran.output, *options)
        mine = design.field_book(randomise=randomise)
        assert len(mine) == len(theirs) == u
        for k, (row, plot) in enumerate(zip(theirs, mine)):
            where = f"plot {k + 1} of {v} {b} {u} (randomise {randomise})"
            for name, value in row.items():
                if name == "seed":
                    assert int(value) == randomise, where
                elif name == "plot" and randomise is None:
                    # The systematic plan numbers a plot by its place in its block.
                    assert int(value) == plot["plot"] % 100, where
                else:
                    assert int(value) == plot[name], f"{where}: {name}"
