# The R function and the program give the same design for the same seed. The
# program seeds itself from the clock in whole seconds, so it runs with the
# clock fixed at second S by libfaketime, preloaded (its faketime command keeps
# a semaphore named after its process number, which one left behind by a run
# that was killed can block); the program is the one built beside the library,
# named by VELDRIM_PROGRAM (the Makefile's r-check sets it). Skipped where
# either is missing.

program <- Sys.getenv("VELDRIM_PROGRAM")
libfaketime <- Filter(file.exists, c(Sys.glob("/usr/lib/*/faketime/libfaketime.so.1"),
                                     "/usr/lib/faketime/libfaketime.so.1",
                                     "/usr/local/lib/faketime/libfaketime.so.1"))

# The best matrix of the program's report for the answers given, run with its
# clock at second seed: the v lines after the last progress line (or after the
# bound line when no sweep ran), each opening with the b cells of its row.
program_design <- function(v, b, u, niter, seed) {
  input <- tempfile()
  on.exit(unlink(input))
  writeLines(c(paste(v, b, u, niter), ""), input)
  clock <- format(as.POSIXct(seed, origin = "1970-01-01", tz = "UTC"), "@%Y-%m-%d %H:%M:%S")
  output <- suppressWarnings(system2(
    program, stdin = input, stdout = TRUE, stderr = TRUE, timeout = 60,
    env = c(paste0("LD_PRELOAD=", shQuote(libfaketime[1L])), paste0("FAKETIME=", shQuote(clock)),
            "TZ=UTC0", "FAKETIME_DONT_FAKE_MONOTONIC=1")))
  status <- attr(output, "status")
  if (!is.null(status)) {
    stop("the program ended with status ", status, ": ", paste(tail(output, 2), collapse = " | "))
  }
  last <- max(grep("^(it=|diss\\()", output))
  rows <- output[last + 1L + seq_len(v)]
  cells <- lapply(strsplit(trimws(rows), " +"), function(x) as.integer(x[seq_len(b)]))
  list(incidence = do.call(rbind, cells),
       optimal = any(output == " OPTIMAL"),
       sweeps = length(grep("^it=", output)))
}

test_that("the R function and the program give the same matrix for the same seed", {
  skip_if(!nzchar(program) || !file.exists(program),
          "the program is not there (VELDRIM_PROGRAM names the built veldrim)")
  skip_if(length(libfaketime) == 0L, "libfaketime is not installed")
  cases <- list(
    c(7, 7, 21, 1000, 1), c(11, 11, 55, 4, 3), c(13, 13, 52, 1000, 5), c(5, 3, 9, 3, 2),
    c(10, 15, 45, 200, 86400), c(25, 30, 150, 100, 7), c(31, 31, 186, 20, 1000003),
    c(16, 20, 80, 500, 4000000000), c(75, 100, 3750, 5, 3))
  for (case in cases) {
    label <- paste("v b u niter seed =", paste(format(case, scientific = FALSE), collapse = " "))
    d <- within_seconds(60, veldrim(case[1], case[2], case[3], case[4], seed = case[5]))
    p <- program_design(case[1], case[2], case[3], case[4], case[5])
    # The first row where the two part, if any.
    differ <- which(rowSums(unname(d$incidence) != p$incidence) > 0L)
    expect_identical(differ, integer(0), label = paste(label, ": rows that differ"))
    expect_identical(d$optimal, p$optimal, label = label)
    expect_identical(d$sweeps, p$sweeps, label = label)
  }
})
