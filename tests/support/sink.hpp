#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include <sys/types.h>

namespace veldrim::testing {

// A write stream that keeps what reaches it and can be made to fail: a write
// that would take it past `capacity` bytes fails with ENOSPC, as on a full device
// (or with the cause given to failWith).
// Fully buffered, it behaves like standard output redirected to a file. Unbuffered,
// each formatted write reaches it at once, and onWrite (when given) sees all text
// accepted so far after each write. Made with the C library's custom streams:
// fopencookie (glibc) or funopen (macOS and the BSDs); the Windows C library has
// none, so the tests that need a Sink are not built there.
class Sink {
  public:
    enum class Buffering { full, none };

    explicit Sink(std::size_t capacity, Buffering buffering = Buffering::full,
                  std::function<void(const std::string&)> onWrite = {})
        : capacity_(capacity), onWrite_(std::move(onWrite)) {
#if defined(__APPLE__)
        stream_ = funopen(this, nullptr, &Sink::writeCounted, nullptr, nullptr);
#else
        stream_ =
            fopencookie(this, "w", cookie_io_functions_t{nullptr, &Sink::write, nullptr, nullptr});
#endif
        if (buffering == Buffering::none) std::setvbuf(stream_, nullptr, _IONBF, 0);
    }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;
    ~Sink() { std::fclose(stream_); }
    std::FILE* stream() const { return stream_; }
    const std::string& text() const { return text_; }
    // The errno of the writes that fail from now on.
    void failWith(int cause) { cause_ = cause; }

  private:
#if defined(__APPLE__)
    // funopen's form of write: the size and the result as int.
    static int writeCounted(void* cookie, const char* data, int size) {
        return static_cast<int>(write(cookie, data, static_cast<std::size_t>(size)));
    }
#endif
    static ssize_t write(void* cookie, const char* data, std::size_t size) {
        auto* self = static_cast<Sink*>(cookie);
        if (self->text_.size() + size > self->capacity_) {
            errno = self->cause_;
            return -1;
        }
        self->text_.append(data, size);
        if (self->onWrite_) self->onWrite_(self->text_);
        return static_cast<ssize_t>(size);
    }

    std::size_t capacity_;
    int cause_ = ENOSPC;
    std::function<void(const std::string&)> onWrite_;
    std::string text_;
    std::FILE* stream_;
};

}  // namespace veldrim::testing
