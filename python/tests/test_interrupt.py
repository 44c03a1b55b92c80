"""Ctrl-C in a search: SIGINT sent to a child Python process in the middle of a
search that would run for minutes stops it, raises KeyboardInterrupt, and the
best design so far comes with the exception."""

import json
import signal
import time

import numpy as np
import pytest

import veldrim
from conftest import TEST_LIMIT, python_child

# A child that says when it starts searching (a full-size search of a million
# sweeps, some four minutes), and then prints what the exception carried.
CHILD = """
import json, sys, veldrim
print("searching", flush=True)
try:
    {call}
except KeyboardInterrupt as stop:
    design = {design}
    print(json.dumps(dict(seed=design.seed, sweeps=design.sweeps, q=design.q,
                          ending=design.ending, cells=design.incidence.tolist())))
    sys.exit(0)
sys.exit("the search ended without an interrupt")
"""

CALLS = {
    "unwatched": ("veldrim.search(75, 100, 3750, 10**6, seed=5)", "stop.design"),
    "with progress": ("veldrim.search(75, 100, 3750, 10**6, seed=5, progress=lambda p: None)",
                      "stop.design"),
    "many": ("veldrim.search_many(75, 100, 3750, 10**6, seeds=[5, 6], threads=2)",
             "stop.batch.best"),
}


def interrupted(code):
    """Runs code in a child, interrupts it once it searches, and returns its output."""
    child = python_child(code)
    try:
        assert child.stdout.readline() == "searching\n", child.stderr.read()
        time.sleep(0.5)
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=TEST_LIMIT / 2)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    return child.returncode, out, err


@pytest.mark.parametrize("name", CALLS)
def test_ctrl_c_stops_the_search_and_keeps_its_design(name):
    call, design = CALLS[name]
    status, out, err = interrupted(CHILD.format(call=call, design=design))
    assert status == 0, err
    got = json.loads(out)
    assert got["ending"] == "stopped" and 0 < got["sweeps"] < 10**6
    # The design is the search's best after the sweeps it ran: the same search with
    # that budget gives it again.
    again = veldrim.search(75, 100, 3750, got["sweeps"], seed=got["seed"])
    assert again.q == got["q"]
    np.testing.assert_array_equal(again.incidence, np.array(got["cells"]))


def test_an_uncaught_ctrl_c_ends_python_as_ctrl_c_does():
    status, _, err = interrupted(
        'import veldrim\nprint("searching", flush=True)\n'
        'veldrim.search(75, 100, 3750, 10**6, seed=5)\n')
    assert status == -signal.SIGINT, err
    assert "KeyboardInterrupt" in err


def test_a_handler_of_the_callers_own_runs_and_what_it_raises_stops_the_search():
    code = """
import json, signal, sys, veldrim
class Enough(Exception):
    pass
def enough(number, frame):
    raise Enough()
signal.signal(signal.SIGINT, enough)
print("searching", flush=True)
try:
    veldrim.search(75, 100, 3750, 10**6, seed=5)
except Enough as stop:
    print(json.dumps(dict(sweeps=stop.design.sweeps, ending=stop.design.ending)))
"""
    status, out, err = interrupted(code)
    assert status == 0, err
    got = json.loads(out)
    assert got["ending"] == "stopped" and 0 < got["sweeps"] < 10**6


def test_a_search_after_an_interrupt_is_whole():
    code = CHILD.format(call="veldrim.search(75, 100, 3750, 10**6, seed=5)",
                        design="veldrim.search(11, 11, 55, 60, seed=3)")
    status, out, err = interrupted(code)
    assert status == 0, err
    got = json.loads(out)
    assert (got["sweeps"], got["q"], got["ending"]) == (17, 55, "bound_met")
