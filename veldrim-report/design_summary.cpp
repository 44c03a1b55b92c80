/*
 * Tells in plain words what a design is and how it stands to the bound. The figures are first
 * tallied into counts by value, from which kindOf judges the design and the summary chooses its
 * wording. Each entry is then built in a text buffer and wrapped onto the output behind its label.
 * The tallies, boundValues and kindOf are also open to other code, so that every form can rest on
 * the same verdict.
 */
#include "veldrim-report/design_summary.hpp"

#include <cstring>

namespace veldrim::report {

namespace {

// Lines of the summary are at most this wide; its labels take the first
// kLabelWidth characters, and a long list goes on under its first word.
constexpr std::int32_t kWidth = 100;
// The longest labels, "replications" and "concurrences", have 12 characters, which leaves two
// blanks before the text. A longer label needs a greater width here.
constexpr std::int32_t kLabelWidth = 14;

// Text of one entry, before it is wrapped. A list of 101 values of some twenty
// characters each is the longest.
constexpr std::int32_t kTextCapacity = 4096;

// An entry under construction: length counts the characters so far, without the terminating null,
// and is where the next add writes. Setting it to 0 starts a new entry.
struct Text {
    char chars[kTextCapacity];
    std::int32_t length;
};

template <typename... Values>
void add(Text& text, const char* format, Values... values) {
    const std::int32_t room = kTextCapacity - text.length;
    const int n =
        std::snprintf(text.chars + text.length, static_cast<std::size_t>(room), format, values...);
    // snprintf returns the length the whole text would have had. With 10 characters of room and a
    // text of 25, only 9 and the null are stored, so length grows by 9. It therefore stays below
    // kTextCapacity, and room is at least 1 on the next call.
    if (n > 0) text.length += n < room ? n : room - 1;
}

// Fixed words are passed through "%s", so a percent sign in them is not taken for a conversion. A
// call without values chooses this overload over the template.
void add(Text& text, const char* words) { add(text, "%s", words); }

// Writes the text after the label, word by word, breaking lines before kWidth.
void writeEntry(std::FILE* out, const char* label, const Text& text) {
    // An empty label means no indent either: the closing sentences start at the left margin, and
    // so do their further lines.
    const std::int32_t indent = label[0] == '\0' ? 0 : kLabelWidth;
    std::int32_t column = std::fprintf(out, "%-*s", static_cast<int>(indent), label);
    std::int32_t at = 0;
    bool first = true;
    while (at < text.length) {
        std::int32_t end = at;
        while (end < text.length && text.chars[end] != ' ') ++end;
        const std::int32_t word = end - at;
        // The 1 is the blank before the word. At column 95 a word of 4 characters ends at 100 and
        // stays; one of 5 moves to the next line. The first word is never moved, and a word is
        // never split, even if it is wider than the line.
        if (!first && column + 1 + word > kWidth) {
            std::fprintf(out, "\n%*s", static_cast<int>(indent), "");
            column = indent;
        } else if (!first) {
            std::fputc(' ', out);
            ++column;
        }
        std::fwrite(text.chars + at, 1, static_cast<std::size_t>(word), out);
        column += word;
        first = false;
        at = end;
        while (at < text.length && text.chars[at] == ' ') ++at;
    }
    std::fputc('\n', out);
}

// "4 in every row", or "49 to 51: 49 in 1 row, 50 in 73 rows, 51 in 1 row".
void addCounts(Text& text, const ValueCounts& counts, const char* one, const char* many,
               const char* every) {
    // A single value needs no list, and only this branch uses the wording in every. Otherwise the
    // range comes first, then each value that occurs.
    if (counts.smallest == counts.largest) {
        add(text, "%d in %s", counts.smallest, every);
        return;
    }
    add(text, "%d to %d:", counts.smallest, counts.largest);
    const char* separator = "";
    for (std::int32_t x = counts.smallest; x <= counts.largest; ++x) {
        if (counts.times[x] == 0) continue;
        add(text, "%s %d in %d %s", separator, x, counts.times[x],
            counts.times[x] == 1 ? one : many);
        separator = ",";
    }
}

}  // namespace

// Each value serves as an index into times, so it must be neither negative nor past the array's
// end. With no values, smallest and largest both stay 0. The values 3, 5, 3 give times[3] = 2,
// times[5] = 1 and the range 3 to 5.
void countValues(const std::int32_t* values, std::int32_t count, ValueCounts& counts) {
    for (std::int32_t& t : counts.times) t = 0;
    counts.smallest = 0;
    counts.largest = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t x = values[i];
        ++counts.times[x];
        if (i == 0 || x < counts.smallest) counts.smallest = x;
        if (i == 0 || x > counts.largest) counts.largest = x;
    }
}

