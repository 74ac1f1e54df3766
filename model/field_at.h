// The fields of an object read by their offset inside it (the offset a field's descriptor
// gives), as the conditions and the collections' proxies read them.
#pragma once
#include "base/string.h"
#include "base/vector.h"
#include "model/baseobject.h"
#include <cstdint>

inline uint32_t u32At(const BaseObject* o, uint32_t offset) {
  return *reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(o) + offset);
}
inline const string& stringAt(const BaseObject* o, uint32_t offset) {
  return *reinterpret_cast<const string*>(reinterpret_cast<const char*>(o) + offset);
}
inline const vector<uint32_t>& u32VectorAt(const BaseObject* o, uint32_t offset) {
  return *reinterpret_cast<const vector<uint32_t>*>(reinterpret_cast<const char*>(o) + offset);
}
