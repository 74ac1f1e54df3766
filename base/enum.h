// Static tables of {id, name} rows, the choices of enumerated fields (interface types,
// protocols, units, MAC vendors), and the two sorts of id arrays.
#pragma once
#include <cstdint>

// One row of a static table; a table ends with a row whose name is null.
struct MapEntry {
  uint32_t id;
  const char* name;
};

// Sorts u32 values ascending (unsigned), in place.
void sortIds(uint32_t* first, uint32_t* last);

// The Shell sort behind both id sorts (gaps 436692, 198496, ... 4, 1): a gapped insertion
// sort that moves an element down past every element that compares greater. Not stable.
template <class T, class Greater>
void shellSortIds(T* first, T* last, Greater greater) {
  static const uint32_t GAPS[] = {436692, 198496, 90225, 41011, 18641, 8473, 3851, 1750,
                                  701,    301,    132,   57,    23,    10,   4,    1};
  uint64_t n = (uint64_t)(last - first);
  for (uint32_t gap : GAPS) {
    if (gap >= n) continue;
    for (uint64_t i = 0; i + gap < n; ++i) {
      T v = first[i + gap];
      uint64_t j = i + gap;
      while (j >= gap && greater(first[j - gap], v)) {
        first[j] = first[j - gap];
        j -= gap;
      }
      first[j] = v;
    }
  }
}
