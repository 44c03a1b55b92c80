"""veldrim: near-balanced 0/1 matrices (block designs) from their sizes and a seed.

The search of the veldrim program, as a library: for v rows (treatments), b
columns (blocks) and u ones it computes the bound Q*, then improves a cyclic
starting matrix by a randomised descent over interchanges. The same seed gives
the same design as the program run with its clock at that second.

    >>> import veldrim
    >>> design = veldrim.search(7, 7, 21, 1000, seed=1)
    >>> design.optimal, design.blocks[0]
    (True, [2, 3, 6])

bound(v, b, u) gives the bound alone; search_many(...) runs many seeds on the
threads of this process and keeps the best.
"""

from veldrim._veldrim import (
    Batch,
    Bound,
    Design,
    Outcome,
    Progress,
    __version__,
    bound,
    processors,
    search,
    search_many,
)

__all__ = [
    "Batch",
    "Bound",
    "Design",
    "Outcome",
    "Progress",
    "__version__",
    "bound",
    "processors",
    "search",
    "search_many",
]
