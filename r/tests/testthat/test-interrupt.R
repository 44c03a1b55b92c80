# Ctrl-C (SIGINT, sent here from a process of its own) stops a search within a
# sweep or so, and the best design so far is not lost; an error that comes while
# the search runs (the limit of setTimeLimit) stops it too. Each search here
# would run for minutes if nothing stopped it.

skip_on_os("windows")

test_that("an interrupt returns the best design so far when asked to", {
  started <- Sys.time()
  d <- within_seconds(30, with_interrupt_after(0.5, veldrim(75, 100, 3750, 2000000, seed = 3,
                                                            on_interrupt = "return")))
  expect_lt(as.numeric(Sys.time() - started, units = "secs"), 10)
  expect_identical(d$ending, "interrupted")
  expect_gt(d$sweeps, 0L)
  expect_lt(d$sweeps, 2000000L)
  expect_equal(q_of(d$incidence), d$q)
  expect_identical(nrow(d$book), 3750L)
})

test_that("by default an interrupt is R's interrupt, carrying the design", {
  caught <- within_seconds(30, tryCatch(with_interrupt_after(0.5, veldrim(75, 100, 3750, 2000000,
                                                                         seed = 3)),
                                        interrupt = function(condition) condition))
  expect_s3_class(caught, "interrupt")
  expect_s3_class(caught$design, "veldrim")
  expect_identical(caught$design$ending, "interrupted")
  expect_equal(q_of(caught$design$incidence), caught$design$q)
  # The interrupted search is the seed's search, stopped early: its best never
  # beats a longer run's.
  longer <- veldrim(75, 100, 3750, caught$design$sweeps + 5L, seed = 3)
  expect_gte(caught$design$q, longer$q)
})

test_that("an interrupt stops many searches, keeping the best", {
  d <- within_seconds(30, with_interrupt_after(0.5, veldrim_many(75, 100, 3750, 2000000,
                                                                 seeds = 1:3, threads = 3,
                                                                 on_interrupt = "return")))
  expect_identical(d$ending, "interrupted")
  expect_true(all(d$runs$ending %in% c("stopped", "not started")))
  expect_equal(q_of(d$incidence), d$q)
})

test_that("an elapsed-time limit stops the search with R's error", {
  setTimeLimit(elapsed = 0.5, transient = TRUE)
  caught <- tryCatch(veldrim(75, 100, 3750, 2000000, seed = 3), error = function(e) e)
  setTimeLimit(elapsed = Inf)
  expect_s3_class(caught, "error")
  expect_match(conditionMessage(caught), "time limit")
})
