# Bad arguments stop with R's error of the user's call, naming the argument and
# its range. A table of cases: the call and the message it must give.

cases <- list(
  list(quote(veldrim(80, 7, 21, 10)), "^v must be from 2 to 75, not 80$"),
  list(quote(veldrim(1, 7, 21, 10)), "^v must be from 2 to 75, not 1$"),
  list(quote(veldrim(7, 0, 21, 10)), "^b must be from 1 to 100, not 0$"),
  list(quote(veldrim(7, 101, 21, 10)), "^b must be from 1 to 100, not 101$"),
  list(quote(veldrim(7, 7, 50, 10)), "^u must be from 0 to .*49, not 50$"),
  list(quote(veldrim(7, 7, -1, 10)), "^u must be from 0 to .*49, not -1$"),
  list(quote(veldrim(7, 1e12, 21, 10)), "^b must be from 1 to 100, not 1e\\+12$"),
  list(quote(veldrim(7.5, 7, 21, 10)), "^v must be a whole number, not 7.5$"),
  list(quote(veldrim(7, NA, 21, 10)), "^b must be a whole number, not NA$"),
  list(quote(veldrim(7, 7, "21", 10)), "^u must be a whole number, not \"21\"$"),
  list(quote(veldrim(7, 7, c(21, 22), 10)), "^u must be a whole number, not a double vector of length 2$"),
  list(quote(veldrim(7, 7, 21, Inf)), "^niter must be a whole number, not Inf$"),
  list(quote(veldrim(7, 7, 21, 3e9)), "^niter must be from -2147483647 to 2147483647, not 3e\\+09$"),
  list(quote(veldrim(7, 7, 21, 10, seed = -1)), "^seed must be from 0 to 4294967295, not -1$"),
  list(quote(veldrim(7, 7, 21, 10, seed = 2^32)), "^seed must be from 0 to 4294967295, not 4294967296$"),
  list(quote(veldrim(7, 7, 21, 10, seed = 1.5)), "^seed must be a whole number, not 1.5$"),
  list(quote(veldrim(7, 7, 21, 10, progress = NA)), "^progress must be TRUE or FALSE, not NA$"),
  list(quote(veldrim(7, 7, 21, 10, randomise = "yes")), "^randomise must be TRUE or FALSE, not \"yes\"$"),
  list(quote(veldrim(7, 7, 21, 10, book_seed = -2)), "^book_seed must be from 0 to 4294967295, not -2$"),
  list(quote(veldrim(7, 7, 21, 10, on_interrupt = "keep")), "^on_interrupt must be one of \"stop\", \"return\", not \"keep\"$"),
  list(quote(veldrim(c("A", "B", "A"), 3, 3, 10)), "^v must name each treatment once; \"A\" stands more than once$"),
  list(quote(veldrim(c("A", NA), 3, 3, 10)), "^v must not hold NA as a treatment's name$"),
  list(quote(veldrim(c("A", ""), 3, 3, 10)), "^v must not hold an empty treatment name$"),
  list(quote(veldrim("A", 3, 3, 10)), "^v must be from 2 to 75, not 1$"),
  list(quote(veldrim(list(1, 2), 3, 3, 10)), "^v must be the number of treatments or a vector of their names, not a list vector of length 2$"),
  list(quote(veldrim_blocks(7, 7, 8)), "^k must be from 0 to 7 \\(the number of treatments\\), not 8$"),
  list(quote(veldrim_blocks(7, 7, -1)), "^k must be from 0 to 7 \\(the number of treatments\\), not -1$"),
  list(quote(veldrim_blocks(7, 200, 3)), "^b must be from 1 to 100, not 200$"),
  list(quote(veldrim_bound(7, 7, 60)), "^u must be from 0 to .*49, not 60$"),
  list(quote(veldrim_many(7, 7, 21, 10)), "^give either seeds \\(the searches' seeds\\) or runs \\(how many to draw\\)$"),
  list(quote(veldrim_many(7, 7, 21, 10, seeds = 1, runs = 2)), "or runs \\(how many to draw\\), not both$"),
  list(quote(veldrim_many(7, 7, 21, 10, runs = 0)), "^runs must be from 1 to 1000000, not 0$"),
  list(quote(veldrim_many(7, 7, 21, 10, seeds = c(1, -3))), "^seeds must be whole numbers from 0 to 4294967295; seeds\\[2\\] is -3$"),
  list(quote(veldrim_many(7, 7, 21, 10, seeds = c(1, NA))), "^seeds must be whole numbers from 0 to 4294967295; seeds\\[2\\] is NA$"),
  list(quote(veldrim_many(7, 7, 21, 10, seeds = numeric(0))), "^seeds must be a vector of whole numbers"),
  list(quote(veldrim_many(7, 7, 21, 10, seeds = 1, threads = 0)), "^threads must be at least 1 \\(or NULL for every processor\\), not 0$"),
  list(quote(veldrim_many(7, 7, 21, 10, seeds = 1, time = 0)), "^time must be a number of seconds above 0 \\(or NULL for none\\), not 0$"),
  list(quote(veldrim_many(7, 7, 21, 10, seeds = 1, all = 1)), "^all must be TRUE or FALSE, not 1$"),
  list(quote(veldrim_many(80, 7, 21, 10, seeds = 1)), "^v must be from 2 to 75, not 80$"),
  list(quote(veldrim_book(matrix(c(1, 0, 2, 1), 2))), "^x must hold only 0 and 1; x\\[1, 2\\] is 2$"),
  list(quote(veldrim_book(matrix(1, 80, 3))), "^x has 80 rows \\(treatments\\) and 3 columns \\(blocks\\): v must be from 2 to 75, not 80$"),
  list(quote(veldrim_book(data.frame(a = 1))), "^x must be a design of veldrim\\(\\) or a 0/1 matrix")
)

test_that("each bad argument stops with its own message and the user's call", {
  for (case in cases) {
    condition <- tryCatch(eval(case[[1]]), error = function(e) e)
    label <- deparse(case[[1]])
    expect_s3_class(condition, "error")
    expect_match(conditionMessage(condition), case[[2]], label = label)
    expect_identical(conditionCall(condition), case[[1]], label = label)
  }
})

test_that("a vector of numbers names the treatments, a single number counts them", {
  d <- veldrim(c(10, 20, 30), 3, 6, 10, seed = 1)
  expect_identical(d$treatments, c("10", "20", "30"))
  expect_identical(levels(d$book$trt), c("10", "20", "30"))
  expect_identical(veldrim(3, 3, 6, 10, seed = 1)$treatments, c("1", "2", "3"))
  f <- veldrim(factor(c("x", "y", "z")), 3, 6, 10, seed = 1)
  expect_identical(f$treatments, c("x", "y", "z"))
})
