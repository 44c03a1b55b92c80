# What the tests share: a time limit for each block of a test, and a design's
# own figures recomputed from its incidence matrix alone.

# expr evaluated with an elapsed-time limit, so that a hang fails in seconds. A
# search notices the limit within 20 ms and stops with an error.
within_seconds <- function(seconds, expr) {
  setTimeLimit(elapsed = seconds, transient = TRUE)
  on.exit(setTimeLimit(elapsed = Inf), add = TRUE)
  force(expr)
}

# Q of a 0/1 matrix of treatments by blocks: the sum over pairs of treatments of
# choose(concurrence, 2).
q_of <- function(incidence) {
  pairs <- tcrossprod(incidence)
  sum(choose(pairs[lower.tri(pairs)], 2))
}

# The matrix's rows as text, as the program prints them: "0 1 1 0 0 1 0".
rows_of <- function(incidence) {
  unname(apply(incidence, 1L, paste, collapse = " "))
}

# expr evaluated while SIGINT, as Ctrl-C sends it, comes to this R process after
# the given seconds from a process of its own (a fork of this one, no shell).
# Should expr end first (a failing test), that process is ended unfired, so that
# no stray interrupt ends the run.
with_interrupt_after <- function(seconds, expr) {
  target <- Sys.getpid()
  sender <- parallel::mcparallel({
    Sys.sleep(seconds)
    tools::pskill(target, tools::SIGINT)
  }, silent = TRUE)
  on.exit({
    tools::pskill(sender$pid)
    parallel::mccollect(sender, wait = FALSE)
  }, add = TRUE)
  force(expr)
}

# expr with the console's width set to width.
with_width <- function(width, expr) {
  old <- options(width = width)
  on.exit(options(old), add = TRUE)
  force(expr)
}
