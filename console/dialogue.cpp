#include "console/dialogue.hpp"

#include <cerrno>
#include <cstdint>

#include "design/incidence_matrix.hpp"
#include "design/report_layout.hpp"

namespace veldrim {

namespace {

bool isSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(int c) { return c >= '0' && c <= '9'; }

void discardRestOfLine(std::FILE* in, int lastChar) {
    int c = lastChar;
    while (c != '\n' && c != EOF) c = std::getc(in);
}

// One prompt, asked until the answer is a number in [low, high]. The range message
// is written when the number falls outside. On a read error, and on the first
// failed flush of the prompt, the cause is taken from errno at once, before
// anything else can change it.
AnswersEnd ask(std::FILE* in, std::FILE* out, const char* prompt, std::int64_t low,
               std::int64_t high, const char* rangeMessage, std::int32_t& value,
               StreamCauses& causes, ReadStart start = ReadStart::anywhere) {
    for (;;) {
        std::fputs(prompt, out);
        errno = 0;
        if (std::fflush(out) != 0 && causes.write == 0) causes.write = errno;
        std::int32_t read = 0;
        int last = EOF;
        errno = 0;
        const AnswerRead result = readAnswer(in, read, last, start);
        start = ReadStart::anywhere;
        // A read that failed anywhere in the answer fails it, whatever was read
        // before: a number may have been cut short.
        if (std::ferror(in) != 0) {
            causes.read = errno;
            return AnswersEnd::readError;
        }
        switch (result) {
            case AnswerRead::endOfInput:
                return AnswersEnd::endOfInput;
            case AnswerRead::notANumber:
                std::fputs("Please answer with a whole number.\n", out);
                break;
            case AnswerRead::tooLarge:
                std::fputs(rangeMessage, out);
                break;
            case AnswerRead::number:
                if (read >= low && read <= high) {
                    value = read;
                    return AnswersEnd::allGiven;
                }
                std::fputs(rangeMessage, out);
                break;
        }
        errno = 0;
        discardRestOfLine(in, last);
        if (std::ferror(in) != 0) {
            causes.read = errno;
            return AnswersEnd::readError;
        }
    }
}

// Skips a byte-order mark that opens the input and returns the character after
// it, or the first character when there is none. Only the whole mark is skipped.
// For part of one, the character after the part is returned as a stand-in: the
// part is neither white space nor a digit, so the answer is not a number whatever
// follows, and the caller discards the rest of the line from that character on,
// just as it would after reading the part itself.
int skipByteOrderMark(std::FILE* in, bool& partial) {
    partial = false;
    constexpr int kMark[] = {0xEF, 0xBB, 0xBF};
    int c = std::getc(in);
    for (std::size_t at = 0; at < 3; ++at) {
        if (c != kMark[at]) {
            partial = at > 0;
            return c;
        }
        c = std::getc(in);
    }
    return c;
}

}  // namespace

AnswerRead readAnswer(std::FILE* in, std::int32_t& value, int& lastChar, ReadStart start) {
    int c = EOF;
    if (start == ReadStart::startOfInput) {
        bool partial = false;
        c = skipByteOrderMark(in, partial);
        if (partial) {
            lastChar = c;
            return AnswerRead::notANumber;
        }
    } else {
        c = std::getc(in);
    }
    while (isSpace(c)) c = std::getc(in);
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = std::getc(in);
    }
    lastChar = c;
    if (c == EOF) return AnswerRead::endOfInput;
    if (!isDigit(c)) return AnswerRead::notANumber;

    // The magnitude is held in 64 bits and stops growing once it is past every
    // 32-bit value, so that any number of digits is safe.
    constexpr std::int64_t kPastRange = std::int64_t{1} << 32;
    std::int64_t magnitude = 0;
    while (isDigit(c)) {
        if (magnitude < kPastRange) magnitude = magnitude * 10 + (c - '0');
        c = std::getc(in);
    }
    // The character after the number is the one "%*c" discards; it is gone already.
    lastChar = c;
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue < INT32_MIN || signedValue > INT32_MAX) return AnswerRead::tooLarge;
    value = static_cast<std::int32_t>(signedValue);
    return AnswerRead::number;
}

AnswersEnd askAnswers(std::FILE* in, std::FILE* out, Answers& answers, StreamCauses& causes) {
    // Each message is the longest of its kind with room to spare: "b must be from "
    // and two numbers of at most 11 characters each.
    char rowsMessage[48];
    std::snprintf(rowsMessage, sizeof rowsMessage, "v must be from %d to %d.\n", kMinRows,
                  kMaxRows);
    AnswersEnd end = ask(in, out, layout::kPrompts[0], kMinRows, kMaxRows, rowsMessage, answers.v,
                         causes, ReadStart::startOfInput);
    if (end != AnswersEnd::allGiven) return end;
    char columnsMessage[48];
    std::snprintf(columnsMessage, sizeof columnsMessage, "b must be from %d to %d.\n", kMinColumns,
                  kMaxColumns);
    end = ask(in, out, layout::kPrompts[1], kMinColumns, kMaxColumns, columnsMessage, answers.b,
              causes);
    if (end != AnswersEnd::allGiven) return end;
    const std::int32_t cells = answers.v * answers.b;
    char onesMessage[48];
    std::snprintf(onesMessage, sizeof onesMessage, "u must be from 0 to %d.\n", cells);
    end = ask(in, out, layout::kPrompts[2], 0, cells, onesMessage, answers.u, causes);
    if (end != AnswersEnd::allGiven) return end;
    return ask(in, out, layout::kPrompts[3], INT32_MIN, INT32_MAX,
               "Niter must be from -2147483648 to 2147483647.\n", answers.Niter, causes);
}

}  // namespace veldrim
