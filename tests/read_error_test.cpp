/*
 * Runs whole sessions on input streams whose reads fail, and checks the exit value, the prompts
 * shown so far and the error line naming the cause. One test uses a custom stream that fails after
 * a chosen text, so the failure can be placed at any point of the dialogue. The other uses real
 * descriptors that the system refuses to read. In both, the output stops at the prompt being
 * answered, and the message carries the strerror text of the errno left by the failed read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include "console/run_sequence.hpp"
#include "support/capture.hpp"
#include "support/session.hpp"

namespace veldrim {
namespace {

using testing::kBanner;

// A read stream that gives a text and then fails with the given cause, as a
// device that breaks down in the middle of the input would. Made with glibc's
// custom streams; Unbuffered, so that the failure comes exactly after the text.
class FailingFeed {
  public:
    FailingFeed(std::string text, int cause) : text_(std::move(text)), cause_(cause) {
#if defined(__APPLE__)
        stream_ = funopen(this, &FailingFeed::readCounted, nullptr, nullptr, nullptr);
#else
        stream_ = fopencookie(this, "r",
                              cookie_io_functions_t{&FailingFeed::read, nullptr, nullptr, nullptr});
#endif
        // Buffering can only be changed before the first read, so it is switched off here.
        std::setvbuf(stream_, nullptr, _IONBF, 0);
    }
    // The stream holds this object's address as its cookie, so a copied object would share a
    // stream that reads from the original, and both destructors would close it.
    FailingFeed(const FailingFeed&) = delete;
    FailingFeed& operator=(const FailingFeed&) = delete;
    ~FailingFeed() { std::fclose(stream_); }
    std::FILE* stream() const { return stream_; }

  private:
#if defined(__APPLE__)
    // funopen passes and expects int sizes, so this adapts them to the shared read function.
    static int readCounted(void* cookie, char* data, int size) {
        return static_cast<int>(read(cookie, data, static_cast<std::size_t>(size)));
    }
#endif
    static ssize_t read(void* cookie, char* data, std::size_t size) {
        auto* self = static_cast<FailingFeed*>(cookie);
        // An empty text fails on the very first read. Returning -1 with errno set marks an error,
        // whereas 0 would mean end of input.
        if (self->at_ == self->text_.size()) {
            errno = self->cause_;
            return -1;
        }
        // A read may ask for less or more than is left; at_ moves on by what was handed over, so
        // it never passes the end of the text.
        const std::size_t n = std::min(size, self->text_.size() - self->at_);
        std::memcpy(data, self->text_.data() + self->at_, n);
        self->at_ += n;
        return static_cast<ssize_t>(n);
    }

    std::string text_;
    std::size_t at_ = 0;
    int cause_;
    std::FILE* stream_;
};

std::string readErrorLine(int cause) {
    return std::string("\nveldrim: error reading standard input: ") + std::strerror(cause) + "\n";
}

TEST(ReadError, AFailedReadIsToldApartFromTheEndOfInputWithItsCause) {
    struct Case {
        const char* name;
        const char* input;  // what is read before the failure
        std::string out;
    };
    const std::string rows = std::string(kBanner) + "Number of rows? v=";
    // Each expected output shows how far the session got. "3\n3" does not bring up the third
    // prompt, because the second number is not complete until the character after it has been
    // read. With 3 rows and 3 columns, 77 is above 3 * 3 = 9, so the range message appears before
    // the rest of that line fails.
    const Case cases[] = {
        {"at the first read", "", rows},
        {"inside a byte-order mark", "\xEF\xBB", rows},
        {"after a sign", "3\n-", rows + "Number of columns? b="},
        {"right after a number", "3\n3", rows + "Number of columns? b="},
        {"after two answers", "3\n3\n", rows + "Number of columns? b=Number of ones? u="},
        {"inside a line being discarded", "3\n3\n77 and more",
         rows + "Number of columns? b=Number of ones? u=u must be from 0 to 9.\n"},
    };
    for (const int cause : {EIO, EBADF}) {
        for (const auto& c : cases) {
            FailingFeed in(c.input, cause);
            testing::Capture out;
            testing::Capture err;
            EXPECT_EQ(runSession(in.stream(), out.stream(), err.stream(), 1), 1) << c.name;
            EXPECT_EQ(out.text(), c.out) << c.name;
            EXPECT_EQ(err.text(), readErrorLine(cause)) << c.name;
        }
    }
}

TEST(ReadError, StreamsOverDescriptorsThatCannotBeRead) {
    struct Case {
        const char* name;
        int cause;
    };
    const Case cases[] = {
        {"a closed descriptor", EBADF},
        {"a directory", EISDIR},
    };
    for (const auto& c : cases) {
        std::FILE* in = nullptr;
        // The expected cause also selects how the stream is made: EBADF from a pipe whose ends get
        // closed, EISDIR from opening the current directory, which succeeds for reading and fails
        // only at the read.
        if (c.cause == EBADF) {
            int ends[2] = {-1, -1};
            ASSERT_EQ(pipe(ends), 0);
            in = fdopen(ends[0], "r");
            // The stream is made before its descriptor is closed, since fdopen may refuse one that
            // is not open.
            close(ends[1]);
            // The stream keeps a descriptor that is no longer open.
            close(ends[0]);
        } else {
            in = std::fopen(".", "r");
        }
        ASSERT_NE(in, nullptr) << c.name;
        testing::Capture out;
        testing::Capture err;
        EXPECT_EQ(runSession(in, out.stream(), err.stream(), 1), 1) << c.name;
        EXPECT_EQ(out.text(), std::string(kBanner) + "Number of rows? v=") << c.name;
        EXPECT_EQ(err.text(), readErrorLine(c.cause)) << c.name;
        std::fclose(in);
    }
}

}  // namespace
}  // namespace veldrim
