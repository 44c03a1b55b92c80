#!/usr/bin/env python3
"""veldrim-report on real runs of the built program, read back by other tools.

Usage: report_forms_test.py CASE REPORT SESSION PROGRAM WORK

CASE is one of
  forms        the blocks, each CSV form (through Python's csv module) and the
               JSON (through Python's json module) of a full-size run, against the
               cells of the run's own report, parsed here
  picture      the values the picture draws (gnuplot's table) against the same
               cells and concurrences, the image itself, and the shades of the
               bound's values: two greys, or one where the bound needs every
               concurrence equal, with the value above it red
  picture-edges  one column drawn; no gnuplot, no file left; the input never
               drawn over
  injection    a file name with a newline and system(): nothing runs
  interrupted  a full-size run stopped by SIGINT, as Ctrl-C stops it, its standard
               error in the same file: the report holds
  long-log     a report after more than 100 MB of progress lines, given on a
               pipe: read whole, in less than 8 MiB of memory
REPORT is veldrim-report, SESSION the seeded session (SEED on its command line,
the answers on standard input), PROGRAM the program itself, WORK a directory of
the test's own. Exits 77 (skipped) where gnuplot is missing for the picture.
"""

import csv
import io
import json
import os
import shutil
import signal
import subprocess
import sys
import time

SKIPPED = 77


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def seeded_run(session, answers, seed):
    done = subprocess.run([session, str(seed)], input=answers + "\n\n", capture_output=True,
                          text=True, check=False)
    if done.returncode != 0:
        fail(f"the run {answers} (seed {seed}) ended with status {done.returncode}")
    return done.stdout


def cells_of(output):
    """The v x b cells of the run's last report, read by the printed layout."""
    lines = output.split("\n")
    diss = max(i for i, line in enumerate(lines) if line.startswith("diss("))
    v, b, _ = (int(x) for x in lines[diss][5:lines[diss].index(")")].split(","))
    first = next(i for i in range(diss, len(lines)) if lines[i] == "") + 1
    rows = [[int(line[2 * j:2 * j + 2]) for j in range(b)] for line in lines[first:first + v]]
    if any(x not in (0, 1) for row in rows for x in row):
        fail("the run's report holds a cell other than 0 and 1")
    return rows


def report(report_program, args, text):
    done = subprocess.run([report_program] + args, input=text.encode(), capture_output=True,
                          check=False)
    if done.returncode != 0:
        fail(f"veldrim-report {' '.join(args)} ended with status {done.returncode}: "
             f"{done.stderr.decode()}")
    return done.stdout


def concurrences(rows):
    return [[sum(a * c for a, c in zip(r, s)) for s in rows] for r in rows]


def first_difference(name, got, want):
    """The first place where two tables part, or None."""
    if len(got) != len(want):
        return f"{name}: {len(got)} lines where the report gives {len(want)}"
    for i, (g, w) in enumerate(zip(got, want)):
        if g != w:
            return f"{name}: line {i + 1} reads {g} where the report gives {w}"
    return None


