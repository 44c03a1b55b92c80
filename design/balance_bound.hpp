#pragma once

#include <cstdint>

namespace veldrim {

// The most even spread of u ones over a v x b matrix, and the lower bound Q* on Q
// that follows from it. qStar is met exactly when every concurrence is
// concurrenceFloor or concurrenceFloor + 1.
struct BalanceBound {
    std::int32_t rowFloor;
    std::int32_t rowExtra;
    std::int32_t colFloor;
    std::int32_t colExtra;
    std::int32_t concurrenceFloor;
    std::int32_t concurrenceExtra;
    std::int32_t qStar;
};

// Fills all seven fields for (v, b, u). Needs v >= 2, b >= 1 and 0 <= u <= v*b.
void computeBound(std::int32_t v, std::int32_t b, std::int32_t u, BalanceBound& bound);

}  // namespace veldrim
