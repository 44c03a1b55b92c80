# print, summary and plot of a design, and print of a bound: the program's and
# veldrim-report's words, with treatments for rows and blocks for columns.

# Text wrapped to width, a line apart only between words: a space written as
# keep (as bibd_text writes its tuple) is no place to break.
keep <- "\001"
wrapped <- function(text, width) {
  gsub(keep, " ", strwrap(text, width = width), fixed = TRUE)
}

# One labelled entry, the label in 14 columns and the text wrapped under it.
entry <- function(label, text) {
  width <- min(getOption("width", 80L), 100L)
  lines <- wrapped(text, width - 14L)
  cat(paste0(formatC(c(label, rep("", length(lines) - 1L)), width = -13L, flag = "-"), " ",
             lines), sep = "\n")
}

# A sentence wrapped to the console.
sentence <- function(...) {
  cat(wrapped(paste0(...), min(getOption("width", 80L), 100L)), sep = "\n")
}

plural <- function(n, one, many) paste(n, if (n == 1) one else many)

# How often each value occurs, as veldrim-report says it: "3 in every
# treatment", or "37 to 38: 37 in 50 blocks, 38 in 50 blocks".
counts_text <- function(values, one, many, every) {
  times <- table(values)
  if (length(times) == 1L) return(paste(names(times), "in", every))
  paste0(min(values), " to ", max(values), ": ",
         paste(names(times), "in", vapply(as.integer(times), plural, "", one, many),
               collapse = ", "))
}

pairs_of <- function(v) v * (v - 1L) %/% 2L

concurrences_text <- function(x) {
  values <- x$concurrence[lower.tri(x$concurrence)]
  if (length(values) > 0L && length(unique(values)) == 1L) {
    n <- length(values)
    return(if (n == 1L) paste(values[1L], "in the one pair of treatments")
           else paste(values[1L], "in all", n, "pairs of treatments"))
  }
  counts_text(values, "pair", "pairs", "")
}

# The parameters as one piece that no line breaks.
bibd_text <- function(p) {
  gsub(" ", keep, sprintf("(v, b, r, k, lambda) = (%d, %d, %d, %d, %d)", p$v, p$b, p$r, p$k,
                          p$lambda), fixed = TRUE)
}

search_text <- function(x) {
  paste0("seed ", format(x$seed, scientific = FALSE), ": ", plural(x$sweeps, "sweep", "sweeps"),
         " of at most ", max(x$niter, 0L), ", ended: ", x$ending)
}

print.veldrim <- function(x, ...) {
  cat("A veldrim design of ", plural(x$v, "treatment", "treatments"), " in ",
      plural(x$b, "block", "blocks"), " (", plural(x$u, "plot", "plots"), ")\n", sep = "")
  entry("Q", paste0(x$q, ", the bound Q* = ", x$q_star,
                    if (x$optimal) ": it meets the bound" else
                      paste0(": it misses the bound by ", x$q - x$q_star)))
  if (!is.null(x$bibd)) sentence("A balanced incomplete block design, ", bibd_text(x$bibd), ".")
  entry("search", search_text(x))
  if (!is.null(x$runs)) {
    entry("searches", paste0("the best of ", nrow(x$runs), " (run ", x$best_run,
                             "); all in $runs"))
  }
  # The first blocks, each on a line cut to the console's width.
  shown <- min(x$b, 10L)
  room <- max(getOption("width", 80L) - 14L, 20L)
  lines <- vapply(seq_len(shown), function(j) {
    line <- paste0(j, ": ", paste(x$blocks[[j]], collapse = " "))
    if (nchar(line) <= room) return(line)
    # Cut after the last whole treatment that leaves room for " ...".
    cut <- substr(line, 1L, room - 3L)
    paste0(sub(" [^ ]*$", "", cut), " ...")
  }, "")
  if (shown < x$b) {
    lines <- c(lines, paste0("(", shown, " of ", x$b, " blocks shown: all in $blocks)"))
  }
  cat(paste0(formatC(c("blocks", rep("", length(lines) - 1L)), width = -13L, flag = "-"), " ",
             lines), sep = "\n")
  invisible(x)
}

