#pragma once

#include <atomic>
#include <cstdio>

namespace veldrim {

// Console interrupts (Ctrl-C) during the search, on POSIX systems and on Windows.
//
// While an InterruptStopsSearch is alive, the first interrupt sets its flag
// instead of ending the program; the search reads the flag before each sweep, so
// that it ends after the sweep under way and the run still reports. A second
// interrupt, or one outside the search, ends the program at once, as usual. An
// interrupt that the program inherited as ignored (a background job of a script)
// stays ignored.
//
// On POSIX this is SIGINT, caught with a handler that resets itself on entry. On
// Windows it is the console control event for Ctrl-C, taken by a console control
// handler that gives a second event on to the default handler. That handler runs
// on a thread of its own, hence an atomic flag; the flag is lock-free, so that a
// signal handler may set it as well.
//
// A terminal shows a Ctrl-C as "^C" where its cursor is, and the next text
// written would follow it on the same line. When the stream given is a POSIX
// terminal that echoes it so, the handler ends that line at once: it writes a
// line end there with write(2), which a signal handler may call. Standard output
// is never the stream given, so that its bytes stay what the run writes.
//
// Only one may be alive at a time.
class InterruptStopsSearch {
  public:
    // Clears the flag, so that every run starts uninterrupted, then installs the
    // handler. echoScreen is the stream on which the line end of an echoed "^C" is
    // written, or null for none; a stream that is no such terminal gets none.
    explicit InterruptStopsSearch(std::FILE* echoScreen);
    InterruptStopsSearch(const InterruptStopsSearch&) = delete;
    InterruptStopsSearch& operator=(const InterruptStopsSearch&) = delete;
    // Puts back what was there before.
    ~InterruptStopsSearch();

    // Nonzero once an interrupt has come.
    const std::atomic<int>& requested() const;

  private:
    bool installed_ = false;
};

}  // namespace veldrim
