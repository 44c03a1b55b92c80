# Many searches on threads: each one's result is the single search's with its
# seed, and the best is chosen as the library says.

test_that("every search run to its end gives the single search's design and figures", {
  seeds <- c(1, 2, 3, 2^31 + 7, 4294967295)
  many <- within_seconds(60, veldrim_many(16, 20, 80, 60, seeds = seeds, all = TRUE, threads = 3))
  expect_identical(many$runs$seed, seeds)
  for (k in seq_along(seeds)) {
    one <- veldrim(16, 20, 80, 60, seed = seeds[k])
    run <- many$runs[k, ]
    expect_identical(c(run$q, run$sweeps, run$minima, run$best_sweep),
                     c(one$q, one$sweeps, one$minima, one$best_sweep), label = paste("seed", seeds[k]))
    expect_identical(run$ending, one$ending)
  }
  best <- many$best_run
  expect_identical(many$seed, seeds[best])
  expect_identical(many$incidence, veldrim(16, 20, 80, 60, seed = seeds[best])$incidence)
  # The best: the lowest q, then the fewest sweeps to reach it, then the lowest seed.
  order <- with(many$runs, order(q, best_sweep, seed))
  expect_identical(best, order[1L])
})

test_that("the thread count does not change a result", {
  one <- within_seconds(60, veldrim_many(13, 13, 52, 300, seeds = 1:6, all = TRUE, threads = 1))
  four <- within_seconds(60, veldrim_many(13, 13, 52, 300, seeds = 1:6, all = TRUE, threads = 4))
  expect_identical(one$runs, four$runs)
  expect_identical(one$incidence, four$incidence)
})

test_that("once one meets the bound the others stop, unless all are asked for", {
  many <- within_seconds(60, veldrim_many(31, 31, 186, 100000, seeds = 1:4, threads = 4))
  expect_true(many$optimal)
  expect_true(any(many$runs$ending == "bound met"))
  expect_true(all(many$runs$ending %in% c("bound met", "stopped", "not started")))
  expect_identical(many$ending, "bound met")
})

test_that("a time limit stops every search still running", {
  started <- Sys.time()
  many <- within_seconds(60, veldrim_many(75, 100, 3750, 2000000, seeds = 1:2, time = 0.5,
                                          threads = 2))
  expect_lt(as.numeric(Sys.time() - started, units = "secs"), 10)
  expect_true(all(many$runs$ending == "stopped"))
  expect_true(all(many$runs$sweeps > 0L))
  expect_equal(q_of(many$incidence), many$q)
})

test_that("runs draws distinct seeds with R's generator", {
  set.seed(3)
  a <- veldrim_many(7, 7, 21, 100, runs = 20, all = TRUE)
  set.seed(3)
  b <- veldrim_many(7, 7, 21, 100, runs = 20, all = TRUE)
  expect_identical(a$runs, b$runs)
  expect_identical(anyDuplicated(a$runs$seed), 0L)
  expect_identical(nrow(a$runs), 20L)
})

test_that("the best design comes with the same forms as a single search's", {
  many <- veldrim_many(7, 7, 21, 100, seeds = c(10, 11), all = TRUE, book_seed = 5)
  expect_s3_class(many, "veldrim")
  expect_identical(many$book, veldrim_book(many, seed = 5))
  expect_identical(many$bibd$lambda, 1L)
  expect_output(print(many), "the best of 2")
  expect_true(veldrim_processors() >= 1L)
})
