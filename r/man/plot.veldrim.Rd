\name{plot.veldrim}
\alias{print.veldrim}
\alias{summary.veldrim}
\alias{print.summary.veldrim}
\alias{plot.veldrim}
\title{Show, check and draw a design}
\description{
  \code{print} shows a design in a few lines: its sizes, its Q
  against the bound, whether it is a balanced incomplete block design, how
  the search went, and its first blocks.

  \code{summary} checks its balance, in the words of \code{veldrim-report}:
  the replications of the treatments, the block sizes and the concurrences,
  each with how many have each value; Q against Q*; what
  kind of design it is, and when it misses the bound, by how much and what the
  bound would take; the search and the field book.

  \code{plot} draws the incidence matrix (a dark cell for each plot,
  treatment 1 at the top) beside the concurrences of every pair of
  treatments. The concurrences a design that meets the bound may hold are
  grey (the bound's floor, and the floor and one more when some pairs hold one
  more); any below is blue and any above red, darker the farther they lie, so
  that an uneven pair shows at a glance. The diagonal is left blank.
}
\usage{
\method{print}{veldrim}(x, ...)

\method{summary}{veldrim}(object, ...)

\method{print}{summary.veldrim}(x, ...)

\method{plot}{veldrim}(x, ...)
}
\arguments{
  \item{x, object}{a design of \code{\link{veldrim}} (or its summary for
    \code{print.summary.veldrim}).}
  \item{...}{for \code{plot}, graphical parameters passed to
    \code{\link{image}}; otherwise not used.}
}
\value{
  \code{print} and \code{plot} return \code{x} invisibly. \code{summary}
  returns a list of class \code{"summary.veldrim"}: \code{design},
  \code{replications}, \code{block_sizes} and \code{concurrences} (tables of
  how many treatments, blocks and pairs have each value), \code{q},
  \code{q_star}, \code{gap} (\code{q - q_star}), \code{kind}
  (\code{"balanced"}, \code{"meets bound"} or \code{"misses bound"}) and
  \code{bibd}.
}
\seealso{\code{\link{veldrim}}}
\examples{
d <- veldrim(13, 13, 52, 1000, seed = 4)
d
summary(d)
plot(d)

# A design that misses the bound shows its uneven pairs in colour.
m <- veldrim(11, 11, 55, 4, seed = 3)
summary(m)$concurrences
plot(m)
}
\keyword{design}