def check_forms(report_program, output):
    rows = cells_of(output)
    v, b = len(rows), len(rows[0])
    columns = [[i + 1 for i in range(v) if rows[i][j]] for j in range(b)]
    wrong = []

    fieldbook = report(report_program, ["--csv", "fieldbook"], output)
    if not fieldbook.endswith(b"\r\n") or b"\n" in fieldbook.replace(b"\r\n", b""):
        wrong.append("the field book's lines do not all end with CRLF")
    table = list(csv.reader(io.StringIO(fieldbook.decode(), newline="")))
    if table[0] != ["block", "plot", "treatment"]:
        wrong.append(f"the field book's header is {table[0]}")
    rebuilt = [[0] * b for _ in range(v)]
    plots = {}
    for block, plot, treatment in (map(int, line) for line in table[1:]):
        rebuilt[treatment - 1][block - 1] += 1
        plots.setdefault(block, []).append(plot)
    wrong.append(first_difference("the field book's cells", rebuilt, rows))
    if any(plots.get(j + 1, []) != list(range(1, len(columns[j]) + 1)) for j in range(b)):
        wrong.append("the field book's plots are not 1, 2, ... within each block")

    incidence = list(csv.reader(io.StringIO(report(report_program, ["--csv", "incidence"],
                                                   output).decode(), newline="")))
    if incidence[0] != [f"block{j + 1}" for j in range(b)]:
        wrong.append(f"the incidence header is {incidence[0][:3]}...")
    wrong.append(first_difference("the incidence matrix",
                                  [[int(x) for x in line] for line in incidence[1:]], rows))

    pairs = list(csv.reader(io.StringIO(report(report_program, ["--csv", "concurrence"],
                                               output).decode(), newline="")))
    if pairs[0] != [f"treatment{i + 1}" for i in range(v)]:
        wrong.append(f"the concurrence header is {pairs[0][:3]}...")
    wrong.append(first_difference("the concurrence matrix",
                                  [[int(x) for x in line] for line in pairs[1:]],
                                  concurrences(rows)))

    blocks = report(report_program, ["--blocks"], output).decode().split("\n")
    wrong.append(first_difference("the blocks", [[int(x) for x in line.split()]
                                                 for line in blocks[:-1]], columns))

    whole = json.loads(report(report_program, ["--json"], output))
    wrong.append(first_difference("the JSON incidence", whole["incidence"], rows))
    wrong.append(first_difference("the JSON blocks", whole["blocks"], columns))
    wrong.append(first_difference("the JSON concurrence", whole["concurrence"],
                                  concurrences(rows)))
    wrong.append(first_difference("the JSON field book",
                                  [[p["block"], p["plot"], p["treatment"]]
                                   for p in whole["fieldBook"]],
                                  [[int(x) for x in line] for line in table[1:]]))
    if (whole["v"], whole["b"], whole["u"]) != (v, b, sum(map(sum, rows))):
        wrong.append(f"the JSON gives v, b, u = {whole['v']}, {whole['b']}, {whole['u']}")
    wrong += check_randomised(report_program, output, columns)
    wrong = [w for w in wrong if w]
    if wrong:
        fail("; ".join(wrong))
    print(f"every form of the {v} x {b} report gives back its cells")


def check_randomised(report_program, output, columns):
    """The randomised field book, read back by csv and json: the same design."""
    wrong = []
    books = {}
    for seed in (42, 43):
        text = report(report_program, ["--csv", "fieldbook", "--randomise", str(seed)], output)
        table = list(csv.reader(io.StringIO(text.decode(), newline="")))
        if table[0] != ["block", "plot", "treatment", "column", "seed"]:
            wrong.append(f"the randomised field book's header is {table[0]}")
            return wrong
        lines = [list(map(int, line)) for line in table[1:]]
        books[seed] = lines
        if any(line[4] != seed for line in lines):
            wrong.append(f"the seed column does not hold {seed} on every line")
        by_column = {}
        places = {}
        for block, plot, treatment, column, _ in lines:
            by_column.setdefault(column, []).append(treatment)
            places.setdefault(block, []).append(plot)
        if {j: sorted(t) for j, t in by_column.items()} != \
                {j + 1: c for j, c in enumerate(columns) if c}:
            wrong.append(f"the field book of seed {seed} read back is another design")
        if any(p != [100 * block + n + 1 for n in range(len(p))] for block, p in places.items()):
            wrong.append("the randomised plots are not 101, 102, ... in block 1 and so on")
        whole = json.loads(report(report_program, ["--json", "--randomise", str(seed)], output))
        if whole.get("fieldBookSeed") != seed or [
                [p["block"], p["plot"], p["treatment"], p["column"], seed]
                for p in whole["fieldBook"]] != lines:
            wrong.append(f"the JSON field book of seed {seed} is not the CSV's")
    if books[42] == books[43]:
        wrong.append("seeds 42 and 43 give the same plan")
    return wrong


def gnuplot_or_skip():
    if shutil.which("gnuplot") is None:
        print("gnuplot is not installed: the picture is not drawn")
        sys.exit(SKIPPED)


def drawn_table(table):
    """gnuplot's table: "# Curve N: ..." opens each curve, then its lines of numbers."""
    curves = []
    with open(table, encoding="ascii") as drawn:
        for line in drawn:
            if line.startswith("# Curve"):
                curves.append([])
            elif line.strip():
                curves[-1].append(line.split())
    return curves


def is_png(name, size_hex):
    with open(name, "rb") as image:
        head = image.read(24)
    return head[:8] == b"\x89PNG\r\n\x1a\n" and head[16:24] == bytes.fromhex(size_hex)


