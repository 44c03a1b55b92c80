#include "search/interchange.hpp"

namespace veldrim {

std::int32_t interchangeDelta(const IncidenceMatrix& m, std::int32_t v, std::int32_t b,
                              std::int32_t i1, std::int32_t i2, std::int32_t j1, std::int32_t j2) {
    // Each third row i with a one in a third column j links the changed cells: the
    // move shifts one unit of concurrence between (i1, i) and (i2, i), and the sum
    // below is the exact change of Q that this shift causes, cell by cell.
    const std::int32_t* row1 = m.cells[i1];
    const std::int32_t* row2 = m.cells[i2];
    std::int32_t delta = 0;
    for (std::int32_t i = 0; i < v; ++i) {
        if (i == i1 || i == i2) continue;
        const std::int32_t* row = m.cells[i];
        const bool inJ1 = row[j1] != 0;
        const bool inJ2 = row[j2] != 0;
        if (inJ1 == inJ2) continue;
        for (std::int32_t j = 0; j < b; ++j) {
            if (j == j1 || j == j2 || row[j] == 0) continue;
            const bool in1 = row1[j] != 0;
            const bool in2 = row2[j] != 0;
            if (in1 == in2) continue;
            // +1 when the shift moves concurrence toward the pair that already shares
            // this column, -1 when it moves it away.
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
