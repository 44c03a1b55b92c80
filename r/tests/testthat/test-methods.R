# What print, summary and plot show, and the progress bar.

test_that("print says the sizes, Q against the bound, the kind, the search and the blocks", {
  d <- veldrim(7, 7, 21, 1000, seed = 1)
  out <- capture.output(print(d))
  expect_identical(out[1], "A veldrim design of 7 treatments in 7 blocks (21 plots)")
  expect_match(out, "^Q +0, the bound Q\\* = 0: it meets the bound$", all = FALSE)
  expect_match(out, "^A balanced incomplete block design, \\(v, b, r, k, lambda\\) = \\(7, 7, 3, 3, 1\\)\\.$",
               all = FALSE)
  expect_match(out, "^search +seed 1: 1 sweep of at most 1000, ended: bound met$", all = FALSE)
  expect_match(out, "^blocks +1: 2 3 6$", all = FALSE)
  expect_match(out, "^ +7: 5 6 7$", all = FALSE)
  expect_output(shown <- withVisible(print(d)))
  expect_identical(shown$visible, FALSE)
  big <- capture.output(print(veldrim(30, 40, 400, 5, seed = 1)))
  expect_match(big, "\\(10 of 40 blocks shown: all in \\$blocks\\)", all = FALSE)
  expect_lte(length(big), 16L)
})

test_that("summary counts the replications, block sizes and concurrences", {
  s <- summary(veldrim(11, 11, 55, 4, seed = 3))
  expect_identical(s$kind, "misses bound")
  expect_identical(s$gap, 4L)
  expect_identical(as.vector(s$concurrences), c(4L, 47L, 4L))
  expect_identical(names(s$concurrences), c("1", "2", "3"))
  out <- capture.output(print(s))
  expect_match(out, "^concurrences +1 to 3: 1 in 4 pairs, 2 in 47 pairs, 3 in 4 pairs$", all = FALSE)
  expect_match(paste(out, collapse = " "), "It misses the bound by 4: .* every concurrence would be 2\\.")
  expect_match(out, "^search +seed 3: 4 sweeps of at most 4, ended: budget spent; 1 minimum,", all = FALSE)

  # The parameters stand on one line, wherever the sentence breaks.
  balanced <- capture.output(summary(veldrim(7, 7, 21, 1000, seed = 1)))
  expect_match(balanced, "\\(v, b, r, k, lambda\\) = \\(7, 7, 3, 3, 1\\)", all = FALSE)
  expect_match(paste(balanced, collapse = " "), "every two treatments meet in 1 block\\.")
  uneven <- capture.output(summary(veldrim(7, 7, 20, 1000, seed = 1)))
  expect_match(paste(uneven, collapse = " "),
               "meets the bound but is not a balanced incomplete block design: its replications differ")
  expect_match(uneven, "^replications +2 to 3: 2 in 1 treatment, 3 in 6 treatments$", all = FALSE)
  complete <- capture.output(summary(veldrim(4, 3, 12, 10, seed = 1)))
  expect_match(paste(complete, collapse = " "), "every block holds every treatment")
})

test_that("the bound prints its spread of replications, block sizes and concurrences", {
  out <- capture.output(print(veldrim_bound(75, 100, 3750)))
  expect_identical(out[1], "The balance bound of v = 75, b = 100, u = 3750: Q* = 810300")
  expect_match(out, "^block sizes +37 or 38: 38 in 50 blocks, 37 in 50 blocks$", all = FALSE)
  expect_match(out, "^concurrences +24 or 25: 25 in 1850 pairs, 24 in 925 pairs$", all = FALSE)
  b <- veldrim_bound(7, 7, 21)
  expect_identical(unlist(b[c("row_floor", "row_extra", "col_floor", "col_extra",
                              "concurrence_floor", "concurrence_extra", "q_star")]),
                   c(row_floor = 3L, row_extra = 0L, col_floor = 3L, col_extra = 0L,
                     concurrence_floor = 1L, concurrence_extra = 0L, q_star = 0L))
})

test_that("the concurrences are grey at the bound's values, blue below and red above", {
  colours <- veldrim:::concurrence_colours
  floor_only <- list(concurrence_floor = 2L, concurrence_extra = 0L)
  c1 <- colours(0L, 4L, floor_only)
  expect_identical(c1[3], "#d9d9d9")
  expect_identical(c1[2], "#9ECAE1")
  expect_identical(c1[1], "#08306B")
  expect_identical(c1[4], "#FCAE91")
  expect_identical(c1[5], "#A50F15")
  two <- colours(24L, 25L, list(concurrence_floor = 24L, concurrence_extra = 1850L))
  expect_identical(two, c("#d9d9d9", "#969696"))
  # With no pair at floor + 1, floor + 1 is above the bound: red.
  expect_identical(colours(1L, 2L, list(concurrence_floor = 1L, concurrence_extra = 0L)),
                   c("#d9d9d9", "#FCAE91"))
})

test_that("plot draws both panels and gives the design back", {
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  d <- veldrim(11, 11, 55, 4, seed = 3)
  drawn <- withVisible(plot(d))
  expect_identical(drawn$value, d)
  expect_false(drawn$visible)
  expect_identical(graphics::par("mfrow"), c(1L, 1L))
  named <- veldrim(LETTERS[1:7], 7, 21, 100, seed = 1)
  expect_silent(plot(named))
})

test_that("the progress bar shows only when asked, and ends at the last sweep", {
  expect_silent(veldrim(5, 3, 9, 200, seed = 3))
  out <- capture.output(d <- veldrim(5, 3, 9, 200, seed = 3, progress = TRUE))
  expect_match(paste(out, collapse = "\n"),
               "\r  \\|=+\\| 100%  sweep 200 of 200, bestQ 1, Q\\* 0$")
  met <- capture.output(d <- veldrim(7, 7, 21, 1000, seed = 1, progress = TRUE))
  expect_match(paste(met, collapse = "\n"), "sweep 1 of 1000, bestQ 0, Q\\* 0$")
  # A longer search is drawn on its way, each drawing over the last.
  started <- Sys.time()
  long <- capture.output(d <- veldrim(30, 40, 400, 4000, seed = 1, progress = TRUE))
  took <- as.numeric(Sys.time() - started, units = "secs")
  drawings <- strsplit(paste(long, collapse = "\n"), "\r", fixed = TRUE)[[1]][-1]
  if (took > 0.1) expect_gt(length(drawings), 1L)
  expect_match(drawings[1], "^  \\|[= ]+\\| +[0-9]+%  sweep [0-9]+ of 4000, bestQ [0-9]+, Q\\* [0-9]+$")
  # A bar fits the console's width.
  narrow <- with_width(50, capture.output(d <- veldrim(5, 3, 9, 50, seed = 3, progress = TRUE)))
  lines <- strsplit(paste(narrow, collapse = "\n"), "\r", fixed = TRUE)[[1]]
  expect_true(all(nchar(lines[nzchar(lines)]) <= 50L))
})

