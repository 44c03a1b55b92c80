/*
 * Builds the result of a C interface call: a code to return and, if the caller gave a
 * veldrim_error, the same code and a message in it. The checks go through refuse, and a passing
 * check leaves *error untouched until succeed clears it.
 */
#include "libveldrim/refusals.hpp"

#include <cstdarg>
#include <cstdio>

#include "design/incidence_matrix.hpp"

namespace veldrim {

std::int32_t refuse(veldrim_error* error, std::int32_t code, const char* format, ...) {
    if (error != nullptr) {
        error->code = code;
        std::va_list args;
        va_start(args, format);
        // A message too long for the array is cut short, still with its terminating zero.
        std::vsnprintf(error->message, sizeof error->message, format, args);
        va_end(args);
    }
    return code;
}

std::int32_t succeed(veldrim_error* error) {
    if (error != nullptr) {
        error->code = VELDRIM_OK;
        error->message[0] = '\0';
    }
    return VELDRIM_OK;
}

std::int32_t checkSizes(std::int32_t v, std::int32_t b, std::int32_t u, veldrim_error* error) {
    if (v < kMinRows || v > kMaxRows) {
        return refuse(error, VELDRIM_ERROR_ROWS, "v must be from %d to %d, not %d", kMinRows,
                      kMaxRows, v);
    }
    if (b < kMinColumns || b > kMaxColumns) {
        return refuse(error, VELDRIM_ERROR_COLUMNS, "b must be from %d to %d, not %d", kMinColumns,
                      kMaxColumns, b);
    }
    // This check comes last because v * b needs both factors already in range.
    if (u < 0 || u > v * b) {
        return refuse(error, VELDRIM_ERROR_ONES, "u must be from 0 to v * b = %d, not %d", v * b,
                      u);
    }
    return VELDRIM_OK;
}

std::int32_t refuseNull(veldrim_error* error, const char* name) {
    return refuse(error, VELDRIM_ERROR_ARGUMENT, "%s must not be null", name);
}

}  // namespace veldrim
