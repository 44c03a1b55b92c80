"""The Windows program on a console under wine, as a person at a Windows console
uses it: Ctrl-C during the search ends the search after the sweep under way, a
line on the error stream says so, and the run still reports; one key, without
Enter, ends the exit prompt; Ctrl-C at a prompt, or at the exit prompt after a
stopped search or after one that ended by itself, ends the program.

Usage: wine_console_test.py WINE PROGRAM

wine gives a program started on a terminal a console of its own, drawn on the
terminal with escape sequences (a blank is often drawn as a cursor movement),
so what is awaited is compared with the screen's text without escape sequences
and blanks. Ctrl-C typed on the terminal reaches the program as the console's
Ctrl-C event. Every wait is for text or for the program's end; the limit only
keeps a broken program from hanging the suite.
"""

import os
import pty
import re
import select
import sys
import termios
import time

PATIENCE = 120  # seconds; wine starts slowly on a loaded machine
LONG_SEARCH = b"30 40 400 2000000000\r"
# Q cannot reach its bound here, so the search spends its budget and ends by itself.
SHORT_SEARCH = b"5 3 9 20\r"


def shown(screen):
    return re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]|[ \r]", b"", screen)


class Console:
    def __init__(self, wine, program):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            # Enter arrives as the carriage return a console expects.
            modes = termios.tcgetattr(0)
            modes[0] &= ~termios.ICRNL
            termios.tcsetattr(0, termios.TCSANOW, modes)
            os.execv(wine, [wine, program])
        self.screen = b""
        self.seen = 0
        self.closed = False

    def read_some(self, deadline):
        left = deadline - time.monotonic()
        if left <= 0 or self.closed:
            return False
        ready, _, _ = select.select([self.fd], [], [], min(left, 1.0))
        if ready:
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                data = b""
            if not data:
                self.closed = True
                return False
            self.screen += data
        return True

    def wait_for(self, text):
        deadline = time.monotonic() + PATIENCE
        while True:
            at = shown(self.screen).find(text, self.seen)
            if at >= 0:
                self.seen = at + len(text)
                return True
            if not self.read_some(deadline):
                return False

    def type(self, keys):
        os.write(self.fd, keys)

    def wait_for_exit(self):
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            done, status = os.waitpid(self.pid, os.WNOHANG)
            if done == self.pid:
                return status
            self.read_some(min(deadline, time.monotonic() + 0.05))
        os.kill(self.pid, 9)
        os.waitpid(self.pid, 0)
        return None


def check(name, condition, console):
    if not condition:
        sys.stderr.write("%s: failed; the screen:\n%r\n" % (name, shown(console.screen)))
        sys.exit(1)


def main():
    wine, program = sys.argv[1], sys.argv[2]

    # Ctrl-C in the search: the report of the best matrix, then the exit prompt,
    # which waits for one key; the run ends normally on x, with no Enter.
    c = Console(wine, program)
    check("first prompt", c.wait_for(b"Numberofrows?v="), c)
    c.type(LONG_SEARCH)
    check("third sweep", c.wait_for(b"\nit=3,"), c)
    c.type(b"\x03")
    # The line on the error stream, before the report.
    check("interruption line", c.wait_for(b"\nveldrim:interrupted:thesearchstoppedaftersweep"), c)
    check("report after Ctrl-C", c.wait_for(b"\n\nPressanykeytoexit\n"), c)
    check("no optimality line", b"OPTIMAL" not in shown(c.screen), c)
    c.type(b"x")
    status = c.wait_for_exit()
    check("ends on x", status is not None and os.WIFEXITED(status), c)
    check("status 0", os.WEXITSTATUS(status) == 0, c)

    # Ctrl-C at the exit prompt after a stopped search, after a search that ended
    # by itself (the search's handler must be gone, or it would take the Ctrl-C
    # and the program would go on waiting), and at the first prompt: the program
    # ends without waiting for anything more. (Under wine its status is 0 here
    # too, so the status does not tell the two ends apart.)
    cases = (
        ("at the exit prompt after a stopped search", LONG_SEARCH, True),
        ("at the exit prompt after a search that ended by itself", SHORT_SEARCH, False),
        ("at the first prompt", None, False),
    )
    for name, answers, stop_first in cases:
        c = Console(wine, program)
        check(name, c.wait_for(b"Numberofrows?v="), c)
        if answers is not None:
            c.type(answers)
            if stop_first:
                check(name, c.wait_for(b"\nit=3,"), c)
                c.type(b"\x03")
            check(name, c.wait_for(b"Pressanykeytoexit\n"), c)
        c.type(b"\x03")
        check(name + ": ends", c.wait_for_exit() is not None, c)

    print("console interrupts under wine: as on a terminal")


if __name__ == "__main__":
    main()
