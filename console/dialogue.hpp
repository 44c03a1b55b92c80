#pragma once

#include <cstdint>
#include <cstdio>

namespace veldrim {

// What became of one attempt to read an answer.
enum class AnswerRead {
    number,      // a number that fits 32 bits; stored in the value
    tooLarge,    // digits, but beyond the 32-bit range; the value is not set
    notANumber,  // no digit where the number should start, after an optional sign
    endOfInput,  // input ended (or a read failed) before a number was found
};

// Where a read begins. At the very start of the input a UTF-8 byte-order mark
// (the bytes EF BB BF, which some editors write before the text of a file) is
// skipped before the answer; anywhere else those bytes are not a number.
enum class ReadStart { anywhere, startOfInput };

// Reads one answer the way "%d%*c" does for a well-formed one: skips white space
// and line ends, takes an optional sign and the digits, then discards exactly one
// more character, whatever it is, leaving the rest pending. Unlike scanf it never
// overflows: a number too large for 32 bits is reported as such. lastChar receives
// the character read last (EOF at the end of input), so that the caller knows
// whether the line has already ended. A failed read ends the answer as the end of
// input does; the caller tells the two apart by the stream's error indicator.
AnswerRead readAnswer(std::FILE* in, std::int32_t& value, int& lastChar,
                      ReadStart start = ReadStart::anywhere);

// The four answers, each asked until it is a whole number within its range.
struct Answers {
    std::int32_t v;
    std::int32_t b;
    std::int32_t u;
    std::int32_t Niter;
};

// The causes of a failed read and of a failed write, as errno gave them; 0 where
// nothing failed or no cause is known.
struct StreamCauses {
    int read;
    int write;
};

// How asking for the four answers ended.
enum class AnswersEnd {
    allGiven,    // every answer is in Answers
    endOfInput,  // input ended before the fourth answer
    readError,   // reading failed before the fourth answer
};

// Asks for v, b, u and Niter in this order, the first read at the start of the
// input. A prompt is flushed before its answer
// is read; an answer that is not a number or out of range gets a one-line message,
// the rest of its input line is discarded and the prompt is written again.
// After a read error, causes.read holds the errno value the failed read left (0
// when the C library gave none); otherwise it is left as it was. When a prompt's
// flush fails and causes.write is still 0, it takes the errno value of that flush.
AnswersEnd askAnswers(std::FILE* in, std::FILE* out, Answers& answers, StreamCauses& causes);

}  // namespace veldrim
