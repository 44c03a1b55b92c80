# The searches: one (veldrim, veldrim_blocks), many on the library's threads
# (veldrim_many), and the bound alone (veldrim_bound). Each checks its
# arguments, calls the library through the package's compiled half, and builds
# the design (design.R).

veldrim <- function(v, b, u, niter, seed = NULL, progress = interactive(),
                    randomise = TRUE, book_seed = NULL, on_interrupt = c("stop", "return")) {
  call <- sys.call()
  trt <- treatments(v, "v", call)
  search_one(trt, whole_number(b, "b", call), whole_number(u, "u", call), niter, seed,
             progress, randomise, book_seed, on_interrupt, call)
}

veldrim_blocks <- function(v, b, k, niter = 10000, seed = NULL, progress = interactive(),
                           randomise = TRUE, book_seed = NULL,
                           on_interrupt = c("stop", "return")) {
  call <- sys.call()
  trt <- treatments(v, "v", call)
  b <- whole_number(b, "b", call)
  k <- whole_number(k, "k", call)
  # u = b * k is within its range exactly when k is from 0 to v; the library's
  # check of u is said of k.
  failure <- .Call(C_bound, c(int32(trt$count), int32(b), int32(b * k)))
  if (inherits(failure, "veldrim_failure") && failure$code == failure_ones) {
    stop_with(call, "k must be from 0 to ", trt$count, " (the number of treatments), not ",
              shown(k))
  }
  search_one(trt, b, b * k, niter, seed, progress, randomise, book_seed, on_interrupt, call)
}

# One search of the checked treatments and sizes; the rest is checked here.
search_one <- function(trt, b, u, niter, seed, progress, randomise, book_seed, on_interrupt,
                       call) {
  niter <- niter_value(niter, call)
  seed <- if (is.null(seed)) draw_seed() else seed_value(seed, "seed", call)
  progress <- flag(progress, "progress", call)
  randomise <- flag(randomise, "randomise", call)
  book_seed <- if (is.null(book_seed)) seed else seed_value(book_seed, "book_seed", call)
  on_interrupt <- choice(on_interrupt, c("stop", "return"), "on_interrupt", call)

  sizes <- c(int32(trt$count), int32(b), int32(u), niter)
  width <- as.integer(getOption("width", 80L))
  result <- checked(.Call(C_search, sizes, seed, progress, width), call,
                    list(trt$count, b, u))
  outcome <- as.list(result$outcome)
  design <- new_design(result$cells, trt, b, u, niter, outcome, seed, result$condition,
                       randomise, book_seed, call)
  finish(design, result$condition, on_interrupt)
}

