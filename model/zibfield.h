// Message bindings of fields: each moves one member to and from one key of an
// nv::message. get leaves the member unchanged when the key is absent (or present with
// another type); put replaces an earlier value. The message forces the key's type bits.
#pragma once
#include "base/ibase.h"
#include <cstdint>

namespace nv {
class message;
}

class IZibField : public IBase {
public:
  virtual void get(const nv::message& msg, void* member) = 0;
  virtual void put(nv::message& msg, const void* member) = 0;
  // The bound key (0 for a field that never travels).
  virtual uint32_t getKey() const { return 0; }
};

// A binding to one key.
class KeyedField : public IZibField {
public:
  explicit KeyedField(uint32_t key) : key(key) {}
  uint32_t getKey() const override { return key; }

protected:
  uint32_t key;
};

// u32 member, u32 value.
class U32Field : public KeyedField {
public:
  using KeyedField::KeyedField;
  void get(const nv::message& msg, void* member) override;
  void put(nv::message& msg, const void* member) override;
};
// u64 member, u64 value.
class U64Field : public KeyedField {
public:
  using KeyedField::KeyedField;
  void get(const nv::message& msg, void* member) override;
  void put(nv::message& msg, const void* member) override;
};
// u32 member, u64 value: get keeps the low 32 bits, put zero-extends.
class U64As32Field : public KeyedField {
public:
  using KeyedField::KeyedField;
  void get(const nv::message& msg, void* member) override;
  void put(nv::message& msg, const void* member) override;
};
// bool member (one byte), bool value.
class BoolField : public KeyedField {
public:
  using KeyedField::KeyedField;
  void get(const nv::message& msg, void* member) override;
  void put(nv::message& msg, const void* member) override;
};
// u32 IPv4 address member, u32 value.
class IpField : public KeyedField {
public:
  using KeyedField::KeyedField;
  void get(const nv::message& msg, void* member) override;
  void put(nv::message& msg, const void* member) override;
};
// IPv6Address member, 16-byte address value.
class Ip6Field : public KeyedField {
public:
  using KeyedField::KeyedField;
  void get(const nv::message& msg, void* member) override;
  void put(nv::message& msg, const void* member) override;
};
// string member, string value.
class StringField : public KeyedField {
public:
  using KeyedField::KeyedField;
  void get(const nv::message& msg, void* member) override;
  void put(nv::message& msg, const void* member) override;
};
// vector<uint32_t> member, u32 array value.
class U32ListField : public KeyedField {
public:
  using KeyedField::KeyedField;
  void get(const nv::message& msg, void* member) override;
  void put(nv::message& msg, const void* member) override;
};
// vector<uint32_t> of IPv4 addresses, u32 array value.
class IpListField : public KeyedField {
public:
  using KeyedField::KeyedField;
  void get(const nv::message& msg, void* member) override;
  void put(nv::message& msg, const void* member) override;
};
// vector<string> member, string array value.
class StringListField : public KeyedField {
public:
  using KeyedField::KeyedField;
  void get(const nv::message& msg, void* member) override;
  void put(nv::message& msg, const void* member) override;
};
// vector<uint8_t> member, raw bytes value.
class RawField : public KeyedField {
public:
  using KeyedField::KeyedField;
  void get(const nv::message& msg, void* member) override;
  void put(nv::message& msg, const void* member) override;
};
// No key: the field lives only in forms, tables and XML.
class LocalField : public IZibField {
public:
  void get(const nv::message& msg, void* member) override {}
  void put(nv::message& msg, const void* member) override {}
};
