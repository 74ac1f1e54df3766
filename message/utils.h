// Small text, number, byte and time functions of the message library.
#pragma once
#include "base/string.h"
#include "base/vector.h"
#include <cstdint>

namespace nv {

// printf-style formatting into at most 1024 characters.
string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace nv
