#include "veldrim-report/design_forms.hpp"

#include "veldrim-report/design_summary.hpp"

namespace veldrim::report {

void writeBlocks(std::FILE* out, const IncidenceMatrix& cells, std::int32_t v, std::int32_t b) {
    for (std::int32_t j = 0; j < b; ++j) {
        const char* separator = "";
        for (std::int32_t i = 0; i < v; ++i) {
            if (cells.cells[i][j] == 0) continue;
            std::fprintf(out, "%s%d", separator, i + 1);
            separator = " ";
        }
        std::fputc('\n', out);
    }
}

void writeFieldBook(std::FILE* out, const IncidenceMatrix& cells, std::int32_t v, std::int32_t b) {
    std::fputs("block,plot,treatment\r\n", out);
    for (std::int32_t j = 0; j < b; ++j) {
        std::int32_t plot = 0;
        for (std::int32_t i = 0; i < v; ++i) {
            if (cells.cells[i][j] != 0) std::fprintf(out, "%d,%d,%d\r\n", j + 1, ++plot, i + 1);
        }
    }
}

void writeIncidence(std::FILE* out, const IncidenceMatrix& cells, std::int32_t v, std::int32_t b) {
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

void writeJson(std::FILE* out, const IncidenceMatrix& cells, const DesignFigures& figures,
               std::int32_t v, std::int32_t b, std::int32_t u) {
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
        if (pairs.times[x] == 0) continue;
        std::fprintf(out, "%s{\"value\": %d, \"pairs\": %d}", separator, x, pairs.times[x]);
        separator = ", ";
    }
    std::fputs("],\n  \"blocks\": [", out);
    for (std::int32_t j = 0; j < b; ++j) {
        std::fputs(j == 0 ? "\n    [" : ",\n    [", out);
        const char* comma = "";
        for (std::int32_t i = 0; i < v; ++i) {
            if (cells.cells[i][j] == 0) continue;
            std::fprintf(out, "%s%d", comma, i + 1);
            comma = ",";
        }
        std::fputc(']', out);
    }
    std::fputs("\n  ],\n  \"fieldBook\": [", out);
    separator = "\n    ";
    for (std::int32_t j = 0; j < b; ++j) {
        std::int32_t plot = 0;
        for (std::int32_t i = 0; i < v; ++i) {
            if (cells.cells[i][j] == 0) continue;
            std::fprintf(out, "%s{\"block\": %d, \"plot\": %d, \"treatment\": %d}", separator,
                         j + 1, ++plot, i + 1);
            separator = ",\n    ";
        }
    }
    std::fputs(separator[0] == ',' ? "\n  ],\n  \"incidence\": [" : "],\n  \"incidence\": [", out);
    for (std::int32_t i = 0; i < v; ++i) {
        std::fputs(i == 0 ? "\n    " : ",\n    ", out);
        writeArray(out, cells.cells[i], b);
    }
    std::fputs("\n  ],\n  \"concurrence\": [", out);
    for (std::int32_t k = 0; k < v; ++k) {
        std::fputs(k == 0 ? "\n    " : ",\n    ", out);
        writeArray(out, figures.concurrence[k], v);
    }
    std::fputs("\n  ]\n}\n", out);
}

}  // namespace veldrim::report
