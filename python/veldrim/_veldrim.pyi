"""Type hints of veldrim's extension module (the functions' docstrings say the rest)."""

from typing import Callable, Literal, Optional, Sequence, SupportsIndex

import numpy as np
import numpy.typing as npt

__version__: str

Ending = Literal["bound_met", "budget_spent", "stopped", "not_started"]

class Bound:
    """The balance bound of (v, b, u): the even row and column sums, the concurrences
    they allow, and Q*."""

    @property
    def row_floor(self) -> int: ...
    @property
    def row_extra(self) -> int: ...
    @property
    def col_floor(self) -> int: ...
    @property
    def col_extra(self) -> int: ...
    @property
    def concurrence_floor(self) -> int: ...
    @property
    def concurrence_extra(self) -> int: ...
    @property
    def q_star(self) -> int: ...

class Progress:
    """The numbers of the program's progress line after a sweep."""

    @property
    def it(self) -> int: ...
    @property
    def updts(self) -> int: ...
    @property
    def nmins(self) -> int: ...
    @property
    def q(self) -> int: ...
    @property
    def best_q(self) -> int: ...

class Outcome:
    """How one of many searches went (search_many)."""

    @property
    def seed(self) -> int: ...
    @property
    def q(self) -> int: ...
    @property
    def q_star(self) -> int: ...
    @property
    def optimal(self) -> bool: ...
    @property
    def sweeps(self) -> int: ...
    @property
    def minima(self) -> int: ...
    @property
    def best_sweep(self) -> int: ...
    @property
    def ending(self) -> Ending: ...

class Design(Outcome):
    """A design that a search found: the best matrix and how the search went.

    Treatments (rows) and blocks (columns) are numbered from 1 where they are named.
    The arrays are read-only."""

    @property
    def v(self) -> int: ...
    @property
    def b(self) -> int: ...
    @property
    def u(self) -> int: ...
    @property
    def niter(self) -> int: ...
    @property
    def incidence(self) -> npt.NDArray[np.int32]:
        """The v x b incidence matrix: [i, j] is 1 when treatment i + 1 is in block j + 1."""
    @property
    def concurrences(self) -> npt.NDArray[np.int32]:
        """The v x v concurrences: [k, l] counts the blocks holding treatments k + 1 and l + 1."""
    @property
    def blocks(self) -> list[list[int]]:
        """Each block's treatments in ascending order, blocks in column order."""
    def field_book(self, randomise: Optional[SupportsIndex] = None) -> npt.NDArray[np.void]:
        """The field book, systematic, or randomised by the seed randomise: a structured
        array with the int32 fields plot, block, treatment and column."""

class Batch:
    """The result of many searches of one design (search_many)."""

    @property
    def best(self) -> Optional[Design]: ...
    @property
    def outcomes(self) -> list[Outcome]: ...
    @property
    def best_index(self) -> int: ...

def bound(v: SupportsIndex, b: SupportsIndex, u: SupportsIndex) -> Bound:
    """The balance bound of a v x b matrix with u ones."""

def search(
    v: SupportsIndex,
    b: SupportsIndex,
    u: SupportsIndex,
    niter: SupportsIndex,
    seed: Optional[SupportsIndex] = None,
    progress: Optional[Callable[[Progress], object]] = None,
) -> Design:
    """One search with at most niter sweeps; seed None draws one. A true answer of
    progress stops it. Ctrl-C raises KeyboardInterrupt with the best design so far as
    its attribute design."""

def search_many(
    v: SupportsIndex,
    b: SupportsIndex,
    u: SupportsIndex,
    niter: SupportsIndex,
    *,
    seeds: Optional[Sequence[SupportsIndex]] = None,
    runs: Optional[SupportsIndex] = None,
    threads: Optional[SupportsIndex] = None,
    time: Optional[float] = None,
    all: bool = False,
) -> Batch:
    """Many searches on threads of this process, one per seed (seeds) or for runs drawn
    seeds; the best kept. Ctrl-C raises KeyboardInterrupt with the batch so far as its
    attribute batch."""

def processors() -> int:
    """The processors this process may run on."""