summary.veldrim <- function(object, ...) {
  x <- object
  rows <- rowSums(x$incidence)
  columns <- colSums(x$incidence)
  pairs <- x$concurrence[lower.tri(x$concurrence)]
  kind <- if (!is.null(x$bibd)) "balanced" else if (x$optimal) "meets bound" else "misses bound"
  structure(list(
    design = x,
    replications = table(rows, dnn = NULL),
    block_sizes = table(columns, dnn = NULL),
    concurrences = table(pairs, dnn = NULL),
    q = x$q, q_star = x$q_star, gap = x$q - x$q_star,
    kind = kind, bibd = x$bibd),
    class = "summary.veldrim")
}

print.summary.veldrim <- function(x, ...) {
  d <- x$design
  entry("design", paste0("v = ", plural(d$v, "treatment", "treatments"), ", b = ",
                         plural(d$b, "block", "blocks"), ", u = ", plural(d$u, "plot", "plots")))
  entry("replications", counts_text(rowSums(d$incidence), "treatment", "treatments",
                                    "every treatment"))
  entry("block sizes", counts_text(colSums(d$incidence), "block", "blocks",
                                   if (d$b == 1L) "the one block" else "every block"))
  if (d$v >= 2L) entry("concurrences", concurrences_text(d))
  entry("Q", paste0(d$q, ", the bound Q* = ", d$q_star))
  bound <- d$bound
  if (x$kind == "balanced") {
    p <- x$bibd
    sentence("It is a balanced incomplete block design, ", bibd_text(p), ": every treatment is in ",
             plural(p$r, "block", "blocks"), ", every block holds ",
             plural(p$k, "treatment", "treatments"), ", and every two treatments meet in ",
             plural(p$lambda, "block", "blocks"), ".")
  } else if (x$kind == "meets bound") {
    why <- c(if (length(x$replications) > 1L) "its replications differ",
             if (length(x$block_sizes) > 1L) "its block sizes differ",
             if (length(x$concurrences) > 1L) "its concurrences differ",
             if (length(x$block_sizes) == 1L && d$b > 0L && colSums(d$incidence)[1L] >= d$v)
               "every block holds every treatment",
             if (length(x$block_sizes) == 1L && colSums(d$incidence)[1L] < 2L)
               "its blocks hold fewer than two treatments")
    sentence("It meets the bound but is not a balanced incomplete block design",
             if (length(why) > 0L) paste0(": ", paste(why, collapse = "; ")), ".")
  } else {
    at <- if (bound$concurrence_extra == 0L) {
      paste0("every concurrence would be ", bound$concurrence_floor)
    } else {
      paste0("every concurrence would be ", bound$concurrence_floor, " or ",
             bound$concurrence_floor + 1L, " (", bound$concurrence_extra, " pairs at ",
             bound$concurrence_floor + 1L, ")")
    }
    sentence("It misses the bound by ", x$gap, ": at the bound, which a design of these sizes ",
             "need not reach, ", at, ". It is not a balanced incomplete block design.")
  }
  entry("search", paste0(search_text(d), "; ", plural(d$minima, "minimum", "minima"),
                         if (d$best_sweep > 0L) paste0(", the best found in sweep ", d$best_sweep)))
  if (!is.null(d$runs)) {
    met <- sum(d$runs$optimal)
    entry("searches", paste0(nrow(d$runs), " (seeds and outcomes in $runs), ", met,
                             " meeting the bound; the best is run ", d$best_run))
  }
  entry("field book", if (d$randomised) {
    paste0("randomised with seed ", format(d$book_seed, scientific = FALSE), " ($book)")
  } else {
    "systematic ($book)"
  })
  invisible(x)
}

