/*
 * Each get and put casts the untyped member pointer to the one type its class stands for and
 * passes it, with the bound key, to the matching nv::message call. Nothing checks that cast, so a
 * binding must be paired with a member of exactly that type. The objects hold no state besides the
 * key.
 */
#include "model/zibfield.h"
#include "base/string.h"
#include "base/vector.h"
#include "message/message.h"
#include <cstring>

void U32Field::get(const nv::message& msg, void* m) { msg.findU32(key, *static_cast<uint32_t*>(m)); }
void U32Field::put(nv::message& msg, const void* m) { msg.setU32(key, *static_cast<const uint32_t*>(m)); }

void U64Field::get(const nv::message& msg, void* m) { msg.findU64(key, *static_cast<uint64_t*>(m)); }
void U64Field::put(nv::message& msg, const void* m) { msg.setU64(key, *static_cast<const uint64_t*>(m)); }

void U64As32Field::get(const nv::message& msg, void* m) {
  // findU64 needs eight bytes to write to and the member has four, hence the local. It is copied
  // only when found, as it is otherwise uninitialised. A value of 0x100000002 arrives as 2.
  uint64_t v;
  if (msg.findU64(key, v)) *static_cast<uint32_t*>(m) = (uint32_t)v;
}
void U64As32Field::put(nv::message& msg, const void* m) { msg.setU64(key, *static_cast<const uint32_t*>(m)); }

void BoolField::get(const nv::message& msg, void* m) { msg.findBool(key, *static_cast<bool*>(m)); }
// Reads the member as a plain byte, so each nonzero value, such as 2, is sent as true.
void BoolField::put(nv::message& msg, const void* m) { msg.setBool(key, *static_cast<const uint8_t*>(m) != 0); }

// The address passes as a plain number, in the same form as in U32Field; no byte order is changed
// here.
void IpField::get(const nv::message& msg, void* m) { msg.findU32(key, *static_cast<uint32_t*>(m)); }
void IpField::put(nv::message& msg, const void* m) { msg.setU32(key, *static_cast<const uint32_t*>(m)); }

void Ip6Field::get(const nv::message& msg, void* m) { msg.findAddr6(key, *static_cast<IPv6Address*>(m)); }
void Ip6Field::put(nv::message& msg, const void* m) { msg.setAddr6(key, *static_cast<const IPv6Address*>(m)); }

void StringField::get(const nv::message& msg, void* m) { msg.findString(key, *static_cast<string*>(m)); }
void StringField::put(nv::message& msg, const void* m) { msg.setString(key, *static_cast<const string*>(m)); }

void U32ListField::get(const nv::message& msg, void* m) { msg.findU32Array(key, *static_cast<vector<uint32_t>*>(m)); }
void U32ListField::put(nv::message& msg, const void* m) {
  msg.setU32Array(key, *static_cast<const vector<uint32_t>*>(m));
}

// Handled exactly like U32ListField, each address being one element.
void IpListField::get(const nv::message& msg, void* m) { msg.findU32Array(key, *static_cast<vector<uint32_t>*>(m)); }
void IpListField::put(nv::message& msg, const void* m) {
  msg.setU32Array(key, *static_cast<const vector<uint32_t>*>(m));
}

void StringListField::get(const nv::message& msg, void* m) {
  msg.findStringArray(key, *static_cast<vector<string>*>(m));
}
void StringListField::put(nv::message& msg, const void* m) {
  msg.setStringArray(key, *static_cast<const vector<string>*>(m));
}

void RawField::get(const nv::message& msg, void* m) { msg.findRaw(key, *static_cast<vector<uint8_t>*>(m)); }
void RawField::put(nv::message& msg, const void* m) { msg.setRaw(key, *static_cast<const vector<uint8_t>*>(m)); }
