\name{veldrim_book}
\alias{veldrim_book}
\title{The field book of a design}
\description{
  The field book of a design: a line per plot, plots numbered block by block
  (101, 102, ... in the first block), systematic or randomised. The
  randomised plan puts the blocks in a random order and the plots of each
  block in a random order, drawn with the search's own generator from a seed:
  the same plan on every platform, and the same as \code{veldrim-report
  --randomise} gives for that seed.
}
\usage{
veldrim_book(x, randomise = TRUE, seed = NULL)
}
\arguments{
  \item{x}{a design of \code{\link{veldrim}}, or a 0/1 matrix of treatments
    (rows, from 2 to 75, named or not) by blocks (columns, from 1 to 100).}
  \item{randomise}{\code{TRUE} for the randomised plan, \code{FALSE} for the
    systematic one: blocks in the matrix's column order, each block's
    treatments in row order.}
  \item{seed}{the plan's seed, from 0 to 4294967295. \code{NULL} takes the
    design's own (its \code{book_seed}, or its search's seed), so that
    \code{veldrim_book(d)} gives \code{d$book} again; for a matrix, \code{NULL}
    draws one with R's generator.}
}
\value{
  A data frame with columns \code{plots} (integer), \code{block} (the block in
  the field's order, a factor) and \code{trt} (a factor of the treatments'
  names or numbers), with the seed as its attribute \code{"seed"}
  (\code{NULL} when systematic).
}
\seealso{\code{\link{veldrim}}}
\examples{
d <- veldrim(7, 7, 21, 1000, seed = 1)
identical(veldrim_book(d), d$book)
head(veldrim_book(d, randomise = FALSE))
head(veldrim_book(d, seed = 42))

# Any 0/1 matrix of treatments by blocks.
m <- rbind(a = c(1, 1, 0), b = c(1, 0, 1), c = c(0, 1, 1))
veldrim_book(m, seed = 7)
}
\keyword{design}
