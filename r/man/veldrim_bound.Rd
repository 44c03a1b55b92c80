\name{veldrim_bound}
\alias{veldrim_bound}
\alias{print.veldrim_bound}
\title{The balance bound of a design's sizes}
\description{
  The bound Q* for \code{v} treatments, \code{b} blocks and
  \code{u} plots: the least Q (the sum over all pairs of treatments
  of choose(concurrence, 2)) that any design of these sizes can have. A design
  meets it exactly when its concurrences differ by at most one, if such a
  design exists. With it come the even spread of the replications, of the
  block sizes and of the concurrences that the bound rests on.
}
\usage{
veldrim_bound(v, b, u)

\method{print}{veldrim_bound}(x, ...)
}
\arguments{
  \item{v, b, u}{as for \code{\link{veldrim}}.}
  \item{x}{a bound.}
  \item{...}{not used.}
}
\value{
  A list of class \code{"veldrim_bound"}: \code{v}, \code{b}, \code{u};
  \code{row_floor} and \code{row_extra} (every treatment is replicated
  \code{row_floor} or \code{row_floor + 1} times, \code{row_extra} of them the
  larger); \code{col_floor} and \code{col_extra}, the same for the block
  sizes; \code{concurrence_floor} and \code{concurrence_extra} (at the bound
  every pair of treatments meets \code{concurrence_floor} times but
  \code{concurrence_extra} pairs, which meet once more); and \code{q_star}.
  \code{print} shows them in words and returns \code{x} invisibly.
}
\seealso{\code{\link{veldrim}}}
\examples{
veldrim_bound(7, 7, 21)
veldrim_bound(75, 100, 3750)$q_star
}
\keyword{design}
