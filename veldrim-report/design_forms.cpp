/*
 * Writes a design in the forms that other programs read: lines of blocks, CSV tables and one JSON
 * object. makeFieldPlan comes first and settles the order of the plots; writeBlocks,
 * writeFieldBook and the JSON field book then only walk that plan. The incidence and concurrence
 * tables bypass the plan and read the cells or the computed figures, so randomising leaves them
 * unchanged. The JSON object is put together from helpers that each write whole members, with the
 * commas between them.
 */
#include "veldrim-report/design_forms.hpp"

#include "veldrim-report/design_summary.hpp"

namespace veldrim::report {

void makeFieldPlan(const IncidenceMatrix& cells, std::int32_t v, std::int32_t b, bool randomised,
                   std::uint32_t seed, FieldPlan& plan) {
    plan.randomised = randomised;
    plan.seed = seed;
    // The number of blocks is kept beside the book because the plots alone cannot show a block
    // that has none.
    plan.b = b;
    if (randomised) {
        randomisedFieldBook(cells, v, b, seed, plan.book);
    } else {
        systematicFieldBook(cells, v, b, plan.book);
    }
}

namespace {

// A plot's place within its block, from 1, as the systematic book numbers it.
std::int32_t placeInBlock(const FieldPlot& p) { return p.plot - 100 * p.block; }

}  // namespace

// One position runs through the plots for all the blocks and is never set back, so the book must
// hold its plots in ascending order of block. If block 2 has no plots, the position already stands
// at a plot of block 3: the inner loop does nothing, the empty line is written, and block 3 takes
// up that plot.
void writeBlocks(std::FILE* out, const FieldPlan& plan) {
    if (plan.randomised) {
        std::fprintf(out,
                     "# randomised from seed %u: line n is block n of the field, its treatments "
                     "in the order of its plots\n",
                     static_cast<unsigned>(plan.seed));
    }
    std::int32_t at = 0;
    for (std::int32_t block = 1; block <= plan.b; ++block) {
        const char* separator = "";
        for (; at < plan.book.count && plan.book.plots[at].block == block; ++at) {
            std::fprintf(out, "%s%d", separator, plan.book.plots[at].treatment);
            separator = " ";
        }
        std::fputc('\n', out);
    }
}

// The seed and the matrix column appear only for a randomised plan, where the order of the blocks
// no longer tells which column each one is. Plot 203 in block 2 is written as 203 there, but as
// 203 - 200 = 3 in the systematic book.
void writeFieldBook(std::FILE* out, const FieldPlan& plan) {
    std::fputs(
        plan.randomised ? "block,plot,treatment,column,seed\r\n" : "block,plot,treatment\r\n", out);
    for (std::int32_t at = 0; at < plan.book.count; ++at) {
        const FieldPlot& p = plan.book.plots[at];
        if (plan.randomised) {
            std::fprintf(out, "%d,%d,%d,%d,%u\r\n", p.block, p.plot, p.treatment, p.column,
                         static_cast<unsigned>(plan.seed));
        } else {
            std::fprintf(out, "%d,%d,%d\r\n", p.block, placeInBlock(p), p.treatment);
        }
    }
}

void writeIncidence(std::FILE* out, const IncidenceMatrix& cells, std::int32_t v, std::int32_t b) {
    // The comma goes before every name but the first, so no line ends in an empty field. With b =
    // 2 the header is "block1,block2".
    for (std::int32_t j = 0; j < b; ++j) std::fprintf(out, "%sblock%d", j == 0 ? "" : ",", j + 1);
    std::fputs("\r\n", out);
    for (std::int32_t i = 0; i < v; ++i) {
        for (std::int32_t j = 0; j < b; ++j) {
            std::fprintf(out, "%s%d", j == 0 ? "" : ",", cells.cells[i][j]);
        }
        std::fputs("\r\n", out);
    }
}

void writeConcurrence(std::FILE* out, const DesignFigures& figures, std::int32_t v) {
    for (std::int32_t l = 0; l < v; ++l) {
        std::fprintf(out, "%streatment%d", l == 0 ? "" : ",", l + 1);
    }
    std::fputs("\r\n", out);
    for (std::int32_t k = 0; k < v; ++k) {
        for (std::int32_t l = 0; l < v; ++l) {
            std::fprintf(out, "%s%d", l == 0 ? "" : ",", figures.concurrence[k][l]);
        }
        std::fputs("\r\n", out);
    }
}

namespace {

// "[x1,x2,...]" of count values.
void writeArray(std::FILE* out, const std::int32_t* values, std::int32_t count) {
    std::fputc('[', out);
    for (std::int32_t i = 0; i < count; ++i)
        std::fprintf(out, "%s%d", i == 0 ? "" : ",", values[i]);
    std::fputc(']', out);
}

// These names become the value of "kind" in the JSON object, so rewording one changes what its
// readers see. The switch has no default; the empty string after it is reached only by a value
// that is none of the enumerators.
const char* kindName(DesignKind kind) {
    switch (kind) {
        case DesignKind::balanced:
            return "balanced incomplete block design";
        case DesignKind::meetsBound:
            return "meets the bound";
        case DesignKind::missesBound:
            return "misses the bound";
    }
    return "";
}

}  // namespace

namespace {

// Opens the object and ends with a comma, so another member must follow. The concurrences come
// from countConcurrences, which needs at least two rows.
void writeJsonHead(std::FILE* out, const DesignFigures& figures, std::int32_t v, std::int32_t b,
                   std::int32_t u) {
    const DesignKind kind = kindOf(figures, v, b);
    std::fprintf(out, "{\n  \"v\": %d,\n  \"b\": %d,\n  \"u\": %d,\n", v, b, u);
    std::fprintf(out, "  \"Q\": %d,\n  \"qStar\": %d,\n  \"optimal\": %s,\n", figures.Q,
                 figures.bound.qStar, figures.Q == figures.bound.qStar ? "true" : "false");
    std::fprintf(out, "  \"kind\": \"%s\",\n  \"balanced\": %s,\n", kindName(kind),
                 kind == DesignKind::balanced ? "true" : "false");
    std::fputs("  \"replications\": ", out);
    writeArray(out, figures.rowSum, v);
    std::fputs(",\n  \"blockSizes\": ", out);
    writeArray(out, figures.columnSum, b);
    ValueCounts pairs{};
    countConcurrences(figures, v, pairs);
    std::fputs(",\n  \"concurrences\": [", out);
    const char* separator = "";
    for (std::int32_t x = pairs.smallest; x <= pairs.largest; ++x) {
        // Values that no pair takes are left out: with two pairs at 1 and one pair at 3, the list
        // holds entries for 1 and 3 but none for 2.
        if (pairs.times[x] == 0) continue;
        std::fprintf(out, "%s{\"value\": %d, \"pairs\": %d}", separator, x, pairs.times[x]);
        separator = ", ";
    }
    std::fputs("],\n", out);
}

// "blocks": the matrix's columns, each its rows ascending.
void writeJsonBlocks(std::FILE* out, const IncidenceMatrix& cells, std::int32_t v, std::int32_t b) {
    // Read from the cells and not from the plan, so that the blocks stay in the matrix's column
    // order even when the field book is randomised.
    std::fputs("  \"blocks\": [", out);
    for (std::int32_t j = 0; j < b; ++j) {
        std::fputs(j == 0 ? "\n    [" : ",\n    [", out);
        // Started afresh for each block, so its first row gets no comma and a column without ones
        // gives "[]".
        const char* comma = "";
        for (std::int32_t i = 0; i < v; ++i) {
            if (cells.cells[i][j] == 0) continue;
            std::fprintf(out, "%s%d", comma, i + 1);
            comma = ",";
        }
        std::fputc(']', out);
    }
    std::fputs("\n  ],\n", out);
}

// Each entry writes the comma that parts it from the one before it, since only the first entry is
// known by its index.
void writeJsonFieldBook(std::FILE* out, const FieldPlan& plan) {
    if (plan.randomised) {
        std::fprintf(out, "  \"fieldBookSeed\": %u,\n", static_cast<unsigned>(plan.seed));
    }
    std::fputs("  \"fieldBook\": [", out);
    for (std::int32_t at = 0; at < plan.book.count; ++at) {
        const FieldPlot& p = plan.book.plots[at];
        std::fputs(at == 0 ? "\n    " : ",\n    ", out);
        if (plan.randomised) {
            std::fprintf(out, "{\"block\": %d, \"plot\": %d, \"treatment\": %d, \"column\": %d}",
                         p.block, p.plot, p.treatment, p.column);
        } else {
            std::fprintf(out, "{\"block\": %d, \"plot\": %d, \"treatment\": %d}", p.block,
                         placeInBlock(p), p.treatment);
        }
    }
    // Without plots the bracket closes on the same line, giving "[]"; otherwise it goes on a line
    // of its own.
    std::fputs(plan.book.count > 0 ? "\n  ],\n" : "],\n", out);
}

// A matrix of rows of count values each, as arrays of arrays.
template <std::size_t N>
void writeJsonMatrix(std::FILE* out, const char* name, const std::int32_t (*rows)[N],
                     std::int32_t v, std::int32_t count, bool last) {
    // N is the stored width of a row and count the part in use, so count must not exceed N.
    // Deducing N lets one function take both the cells and the concurrences, whatever their
    // widths. The name is written without escaping, so it must need none.
    std::fprintf(out, "  \"%s\": [", name);
    for (std::int32_t i = 0; i < v; ++i) {
        std::fputs(i == 0 ? "\n    " : ",\n    ", out);
        writeArray(out, rows[i], count);
    }
    std::fputs(last ? "\n  ]\n" : "\n  ],\n", out);
}

}  // namespace

// The order of these calls matters: the head opens the brace, each part up to the incidence matrix
// ends with a comma, and the concurrence matrix, passed as last, ends without one. A member added
// at the end must take over that role, or the object is no longer valid JSON.
void writeJson(std::FILE* out, const IncidenceMatrix& cells, const DesignFigures& figures,
               const FieldPlan& plan, std::int32_t v, std::int32_t b, std::int32_t u) {
    writeJsonHead(out, figures, v, b, u);
    writeJsonBlocks(out, cells, v, b);
    writeJsonFieldBook(out, plan);
    writeJsonMatrix(out, "incidence", cells.cells, v, b, false);
    writeJsonMatrix(out, "concurrence", figures.concurrence, v, v, true);
    std::fputs("}\n", out);
}

}  // namespace veldrim::report
