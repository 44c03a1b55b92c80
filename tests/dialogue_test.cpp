/*
 * Pins down how typed answers are read, refused and asked again, first for a single read and then
 * for whole runs. The ReadAnswer tests call readAnswer on a stream holding literal text and
 * compare the kind of result, the number and the character the read stopped at. The Dialogue tests
 * feed complete input to runSessionOn and compare the captured output byte for byte, along with
 * the exit status and often the count of characters left unread. The two levels hang together
 * through one rule: the character that ends an answer is consumed with it, so what the next read
 * sees depends on it.
 */
#include "console/dialogue.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/session.hpp"

namespace veldrim {
namespace {

using testing::kBanner;
using testing::kPrompts;
using testing::runSessionOn;

// The run after the dialogue for 3, 3, 6 and any Niter: the starting matrix is
// already optimal, so no sweep runs.
const std::string kThreeByThreeTail =
    "\ndiss(3,3,6) 0\n"
    "\n 1 1 0   2   1 1\n 0 1 1   2   1\n 1 0 1   2  \n\n 2 2 2       0\n\n"
    " OPTIMAL\n\nPress any key to exit\n";

// One text for a single readAnswer call and what that call must give back. Rows whose result is
// not a number carry 0 as a filler, which the loop does not compare.
struct ReadCase {
    const char* name;
    const char* input;
    AnswerRead result;
    std::int32_t value;
    // The character that ended the read, already taken from the stream, or EOF. It is an int
    // because EOF has to stay distinct from every byte value.
    int lastChar;
};

TEST(ReadAnswer, Cases) {
    // The limit is on the value and not on the count of digits: a long run of zeros before 75
    // still gives 75, while 2147483648 is refused. A number that is too large is still read to its
    // last digit, so the 32-digit row stops at the line end and not at the digit that overflowed.
    // A sign must be followed directly by a digit, hence "+ 5" stops at the blank.
    const ReadCase cases[] = {
        {"plain answer", "42\n", AnswerRead::number, 42, '\n'},
        {"white space and empty lines first", " \t\n\n  7\n", AnswerRead::number, 7, '\n'},
        {"carriage return, vertical tab and form feed first", "\r\v\f\r\n8\n", AnswerRead::number,
         8, '\n'},
        {"every white-space character alone", " \t\n\v\f\r", AnswerRead::endOfInput, 0, EOF},
        {"line ended by CR LF", "\r\n42\r\n", AnswerRead::number, 42, '\r'},
        {"signs", "-12 ", AnswerRead::number, -12, ' '},
        {"plus sign", "+9,", AnswerRead::number, 9, ','},
        {"leading zeros", "000000000000000000075\n", AnswerRead::number, 75, '\n'},
        {"smallest 32-bit value", "-2147483648\n", AnswerRead::number, INT32_MIN, '\n'},
        {"largest 32-bit value", "2147483647\n", AnswerRead::number, INT32_MAX, '\n'},
        {"one past the largest", "2147483648\n", AnswerRead::tooLarge, 0, '\n'},
        {"one below the smallest", "-2147483649\n", AnswerRead::tooLarge, 0, '\n'},
        {"very many digits", "99999999999999999999999999999999\n", AnswerRead::tooLarge, 0, '\n'},
        {"letters where a number goes", "abc\n", AnswerRead::notANumber, 0, 'a'},
        {"sign without digits", "-\n", AnswerRead::notANumber, 0, '\n'},
        {"sign then blank", "+ 5\n", AnswerRead::notANumber, 0, ' '},
        {"end of input at once", "", AnswerRead::endOfInput, 0, EOF},
        {"end of input after blanks", "  \n ", AnswerRead::endOfInput, 0, EOF},
        {"end of input after a sign", "-", AnswerRead::endOfInput, 0, EOF},
        {"number then end of input", "15", AnswerRead::number, 15, EOF},
        {"number glued to letters", "12abc", AnswerRead::number, 12, 'a'},
    };
    for (const auto& c : cases) {
        testing::Feed in(c.input);
        // Both are set afresh for each row, so a result left by the row before cannot make this
        // one pass.
        std::int32_t value = 0;
        int last = 0;
        EXPECT_EQ(readAnswer(in.stream(), value, last), c.result) << c.name;
        // What value holds after a refused answer or the end of input is left open here; only a
        // number read in full is compared.
        if (c.result == AnswerRead::number) {
            EXPECT_EQ(value, c.value) << c.name;
        }
        // Checked for every kind of result, since it tells whether the line end has been taken
        // already: "-\n" stops at the line end, but "abc\n" stops at the 'a' with "bc\n" still
        // waiting.
        EXPECT_EQ(last, c.lastChar) << c.name;
    }
}

// The mark is skipped only when it is whole, comes first and the call says that it reads the start
// of the input. In the other rows its bytes count as an answer that is not a number.
TEST(ReadAnswer, AtTheStartOfTheInputAByteOrderMarkIsSkipped) {
    struct Case {
        const char* name;
        const char* input;
        ReadStart start;
        AnswerRead result;
        std::int32_t value;
        // For a byte of the mark this is 0xEF, that is 239, the unsigned value that C stream reads
        // return. A plain char constant '\xEF' would be negative where char is signed and would
        // not match.
        int lastChar;
    };
    // The literals are split after the mark where a digit follows, because a hexadecimal escape
    // takes in every hexadecimal digit after it: "\xBF42" would be one escape and not a byte
    // followed by 42. With a partial mark the read stops at the first byte that does not fit, so
    // EF BB 5 reports '5' and not 0xEF.
    const Case cases[] = {
        {"mark, then the answer",
         "\xEF\xBB\xBF"
         "42\n",
         ReadStart::startOfInput, AnswerRead::number, 42, '\n'},
        {"mark, then white space", "\xEF\xBB\xBF \r\n7,", ReadStart::startOfInput,
         AnswerRead::number, 7, ','},
        {"mark alone", "\xEF\xBB\xBF", ReadStart::startOfInput, AnswerRead::endOfInput, 0, EOF},
        {"no mark", "5\n", ReadStart::startOfInput, AnswerRead::number, 5, '\n'},
        {"first two bytes of a mark",
         "\xEF\xBB"
         "5\n",
         ReadStart::startOfInput, AnswerRead::notANumber, 0, '5'},
        {"first byte of a mark, then the line end", "\xEF\n5\n", ReadStart::startOfInput,
         AnswerRead::notANumber, 0, '\n'},
        {"part of a mark, then end of input", "\xEF\xBB", ReadStart::startOfInput,
         AnswerRead::notANumber, 0, EOF},
        {"a second mark",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "5\n",
         ReadStart::startOfInput, AnswerRead::notANumber, 0, 0xEF},
        {"mark after white space",
         " \xEF\xBB\xBF"
         "5\n",
         ReadStart::startOfInput, AnswerRead::notANumber, 0, 0xEF},
        {"mark where a later answer starts",
         "\xEF\xBB\xBF"
         "5\n",
         ReadStart::anywhere, AnswerRead::notANumber, 0, 0xEF},
    };
    for (const auto& c : cases) {
        testing::Feed in(c.input);
        std::int32_t value = 0;
        int last = 0;
        EXPECT_EQ(readAnswer(in.stream(), value, last, c.start), c.result) << c.name;
        if (c.result == AnswerRead::number) {
            EXPECT_EQ(value, c.value) << c.name;
        }
        EXPECT_EQ(last, c.lastChar) << c.name;
    }
}

// Two reads on one stream show that exactly one character past each number is taken. If it were
// put back, the count at the end would be 4 and not 3.
TEST(ReadAnswer, LeavesTheRestOfTheLinePending) {
    testing::Feed in("7 8,x9\n");
    std::int32_t value = 0;
    int last = 0;
    ASSERT_EQ(readAnswer(in.stream(), value, last), AnswerRead::number);
    EXPECT_EQ(value, 7);
    // The blank after 7 went with the first answer, so this read starts right at the 8.
    ASSERT_EQ(readAnswer(in.stream(), value, last), AnswerRead::number);
    EXPECT_EQ(value, 8);
    // The comma was the discarded character; "x9\n" is still there.
    EXPECT_EQ(in.remaining(), 3);
}

// Inputs that all give the run for 3, 3, 6 and a budget, and how much of each the
// run leaves unread: the final read takes one character.
TEST(Dialogue, InputsThatGiveTheSameRun) {
    struct Case {
        const char* name;
        const char* input;
        // Characters still in the input when the run has ended. It shows a read that takes too
        // much or too little even where the output is the same.
        long unread;
    };
    // In "3 3 6 5\n\n" the first line end closes the answer 5 and the second is taken by the final
    // read. Input that stops right after the 5 is accepted too: the end of input closes the
    // number, the final read finds nothing more, and the status is still 0.
    const Case cases[] = {
        {"one answer per line", "3\n3\n6\n5\n\n", 0},
        {"typed ahead on one line", "3 3 6 5\n\n", 0},
        {"separated by commas", "3,3,6,5\n\n", 0},
        {"empty lines and blanks between", "3\n\n\n  3 6\n5\n\n", 0},
        // Each CR is the discarded character, each LF white space before the next
        // answer, and the final read takes the last line's LF.
        {"CR LF line ends", "3\r\n3\r\n6\r\n5\r\n", 0},
        // The blank is discarded after 5 and the final read takes the line end at
        // once, leaving the next line unread.
        {"blank before the last line end", "3\n3\n6\n5 \nleft over\n", 10},
        {"input ends after the last line end", "3\n3\n6\n5\n", 0},
        {"input ends right after the last answer", "3\n3\n6\n5", 0},
        {"smallest budget", "3 3 6 -2147483648\n\n", 0},
        {"largest budget", "3 3 6 2147483647\n\n", 0},
        {"no budget", "3 3 6 0\n\n", 0},
        {"negative budget", "3 3 6 -1\n\n", 0},
        // A byte-order mark before the first answer, as some editors save a file.
        {"byte-order mark first",
         "\xEF\xBB\xBF"
         "3\n3\n6\n5\n\n",
         0},
        {"byte-order mark, then typed ahead",
         "\xEF\xBB\xBF"
         "3 3 6 5\n\n",
         0},
        {"byte-order mark, then CR LF line ends", "\xEF\xBB\xBF\r\n3\r\n3\r\n6\r\n5\r\n", 0},
    };
    const std::string expected = kBanner + std::string(kPrompts) + kThreeByThreeTail;
    for (const auto& c : cases) {
        const auto run = runSessionOn(c.input, 1);
        EXPECT_EQ(run.out, expected) << c.name;
        EXPECT_EQ(run.err, "") << c.name;
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.unread, c.unread) << c.name;
    }
}

// Each refused answer brings its message and the same prompt again, while the answers accepted
// before it stand.
TEST(Dialogue, BadAndOutOfRangeAnswersAreAskedAgain) {
    // Refusing an answer drops the rest of its line, but only if the line end has not been taken
    // yet. After 76 the text " 3 3 3" has to go, or its numbers would answer the next prompts.
    // After "-\n" nothing more may be dropped, or the good answer 3 on the next line would be
    // lost.
    const std::string input =
        "abc\n"          // not a number
        "1\n"            // v too small
        "76 3 3 3\n"     // v too large; the rest of the line goes with it
        "99999999999\n"  // too large for 32 bits
        "3\n"
        "0\n"    // b too small
        "101\n"  // b too large
        "-\n"    // a sign alone
        "3\n"
        "10\n"  // u above v*b
        "-1\n"  // u negative
        "6\n"
        "x5\n"          // Niter not a number
        "5000000000\n"  // Niter beyond 32 bits
        "5\n"
        "\n";
    // Messages follow the prompt on the same line because typed line ends are not part of the
    // captured output. The range message for v comes three times, for 1, 76 and 99999999999: a
    // number beyond 32 bits is reported like one out of range. The bound 9 for u is 3 * 3, from
    // the v and b accepted just before.
    const std::string expected =
        std::string(kBanner) + "Number of rows? v=Please answer with a whole number.\n" +
        "Number of rows? v=v must be from 2 to 75.\n" +
        "Number of rows? v=v must be from 2 to 75.\n" +
        "Number of rows? v=v must be from 2 to 75.\n" +
        "Number of rows? v=Number of columns? b=b must be from 1 to 100.\n" +
        "Number of columns? b=b must be from 1 to 100.\n" +
        "Number of columns? b=Please answer with a whole number.\n" +
        "Number of columns? b=Number of ones? u=u must be from 0 to 9.\n" +
        "Number of ones? u=u must be from 0 to 9.\n" +
        "Number of ones? u=Maximum number of iterations? Niter=Please answer with a whole "
        "number.\n" +
        "Maximum number of iterations? Niter=Niter must be from -2147483648 to 2147483647.\n" +
        "Maximum number of iterations? Niter=" + kThreeByThreeTail;
    const auto run = runSessionOn(input, 1);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.unread, 0);
}