// Visits the pairs above the diagonal alone: the matrix is symmetric, and its diagonal holds
// replications, which would distort the counts. The range starts from the pair of the first two
// rows, so v must be at least 2. For v = 4 the counts add up to 6.
void countConcurrences(const DesignFigures& figures, std::int32_t v, ValueCounts& counts) {
    for (std::int32_t& t : counts.times) t = 0;
    counts.smallest = figures.concurrence[0][1];
    counts.largest = counts.smallest;
    for (std::int32_t k = 0; k < v; ++k) {
        for (std::int32_t l = k + 1; l < v; ++l) {
            const std::int32_t x = figures.concurrence[k][l];
            ++counts.times[x];
            if (x < counts.smallest) counts.smallest = x;
            if (x > counts.largest) counts.largest = x;
        }
    }
}

void countDesign(const DesignFigures& figures, std::int32_t v, std::int32_t b,
                 DesignCounts& counts) {
    countValues(figures.rowSum, v, counts.rows);
    countValues(figures.columnSum, b, counts.columns);
    countConcurrences(figures, v, counts.pairs);
}

// The concurrences that a design at the bound takes: a floor, and one more for the extra pairs if
// there are some. Floor 2 with 3 extra pairs gives 2 and 3; with none, both values are 2.
BoundValues boundValues(const BalanceBound& bound) {
    const std::int32_t floor = bound.concurrenceFloor;
    return {floor, bound.concurrenceExtra > 0 ? floor + 1 : floor};
}

// Missing the bound decides at once, before anything is counted. A balanced design also needs
// equal replications, equal block sizes and equal concurrences, with 2 <= k < v. A matrix full of
// ones is even in all three, but its k equals v, so it is not called balanced.
DesignKind kindOf(const DesignFigures& figures, std::int32_t v, std::int32_t b) {
    if (figures.Q != figures.bound.qStar) return DesignKind::missesBound;
    DesignCounts counts{};
    countDesign(figures, v, b, counts);
    const ValueCounts& rows = counts.rows;
    const ValueCounts& columns = counts.columns;
    const ValueCounts& pairs = counts.pairs;
    const std::int32_t k = columns.smallest;
    const bool even = rows.smallest == rows.largest && columns.smallest == columns.largest &&
                      pairs.smallest == pairs.largest;
    return even && k >= 2 && k < v ? DesignKind::balanced : DesignKind::meetsBound;
}

