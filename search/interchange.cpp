#include "search/interchange.hpp"

namespace veldrim {

std::int32_t interchangeDelta(const IncidenceMatrix& m, std::int32_t v, std::int32_t b,
                              std::int32_t i1, std::int32_t i2, std::int32_t j1, std::int32_t j2) {
    // Each one in a third row i and a third column j links the changed cells: the
    // move shifts a unit of concurrence between the pairs (i1, i) and (i2, i) when
    // row i tells j1 from j2, and this cell then counts for or against it according
    // to which of i1 and i2 shares column j with row i.
    std::int32_t delta = 0;
    for (std::int32_t i = 0; i < v; ++i) {
        if (i == i1 || i == i2) continue;
        for (std::int32_t j = 0; j < b; ++j) {
            if (j == j1 || j == j2 || m.cells[i][j] == 0) continue;
            const bool in1 = m.cells[i1][j] != 0;
            const bool in2 = m.cells[i2][j] != 0;
            const bool inJ1 = m.cells[i][j1] != 0;
            const bool inJ2 = m.cells[i][j2] != 0;
            if (in1 == in2 || inJ1 == inJ2) continue;
            delta += (in1 == inJ1) ? -1 : 1;
        }
    }
    return delta;
}

void applyInterchange(IncidenceMatrix& m, std::int32_t i1, std::int32_t i2, std::int32_t j1,
                      std::int32_t j2) {
    m.cells[i1][j1] = 0;
    m.cells[i1][j2] = 1;
    m.cells[i2][j1] = 1;
    m.cells[i2][j2] = 0;
}

}  // namespace veldrim
