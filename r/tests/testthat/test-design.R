# The design's forms: incidence and concurrences, blocks, the field book, the
# balanced incomplete block design's parameters.

test_that("the concurrences, blocks and Q are those of the incidence matrix", {
  for (sizes in list(c(7, 7, 21), c(11, 11, 55), c(10, 15, 45), c(5, 3, 9), c(4, 1, 3))) {
    d <- within_seconds(30, veldrim(sizes[1], sizes[2], sizes[3], 20, seed = 6))
    n <- d$incidence
    expect_identical(dim(n), as.integer(sizes[1:2]))
    expect_true(all(n == 0L | n == 1L))
    expect_identical(sum(n), as.integer(sizes[3]))
    expect_type(d$concurrence, "integer")
    expect_equal(unname(d$concurrence), unname(n %*% t(n)))
    expect_equal(unname(diag(d$concurrence)), unname(rowSums(n)))
    expect_equal(q_of(n), d$q)
    expect_identical(d$q_star, veldrim_bound(sizes[1], sizes[2], sizes[3])$q_star)
    expect_identical(d$optimal, d$q == d$q_star)
    for (j in seq_len(ncol(n))) {
      expect_identical(d$blocks[[j]], unname(which(n[, j] == 1L)))
    }
    # Row and column sums as even as the bound says.
    expect_lte(diff(range(rowSums(n))), 1L)
    expect_lte(diff(range(colSums(n))), 1L)
  }
})

test_that("named treatments name the rows, the blocks and the field book", {
  names <- c("oats", "rye", "wheat", "barley", "maize", "millet", "sorghum")
  d <- veldrim(names, 7, 21, 100, seed = 1)
  expect_identical(rownames(d$incidence), names)
  expect_identical(rownames(d$concurrence), names)
  expect_identical(d$blocks[[1]], names[d$incidence[, 1] == 1L])
  expect_identical(levels(d$book$trt), names)
  expect_identical(unname(d$incidence), unname(veldrim(7, 7, 21, 100, seed = 1)$incidence))
  expect_identical(as.vector(table(d$book$trt)), rep(3L, 7))
})

test_that("the field book numbers plots block by block and holds each block's treatments", {
  d <- within_seconds(30, veldrim(13, 13, 52, 1000, seed = 4))
  for (book in list(d$book, veldrim_book(d, randomise = FALSE), veldrim_book(d, seed = 99))) {
    expect_identical(names(book), c("plots", "block", "trt"))
    expect_identical(nrow(book), 52L)
    expect_true(is.factor(book$block) && is.factor(book$trt))
    block <- as.integer(book$block)
    expect_false(is.unsorted(block))
    place <- ave(block, block, FUN = seq_along)
    expect_identical(book$plots, 100L * block + place)
    # The blocks of the field are the design's blocks, in some order.
    field <- lapply(split(as.integer(as.character(book$trt)), block), sort)
    expect_setequal(unname(field), unname(d$blocks))
  }
})

test_that("the systematic book follows the matrix; the randomised one repeats from its seed", {
  d <- veldrim(13, 13, 52, 1000, seed = 4, randomise = FALSE)
  expect_false(d$randomised)
  expect_null(d$book_seed)
  expect_identical(as.integer(d$book$block), rep(1:13, each = 4))
  expect_identical(as.integer(as.character(d$book$trt)), unlist(d$blocks, use.names = FALSE))
  r <- veldrim(13, 13, 52, 1000, seed = 4)
  expect_true(r$randomised)
  expect_identical(r$book_seed, 4)
  expect_identical(veldrim_book(r), r$book)
  expect_identical(veldrim(13, 13, 52, 1000, seed = 4, book_seed = 9)$book, veldrim_book(r, seed = 9))
  expect_false(identical(veldrim_book(r, seed = 9)$trt, r$book$trt))
  expect_false(identical(r$book$trt, d$book$trt))
})

test_that("the randomised plan is the library's: the project's generator from the seed", {
  # Columns {1,2}, {2,3}, {1,3}: from seed 1 the generator puts column 3 first,
  # then column 2, then column 1, each block's plots in ascending order.
  m <- rbind(c(1, 0, 1), c(1, 1, 0), c(0, 1, 1))
  book <- veldrim_book(m, seed = 1)
  expect_identical(book$plots, c(101L, 102L, 201L, 202L, 301L, 302L))
  expect_identical(as.integer(book$block), c(1L, 1L, 2L, 2L, 3L, 3L))
  expect_identical(as.integer(as.character(book$trt)), c(1L, 3L, 2L, 3L, 1L, 2L))
  expect_identical(attr(book, "seed"), 1)
  systematic <- veldrim_book(m, randomise = FALSE)
  expect_identical(as.integer(as.character(systematic$trt)), c(1L, 2L, 2L, 3L, 1L, 3L))
  expect_null(attr(systematic, "seed"))
})

test_that("seeds above R's integers reach the field book whole", {
  # The generator's results are bits 16 to 30 of its state, and two states that
  # differ in bit 31 alone stay so: seeds 2^31 apart give the same plan, and
  # seeds 1 apart another. A seed cut or clamped on its way would break either.
  d <- veldrim(20, 30, 120, 10, seed = 1)
  high <- veldrim_book(d, seed = 3e9)
  expect_identical(high, structure(veldrim_book(d, seed = 3e9 - 2^31), seed = 3e9))
  expect_false(identical(high$trt, veldrim_book(d, seed = 3e9 + 1)$trt))
  expect_false(identical(veldrim_book(d, seed = 4294967295)$trt,
                         veldrim_book(d, seed = 4294967294)$trt))
})

test_that("a design is a balanced incomplete block design only when everything is even", {
  expect_identical(veldrim(13, 13, 52, 1000, seed = 4)$bibd,
                   list(v = 13L, b = 13L, r = 4L, k = 4L, lambda = 1L))
  # Meets the bound but the replications differ.
  uneven <- veldrim(7, 7, 20, 1000, seed = 1)
  expect_true(uneven$optimal)
  expect_null(uneven$bibd)
  # Every block holds every treatment: complete blocks, not incomplete ones.
  expect_null(veldrim(4, 3, 12, 10, seed = 1)$bibd)
  expect_true(veldrim(4, 3, 12, 10, seed = 1)$optimal)
  # Misses the bound.
  expect_null(veldrim(11, 11, 55, 4, seed = 3)$bibd)
})

test_that("a design with no plots, and one with a single block, are whole designs", {
  empty <- veldrim(6, 4, 0, 10, seed = 1)
  expect_identical(sum(empty$incidence), 0L)
  expect_identical(nrow(empty$book), 0L)
  expect_identical(names(empty$book), c("plots", "block", "trt"))
  expect_true(all(lengths(empty$blocks) == 0L))
  one <- veldrim(6, 1, 4, 10, seed = 1)
  expect_identical(nrow(one$book), 4L)
  expect_identical(one$book$plots, 101:104)
  expect_output(print(one), "1 block")
  expect_output(print(summary(one)), "the one block")
})