def check_picture_of(report_program, output, work, tag):
    rows = cells_of(output)
    v, b = len(rows), len(rows[0])
    png = os.path.join(work, f"design-{tag}.png")
    table = os.path.join(work, f"design-{tag}-table.txt")
    report(report_program, ["--png", png, "--png-table", table], output)
    curves = drawn_table(table)
    if len(curves) != 3:
        fail(f"the picture draws {len(curves)} curves, not the cells, concurrences and shades")
    want_cells = {(i + 1, j + 1): str(rows[i][j]) for i in range(v) for j in range(b)}
    pairs = concurrences(rows)
    want_pairs = {(k + 1, l + 1): "nan" if k == l else str(pairs[k][l])
                  for k in range(v) for l in range(v)}
    for name, lines, want in (("cell", curves[0], want_cells),
                              ("concurrence", curves[1], want_pairs)):
        got = {(int(float(y)), int(float(x))): value for x, y, value in lines}
        if got.keys() != want.keys():
            fail(f"the picture draws {len(got)} {name}s where the report has {len(want)}")
        for place in sorted(want):
            if got[place] != want[place]:
                fail(f"the picture draws the {name} at row {place[0]}, column {place[1]} as "
                     f"{got[place]}; the report gives {want[place]}")
    if not is_png(png, "00000640000002d0"):
        fail(f"{png} is not a PNG image of 1600 x 720")
    shades = {int(float(x)): tuple(int(float(c)) for c in rgb) for x, *rgb in curves[2]}
    return rows, shades


def band(rgb):
    r, g, b = rgb
    if r == g == b:
        return "grey"
    return "red" if r > b else "blue"


def check_picture(report_program, output, work, session):
    gnuplot_or_skip()
    rows, shades = check_picture_of(report_program, output, work, "full")
    # 75 100 3750: a matrix at the bound holds concurrences of two values, two
    # greys, with blue below them and red above.
    greys = [x for x in sorted(shades) if band(shades[x]) == "grey"]
    if len(greys) != 2 or greys[1] != greys[0] + 1 or shades[greys[0]] == shades[greys[1]] or \
            any(band(shades[x]) != ("blue" if x < greys[0] else "red")
                for x in shades if x not in greys):
        fail(f"the bound's two values are not two greys between blue and red: {shades}")
    # 25 50 200: the bound needs every concurrence 1, so 2 is above it and 0 below.
    uneven = seeded_run(session, "25 50 200 30", 3)
    _, shades = check_picture_of(report_program, uneven, work, "one-value")
    want = {0: "blue", 1: "grey", 2: "red"}
    got = {x: band(rgb) for x, rgb in shades.items()}
    if got != want:
        fail(f"where the bound needs every concurrence 1, the shades are {got}, not {want}")
    print(f"the picture draws the {len(rows) * len(rows[0])} cells and the concurrences of "
          "the report, each bound in its own shades")


def check_picture_edges(report_program, work, session):
    gnuplot_or_skip()
    # One column: drawn, and gnuplot says nothing.
    one = seeded_run(session, "3 1 2 5", 3)
    png = os.path.join(work, "one-column.png")
    done = subprocess.run([report_program, "--png", png], input=one.encode(),
                          capture_output=True, check=False)
    if done.returncode != 0 or done.stderr or not is_png(png, "00000640000002d0"):
        fail(f"one column: status {done.returncode}, {done.stderr.decode()!r}")
    # No gnuplot on the path: refused, and no file left behind.
    empty = os.path.join(work, "no-tools")
    os.makedirs(empty, exist_ok=True)
    lost = os.path.join(work, "not-drawn.png")
    if os.path.exists(lost):
        os.remove(lost)
    done = subprocess.run([report_program, "--png", lost], input=one.encode(), capture_output=True,
                          check=False, env={"PATH": empty})
    said = done.stderr.decode()
    if done.returncode != 2 or "gnuplot is not installed" not in said or os.path.exists(lost):
        fail(f"without gnuplot: status {done.returncode}, {said!r}, file left: "
             f"{os.path.exists(lost)}")
    # The input itself as the picture: refused, and the input kept.
    run = os.path.join(work, "run.txt")
    with open(run, "w", encoding="ascii") as saved:
        saved.write(one)
    done = subprocess.run([report_program, "--png", run, run], capture_output=True, check=False)
    with open(run, encoding="ascii") as saved:
        kept = saved.read() == one
    if done.returncode != 2 or "is the input" not in done.stderr.decode() or not kept:
        fail(f"the input as the picture: status {done.returncode}, kept {kept}")
    print("one column is drawn; without gnuplot nothing is left; the input is never drawn over")


