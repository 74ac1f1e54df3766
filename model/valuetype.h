// Element descriptors of vector members, through which the list convertors read and build
// lists without knowing the element type. A cell holds one element.
#pragma once
#include "base/ibase.h"
#include <cstdint>

class IValueType : public IBase {
public:
  // A new cell holding the empty or zero value.
  virtual void* newCell() = 0;
  // Frees a cell (null allowed).
  virtual void freeCell(void* cell) = 0;
  virtual uint32_t count(const void* vector) = 0;
  // Copies element index into the cell; the cell stays as it is past the end.
  virtual void get(const void* vector, uint32_t index, void* cell) = 0;
  virtual void clear(void* vector) = 0;
  // Appends a copy of the cell.
  virtual void append(void* vector, const void* cell) = 0;
  // The element at index in place, where the vector keeps its elements as cells (an index
  // past the end is null); null for every index where it does not, and then get copies.
  virtual const void* at(const void* vector, uint32_t index) { return nullptr; }
};

// vector<uint32_t>, cells uint32_t.
IValueType* newU32ValueType();
// vector<uint64_t>, cells uint64_t.
IValueType* newU64ValueType();
// vector<string>, cells string.
IValueType* newStringValueType();
// vector<uint32_t> holding pairs flat (2i, 2i+1); cells {u32 first, u32 second}.
IValueType* newU32PairValueType();
// vector<uint8_t> holding elements of size bytes back to back; cells vector<uint8_t>.
IValueType* newFixedBytesValueType(uint32_t size);
