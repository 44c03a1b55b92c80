#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#include <csignal>
#endif

#include "console/run_sequence.hpp"
#include "support/capture.hpp"

namespace veldrim {
namespace {

// A write stream into a pipe whose reading end is already closed, so that every
// write that reaches the system fails with EPIPE, on POSIX systems and on Windows
// alike. On POSIX such a write would first raise SIGPIPE, which ends a program
// that leaves it alone (a reader that stops early ends the program quietly);
// the stream is made with SIGPIPE ignored, so that the failure itself is seen.
class ClosedPipe {
  public:
    ClosedPipe() {
        int ends[2] = {-1, -1};
#if defined(_WIN32)
        if (_pipe(ends, 4096, _O_BINARY) != 0) return;
        _close(ends[0]);
        stream_ = _fdopen(ends[1], "wb");
#else
        previous_ = std::signal(SIGPIPE, SIG_IGN);
        if (pipe(ends) != 0) return;
        close(ends[0]);
        stream_ = fdopen(ends[1], "w");
#endif
    }
    ClosedPipe(const ClosedPipe&) = delete;
    ClosedPipe& operator=(const ClosedPipe&) = delete;
    ~ClosedPipe() {
        if (stream_ != nullptr) std::fclose(stream_);
#if !defined(_WIN32)
        std::signal(SIGPIPE, previous_);
#endif
    }
    std::FILE* stream() const { return stream_; }

  private:
    std::FILE* stream_ = nullptr;
#if !defined(_WIN32)
    void (*previous_)(int) = SIG_DFL;
#endif
};

TEST(ClosedPipe, AFailedWriteIsReportedAndEndsTheRunWithStatusOne) {
    const ClosedPipe out;
    ASSERT_NE(out.stream(), nullptr);
    testing::Feed in("3 3 6 5\n\n");
    testing::Capture err;
    EXPECT_EQ(runSession(in.stream(), out.stream(), err.stream(), 1), 1);
#if defined(_WIN32)
    // The first write to fail is the first prompt's, whose cause is kept. The
    // Windows C library gives EINVAL for a pipe whose reader has gone.
    EXPECT_EQ(err.text(), std::string("veldrim: error writing standard output: ") +
                              std::strerror(EINVAL) + "\n");
#else
    EXPECT_EQ(err.text(), std::string("veldrim: error writing standard output: ") +
                              std::strerror(EPIPE) + "\n");
#endif
    // No key is waited for once the output has failed.
    EXPECT_EQ(in.remaining(), 1);
}

}  // namespace
}  // namespace veldrim
