#!/usr/bin/env python3
"""veldrim-report on real runs of the built program, read back by other tools.

Usage: report_forms_test.py CASE REPORT SESSION PROGRAM WORK

CASE is one of
  forms        the blocks, each CSV form (through Python's csv module) and the
               JSON (through Python's json module) of a full-size run, against the
               cells of the run's own report, parsed here
  picture      the values the picture draws (gnuplot's table) against the same
               cells and concurrences, and the image itself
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
    wrong = [w for w in wrong if w]
    if wrong:
        fail("; ".join(wrong))
    print(f"every form of the {v} x {b} report gives back its cells")


def check_picture(report_program, output, work):
    if subprocess.run(["sh", "-c", "command -v gnuplot"], capture_output=True,
                      check=False).returncode != 0:
        print("gnuplot is not installed: the picture is not drawn")
        sys.exit(SKIPPED)
    rows = cells_of(output)
    v, b = len(rows), len(rows[0])
    png = os.path.join(work, "design.png")
    table = os.path.join(work, "design-table.txt")
    report(report_program, ["--png", png, "--png-table", table], output)
    # gnuplot's table: "# Curve 0 of 1" opens each plot, then "x y value i".
    curves = []
    with open(table, encoding="ascii") as drawn:
        for line in drawn:
            if line.startswith("# Curve"):
                curves.append({})
            elif line.strip() and not line.startswith("#"):
                x, y, value, _ = line.split()
                curves[-1][(int(float(y)), int(float(x)))] = value
    if len(curves) != 2:
        fail(f"the picture draws {len(curves)} plots, not the incidence and the concurrences")
    want_cells = {(i + 1, j + 1): str(rows[i][j]) for i in range(v) for j in range(b)}
    pairs = concurrences(rows)
    want_pairs = {(k + 1, l + 1): "nan" if k == l else str(pairs[k][l])
                  for k in range(v) for l in range(v)}
    for name, got, want in (("cell", curves[0], want_cells),
                            ("concurrence", curves[1], want_pairs)):
        if got.keys() != want.keys():
            fail(f"the picture draws {len(got)} {name}s where the report has {len(want)}")
        for place in sorted(want):
            if got[place] != want[place]:
                fail(f"the picture draws the {name} at row {place[0]}, column {place[1]} as "
                     f"{got[place]}; the report gives {want[place]}")
    with open(png, "rb") as image:
        head = image.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[16:24] != bytes.fromhex("00000640000002d0"):
        fail(f"{png} is not a PNG image of 1600 x 720: {head.hex()}")
    print(f"the picture draws the {v * b} cells and {v * v - v} concurrences of the report")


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
        check_picture(report_program, full, work)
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
