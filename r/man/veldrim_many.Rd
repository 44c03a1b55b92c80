\name{veldrim_many}
\alias{veldrim_many}
\alias{veldrim_processors}
\title{Many searches on the threads of one process}
\description{
  Runs a search for each of many seeds, on threads of this R process, and
  returns the best design with a table of all. By default, once one search
  meets the bound the others are stopped.
}
\usage{
veldrim_many(v, b, u, niter, seeds = NULL, runs = NULL, threads = NULL,
             time = NULL, all = FALSE, randomise = TRUE, book_seed = NULL,
             on_interrupt = c("stop", "return"))

veldrim_processors()
}
\arguments{
  \item{v, b, u, niter}{as for \code{\link{veldrim}}.}
  \item{seeds}{the searches' seeds, whole numbers from 0 to 4294967295.}
  \item{runs}{instead of \code{seeds}: how many searches, from 1 to 1000000,
    their seeds drawn with R's generator from 0 to 2^31 - 1, all distinct, so
    that no two are the same search (\code{\link{set.seed}} repeats them).}
  \item{threads}{how many searches run at once, at least 1; \code{NULL} (the
    default) takes every processor this process may use
    (\code{veldrim_processors()}).}
  \item{time}{a time limit in seconds, after which every search still running
    is stopped; \code{NULL} for none.}
  \item{all}{\code{TRUE} to run every search to its own end; \code{FALSE} (the
    default) stops the others once one meets the bound.}
  \item{randomise, on_interrupt}{as for \code{\link{veldrim}}; an interrupt
    stops every search.}
  \item{book_seed}{the field book's seed; \code{NULL} takes the best search's
    seed.}
}
\value{
  For \code{veldrim_many}, the best design, as \code{\link{veldrim}} returns
  it, with two more items:
  \item{runs}{a data frame with a line per search in the order of the seeds:
    \code{seed}, \code{q}, \code{q_star}, \code{optimal}, \code{sweeps},
    \code{minima}, \code{best_sweep} and \code{ending} (\code{"bound met"},
    \code{"budget spent"}, \code{"stopped"} when another met the bound, the
    time limit came or an interrupt; \code{"not started"} when stopped before
    its first sweep).}
  \item{best_run}{the line of \code{runs} that is the best: the lowest
    \code{q}, then the fewest sweeps to reach it, then the lowest seed.}
  Each search that runs to its own end gives exactly the design of
  \code{veldrim} with its seed.

  For \code{veldrim_processors}, the number of processors this process may
  use.
}
\seealso{\code{\link{veldrim}}}
\examples{
many <- veldrim_many(13, 13, 52, 1000, seeds = 1:8, threads = 2)
many$runs
many$best_run
summary(many)

# Every search to its end, with a time limit of a few seconds.
all <- veldrim_many(10, 15, 45, 200, seeds = c(5, 6), all = TRUE, time = 5)
all$runs[, c("seed", "q", "sweeps", "ending")]
veldrim_processors()
}
\keyword{design}