veldrim_many <- function(v, b, u, niter, seeds = NULL, runs = NULL, threads = NULL,
                         time = NULL, all = FALSE, randomise = TRUE, book_seed = NULL,
                         on_interrupt = c("stop", "return")) {
  call <- sys.call()
  trt <- treatments(v, "v", call)
  b <- whole_number(b, "b", call)
  u <- whole_number(u, "u", call)
  niter <- niter_value(niter, call)
  if (is.null(seeds) == is.null(runs)) {
    stop_with(call, "give either seeds (the searches' seeds) or runs (how many to draw)",
              if (!is.null(seeds)) ", not both")
  }
  if (is.null(seeds)) {
    runs <- whole_number(runs, "runs", call)
    if (runs < 1 || runs > 1e6) stop_with(call, "runs must be from 1 to 1000000, not ", shown(runs))
    seeds <- distinct_seeds(runs)
  } else {
    if (!is.numeric(seeds) || length(seeds) == 0L) {
      stop_with(call, "seeds must be a vector of whole numbers from 0 to 4294967295, not ",
                shown(seeds))
    }
    bad <- which(is.na(seeds) | seeds != round(seeds) | seeds < 0 | seeds > 4294967295)
    if (length(bad) > 0L) {
      stop_with(call, "seeds must be whole numbers from 0 to 4294967295; seeds[", bad[1L],
                "] is ", shown(seeds[bad[1L]]))
    }
    seeds <- as.double(seeds)
  }
  threads <- if (is.null(threads)) 0L else {
    threads <- whole_number(threads, "threads", call)
    if (threads < 1 || threads > int_max) {
      stop_with(call, "threads must be at least 1 (or NULL for every processor), not ",
                shown(threads))
    }
    as.integer(threads)
  }
  time <- if (is.null(time)) 0 else {
    if (!is.numeric(time) || length(time) != 1L || is.na(time) || time <= 0) {
      stop_with(call, "time must be a number of seconds above 0 (or NULL for none), not ",
                shown(time))
    }
    as.double(time)
  }
  all <- flag(all, "all", call)
  randomise <- flag(randomise, "randomise", call)
  if (!is.null(book_seed)) book_seed <- seed_value(book_seed, "book_seed", call)
  on_interrupt <- choice(on_interrupt, c("stop", "return"), "on_interrupt", call)

  sizes <- c(int32(trt$count), int32(b), int32(u), niter)
  result <- checked(.Call(C_search_many, sizes, seeds, c(threads, as.integer(all)), time),
                    call, list(trt$count, b, u))
  table <- result$outcomes
  runs <- data.frame(seed = result$seeds, q = table[, 1L], q_star = table[, 2L],
                     optimal = table[, 3L] == 1L, sweeps = table[, 4L], minima = table[, 5L],
                     best_sweep = table[, 6L], ending = ending_name(table[, 7L]))
  best <- result$best
  if (runs$ending[best] == "not started") {
    if (is.null(result$condition)) stop_with(call, "no search started within the time limit")
    return(finish(NULL, result$condition, on_interrupt))
  }
  outcome <- as.list(table[best, ])
  names(outcome) <- c("q", "q_star", "optimal", "sweeps", "minima", "best_sweep", "ending")
  seed <- result$seeds[best]
  design <- new_design(result$cells, trt, b, u, niter, outcome, seed, result$condition,
                       randomise, if (is.null(book_seed)) seed else book_seed, call)
  design$runs <- runs
  design$best_run <- best
  finish(design, result$condition, on_interrupt)
}

veldrim_bound <- function(v, b, u) {
  call <- sys.call()
  trt <- treatments(v, "v", call)
  b <- whole_number(b, "b", call)
  u <- whole_number(u, "u", call)
  bound_of(trt$count, b, u, call)
}

veldrim_processors <- function() .Call(C_processors)

# The bound of checked sizes as a "veldrim_bound" list.
bound_of <- function(v, b, u, call) {
  fields <- checked(.Call(C_bound, c(int32(v), int32(b), int32(u))), call, list(v, b, u))
  structure(c(list(v = as.integer(v), b = as.integer(b), u = as.integer(u)),
              as.list(stats::setNames(fields, c("row_floor", "row_extra", "col_floor",
                                                "col_extra", "concurrence_floor",
                                                "concurrence_extra", "q_star")))),
            class = "veldrim_bound")
}

# n distinct seeds drawn with R's generator.
distinct_seeds <- function(n) {
  seeds <- unique(draw_seed(n))
  while (length(seeds) < n) seeds <- unique(c(seeds, draw_seed(n - length(seeds))))
  seeds
}

# One of the choices given (the first when x is the whole vector of them, as
# match.arg takes it), or an error naming x.
choice <- function(x, choices, name, call) {
  if (identical(x, choices)) return(choices[1L])
  if (!is.character(x) || length(x) != 1L || !(x %in% choices)) {
    stop_with(call, name, " must be one of ", paste0("\"", choices, "\"", collapse = ", "),
              ", not ", shown(x))
  }
  x
}

# The design, once the search is over: as it is when nothing stopped it;
# otherwise the condition that stopped it is signalled again. An interrupt with
# on_interrupt "return" gives the design back instead (its ending "interrupted").
finish <- function(design, condition, on_interrupt) {
  if (is.null(condition)) return(design)
  if (!inherits(condition, "interrupt")) stop(condition)
  if (on_interrupt == "return") return(design)
  interrupt_with(design)
}

# R's interrupt, signalled as R signals it, with the design kept in the
# condition: a handler for "interrupt" (tryCatch, withCallingHandlers) receives
# it as $design. When no handler ends it, R's own course follows: a new line and
# back to the top level (in a script, the end of the script).
interrupt_with <- function(design) {
  condition <- structure(
    class = c("veldrim_interrupt", "interrupt", "condition"),
    list(message = "the search was interrupted; its best design is in this condition's $design",
         call = NULL, design = design))
  signalCondition(condition)
  cat("\n", file = stderr())
  invokeRestart("abort")
}
