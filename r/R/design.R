# The design as R users take it: the search's best matrix as an incidence matrix
# (treatments by blocks), its concurrences, its blocks, its field book, and what
# the search said of it. Only the plan of the field book needs the library (its
# order is drawn with the search's own generator, as veldrim-report draws it);
# the rest is arithmetic on the matrix.

# The library's endings (veldrim_ending) by code from 0.
ending_names <- c("bound met", "budget spent", "stopped", "not started")

ending_name <- function(code) ending_names[code + 1L]

# The design of a finished search. cells: the best matrix, v * b cells row after
# row; outcome: the library's outcome as a list; condition: what stopped the
# search (an interrupt makes the ending "interrupted"), or NULL.
new_design <- function(cells, trt, b, u, niter, outcome, seed, condition, randomise, book_seed,
                       call) {
  v <- as.integer(trt$count)
  b <- as.integer(b)
  labels <- treatment_labels(trt)
  incidence <- matrix(as.integer(cells), nrow = v, ncol = b, byrow = TRUE,
                      dimnames = list(treatment = labels, block = seq_len(b)))
  concurrence <- tcrossprod(incidence)
  storage.mode(concurrence) <- "integer"
  names(dimnames(concurrence)) <- c("treatment", "treatment")
  ending <- if (!is.null(condition) && inherits(condition, "interrupt")) {
    "interrupted"
  } else {
    ending_name(outcome$ending)
  }
  design <- list(
    incidence = incidence,
    concurrence = concurrence,
    blocks = blocks_of(incidence, trt),
    book = book_of(incidence, trt, randomise, book_seed, call),
    q = outcome$q,
    q_star = outcome$q_star,
    optimal = outcome$optimal == 1L,
    bibd = NULL,
    bound = bound_of(v, b, u, call),
    seed = seed,
    sweeps = outcome$sweeps,
    minima = outcome$minima,
    best_sweep = outcome$best_sweep,
    ending = ending,
    randomised = randomise,
    book_seed = if (randomise) book_seed else NULL,
    v = v, b = b, u = as.integer(u), niter = as.integer(niter),
    treatments = labels,
    call = call)
  design["bibd"] <- list(bibd_of(design))
  structure(design, class = "veldrim")
}

# The treatments' names: those given, or their numbers as text.
treatment_labels <- function(trt) {
  if (is.null(trt$labels)) as.character(seq_len(trt$count)) else trt$labels
}

# Each block's treatments, in the order of the matrix's rows: names where the
# treatments were named, numbers otherwise.
blocks_of <- function(incidence, trt) {
  rows <- seq_len(nrow(incidence))
  blocks <- lapply(seq_len(ncol(incidence)), function(j) {
    present <- rows[incidence[, j] != 0L]
    if (is.null(trt$labels)) present else trt$labels[present]
  })
  names(blocks) <- seq_len(ncol(incidence))
  blocks
}

# The field book of an incidence matrix from the library's plan: plots numbered
# block by block (101, 102, ...), the block in the field's order and the
# treatment, both factors; systematic, or randomised by seed. The seed is kept
# as the attribute "seed" (NULL when systematic).
book_of <- function(incidence, trt, randomise, seed, call) {
  cells <- as.integer(t(incidence))
  sizes <- c(nrow(incidence), ncol(incidence))
  plan <- checked(.Call(C_field_book, cells, sizes, randomise, if (randomise) seed else 0),
                  call)
  labels <- treatment_labels(trt)
  book <- data.frame(plots = plan$plot,
                     block = factor(plan$block, levels = seq_len(ncol(incidence))),
                     trt = factor(labels[plan$treatment], levels = labels))
  attr(book, "seed") <- if (randomise) seed else NULL
  book
}

# The balanced incomplete block design's parameters list(v, b, r, k, lambda),
# when the design is one, else NULL. It is one when it meets the bound and its
# replications, block sizes and concurrences are each all equal, with blocks of
# 2 to v - 1 treatments, as veldrim-report names it.
bibd_of <- function(design) {
  if (!design$optimal || design$v < 3L) return(NULL)
  r <- unique(rowSums(design$incidence))
  k <- unique(colSums(design$incidence))
  lambda <- unique(design$concurrence[lower.tri(design$concurrence)])
  if (length(r) != 1L || length(k) != 1L || length(lambda) != 1L) return(NULL)
  if (k < 2L || k >= design$v) return(NULL)
  list(v = design$v, b = design$b, r = as.integer(r), k = as.integer(k),
       lambda = as.integer(lambda))
}

veldrim_book <- function(x, randomise = TRUE, seed = NULL) {
  call <- sys.call()
  randomise <- flag(randomise, "randomise", call)
  if (inherits(x, "veldrim")) {
    incidence <- x$incidence
    trt <- list(count = x$v, labels = if (identical(x$treatments, as.character(seq_len(x$v))))
      NULL else x$treatments)
    if (is.null(seed)) seed <- if (is.null(x$book_seed)) x$seed else x$book_seed
  } else if (is.matrix(x) && (is.numeric(x) || is.logical(x))) {
    odd <- which(is.na(x) | (x != 0 & x != 1), arr.ind = TRUE)
    if (length(odd) > 0L) {
      stop_with(call, "x must hold only 0 and 1; x[", odd[1L, 1L], ", ", odd[1L, 2L], "] is ",
                shown(x[odd[1L, 1L], odd[1L, 2L]]))
    }
    sizes <- .Call(C_bound, c(nrow(x), ncol(x), 0L))
    if (inherits(sizes, "veldrim_failure")) {
      stop_with(call, "x has ", nrow(x), " rows (treatments) and ", ncol(x),
                " columns (blocks): ", sizes$message)
    }
    incidence <- x
    storage.mode(incidence) <- "integer"
    trt <- list(count = nrow(x), labels = rownames(x))
    if (is.null(seed)) seed <- draw_seed()
  } else {
    stop_with(call, "x must be a design of veldrim() or a 0/1 matrix of treatments by blocks, ",
              "not ", shown(x))
  }
  if (randomise) seed <- seed_value(seed, "seed", call)
  book_of(incidence, trt, randomise, seed, call)
}
