"""What the module's tests share: a time limit on each test, the built program and
veldrim-report (named by VELDRIM_PROGRAM and VELDRIM_REPORT, as the build's test
run names them), and the program run with its clock fixed at a seed's second."""

import faulthandler
import glob
import os
import re
import subprocess
import sys
import time
from dataclasses import dataclass

import pytest

# Seconds any one test may take: a hang ends the whole run with every thread's
# traceback, which names the test, instead of holding it until the run's own limit.
TEST_LIMIT = 30


@pytest.fixture(autouse=True)
def time_limit():
    faulthandler.dump_traceback_later(TEST_LIMIT, exit=True)
    yield
    faulthandler.cancel_dump_traceback_later()


def _built(variable, what):
    path = os.environ.get(variable)
    if not path or not os.access(path, os.X_OK):
        pytest.skip(f"{what} is not given ({variable} names the built one)")
    return path


@pytest.fixture(scope="session")
def program():
    return _built("VELDRIM_PROGRAM", "the program")


@pytest.fixture(scope="session")
def report():
    return _built("VELDRIM_REPORT", "veldrim-report")


@pytest.fixture(scope="session")
def libfaketime():
    for pattern in ("/usr/lib/*/faketime/libfaketime.so.1", "/usr/lib/faketime/libfaketime.so.1",
                    "/usr/local/lib/faketime/libfaketime.so.1"):
        found = sorted(glob.glob(pattern))
        if found:
            return found[0]
    pytest.skip("libfaketime is not installed (Debian: apt-get install faketime)")
    return None


@dataclass
class ProgramRun:
    """A whole run of the program, read back: its progress lines as (it, updts,
    nmins, Q, bestQ) and the cells of its report."""

    output: str
    progress: list
    q_star: int
    cells: list
    optimal: bool


PROGRESS = re.compile(r"it= *(\d+), updts= *(\d+), nmins= *(\d+), Q= *(\d+), bestQ= *(\d+), "
                      r"Q\*= *(\d+)$")


def read_run(output, v, b):
    """The run's progress lines and report, by the program's printed layout."""
    lines = output.split("\n")
    at = next(i for i, line in enumerate(lines) if line.startswith("diss("))
    q_star = int(lines[at].rsplit(" ", 1)[1])
    at += 1
    progress = []
    while PROGRESS.match(lines[at]):
        progress.append(tuple(int(x) for x in PROGRESS.match(lines[at]).groups()[:5]))
        at += 1
    assert lines[at] == "", f"no empty line before the report: {lines[at]!r}"
    rows = lines[at + 1:at + 1 + v]
    cells = [[int(row[2 * j:2 * j + 2]) for j in range(b)] for row in rows]
    return ProgramRun(output, progress, q_star, cells, " OPTIMAL" in lines)


@pytest.fixture(scope="session")
def run_program(program, libfaketime):
    """Runs the program on (v, b, u, niter) with its clock stopped at second seed."""

    def run(v, b, u, niter, seed):
        clock = time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(seed))
        environment = dict(os.environ, LD_PRELOAD=libfaketime, FAKETIME=clock, TZ="UTC0",
                           FAKETIME_DONT_FAKE_MONOTONIC="1")
        done = subprocess.run([program], input=f"{v} {b} {u} {niter}\n\n", capture_output=True,
                              text=True, env=environment, timeout=TEST_LIMIT, check=False)
        assert done.returncode == 0, f"the program on {v} {b} {u} {niter} (seed {seed}) ended " \
                                     f"with {done.returncode}: {done.stderr}"
        return read_run(done.stdout, v, b)

    return run


def python_child(code, **kwargs):
    """A child process of this interpreter, with this process's module path, running code."""
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p))
    return subprocess.Popen([sys.executable, "-c", code], env=environment, text=True,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)