namespace {

// The sentence of a design that meets the bound without being balanced: which
// conditions fail.
void addWhyNotBalanced(Text& text, const DesignCounts& counts, std::int32_t v) {
    const ValueCounts& columns = counts.columns;
    add(text, "It meets the bound but is not a balanced incomplete block design:");
    const char* separator = " ";
    // Adds a reason only when its condition holds, and changes the separator after the first, so
    // that the reasons read "a; b; c".
    const auto fails = [&](bool failing, const char* what) {
        if (!failing) return;
        add(text, "%s%s", separator, what);
        separator = "; ";
    };
    fails(counts.rows.smallest != counts.rows.largest, "its replications differ");
    fails(columns.smallest != columns.largest, "its block sizes differ");
    fails(counts.pairs.smallest != counts.pairs.largest, "its concurrences differ");
    // The last two reasons speak of every block, which the smallest size can stand for only when
    // all sizes are equal. Together the five conditions are the reverse of kindOf's test, so a
    // design that comes here gets at least one reason.
    const bool even = columns.smallest == columns.largest;
    fails(even && columns.smallest >= v, "every block holds every row");
    fails(even && columns.smallest < 2, "its blocks hold fewer than two rows");
    add(text, ".");
}

// The sentence of a design above the bound: by how much, and the values that
// every concurrence of a matrix at the bound would take.
void addMiss(Text& text, const DesignFigures& figures) {
    const BalanceBound& bound = figures.bound;
    const BoundValues at = boundValues(bound);
    add(text,
        "It misses the bound by %d: at the bound, which a matrix of these answers need not "
        "reach, every concurrence would be ",
        figures.Q - bound.qStar);
    if (at.lowest == at.highest) {
        add(text, "%d.", at.lowest);
    } else {
        // With floor 2 and one extra pair this reads "2 or 3 (1 pair at 3)."
        add(text, "%d or %d (%d %s at %d).", at.lowest, at.highest, bound.concurrenceExtra,
            bound.concurrenceExtra == 1 ? "pair" : "pairs", at.highest);
    }
    add(text, " It is not a balanced incomplete block design.");
}

// The sentence that says what the design is.
void addKind(Text& text, const DesignFigures& figures, const DesignCounts& counts, std::int32_t v,
             std::int32_t b) {
    // The smallest values stand for all of them only in the balanced case, where kindOf has found
    // each range to be a single value; the other cases do not use them.
    const std::int32_t r = counts.rows.smallest;
    const std::int32_t k = counts.columns.smallest;
    const std::int32_t lambda = counts.pairs.smallest;
    switch (kindOf(figures, v, b)) {
        case DesignKind::balanced:
            add(text,
                "It is a balanced incomplete block design, (v, b, r, k, lambda) = (%d, %d, %d, "
                "%d, %d): every row is in %d blocks, every block holds %d rows, and every two "
                "rows meet in %d %s.",
                v, b, r, k, lambda, r, k, lambda, lambda == 1 ? "block" : "blocks");
            break;
        case DesignKind::meetsBound:
            addWhyNotBalanced(text, counts, v);
            break;
        case DesignKind::missesBound:
            addMiss(text, figures);
            break;
    }
}

}  // namespace

void writeSummary(std::FILE* out, const DesignFigures& figures, std::int32_t v, std::int32_t b,
                  std::int32_t u) {
    DesignCounts counts{};
    countDesign(figures, v, b, counts);
    const ValueCounts& pairs = counts.pairs;
    const std::int32_t pairCount = pairsOf(v);
    // One buffer serves every entry and every call, which keeps its 4096 characters off the stack.
    // Each entry must empty it before adding.
    static Text text;

    text.length = 0;
    add(text, "v = %d rows, b = %d %s, u = %d %s", v, b, b == 1 ? "column" : "columns", u,
        u == 1 ? "one" : "ones");
    writeEntry(out, "design", text);
    text.length = 0;
    addCounts(text, counts.rows, "row", "rows", "every row");
    writeEntry(out, "replications", text);
    text.length = 0;
    addCounts(text, counts.columns, "column", "columns",
              b == 1 ? "the one column" : "every column");
    writeEntry(out, "block sizes", text);
    text.length = 0;
    if (pairs.smallest == pairs.largest) {
        // Two rows make a single pair. The wording for it has no place for pairCount, and
        // printf-style functions ignore surplus arguments.
        add(text, pairCount == 1 ? "%d in the one pair of rows" : "%d in all %d pairs of rows",
            pairs.smallest, pairCount);
    } else {
        // The wording for a single value can stay empty, because this branch is taken only when
        // the concurrences differ.
        addCounts(text, pairs, "pair", "pairs", "");
    }
    writeEntry(out, "concurrences", text);
    text.length = 0;
    add(text, "%d, the bound Q* = %d", figures.Q, figures.bound.qStar);
    writeEntry(out, "Q", text);
    text.length = 0;
    addKind(text, figures, counts, v, b);
    writeEntry(out, "", text);
}

}  // namespace veldrim::report
