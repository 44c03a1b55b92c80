#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace veldrim::testing {

// A write stream whose whole contents can be taken as a string.
class Capture {
  public:
    Capture() : stream_(open_memstream(&text_, &size_)) {}
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    ~Capture() {
        if (stream_ != nullptr) std::fclose(stream_);
        std::free(text_);
    }
    std::FILE* stream() const { return stream_; }
    std::string text() {
        std::fflush(stream_);
        return std::string(text_, size_);
    }

  private:
    char* text_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_;
};

// A read stream over a fixed text.
class Feed {
  public:
    explicit Feed(std::string text)
        : text_(std::move(text)),
          stream_(text_.empty() ? std::fopen("/dev/null", "r")
                                : fmemopen(text_.data(), text_.size(), "r")) {}
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;
    ~Feed() { std::fclose(stream_); }
    std::FILE* stream() const { return stream_; }
    // How much of the text has not been read yet.
    long remaining() const { return static_cast<long>(text_.size()) - std::ftell(stream_); }

  private:
    std::string text_;
    std::FILE* stream_;
};

}  // namespace veldrim::testing
