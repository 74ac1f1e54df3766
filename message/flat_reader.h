// Reading flat bytes record by record without building a message: a reader takes each value
// from where it lies in the bytes. The walk is the one behind message::parse, so a reader is
// told exactly what a parse would store, in the same order: a later record of a key comes
// after an earlier one (a parse keeps the later), an array starts empty and then gets its
// elements, and on malformed bytes the records before the fault have been told.
//
//   struct Names : nv::flat_reader {
//     void blob(uint32_t key, const uint8_t* p, uint32_t n) override { ... }
//   } names;
//   bool whole = nv::flat_reader::read(flat.data(), flat.size(), names);
#pragma once
#include "message/message.h"
#include <cstdint>

namespace nv {

class flat_reader {
public:
  // Keys are typed keys without the size flags, as message::parse stores them.
  virtual void boolean(uint32_t key, bool value) {}
  virtual void u32(uint32_t key, uint32_t value) {}
  virtual void u64(uint32_t key, uint64_t value) {}
  // The 16 bytes of the address.
  virtual void addr6(uint32_t key, const uint8_t* value) {}
  // A string, raw or nested message value.
  virtual void blob(uint32_t key, const uint8_t* data, uint32_t length) {}
  // An array of any type begins.
  virtual void arrayStart(uint32_t key) {}
  // The elements of a bool, u32, u64 or address array: count elements of 1, 4, 8 or 16
  // bytes each, integers little-endian.
  virtual void fixedArray(uint32_t key, const uint8_t* data, uint32_t count) {}
  // One element of a string, message or raw array.
  virtual void element(uint32_t key, const uint8_t* data, uint32_t length) {}
  virtual void arrayEnd(uint32_t key) {}

  // Element i of the data fixedArray gave for a u32 array.
  static uint32_t u32Element(const uint8_t* data, uint32_t index);

  // Walks the bytes and tells the reader each record; false for malformed bytes.
  static bool read(const void* data, uint32_t length, flat_reader& reader);

protected:
  ~flat_reader() = default;
};

// Element i of a message array of a parsed message as its flat bytes, in place (null when
// the message has no such array or it is shorter): valid while the message is neither
// changed nor gone. The records of a list page are read from here without a copy.
const bytes* messageArrayElement(const message& msg, uint32_t key, uint32_t index);

}  // namespace nv