TEST(Dialogue, OnlyAWholeByteOrderMarkAtTheStartIsSkipped) {
    // The first prompt with its refusal, then all four prompts once more, as in a run that starts
    // over with good answers.
    const std::string again = std::string(kBanner) +
                              "Number of rows? v=Please answer with a whole number.\n" + kPrompts +
                              kThreeByThreeTail;
    struct Case {
        const char* name;
        const char* input;
    };
    // The refused line is dropped up to its end, so good answers have to follow on a new line.
    // With two marks the first 3 shares the refused line and goes with it, and the next two answer
    // v and b. The lone first byte stops at its own line end, and the line after it is kept whole.
    const Case cases[] = {
        {"part of a mark before the first answer",
         "\xEF\xBB"
         "3 3 6 5\n3 3 6 5\n\n"},
        {"first byte of a mark alone on its line", "\xEF\n3 3 6 5\n\n"},
        {"mark after a blank",
         " \xEF\xBB\xBF"
         "3 3 6 5\n3 3 6 5\n\n"},
        {"two marks",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "3\n3\n3\n6\n5\n\n"},
    };
    for (const auto& c : cases) {
        const auto run = runSessionOn(c.input, 1);
        EXPECT_EQ(run.out, again) << c.name;
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.unread, 0) << c.name;
    }
    // A mark in front of a later answer is no number either.
    const auto later = runSessionOn(
        "3\n\xEF\xBB\xBF"
        "3\n3 6 5\n\n",
        1);
    // The 3 behind the mark is dropped with its line, so b is asked twice and takes its 3 from the
    // line "3 6 5", which answers u and Niter as well.
    EXPECT_EQ(later.out, std::string(kBanner) +
                             "Number of rows? v=Number of columns? b=Please answer with a whole "
                             "number.\nNumber of columns? b=Number of ones? u="
                             "Maximum number of iterations? Niter=" +
                             kThreeByThreeTail);
}

