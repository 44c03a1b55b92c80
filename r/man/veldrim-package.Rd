\name{veldrim-package}
\alias{veldrim-package}
\docType{package}
\title{Near-balanced block designs from an exact interchange search}
\description{
  The veldrim search as R functions. \code{\link{veldrim}} lays out \code{v}
  treatments in \code{b} blocks with \code{u} plots as evenly as the numbers
  allow and says how close the design is to the balance bound
  (\code{\link{veldrim_bound}}); \code{\link{veldrim_blocks}} takes blocks of
  one size; \code{\link{veldrim_many}} runs many seeds on the threads of one
  process. A design comes with its incidence and concurrence matrices, its
  blocks and a randomised field book (\code{\link{veldrim_book}}), and
  \code{print}, \code{summary} and \code{plot} methods
  (\code{\link{plot.veldrim}}).

  The search is the program's own, compiled into this package from the
  veldrim library (libveldrim): the same seed gives the same design as the
  program run with its clock at that second.
}
\examples{
d <- veldrim(7, 7, 21, 1000, seed = 1)
summary(d)
}
\keyword{package}
