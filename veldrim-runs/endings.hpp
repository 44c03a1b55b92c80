#pragma once

namespace veldrim::runs {

// The signals that end a batch as Ctrl-C ends it: SIGINT, SIGTERM, SIGHUP and
// SIGQUIT, whether they come to this command or to its process group. While
// they are caught, the first one asks for the batch's ending (every running
// search stopped so that it reports, the summary written, status 128 + its
// number) and a second one, of any of them, for an ending at once. One signal
// sent twice at once counts as one: timeout(1) sends its signal to the command
// and then to the command's group, which holds the command too. SIGPIPE is
// ignored meanwhile, so that a reader of the status line that has gone away
// does not end the batch without its summary.
void catchEndingSignals();

// The signals back to what they were before catchEndingSignals.
void restoreEndingSignals();

// The first ending signal caught, or 0.
int firstEndingSignal();

// True once a second ending signal has come.
bool secondEndingSignal();

}  // namespace veldrim::runs
