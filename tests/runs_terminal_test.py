#!/usr/bin/env python3
"""veldrim-runs' status line on a terminal, as a person at that terminal sees it.

Usage: runs_terminal_test.py CASE VELDRIM_RUNS WORK

The command runs with its standard error on a pseudo-terminal of the given
width (its standard output, the table, goes to a file), and what it writes there
is played on a small model of the terminal: printable characters, carriage
return, line feed, erase to the end of the line (ESC [ K), and the wrap at the
last column. Any other control sequence fails the test. CASE is one of
  wide     a batch of two searches stopped by their time limit, on 200 columns
  narrow   the same on 40 columns, fewer than the status line needs: it keeps
           best Q and the time, and leaves out the other fields
  zero     the same on a terminal that reports 0 columns (as some serial lines
           and containers do), which gets the whole line
  ctrl_c   a batch stopped by Ctrl-C typed at the terminal, on 200 columns
In each, the status line is written again and again in place (a carriage return
before it, an erase after it), and at the end the screen holds one line, the
batch's final state, no wider than the terminal, with the cursor at the start of
the next line: nothing is left half-written.
Exits 77 (a skip) where GNU parallel or libfaketime is missing.
"""

import fcntl
import os
import pty
import re
import select
import shutil
import signal
import struct
import sys
import termios
import time

SKIPPED = 77
PATIENCE = 60  # seconds; ctest's limit stops a test that hangs sooner or later

LIMITED = ["--seeds", "7,8", "-t", "1", "25", "50", "200", "1000000000"]
WHOLE = re.compile(r"veldrim-runs: 2 done, 0 running, 0 left; best Q \d+ \(Q\* 0\) seed [78]; "
                   r"\d+ s")
CASES = {
    # name: (columns reported, columns shown, arguments, Ctrl-C once both searches
    # are under way, status, the final line)
    "wide": (200, 200, LIMITED, False, 0, WHOLE),
    "narrow": (40, 40, LIMITED, False, 0, re.compile(r"best Q \d+; \d+ s")),
    "zero": (0, 200, LIMITED, False, 0, WHOLE),
    "ctrl_c": (200, 200, ["--seeds", "7,8", "25", "50", "200", "1000000000"], True, 130, WHOLE),
}


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run_on_terminal(runs, args, columns, table, interrupt):
    """Runs the command with its standard error on a terminal; returns what the
    terminal received and the command's exit status."""
    pid, master = pty.fork()
    if pid == 0:
        try:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
            out = os.open(table, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
            os.dup2(out, 1)
            os.execv(runs, [runs] + args)
        finally:
            os._exit(127)
    received = b""
    typed = False
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.1)
        if ready:
            try:
                chunk = os.read(master, 4096)
            except OSError:  # EIO: the command and its children closed the terminal
                break
            if not chunk:
                break
            received += chunk
        # Ctrl-C once both searches have shown a progress line, as typed.
        if interrupt and not typed and b"2 running, 0 left; best Q" in received:
            os.write(master, b"\x03")
            typed = True
    else:
        os.kill(pid, signal.SIGKILL)
        fail("the batch did not end within %d s; the terminal got %r" % (PATIENCE, received))
    _, status = os.waitpid(pid, 0)
    os.close(master)
    if interrupt and not typed:
        fail("the batch ended before Ctrl-C could be typed: %r" % received)
    return received.decode("ascii"), os.waitstatus_to_exitcode(status)


def play(text, columns):
    """The rows of the screen after text, and the cursor's row and column."""
    rows = [""]
    row, column = 0, 0
    at = 0
    while at < len(text):
        c = text[at]
        at += 1
        if c == "\r":
            column = 0
        elif c == "\n":
            row += 1
            if row == len(rows):
                rows.append("")
        elif c == "\x1b":
            if not text.startswith("[K", at):
                fail("a control sequence other than the erase: %r" % text[at - 1:at + 8])
            at += 2
            rows[row] = rows[row][:column]
        elif " " <= c <= "~":
            if column == columns:  # the wrap
                row, column = row + 1, 0
                if row == len(rows):
                    rows.append("")
            line = rows[row].ljust(column)
            rows[row] = line[:column] + c + line[column + 1:]
            column += 1
        else:
            fail("a control character %r on the terminal" % c)
    return rows, row, column


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in CASES:
        fail("usage: runs_terminal_test.py {%s} VELDRIM_RUNS WORK" % ",".join(CASES))
    case, runs = sys.argv[1], os.path.abspath(sys.argv[2])
    work = os.path.join(sys.argv[3], case)
    if shutil.which("parallel") is None or shutil.which("faketime") is None:
        print("SKIP: GNU parallel or libfaketime is not installed")
        sys.exit(SKIPPED)
    reported, columns, args, interrupt, expected, final_line = CASES[case]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    os.chdir(work)
    received, status = run_on_terminal(runs, ["-o", "out"] + args, reported, "table", interrupt)
    shown = "the terminal got %r" % received
    if status != expected:
        fail("status %d, not %d; %s" % (status, expected, shown))

    # Written in place: every status line after a carriage return and before an
    # erase, and many of them on one row of the terminal.
    pieces = received.split("\r")
    updates = len(pieces) - 2
    if pieces[0] != "" or pieces[-1] != "\n" or updates < 3 or received.count("\n") != 1:
        fail("%d status lines and %d line ends, not many lines in place and one end; %s"
             % (updates, received.count("\n"), shown))
    # The terminal echoes a Ctrl-C typed at it as "^C".
    for piece in pieces[1:-1]:
        if not re.fullmatch(r"[ -~]+\x1b\[K(\^C)?", piece):
            fail("a status line %r without its erase; %s" % (piece, shown))

    rows, row, column = play(received, columns)
    written = [r for r in rows if r.strip()]
    if len(written) != 1:
        fail("the screen holds %d lines, not one: %r" % (len(written), written))
    final = written[0]
    if len(final) >= columns:
        fail("the final line fills the %d columns: %r" % (columns, final))
    if not final_line.fullmatch(final):
        fail("the final line is %r, not the batch's final state" % final)
    if (row, column) != (len(rows) - 1, 0) or rows[row] != "":
        fail("the cursor ends at row %d, column %d, not at the start of a line of its own; %s"
             % (row, column, shown))
    with open("table", encoding="ascii") as table:
        if "\nbest: seed " not in table.read():
            fail("no best search in the table")
    print(case + ": passed")


main()