// Input that runs out too early ends the run with status 1 and one message on the error stream,
// and the output stops at the prompt that got no answer.
TEST(Dialogue, EndOfInputBeforeTheFourthAnswer) {
    // After a prompt on the other stream, on a line of its own where the two may
    // share one.
    const std::string message = std::string(testing::kCapturesMayShareALine ? "\n" : "") +
                                "veldrim: input ended before all four answers were given\n";
    struct Case {
        const char* name;
        const char* input;
        std::string out;
    };
    // A third answer closed by the end of input still counts, so the fourth prompt appears before
    // the run gives up. In the last row 77 is above 3 * 3: its range message and the repeated
    // prompt are written first, and the end of input is reported only when the next answer is
    // wanted.
    const Case cases[] = {
        {"no input at all", "", std::string(kBanner) + "Number of rows? v="},
        {"after two answers", "3\n3\n",
         std::string(kBanner) + "Number of rows? v=Number of columns? b=Number of ones? u="},
        {"third answer without its line end", "3\n3\n6",
         std::string(kBanner) + "Number of rows? v=Number of columns? b=Number of ones? u=" +
             "Maximum number of iterations? Niter="},
        {"inside a line being discarded", "3\n3\n77 and more",
         std::string(kBanner) + "Number of rows? v=Number of columns? b=Number of ones? u=" +
             "u must be from 0 to 9.\nNumber of ones? u="},
    };
    for (const auto& c : cases) {
        const auto run = runSessionOn(c.input, 1);
        EXPECT_EQ(run.out, c.out) << c.name;
        EXPECT_EQ(run.err, message) << c.name;
        EXPECT_EQ(run.status, 1) << c.name;
    }
}

}  // namespace
}  // namespace veldrim
