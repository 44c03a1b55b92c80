# One full-size search (75 100 3750, Niter 2000) through R against the program,
# side by side in one run: make r-bench, with the program and the library built
# by g++ as R's packages are.
#   Rscript side_by_side.R PROGRAM [RUNS]
# The two run in turn, RUNS times each after one of each unmeasured, the same
# seed every time; the program with its clock fixed at that second by
# libfaketime (its seed), its answers from a file and its output to a file, as a
# user times it; R's search as veldrim() in this session, without the bar. Each
# time is the wall time of the one run: the program's whole process (its start,
# its progress lines and its report included), R's call from its start to the
# design. The median and the least of each, and their ratio, are printed as a
# table; the two must end with the same bestQ.

arguments <- commandArgs(trailingOnly = TRUE)
if (length(arguments) < 1L) stop("usage: Rscript side_by_side.R PROGRAM [RUNS]")
program <- normalizePath(arguments[1L])
runs <- if (length(arguments) >= 2L) as.integer(arguments[2L]) else 11L
library(veldrim)

v <- 75
b <- 100
u <- 3750
niter <- 2000
seed <- 3

libfaketime <- Filter(file.exists, c(Sys.glob("/usr/lib/*/faketime/libfaketime.so.1"),
                                     "/usr/lib/faketime/libfaketime.so.1",
                                     "/usr/local/lib/faketime/libfaketime.so.1"))
if (length(libfaketime) == 0L) stop("libfaketime not found (Debian: apt-get install faketime)")
clock <- format(as.POSIXct(seed, origin = "1970-01-01", tz = "UTC"), "@%Y-%m-%d %H:%M:%S")

work <- tempfile("side_by_side")
dir.create(work)
answers <- file.path(work, "answers")
output <- file.path(work, "run.out")
writeLines(c(paste(v, b, u, niter), ""), answers)

# The clock in seconds, to the microsecond.
now <- function() as.numeric(Sys.time())

# The program's run: its wall time, and the bestQ of its last progress line.
run_program <- function() {
  started <- now()
  status <- system2(program, stdin = answers, stdout = output,
                    env = c(paste0("LD_PRELOAD=", shQuote(libfaketime[1L])),
                            paste0("FAKETIME=", shQuote(clock)), "TZ=UTC0",
                            "FAKETIME_DONT_FAKE_MONOTONIC=1"))
  took <- now() - started
  if (status != 0L) stop("the program ended with status ", status)
  lines <- grep("^it=", readLines(output), value = TRUE)
  last <- lines[length(lines)]
  list(time = took, best_q = as.integer(sub(".*bestQ= *([0-9]+).*", "\\1", last)),
       sweeps = length(lines))
}

run_r <- function() {
  started <- now()
  d <- veldrim(v, b, u, niter, seed = seed, progress = FALSE)
  list(time = now() - started, best_q = d$q, sweeps = d$sweeps)
}

invisible(run_program())
invisible(run_r())
times <- data.frame(program = numeric(runs), r = numeric(runs))
for (k in seq_len(runs)) {
  p <- run_program()
  r <- run_r()
  if (p$best_q != r$best_q || p$sweeps != r$sweeps) {
    stop("the two searches differ: the program's bestQ ", p$best_q, " after ", p$sweeps,
         " sweeps, R's ", r$best_q, " after ", r$sweeps)
  }
  times[k, ] <- c(p$time, r$time)
}
unlink(work, recursive = TRUE)

cpu <- tryCatch(sub(".*: *", "", grep("^model name", readLines("/proc/cpuinfo"), value = TRUE)[1L]),
                error = function(e) "unknown")
compiler <- system2("g++", "--version", stdout = TRUE)[1L]
cat(sprintf("75 100 3750, Niter 2000, seed %d (bestQ %d, %d sweeps), %d runs of each in turn\n",
            seed, r$best_q, r$sweeps, runs))
cat(sprintf("%s; %s; %s; %d processors\n", R.version.string, compiler, cpu,
            veldrim_processors()))
cat("\n| search                   | median (s) | least (s) | ms per sweep |\n")
cat("|--------------------------|-----------:|----------:|-------------:|\n")
row <- function(name, x) {
  cat(sprintf("| %-24s | %10.3f | %9.3f | %12.4f |\n", name, median(x), min(x),
              1000 * median(x) / niter))
}
row("the program (process)", times$program)
row("veldrim() in R (call)", times$r)
cat(sprintf("\nR against the program: %.3f times the median, %.3f times the least\n",
            median(times$r) / median(times$program), min(times$r) / min(times$program)))
