// The failing check of the assertion test: the child program calls it, the test expects
// the report line with this file, function and line.
#pragma once
#include "base/diag.h"

constexpr int failingCheckLine = __LINE__ + 2;
inline void failingCheck(int n) {
  ZELK_ASSERT(n == 3);
}
