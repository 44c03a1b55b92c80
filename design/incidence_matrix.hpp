#pragma once

#include <cstdint>

namespace veldrim {

// The limits of the data model, written here alone: 2 <= v <= kMaxRows,
// 1 <= b <= kMaxColumns, 0 <= u <= v * b. Every check of an answer, a report or
// a caller's sizes takes them from here.
inline constexpr std::int32_t kMinRows = 2;
inline constexpr std::int32_t kMaxRows = 75;
inline constexpr std::int32_t kMinColumns = 1;
inline constexpr std::int32_t kMaxColumns = 100;

// A 0/1 matrix in fixed storage. Only the top-left v x b block is in use; cells
// outside it carry no meaning and nothing reads them.
struct IncidenceMatrix {
    std::int32_t cells[kMaxRows][kMaxColumns];
};

// Number of pairs among x things, x(x - 1)/2.
constexpr std::int32_t pairsOf(std::int32_t x) { return x * (x - 1) / 2; }

// Writes the cyclic starting matrix for (v, b, u) into the block: the ones are laid
// along the wrapped diagonals, one diagonal cycle after another, which leaves row
// sums and column sums as even as they can be. Returns Q of the matrix built.
// Needs 1 <= v <= kMaxRows, 1 <= b <= kMaxColumns, 0 <= u <= v*b.
std::int32_t buildCyclicMatrix(IncidenceMatrix& m, std::int32_t v, std::int32_t b, std::int32_t u);

// Q of the block: the sum over all row pairs of C(concurrence, 2). 0 when v <= 1.
std::int32_t computeQ(const IncidenceMatrix& m, std::int32_t v, std::int32_t b);

// Copies the v x b block of the source into the destination; the destination's
// other cells keep what they held.
void copyMatrix(const IncidenceMatrix& from, IncidenceMatrix& to, std::int32_t v, std::int32_t b);

// 1 when every row sum is rowFloor or rowFloor + 1 with exactly rowExtra rows at the
// larger value, and every column sum likewise with colFloor and colExtra; else 0.
std::int32_t checkBalance(const IncidenceMatrix& m, std::int32_t v, std::int32_t b,
                          std::int32_t rowFloor, std::int32_t rowExtra, std::int32_t colFloor,
                          std::int32_t colExtra);

}  // namespace veldrim
