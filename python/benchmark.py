#!/usr/bin/env python3
"""The Python module against the program, side by side: the same seeded searches
through veldrim.search and as whole runs of the program, both from one build (so
one compiler and one set of flags).

Usage: python/benchmark.py BUILD [ROUNDS]

BUILD is a build directory that holds the program (BUILD/veldrim) and the module
(BUILD/python/veldrim); run this with the interpreter the module is built for
(BUILD/python/interpreter names it). Each shape of make bench's table runs ROUNDS
times (7 by default) on each side, in turn (the side that goes first alternates),
with the same seed, so that both run the same sweeps; first one run of each side
is checked to give the same sweeps and the same matrix. The program runs as a user
runs it: answers on standard input, output to /dev/null, its clock stopped at the
seed's second by libfaketime, timed as a whole process. The module's search is
timed as the call, in this process, with the module already imported: on
Python's main thread, where it watches for Ctrl-C, and unwatched on another
thread (its cost is the watch's). The times are processor time (user and
system), which another load on a shared machine disturbs less than the wall
time; the ratio of the wall times is shown too. Prints the median of each side
and the median of the rounds' ratios; at full size also the search with a
progress callable (a Python call after every sweep), the search beside another
thread that runs Python code (which holds the interpreter's lock whenever the
search does not), both sides with no sweep (Niter 0), and the instructions each
side runs as callgrind counts them (where valgrind is installed: about half a
minute more).
"""

import glob
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

SEED = 1
# make bench's shapes, each with its budget of sweeps.
SHAPES = [(75, 100, 3750, 2000), (50, 60, 1200, 5000), (30, 40, 400, 15000),
          (10, 15, 45, 200000), (5, 6, 18, 1000000)]


def fail(message):
    sys.exit("benchmark: " + message)


def libfaketime():
    for pattern in ("/usr/lib/*/faketime/libfaketime.so.1", "/usr/lib/faketime/libfaketime.so.1",
                    "/usr/local/lib/faketime/libfaketime.so.1"):
        found = sorted(glob.glob(pattern))
        if found:
            return found[0]
    return fail("libfaketime is not installed (Debian: apt-get install faketime)")


def program_run(program, environment, shape, output):
    """Runs the program on shape; returns its wall and processor time in seconds
    (the processor time is what the children of this process, one at a time, have
    added to their account)."""
    answers = "{} {} {} {}\n\n".format(*shape).encode()
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run([program], input=answers, stdout=output, env=environment, check=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)


def module_run(veldrim, shape, progress=None):
    """The search through the module; returns its wall and processor time in
    seconds (the processor time of this process's threads) and the design."""
    cpu = time.process_time()
    start = time.perf_counter()
    design = veldrim.search(*shape, seed=SEED, progress=progress)
    return (time.perf_counter() - start, time.process_time() - cpu), design


def check_same(program, environment, veldrim, shape):
    """One run of each side: the same sweeps and the same matrix."""
    done = subprocess.run([program], input="{} {} {} {}\n\n".format(*shape), text=True,
                          capture_output=True, env=environment, check=True)
    lines = done.stdout.split("\n")
    last = max(i for i, line in enumerate(lines) if line.startswith("it="))
    sweeps = int(lines[last].split(",")[0][3:])
    v, b = shape[0], shape[1]
    cells = [[int(line[2 * j:2 * j + 2]) for j in range(b)] for line in lines[last + 2:last + 2 + v]]
    _, design = module_run(veldrim, shape)
    if design.sweeps != sweeps or design.incidence.tolist() != cells:
        fail(f"{shape}: the module ran {design.sweeps} sweeps, the program {sweeps}, "
             "or their matrices differ")
    return sweeps


def main():
    if len(sys.argv) not in (2, 3):
        fail("usage: python/benchmark.py BUILD [ROUNDS]")
    build = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) == 3 else 7
    program = os.path.join(build, "veldrim")
    if not os.access(program, os.X_OK):
        fail(f"no program at {program}")
    sys.path.insert(0, os.path.join(build, "python"))
    import veldrim  # pylint: disable=import-outside-toplevel

    clock = time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(SEED))
    environment = dict(os.environ, LD_PRELOAD=libfaketime(), FAKETIME=clock, TZ="UTC0",
                       FAKETIME_DONT_FAKE_MONOTONIC="1")
    cache = os.path.join(build, "CMakeCache.txt")
    compiler = "?"
    if os.path.exists(cache):
        with open(cache, encoding="utf-8") as text:
            for line in text:
                if line.startswith("CMAKE_CXX_COMPILER:"):
                    compiler = os.path.basename(line.strip().split("=", 1)[1])
    name = ""
    if shutil.which("lscpu"):
        described = subprocess.run(["lscpu"], capture_output=True, text=True, check=False)
        for line in described.stdout.splitlines():
            if line.startswith("Model name:"):
                name = line.split(":", 1)[1].strip()
                break
    print(f"build: {build} ({compiler}); processor: {name or 'unknown'}, "
          f"{os.cpu_count()} processors; load average before: "
          f"{' '.join(f'{x:.2f}' for x in os.getloadavg())}")
    print(f"seed {SEED}, {rounds} rounds of each side; processor time, medians")
    print()
    print("| v, b, u x sweeps       | program, ms | module, ms | module / program | (wall time) |"
          " unwatched / module |")
    print("|------------------------|------------:|-----------:|-----------------:|------------:|"
          "-------------------:|")
    with open(os.devnull, "wb") as null:
        for shape in SHAPES:
            sweeps = check_same(program, environment, veldrim, shape)
            times = in_turn({
                "program": lambda: program_run(program, environment, shape, null),
                "module": lambda: module_run(veldrim, shape)[0],
                "unwatched": lambda: on_a_thread(lambda: module_run(veldrim, shape)[0]),
            }, rounds)
            label = "{}, {}, {} x {}".format(*shape[:3], sweeps)
            print(f"| {label:<22} | {median_ms(times['program']):11.1f} | "
                  f"{median_ms(times['module']):10.1f} | "
                  f"{median_ratio(times['module'], times['program']):16.3f} | "
                  f"{median_ratio(times['module'], times['program'], WALL):11.3f} | "
                  f"{median_ratio(times['unwatched'], times['module']):18.3f} |")
        shape = SHAPES[0]
        times = in_turn({
            "program": lambda: program_run(program, environment, shape, null),
            "module": lambda: module_run(veldrim, shape)[0],
            "progress": lambda: module_run(veldrim, shape, progress=lambda p: None)[0],
            "beside": lambda: beside_a_busy_thread(lambda: module_run(veldrim, shape)[0]),
            "program at 0": lambda: program_run(program, environment, shape[:3] + (0,), null),
            "module at 0": lambda: module_run(veldrim, shape[:3] + (0,))[0],
        }, rounds)
    label = "{}, {}, {} x {}".format(*shape)
    print()
    print(f"At {label}, against the module's search as above:")
    print(f"- with progress=lambda p: None: {median_ms(times['progress']):.1f} ms, "
          f"{median_ratio(times['progress'], times['module']):.3f} times as long;")
    print(f"- beside another thread that runs Python code all the while: "
          f"{median_ms(times['beside'], WALL):.1f} ms of wall time, "
          f"{median_ratio(times['beside'], times['module'], WALL):.3f} times as long;")
    print(f"- with Niter 0 (no sweep): program {median_ms(times['program at 0']):.2f} ms, "
          f"module {median_ms(times['module at 0']):.2f} ms.")
    print()
    instructions(build, program, environment, shape)


