# One search: the designs the program gives for known seeds, and what the
# result says of itself.

test_that("seed 1 on 7 7 21 gives the program's design in one sweep", {
  d <- within_seconds(30, veldrim(7, 7, 21, 50, seed = 1))
  expect_identical(rows_of(d$incidence), c(
    "0 1 1 0 0 1 0", "1 1 0 1 0 0 0", "1 0 1 0 1 0 0", "0 0 0 1 1 1 0",
    "0 1 0 0 1 0 1", "1 0 0 0 0 1 1", "0 0 1 1 0 0 1"))
  expect_identical(c(d$q, d$q_star, d$sweeps, d$minima, d$best_sweep), c(0L, 0L, 1L, 1L, 1L))
  expect_true(d$optimal)
  expect_identical(d$ending, "bound met")
  expect_identical(d$bibd, list(v = 7L, b = 7L, r = 3L, k = 3L, lambda = 1L))
})

test_that("seed 3 on 11 11 55 with 4 sweeps keeps the minimum of sweep 2", {
  # The program's lines: sweep 1 falls to 59 unrecorded, sweep 2 records the
  # minimum 59 and restarts, sweeps 3 and 4 descend from the start again.
  d <- within_seconds(30, veldrim(11, 11, 55, 4, seed = 3))
  expect_identical(c(d$q, d$q_star, d$sweeps, d$minima, d$best_sweep),
                   c(59L, 55L, 4L, 1L, 2L))
  expect_false(d$optimal)
  expect_identical(d$ending, "budget spent")
  expect_null(d$bibd)
  expect_equal(q_of(d$incidence), 59)
})

test_that("a start that is already a local minimum is kept through every sweep", {
  d <- within_seconds(30, veldrim(5, 3, 9, 3, seed = 8))
  expect_identical(c(d$q, d$q_star, d$sweeps, d$minima, d$best_sweep), c(1L, 0L, 3L, 3L, 0L))
  start <- veldrim(5, 3, 9, 0, seed = 8)
  expect_identical(d$incidence, start$incidence)
})

test_that("no sweep runs with a budget of 0 or less, or when the start meets the bound", {
  for (niter in c(0, -5)) {
    d <- veldrim(11, 11, 55, niter, seed = 3)
    expect_identical(c(d$sweeps, d$minima), c(0L, 0L))
    expect_identical(d$ending, "budget spent")
    expect_identical(d$q, 110L)
  }
  two <- veldrim(2, 9, 10, 100, seed = 1)
  expect_identical(c(two$sweeps, two$q, two$q_star), c(0L, two$q_star, two$q_star))
  expect_identical(two$ending, "bound met")
})

test_that("the same seed gives the same design, and another seed may give another", {
  a <- within_seconds(30, veldrim(25, 30, 150, 300, seed = 11))
  b <- within_seconds(30, veldrim(25, 30, 150, 300, seed = 11))
  expect_identical(a$incidence, b$incidence)
  expect_identical(a[c("q", "sweeps", "minima", "best_sweep")], b[c("q", "sweeps", "minima", "best_sweep")])
  others <- lapply(12:15, function(s) veldrim(25, 30, 150, 300, seed = s)$incidence)
  expect_false(all(vapply(others, identical, TRUE, a$incidence)))
})

test_that("a seed of NULL is drawn with R's generator and recorded", {
  set.seed(20)
  a <- veldrim(10, 15, 45, 50)
  set.seed(20)
  b <- veldrim(10, 15, 45, 50)
  expect_identical(a$seed, b$seed)
  expect_true(a$seed >= 0 && a$seed <= 4294967295 && a$seed == round(a$seed))
  expect_identical(veldrim(10, 15, 45, 50, seed = a$seed)$incidence, a$incidence)
})

test_that("the largest seed and the largest sizes are taken", {
  d <- within_seconds(60, veldrim(75, 100, 3750, 3, seed = 4294967295))
  expect_identical(d$seed, 4294967295)
  expect_identical(dim(d$incidence), c(75L, 100L))
  expect_identical(sum(d$incidence), 3750L)
  expect_equal(q_of(d$incidence), d$q)
  expect_identical(d$q_star, 810300L)
})

test_that("blocks of equal size are b * k plots, each block holding k", {
  d <- within_seconds(30, veldrim_blocks(13, 13, 4, seed = 2))
  expect_identical(d$u, 52L)
  expect_true(all(colSums(d$incidence) == 4L))
  expect_identical(d$incidence, veldrim(13, 13, 52, 10000, seed = 2)$incidence)
  expect_identical(d$call[[1L]], as.name("veldrim_blocks"))
})

test_that("seeds 2^31 apart are the same search, seeds 1 apart another", {
  # The generator's results are bits 16 to 30 of its state; a seed cut to R's
  # integers or clamped on its way would give another search, or none.
  a <- veldrim(25, 30, 150, 40, seed = 5)
  b <- veldrim(25, 30, 150, 40, seed = 5 + 2^31)
  expect_identical(a$incidence, b$incidence)
  expect_identical(a[c("q", "sweeps", "minima", "best_sweep")], b[c("q", "sweeps", "minima", "best_sweep")])
  expect_false(identical(veldrim(25, 30, 150, 40, seed = 6 + 2^31)$incidence, b$incidence))
  set.seed(1)
  drawn <- veldrim_many(7, 7, 21, 10, runs = 200, all = TRUE)$runs$seed
  expect_true(all(drawn < 2^31))
})
