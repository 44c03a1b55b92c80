# The checks of the exported functions' arguments. Each stops with an error of
# the caller's call (the user's veldrim(...) line, not a helper's) that names the
# argument, what it must be and what it was. The ranges of the sizes are the
# library's own: it refuses them with a message naming the argument and its
# range, which stop_failure passes on.

# An R error of the call given, with the message given.
stop_with <- function(call, ...) {
  stop(simpleError(paste0(...), call))
}

# A value as a message shows it: a number or a string as R prints it, else what it is.
shown <- function(x) {
  if (is.null(x)) return("NULL")
  if (length(x) != 1L) return(sprintf("a %s vector of length %d", typeof(x), length(x)))
  if (is.character(x)) return(encodeString(x, quote = "\""))
  if (is.numeric(x) || is.logical(x)) return(format(x, digits = 15))
  paste("a value of type", typeof(x))
}

# The largest R integer, which bounds every count the library takes.
int_max <- .Machine$integer.max

# x as one whole number, or an error naming it. The value is returned as a
# double; int32() turns it into the library's type.
whole_number <- function(x, name, call) {
  if (!is.numeric(x) || length(x) != 1L || is.na(x) || !is.finite(x) || x != round(x)) {
    stop_with(call, name, " must be a whole number, not ", shown(x))
  }
  as.double(x)
}

# A whole number as the library's 32-bit integer. A number beyond R's integers is
# passed as the nearest one, which the library refuses as out of range for a size;
# stop_failure then shows the number as it was given.
int32 <- function(x) {
  as.integer(max(-int_max, min(int_max, x)))
}

# A budget of sweeps: any whole number R's integers hold (0 or less runs no sweep).
niter_value <- function(x, call) {
  x <- whole_number(x, "niter", call)
  if (abs(x) > int_max) {
    stop_with(call, "niter must be from ", -int_max, " to ", int_max, ", not ", shown(x))
  }
  as.integer(x)
}

# TRUE or FALSE, or an error naming x.
flag <- function(x, name, call) {
  if (!is.logical(x) || length(x) != 1L || is.na(x)) {
    stop_with(call, name, " must be TRUE or FALSE, not ", shown(x))
  }
  x
}

# A seed: a whole number from 0 to 2^32 - 1, the range of the library's 32-bit seeds.
seed_value <- function(x, name, call) {
  x <- whole_number(x, name, call)
  if (x < 0 || x > 4294967295) {
    stop_with(call, name, " must be from 0 to 4294967295, not ", shown(x))
  }
  x
}

# Seeds drawn with R's generator, so that set.seed() repeats them, from 0 to
# 2^31 - 1: the search's generator gives its results from bits 16 to 30 of its
# state, so seeds 2^31 apart give the same search, and distinct seeds below 2^31
# are distinct searches.
draw_seed <- function(n = 1L) {
  floor(stats::runif(n) * 2147483648)
}

# The treatments: a number of them, or a vector of their names (character,
# factor or numbers; at least two values, for a single number is a count).
# Returns list(count, labels), labels a character vector, or NULL when the
# treatments are numbered.
treatments <- function(x, name, call) {
  if (is.factor(x)) x <- as.character(x)
  if (is.numeric(x) && length(x) == 1L) {
    return(list(count = whole_number(x, name, call), labels = NULL))
  }
  if (!(is.character(x) || is.numeric(x)) || length(x) == 0L) {
    stop_with(call, name, " must be the number of treatments or a vector of their names, not ",
              shown(x))
  }
  if (anyNA(x)) stop_with(call, name, " must not hold NA as a treatment's name")
  labels <- as.character(x)
  if (any(!nzchar(labels))) stop_with(call, name, " must not hold an empty treatment name")
  repeated <- labels[duplicated(labels)]
  if (length(repeated) > 0L) {
    stop_with(call, name, " must name each treatment once; ", shown(repeated[1L]),
              " stands more than once")
  }
  list(count = as.double(length(labels)), labels = labels)
}

# An error of the library (list(code, message) of class "veldrim_failure") as an
# R error of call. Where a size beyond R's integers was passed as the nearest
# one, the message shows it as given.
stop_failure <- function(failure, call, given = NULL) {
  message <- failure$message
  if (!is.null(given) && abs(given) > int_max) {
    message <- sub(", not -?[0-9]+$", paste0(", not ", shown(given)), message)
  }
  stop_with(call, message)
}

# The library's code for a count of ones out of range (VELDRIM_ERROR_ONES).
failure_ones <- 3L

# The result of a .Call that may have failed: the value, or the library's error.
# given: the size the failure would be about, by code (rows, columns, ones).
checked <- function(result, call, given = list()) {
  if (inherits(result, "veldrim_failure")) {
    stop_failure(result, call, if (result$code %in% seq_along(given)) given[[result$code]])
  }
  result
}
