#include "search/field_book.hpp"

#include "search/random_draws.hpp"

namespace veldrim {

namespace {

// The treatments of column j in ascending order (rows from 0); returns how many.
std::int32_t treatmentsOf(const IncidenceMatrix& m, std::int32_t v, std::int32_t j,
                          std::int32_t (&rows)[kMaxRows]) {
    std::int32_t k = 0;
    for (std::int32_t i = 0; i < v; ++i) {
        if (m.cells[i][j] != 0) rows[k++] = i;
    }
    return k;
}

// drawFromList with the generator's state held here: the element at position
// (the next result) mod count, the rest kept in order. The list is not empty.
std::int32_t drawWith(DrawList& list, std::uint32_t& state) {
    state = stepRandom(state);
    const std::int32_t r = static_cast<std::int32_t>((state >> 16) & 0x7FFFu) % list.count;
    const std::int32_t e = list.items[r];
    for (std::int32_t i = r; i < list.count - 1; ++i) list.items[i] = list.items[i + 1];
    --list.count;
    return e;
}

}  // namespace

void systematicFieldBook(const IncidenceMatrix& m, std::int32_t v, std::int32_t b,
                         FieldBook& book) {
    book.count = 0;
    std::int32_t rows[kMaxRows];
    for (std::int32_t j = 0; j < b; ++j) {
        const std::int32_t k = treatmentsOf(m, v, j, rows);
        for (std::int32_t p = 0; p < k; ++p) {
            book.plots[book.count++] = {100 * (j + 1) + p + 1, j + 1, rows[p] + 1, j + 1};
        }
    }
}

void randomisedFieldBook(const IncidenceMatrix& m, std::int32_t v, std::int32_t b,
                         std::uint32_t seed, FieldBook& book) {
    book.count = 0;
    std::uint32_t state = seed;
    DrawList columns;
    fillList(b, columns);
    std::int32_t order[kMaxColumns];
    for (std::int32_t f = 0; f < b; ++f) order[f] = drawWith(columns, state);
    std::int32_t rows[kMaxRows];
    DrawList places;
    for (std::int32_t f = 0; f < b; ++f) {
        const std::int32_t j = order[f];
        const std::int32_t k = treatmentsOf(m, v, j, rows);
        fillList(k, places);
        for (std::int32_t p = 0; p < k; ++p) {
            const std::int32_t i = rows[drawWith(places, state)];
            book.plots[book.count++] = {100 * (f + 1) + p + 1, f + 1, i + 1, j + 1};
        }
    }
}

}  // namespace veldrim
