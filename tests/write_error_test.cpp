#include <gtest/gtest.h>

#include <string>

#include "support/session.hpp"
#include "support/sink.hpp"

namespace veldrim {
namespace {

using testing::kBanner;
using testing::kPrompts;
using testing::runSessionOn;
using testing::Sink;

const std::string kFull = "veldrim: error writing standard output: No space left on device\n";

// A whole run whose output goes to a device that takes `capacity` bytes.
testing::SessionResult runIntoSink(const std::string& input, std::uint32_t seed,
                                   std::size_t capacity) {
    testing::Feed in(input);
    Sink out(capacity);
    testing::Capture err;
    const int status = runSession(in.stream(), out.stream(), err.stream(), seed);
    return {out.text(), err.text(), status, in.remaining()};
}

TEST(WriteError, AFailedWriteIsReportedAndEndsTheRunWithStatusOne) {
    const std::string dialogue = kBanner + std::string(kPrompts);
    const std::string boundLine = "\ndiss(11,11,55) 55\n";
    const std::string input = "11 11 55 4\n\n";
    const std::string whole = runSessionOn(input, 3).out;
    ASSERT_EQ(whole.substr(0, dialogue.size() + boundLine.size()), dialogue + boundLine);

    struct Case {
        const char* name;
        std::size_t capacity;
        std::string out;  // what reached the device
        std::string err;
        int status;
        long unread;  // the final read is not taken after a failure
    };
    const Case cases[] = {
        {"full from the start", 0, "", kFull, 1, 1},
        {"full once the dialogue is in", dialogue.size(), dialogue, kFull, 1, 1},
        // Whenever the progress lines and the report are flushed, they do not fit.
        {"full after the bound line", dialogue.size() + boundLine.size() + 1, dialogue + boundLine,
         kFull, 1, 1},
        {"room for the whole output", whole.size(), whole, "", 0, 0},
    };
    for (const auto& c : cases) {
        const auto run = runIntoSink(input, 3, c.capacity);
        EXPECT_EQ(run.out, c.out) << c.name;
        EXPECT_EQ(run.err, c.err) << c.name;
        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_EQ(run.unread, c.unread) << c.name;
    }
}

TEST(WriteError, OutputFailingDuringALongSearchEndsIt) {
    // 10 x 15 with 45 ones never reaches its bound, so only the failure can end a
    // budget this large in any reasonable time.
    const std::string input = "10 15 45 2147483647\n\n";
    const std::string start = kBanner + std::string(kPrompts) + "\ndiss(10,15,45) 0\n";
    const auto run = runIntoSink(input, 1, start.size() + 4000);
    EXPECT_EQ(run.out.substr(0, start.size()), start);
    // The write that failed was an earlier one, so the message may not name why.
    EXPECT_TRUE(run.err == kFull || run.err == "veldrim: error writing standard output\n")
        << run.err;
    EXPECT_EQ(run.status, 1);
}

TEST(WriteError, InputEndingEarlyOnAFailedOutputTellsBoth) {
    const auto run = runIntoSink("3\n3\n", 1, 0);
    EXPECT_EQ(run.err,
              "\nveldrim: input ended before all four answers were given\n"
              "veldrim: error writing standard output\n");
    EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace veldrim
