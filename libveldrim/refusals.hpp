#pragma once

// What the C interface says when it refuses a call, and when it does not: the
// code and a one-line message that names the argument and its range.

#include <cstddef>
#include <cstdint>

#include "libveldrim/veldrim.h"

namespace veldrim {

// Returns code, having put it and the formatted message into *error (when error
// is not null).
[[gnu::format(printf, 3, 4)]] std::int32_t refuse(veldrim_error* error, std::int32_t code,
                                                  const char* format, ...);

// Returns VELDRIM_OK, having cleared *error (when not null).
std::int32_t succeed(veldrim_error* error);

// VELDRIM_OK when (v, b, u) lies within the data model's limits, else the code of
// the first size outside them, with its message.
std::int32_t checkSizes(std::int32_t v, std::int32_t b, std::int32_t u, veldrim_error* error);

// The size of a working storage in whole KiB, rounded up, for a message.
constexpr std::int32_t kibibytesOf(std::size_t bytes) {
    return static_cast<std::int32_t>((bytes + 1023) / 1024);
}

// VELDRIM_ERROR_ARGUMENT with "NAME must not be null".
std::int32_t refuseNull(veldrim_error* error, const char* name);

}  // namespace veldrim