# The colours of the concurrences from low to high, one per whole value: grey
# at the values a design that meets the bound may hold (the floor, and the floor
# and one more when some pairs hold one more), blue below and red above, darker
# the farther from the bound.
concurrence_colours <- function(low, high, bound) {
  floor <- bound$concurrence_floor
  top <- if (bound$concurrence_extra > 0L) floor + 1L else floor
  values <- seq.int(low, high)
  colours <- character(length(values))
  below <- values < floor
  above <- values > top
  colours[values == floor] <- "#d9d9d9"
  colours[values == floor + 1L & !above] <- "#969696"
  blues <- grDevices::colorRampPalette(c("#9ecae1", "#08306b"))
  reds <- grDevices::colorRampPalette(c("#fcae91", "#a50f15"))
  if (any(below)) colours[below] <- rev(blues(sum(below)))
  if (any(above)) colours[above] <- reds(sum(above))
  colours
}

plot.veldrim <- function(x, ...) {
  old <- graphics::par(mfrow = c(1L, 2L), mar = c(4.1, 4.1, 3.1, 1.1))
  on.exit(graphics::par(old))
  v <- x$v
  b <- x$b
  named <- !identical(x$treatments, as.character(seq_len(v))) && v <= 40L
  # Row 1 at the top, as the matrix is printed.
  graphics::image(seq_len(b), seq_len(v), t(x$incidence[v:1L, , drop = FALSE]),
                  col = c("white", "#1f4e9a"), breaks = c(-0.5, 0.5, 1.5),
                  xlab = "block", ylab = "treatment", axes = FALSE, ...)
  graphics::title(paste0("incidence: ", v, " treatments by ", b, " blocks"), cex.main = 0.9)
  graphics::axis(1)
  treatment_axis(v, x$treatments, named)
  graphics::box()

  pairs <- x$concurrence
  diag(pairs) <- NA
  values <- pairs[lower.tri(pairs)]
  floor <- x$bound$concurrence_floor
  top <- if (x$bound$concurrence_extra > 0L) floor + 1L else floor
  low <- min(values, floor)
  high <- max(values, top)
  graphics::image(seq_len(v), seq_len(v), t(pairs[v:1L, , drop = FALSE]),
                  col = concurrence_colours(low, high, x$bound),
                  breaks = seq(low - 0.5, high + 0.5, by = 1),
                  xlab = "treatment", ylab = "treatment", axes = FALSE, ...)
  at <- if (top == floor) floor else paste(floor, "or", top)
  graphics::title(paste0("concurrences: grey at the bound (", at, "),\nblue below, red above"),
                  cex.main = 0.9)
  if (named) {
    graphics::axis(1, at = seq_len(v), labels = x$treatments, las = 2, cex.axis = 0.7)
  } else {
    graphics::axis(1)
  }
  treatment_axis(v, x$treatments, named)
  graphics::box()
  invisible(x)
}

# The treatments' axis on the left, treatment 1 at the top.
treatment_axis <- function(v, labels, named) {
  if (named) {
    graphics::axis(2, at = v:1L, labels = labels, las = 1, cex.axis = 0.7)
  } else {
    ticks <- pretty(seq_len(v))
    ticks <- ticks[ticks >= 1 & ticks <= v]
    graphics::axis(2, at = v + 1 - ticks, labels = ticks, las = 1)
  }
}

print.veldrim_bound <- function(x, ...) {
  cat("The balance bound of v = ", x$v, ", b = ", x$b, ", u = ", x$u, ": Q* = ", x$q_star, "\n",
      sep = "")
  spread <- function(floor, extra, count, one, many, every) {
    if (extra == 0L) return(paste(floor, "in", every))
    paste0(floor, " or ", floor + 1L, ": ", floor + 1L, " in ", plural(extra, one, many), ", ",
           floor, " in ", plural(count - extra, one, many))
  }
  entry("replications", spread(x$row_floor, x$row_extra, x$v, "treatment", "treatments",
                               "every treatment"))
  entry("block sizes", spread(x$col_floor, x$col_extra, x$b, "block", "blocks",
                              if (x$b == 1L) "the one block" else "every block"))
  pairs <- pairs_of(x$v)
  entry("concurrences", spread(x$concurrence_floor, x$concurrence_extra, pairs, "pair", "pairs",
                               if (pairs == 1L) "the one pair" else paste("all", pairs, "pairs")))
  sentence("Every design of veldrim() has these replications and block sizes; it meets Q* ",
           "exactly when its concurrences are spread so too, and such a design need not exist.")
  invisible(x)
}
