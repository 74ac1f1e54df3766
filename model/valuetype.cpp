/*
 * Lets list code handle vectors of different element types through untyped pointers. The caller
 * makes a cell with newCell, fills it with get or passes it to append, and returns it to freeCell
 * of the same descriptor, which knows the type to delete. Pairs and fixed-size byte elements lie
 * flat in a plain vector, so their descriptors translate an element index into a position and
 * leave at() null.
 */
#include "model/valuetype.h"
#include "base/string.h"
#include "base/vector.h"
#include <cstring>

namespace {

// Element descriptors of vector<T> with one T per cell.
template <class T>
class VectorValueType : public IValueType {
public:
  // The parentheses zero a number; without them a uint32_t cell would start undefined.
  void* newCell() override { return new T(); }
  void freeCell(void* cell) override { delete static_cast<T*>(cell); }
  uint32_t count(const void* v) override { return static_cast<const vector<T>*>(v)->size(); }
  void get(const void* v, uint32_t index, void* cell) override {
    const vector<T>& vec = *static_cast<const vector<T>*>(v);
    if (index < vec.size()) *static_cast<T*>(cell) = vec[index];
  }
  void clear(void* v) override { static_cast<vector<T>*>(v)->clear(); }
  void append(void* v, const void* cell) override { static_cast<vector<T>*>(v)->push_back(*static_cast<const T*>(cell)); }
  const void* at(const void* v, uint32_t index) override {
    const vector<T>& vec = *static_cast<const vector<T>*>(v);
    // The pointer leads into the vector itself and holds only until the vector is changed.
    return index < vec.size() ? &vec[index] : nullptr;
  }
};

struct U32Pair {
  uint32_t first = 0;
  uint32_t second = 0;
};

class U32PairValueType : public IValueType {
public:
  void* newCell() override { return new U32Pair(); }
  void freeCell(void* cell) override { delete static_cast<U32Pair*>(cell); }
  // A last number without a partner is not counted: five numbers are two pairs.
  uint32_t count(const void* v) override { return static_cast<const vector<uint32_t>*>(v)->size() / 2; }
  void get(const void* v, uint32_t index, void* cell) override {
    const vector<uint32_t>& vec = *static_cast<const vector<uint32_t>*>(v);
    // Computed in 64 bits because index 0x80000000 would wrap to position 1 in 32 bits and pass
    // the bound check.
    uint64_t second = 2 * (uint64_t)index + 1;
    if (second < vec.size()) {
      static_cast<U32Pair*>(cell)->first = vec[(uint32_t)second - 1];
      static_cast<U32Pair*>(cell)->second = vec[(uint32_t)second];
    }
  }
  void clear(void* v) override { static_cast<vector<uint32_t>*>(v)->clear(); }
  void append(void* v, const void* cell) override {
    vector<uint32_t>& vec = *static_cast<vector<uint32_t>*>(v);
    const U32Pair& p = *static_cast<const U32Pair*>(cell);
    vec.push_back(p.first);
    vec.push_back(p.second);
  }
};

// A plain byte vector holding elements of `size` bytes back to back; a cell is a byte
// vector.
class FixedBytesValueType : public IValueType {
public:
  explicit FixedBytesValueType(uint32_t size) : size(size) {}
  void* newCell() override { return new vector<uint8_t>(size); }
  void freeCell(void* cell) override { delete static_cast<vector<uint8_t>*>(cell); }
  // Size 0 counts as no elements, which avoids a division by zero and makes get copy nothing.
  uint32_t count(const void* v) override { return size ? static_cast<const vector<uint8_t>*>(v)->size() / size : 0; }
  void get(const void* v, uint32_t index, void* cell) override {
    const vector<uint8_t>& vec = *static_cast<const vector<uint8_t>*>(v);
    if (index < count(v)) {
      const uint8_t* p = vec.data() + (uint64_t)index * size;
      static_cast<vector<uint8_t>*>(cell)->assign(p, p + size);
    }
  }
  void clear(void* v) override { static_cast<vector<uint8_t>*>(v)->clear(); }
  void append(void* v, const void* cell) override {
    vector<uint8_t>& vec = *static_cast<vector<uint8_t>*>(v);
    const vector<uint8_t>& c = *static_cast<const vector<uint8_t>*>(cell);
    // Appends the cell's whole length, so it must hold exactly size bytes, as newCell and get
    // leave it; otherwise the following elements shift.
    vec.insert(vec.end(), c.begin(), c.end());
  }

private:
  uint32_t size;
};

}  // namespace

IValueType* newU32ValueType() { return new VectorValueType<uint32_t>(); }
IValueType* newU64ValueType() { return new VectorValueType<uint64_t>(); }
IValueType* newStringValueType() { return new VectorValueType<string>(); }
IValueType* newU32PairValueType() { return new U32PairValueType(); }
IValueType* newFixedBytesValueType(uint32_t size) { return new FixedBytesValueType(size); }
