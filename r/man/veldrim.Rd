\name{veldrim}
\alias{veldrim}
\alias{veldrim_blocks}
\title{A near-balanced block design by the veldrim search}
\description{
  Lays out \code{v} treatments in \code{b} blocks with \code{u} plots in all
  as evenly as the numbers allow, by the veldrim program's own search: every
  treatment is replicated as nearly equally as every other, every block holds
  as nearly the same number of plots, and every pair of treatments meets in as
  nearly the same number of blocks (their concurrence). The search computes the
  balance bound Q* (see \code{\link{veldrim_bound}}), starts from a
  cyclic design, improves it by a randomised descent over 2 x 2 interchanges
  with restarts, and stops when the design meets the bound or after
  \code{niter} sweeps.

  \code{veldrim_blocks} is the usual case: \code{b} blocks of \code{k} plots
  each (\code{u = b * k}).
}
\usage{
veldrim(v, b, u, niter, seed = NULL, progress = interactive(),
        randomise = TRUE, book_seed = NULL, on_interrupt = c("stop", "return"))

veldrim_blocks(v, b, k, niter = 10000, seed = NULL, progress = interactive(),
               randomise = TRUE, book_seed = NULL,
               on_interrupt = c("stop", "return"))
}
\arguments{
  \item{v}{the treatments: their number, from 2 to 75, or a vector of their
    names (character, factor, or numbers; at least two, each once), which the
    blocks, the field book and the printed design then use. A single number is
    always a count.}
  \item{b}{the number of blocks, from 1 to 100.}
  \item{u}{the number of plots (the ones of the incidence matrix), from 0 to
    \code{v * b}.}
  \item{k}{the plots of each block, from 0 to the number of treatments.}
  \item{niter}{the most sweeps the search runs; 0 or less runs none, and the
    design is then the cyclic start. A search that meets the bound stops
    there, so a large \code{niter} costs nothing on a design it finds. At the
    largest sizes a sweep takes about a quarter of a millisecond.}
  \item{seed}{the search's seed, a whole number from 0 to 4294967295: the same
    seed gives the same design as the program run with its clock at that
    second (the program seeds itself from the clock). The generator's results
    are the bits 16 to 30 of its state, so seeds 2^31 apart give the same
    search. \code{NULL} draws one from 0 to 2^31 - 1 with R's generator, so
    that \code{\link{set.seed}} repeats it; the seed used is kept in the
    result.}
  \item{progress}{\code{TRUE} to show a text progress bar over the sweeps,
    with the best Q so far; by default only in an interactive
    session.}
  \item{randomise}{\code{TRUE} (the default) for a randomised field book,
    \code{FALSE} for the systematic plan.}
  \item{book_seed}{the field book's seed, from 0 to 4294967295; \code{NULL}
    takes the search's seed, so that \code{seed} alone repeats the whole
    result.}
  \item{on_interrupt}{what an interrupt (Esc, Ctrl-C) does, which stops the
    search within about 20 ms: \code{"stop"} signals R's interrupt, as
    it would without the search, with the best design so far in the
    condition's \code{design} (a handler such as
    \code{tryCatch(..., interrupt = function(e) e$design)} receives it);
    \code{"return"} returns that design, its ending \code{"interrupted"}.}
}
\value{
  A list of class \code{"veldrim"}:
  \item{incidence}{the design as a \code{v} x \code{b} integer matrix of 0 and
    1, treatments by blocks.}
  \item{concurrence}{the \code{v} x \code{v} concurrence matrix
    (\code{tcrossprod(incidence)}): how many blocks each pair of treatments
    shares, the replications on the diagonal.}
  \item{blocks}{a list of the \code{b} blocks, each the vector of its
    treatments.}
  \item{book}{the field book: a data frame with a line per plot, \code{plots}
    numbered block by block (101, 102, ... in block 1, 201, ... in block 2),
    \code{block} (the block in the field's order, a factor) and \code{trt} (a
    factor). Randomised by default, as R's design functions randomise: the
    blocks in a random order, and the plots of each block in a random order,
    drawn with the search's own generator from \code{book_seed}; the same plan
    as \code{veldrim-report --randomise} gives for that seed. See
    \code{\link{veldrim_book}} to make it again.}
  \item{q, q_star}{Q of the design (the sum over all pairs of
    treatments of choose(concurrence, 2)) and the bound Q*.}
  \item{optimal}{\code{TRUE} when \code{q} equals \code{q_star}: the design
    meets the bound.}
  \item{bibd}{when the design is a balanced incomplete block design, its
    parameters \code{list(v, b, r, k, lambda)}; else \code{NULL}.}
  \item{bound}{the bound, as \code{\link{veldrim_bound}} gives it.}
  \item{seed, sweeps, minima, best_sweep}{the search's seed, the sweeps it ran,
    the sweeps that ended at a local minimum (or at the bound), and the sweep
    after which its best Q last fell (0 when it never fell).}
  \item{ending}{how the search ended: \code{"bound met"}, \code{"budget
    spent"} (\code{niter} sweeps ran), or \code{"interrupted"}.}
  \item{randomised, book_seed}{whether the field book is randomised, and its
    seed (\code{NULL} when systematic).}
  \item{v, b, u, niter, treatments, call}{the sizes, the budget, the
    treatments' names (their numbers as text when they were counted) and the
    call.}
}
\details{
  Bad arguments stop with an error that names the argument and its range,
  for example \code{v must be from 2 to 75, not 80}. An error that comes
  while the search runs (such as the limit of \code{\link{setTimeLimit}})
  stops the search and is signalled again.
}
\seealso{
  \code{\link{veldrim_many}} for many seeds on the threads of one process,
  \code{\link{print.veldrim}} for what a design shows, \code{\link{veldrim_bound}}.
}
\examples{
d <- veldrim(7, 7, 21, 1000, seed = 1)
d
d$book
d$bibd

# Named treatments, blocks of 3.
e <- veldrim_blocks(c("A", "B", "C", "D", "E", "F", "G"), b = 7, k = 3, seed = 1)
e$blocks[1:2]
table(e$book$trt)

# Five rows cannot share three blocks evenly: the bound is missed.
m <- veldrim(5, 3, 9, 100, seed = 2)
c(m$q, m$q_star)

# The whole field book, for a spreadsheet.
write.csv(d$book, file.path(tempdir(), "book.csv"), row.names = FALSE)
}
\keyword{design}
