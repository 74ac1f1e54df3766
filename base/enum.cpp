/*
 * Sorts ids ascending by giving shellSortIds an unsigned greater-than test.
 */
#include "base/enum.h"

void sortIds(uint32_t* first, uint32_t* last) {
  shellSortIds(first, last, [](uint32_t a, uint32_t b) { return a > b; });
}