def check_injection(report_program, work, session):
    """A file name that would end gnuplot's command line and start another."""
    gnuplot_or_skip()
    one = seeded_run(session, "5 3 9 40", 3)
    os.makedirs(work, exist_ok=True)
    pwned = os.path.join(work, "PWNED")
    if os.path.exists(pwned):
        os.remove(pwned)
    name = "x\nsystem(\"id > PWNED\")\n.png"
    table = "t'\nsystem(\"id > PWNED\")\n.txt"
    done = subprocess.run([report_program, "--png", name, "--png-table", table],
                          input=one.encode(), capture_output=True, check=False, cwd=work)
    if os.path.exists(pwned):
        fail("a file name ran a command: PWNED was written")
    if done.returncode != 0 or not is_png(os.path.join(work, name), "00000640000002d0"):
        fail(f"the picture of the name with a newline: status {done.returncode}, "
             f"{done.stderr.decode()!r}")
    if len(drawn_table(os.path.join(work, table))) != 3:
        fail("the table of the name with a newline does not hold the three curves")
    print("names with a newline and system() are drawn into as named; nothing runs")


def check_interrupted(report_program, program, work):
    name = os.path.join(work, "interrupted.txt")
    with open(name, "wb") as out:
        run = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=out, stderr=out)
        run.stdin.write(b"75\n100\n3750\n2000000000\n")
        run.stdin.flush()
        # The search is under way once its first progress lines are written.
        deadline = time.monotonic() + 10
        while os.path.getsize(name) < 2000 and time.monotonic() < deadline:
            time.sleep(0.01)
        run.send_signal(signal.SIGINT)
        run.stdin.write(b"\n")
        run.stdin.close()
        status = run.wait(timeout=20)
    with open(name, encoding="ascii") as text:
        output = text.read()
    if status != 0 or "veldrim: interrupted: the search stopped after sweep" not in output:
        fail(f"the interrupted run ended with status {status} and no line of its interrupt")
    said = report(report_program, [name], output).decode()
    if "the report holds" not in said.split("\n")[0]:
        fail(f"veldrim-report says of the interrupted run: {said}")
    print("the report of a run stopped by SIGINT holds")


def check_long_log(report_program, output, sanitized):
    # The run's head up to its first progress line, then progress lines past
    # 100 MB, then the run's own report and its end.
    start = output.index("it=")
    report_start = output.index("\n\n", start) + 1
    line = "it=%3d, updts=%3d, nmins=%2d, Q=%3d, bestQ=%3d, Q*=%3d\n"
    block = "".join(line % (n, 17, 3, 811000 + n, 811000, 810300)
                    for n in range(1000000, 1020000)).encode()
    blocks = 100 * 2 ** 20 // len(block) + 1
    reader = subprocess.Popen([report_program], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    reader.stdin.write(output[:report_start].encode())
    for _ in range(blocks):
        reader.stdin.write(block)
    reader.stdin.flush()
    # The peak of veldrim-report's memory so far, while it waits for the rest:
    # the high-water mark of its resident memory since it started, in KiB. (The
    # peak the kernel gives for an ended child would count this process's own
    # memory, which the child starts from.)
    peak = None
    if os.path.exists(f"/proc/{reader.pid}/status"):
        with open(f"/proc/{reader.pid}/status", encoding="ascii") as status_file:
            peak = next(int(line.split()[1]) for line in status_file
                        if line.startswith("VmHWM:"))
    reader.stdin.write(output[report_start:].encode())
    reader.stdin.close()
    said = reader.stdout.read().decode()
    status = reader.wait(timeout=30)
    if status != 0 or not said.startswith("standard input: the report holds"):
        fail(f"after {blocks * len(block)} bytes of progress lines veldrim-report said "
             f"(status {status}): {said}")
    if not sanitized and peak is not None and peak >= 8 * 1024:
        fail(f"veldrim-report peaked at {peak} KiB over the long log")
    print(f"a report after {blocks * len(block) / 2 ** 20:.0f} MiB of progress lines holds; "
          f"peak {peak} KiB")


def main():
    if len(sys.argv) < 6:
        print(__doc__)
        return 2
    case, report_program, session, program, work = sys.argv[1:6]
    sanitized = len(sys.argv) > 6 and sys.argv[6] == "sanitized"
    os.makedirs(work, exist_ok=True)
    full = seeded_run(session, "75 100 3750 4", 3)
    if case == "forms":
        check_forms(report_program, full)
    elif case == "picture":
        check_picture(report_program, full, work, session)
    elif case == "picture-edges":
        check_picture_edges(report_program, work, session)
    elif case == "injection":
        check_injection(report_program, work, session)
    elif case == "interrupted":
        check_interrupted(report_program, program, work)
    elif case == "long-log":
        check_long_log(report_program, full, sanitized)
    else:
        print(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
