// The flat "M2" message form: the test server's own small codec.
//
// A message maps 32-bit keys to typed values; the top five key bits are the value type.
// Keys are stored with the two size flags (bits 24 and 25) cleared; bit 26 stays part of
// the key. Nested messages are kept as their flat bytes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "wire/bytes.h"

namespace peer {

enum ValueType : uint32_t {
  T_BOOL = 0,
  T_U32 = 1,
  T_U64 = 2,
  T_ADDR6 = 3,
  T_STRING = 4,
  T_MESSAGE = 5,
  T_RAW = 6,
  T_BOOL_ARRAY = 16,
  T_U32_ARRAY = 17,
  T_U64_ARRAY = 18,
  T_ADDR6_ARRAY = 19,
  T_STRING_ARRAY = 20,
  T_MESSAGE_ARRAY = 21,
  T_RAW_ARRAY = 22,
};

struct Value {
  uint32_t type = T_BOOL;
  uint64_t num = 0;                 // bool, u32, u64
  std::string bytes;                // addr6 (16 bytes), string, message (flat), raw
  std::vector<uint64_t> nums;       // bool, u32 and u64 arrays
  std::vector<std::string> items;   // addr6, string, message and raw arrays
  bool operator==(const Value& o) const {
    return type == o.type && num == o.num && bytes == o.bytes && nums == o.nums && items == o.items;
  }
};

class Msg {
 public:
  static constexpr uint32_t kFlagS = 0x01000000;
  static constexpr uint32_t kFlagL = 0x02000000;

  static uint32_t typeOf(uint32_t key) { return key >> 27; }
  static uint32_t typed(uint32_t key, uint32_t type) { return (key & 0x07FFFFFF) | (type << 27); }

  // Parses flat bytes into an empty message. Zero bytes are the empty message. On failure
  // returns false with a reason; the fields read before the fault stay.
  bool parse(const uint8_t* p, size_t n, std::string* why = nullptr);
  bool parse(const Bytes& b, std::string* why = nullptr) { return parse(b.data(), b.size(), why); }

  Bytes flatten() const;
  size_t flatSize() const;

  // Readable dump, one field a line, nested messages indented.
  std::string dump(int level = 0) const;

  bool has(uint32_t key) const { return fields_.count(key & ~(kFlagS | kFlagL)) != 0; }
  void remove(uint32_t key) { fields_.erase(key & ~(kFlagS | kFlagL)); }
  bool empty() const { return fields_.empty(); }
  const std::map<uint32_t, Value>& fields() const { return fields_; }
  bool operator==(const Msg& o) const { return fields_ == o.fields_; }

  void setBool(uint32_t key, bool v);
  void setU32(uint32_t key, uint32_t v);
  void setU64(uint32_t key, uint64_t v);
  void setString(uint32_t key, const std::string& v);
  void setRaw(uint32_t key, const Bytes& v);
  void setMessage(uint32_t key, const Msg& v);
  void setU32Array(uint32_t key, const std::vector<uint32_t>& v);
  void setStringArray(uint32_t key, const std::vector<std::string>& v);
  void setMessageArray(uint32_t key, const std::vector<Msg>& v);
  void setValue(uint32_t key, const Value& v);  // key's type bits must match v.type

  bool getBool(uint32_t key, bool def = false) const;
  uint32_t getU32(uint32_t key, uint32_t def = 0) const;
  uint64_t getU64(uint32_t key, uint64_t def = 0) const;
  std::string getString(uint32_t key, const std::string& def = "") const;
  std::vector<uint32_t> getU32Array(uint32_t key) const;
  std::vector<std::string> getStringArray(uint32_t key) const;
  // Parses each element; false when one of them is malformed.
  bool getMessageArray(uint32_t key, std::vector<Msg>& out) const;
  const Value* find(uint32_t key) const;

 private:
  std::map<uint32_t, Value> fields_;
};

// Name of a key for dumps: the protocol name when known, else the key in hex.
std::string keyName(uint32_t key);

}  // namespace peer
