#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/mman.h>
#endif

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

// A write stream whose writes reach the system and fail there, with the SIGPIPE
// of a closed pipe ignored while it lives, so that the failure itself is seen.
class FailingStream {
  public:
    // A pipe whose reading end is closed: EPIPE.
    static std::unique_ptr<FailingStream> closedPipe() {
        auto s = std::make_unique<FailingStream>();
        int ends[2] = {-1, -1};
        if (pipe(ends) != 0) return s;
        close(ends[0]);
        s->stream_ = fdopen(ends[1], "w");
        return s;
    }
#if defined(__linux__)
    // A memory file sealed against writing: EPERM.
    static std::unique_ptr<FailingStream> sealedMemoryFile() {
        auto s = std::make_unique<FailingStream>();
        const int fd = memfd_create("sealed", MFD_ALLOW_SEALING);
        if (fd < 0) return s;
        if (fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE) != 0) {
            close(fd);
            return s;
        }
        s->stream_ = fdopen(fd, "w");
        return s;
    }
#endif
    FailingStream() : previous_(std::signal(SIGPIPE, SIG_IGN)) {}
    FailingStream(const FailingStream&) = delete;
    FailingStream& operator=(const FailingStream&) = delete;
    ~FailingStream() {
        if (stream_ != nullptr) std::fclose(stream_);
        std::signal(SIGPIPE, previous_);
    }
    std::FILE* stream() const { return stream_; }

  private:
    void (*previous_)(int);
    std::FILE* stream_ = nullptr;
};

// The failed write's cause, whatever it is, named in the message: each case's
// stream fails on its first write that reaches it.
TEST(WriteError, TheMessageNamesTheCauseOfTheFailedWrite) {
    struct Case {
        const char* name;
        int cause;
        // Runs the whole session with standard output on the failing stream.
        std::function<int(std::FILE* in, std::FILE* err)> run;
    };
    const auto onSink = [](int cause) {
        return [cause](std::FILE* in, std::FILE* err) {
            Sink out(0);
            out.failWith(cause);
            return runSession(in, out.stream(), err, 1);
        };
    };
    const auto onStream = [](std::unique_ptr<FailingStream> (*make)()) {
        return [make](std::FILE* in, std::FILE* err) {
            const auto out = make();
            if (out->stream() == nullptr) return -1;
            return runSession(in, out->stream(), err, 1);
        };
    };
    const Case cases[] = {
        {"a pipe whose reader has gone", EPIPE, onStream(&FailingStream::closedPipe)},
        {"a full device", ENOSPC, onSink(ENOSPC)},
#if defined(__linux__)
        {"a memory file sealed against writing", EPERM, onStream(&FailingStream::sealedMemoryFile)},
#endif
        {"a device that fails to write", EIO, onSink(EIO)},
    };
    for (const Case& c : cases) {
        testing::Feed in("3 3 6 5\n\n");
        testing::Capture err;
        EXPECT_EQ(c.run(in.stream(), err.stream()), 1) << c.name;
        EXPECT_EQ(err.text(), std::string("veldrim: error writing standard output: ") +
                                  std::strerror(c.cause) + "\n")
            << c.name;
        // No key is waited for once the output has failed.
        EXPECT_EQ(in.remaining(), 1) << c.name;
    }
}

TEST(WriteError, OutputFailingDuringALongSearchEndsIt) {
    // 10 x 15 with 45 ones never reaches its bound, so only the failure can end a
    // budget this large in any reasonable time.
    const std::string input = "10 15 45 2147483647\n\n";
    const std::string start = kBanner + std::string(kPrompts) + "\ndiss(10,15,45) 0\n";
    const auto run = runIntoSink(input, 1, start.size() + 4000);
    EXPECT_EQ(run.out.substr(0, start.size()), start);
    // The write that failed was an earlier one; its cause is kept.
    EXPECT_EQ(run.err, kFull);
    EXPECT_EQ(run.status, 1);
}

TEST(WriteError, InputEndingEarlyOnAFailedOutputTellsBoth) {
    const auto run = runIntoSink("3\n3\n", 1, 0);
    EXPECT_EQ(run.err, "\nveldrim: input ended before all four answers were given\n" + kFull);
    EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace veldrim
