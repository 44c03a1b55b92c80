#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace veldrim::testing {

// The device that takes any output and gives empty input.
#if defined(_WIN32)
inline constexpr const char* kNullDevice = "NUL";
#else
inline constexpr const char* kNullDevice = "/dev/null";
#endif

#if defined(_WIN32)
// The Windows C library has no streams over memory. A scratch file in the
// temporary directory stands in for one, opened in binary mode so that its bytes
// are the bytes written, and deleted when closed.
inline std::FILE* openScratchFile() {
    char directory[MAX_PATH + 1];
    char name[MAX_PATH + 1];
    if (GetTempPathA(sizeof directory, directory) == 0 ||
        GetTempFileNameA(directory, "vel", 0, name) == 0) {
        return nullptr;
    }
    return std::fopen(name, "w+bD");
}
#endif

// Whether two captures, as a run's standard output and standard error, are
// streams that may share a line (mayShareALine): memory streams have no
// descriptors and may; two scratch files are known to be two places.
#if defined(_WIN32)
inline constexpr bool kCapturesMayShareALine = false;
#else
inline constexpr bool kCapturesMayShareALine = true;
#endif

// A write stream whose whole contents can be taken as a string.
class Capture {
  public:
#if defined(_WIN32)
    Capture() : stream_(openScratchFile()) {}
#else
    Capture() : stream_(open_memstream(&text_, &size_)) {}
#endif
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    ~Capture() {
        if (stream_ != nullptr) std::fclose(stream_);
        std::free(text_);
    }
    std::FILE* stream() const { return stream_; }
    std::string text() {
        std::fflush(stream_);
#if defined(_WIN32)
        const long end = std::ftell(stream_);
        std::string text(static_cast<std::size_t>(end), '\0');
        std::rewind(stream_);
        const std::size_t got = std::fread(text.data(), 1, text.size(), stream_);
        text.resize(got);
        std::fseek(stream_, end, SEEK_SET);
        return text;
#else
        return std::string(text_, size_);
#endif
    }

  private:
    char* text_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_;
};

// A read stream over a fixed text.
class Feed {
  public:
#if defined(_WIN32)
    explicit Feed(std::string text) : text_(std::move(text)), stream_(openScratchFile()) {
        if (stream_ == nullptr) return;
        std::fwrite(text_.data(), 1, text_.size(), stream_);
        std::rewind(stream_);
    }
#else
    // fmemopen refuses an empty buffer in some C library versions; the null device
    // reads as the same empty input.
    explicit Feed(std::string text)
        : text_(std::move(text)),
          stream_(text_.empty() ? std::fopen(kNullDevice, "r")
                                : fmemopen(text_.data(), text_.size(), "r")) {}
#endif
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;
    ~Feed() {
        if (stream_ != nullptr) std::fclose(stream_);
    }
    std::FILE* stream() const { return stream_; }
    // How much of the text has not been read yet.
    long remaining() const { return static_cast<long>(text_.size()) - std::ftell(stream_); }

  private:
    std::string text_;
    std::FILE* stream_;
};

}  // namespace veldrim::testing