def instructions(build, program, environment, shape):
    """The instructions that callgrind counts, which no other load changes: the
    program's whole run and its search loop (runSearch), and the module's
    veldrim_search on the main thread (watched) and on another (unwatched)."""
    if shutil.which("valgrind") is None or shutil.which("callgrind_annotate") is None:
        print("Instructions: valgrind is not installed, not counted.")
        return
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "program.%p")
        answers = "{} {} {} {}\n\n".format(*shape)
        # The program under libfaketime: valgrind follows env into it.
        subprocess.run(["valgrind", "--tool=callgrind", "--trace-children=yes",
                        "--callgrind-out-file=" + out, "env"] +
                       [f"{k}={environment[k]}" for k in ("LD_PRELOAD", "FAKETIME", "TZ",
                                                         "FAKETIME_DONT_FAKE_MONOTONIC")] +
                       [program], input=answers, text=True, capture_output=True, check=True)
        profile = max(glob.glob(os.path.join(work, "program.*")), key=os.path.getsize)
        annotated = subprocess.run(["callgrind_annotate", "--inclusive=yes", profile],
                                   capture_output=True, text=True, check=True).stdout
        whole = search = None
        for line in annotated.split("\n"):
            count = line.strip().split(" ", 1)[0].replace(",", "")
            if "PROGRAM TOTALS" in line:
                whole = int(count)
            elif "veldrim::runSearch(" in line and search is None:
                search = int(count)
        counts = {}
        for name, call in (("watched", "veldrim.search({}, {}, {}, {}, seed={})"),
                           ("unwatched", "threading.Thread(target=lambda: veldrim.search("
                                         "{}, {}, {}, {}, seed={})).start()")):
            code = "import threading, veldrim; " + call.format(*shape, SEED)
            done = subprocess.run(["valgrind", "--tool=callgrind", "--toggle-collect=veldrim_search",
                                   "--callgrind-out-file=" + os.path.join(work, name),
                                   sys.executable, "-c", code],
                                  env=dict(os.environ, PYTHONPATH=os.path.join(build, "python")),
                                  capture_output=True, text=True, check=True)
            counts[name] = int(done.stderr.rsplit("Collected :", 1)[1].split()[0])
    label = "{}, {}, {} x {}".format(*shape)
    print(f"Instructions at {label} (callgrind): the program's run {whole:,}, its runSearch "
          f"{search:,}; the module's veldrim_search {counts['watched']:,} "
          f"({counts['watched'] / search:.4f} of runSearch), unwatched {counts['unwatched']:,} "
          f"(the watch: {counts['watched'] - counts['unwatched']:,}).")


def beside_a_busy_thread(call):
    """call() on the main thread while another thread runs Python code."""
    stop = threading.Event()

    def busy():
        n = 0
        while not stop.is_set():
            n += 1

    other = threading.Thread(target=busy)
    other.start()
    try:
        return call()
    finally:
        stop.set()
        other.join()


def on_a_thread(call):
    """call() on a thread other than Python's main one, where no signal is watched."""
    result = []
    worker = threading.Thread(target=lambda: result.append(call()))
    worker.start()
    worker.join()
    return result[0]


def in_turn(sides, rounds):
    """Times each side rounds times, the sides in turn, each round starting with the
    next side; returns each side's times."""
    names = list(sides)
    times = {name: [] for name in names}
    for r in range(rounds):
        for k in range(len(names)):
            name = names[(r + k) % len(names)]
            times[name].append(sides[name]())
    return times


WALL, CPU = 0, 1


def median_ms(times, which=CPU):
    return statistics.median(t[which] for t in times) * 1e3


def median_ratio(these, those, which=CPU):
    """The median of the rounds' ratios."""
    return statistics.median(a[which] / b[which] for a, b in zip(these, those))

if __name__ == "__main__":
    main()
