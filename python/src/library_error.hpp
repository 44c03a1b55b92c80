// The library's error codes as Python exceptions.
#pragma once

#include <cstdint>

#include "veldrim.h"

namespace veldrim_python {

// Returns when status is VELDRIM_OK. Otherwise raises, with the library's message
// (or, where it gave none, the code's): ValueError for a size or argument the
// library refuses, MemoryError when its working storage could not be had, and
// RuntimeError when a thread could not be started.
void raiseForStatus(std::int32_t status, const veldrim_error& error);

}  // namespace veldrim_python
