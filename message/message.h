// nv::message: the one data structure of the server protocol. A message maps 32-bit keys
// to typed values; the value type sits in the key's top five bits, so the same field number
// with two types is two fields. A message is a handle on a shared, counted body; the first
// write through a handle whose body is shared gives it a private copy. Nested messages are
// kept as their flat bytes and parsed only when asked for.
#pragma once
#include "base/string.h"
#include "base/vector.h"
#include "message/address.h"
#include <cstdint>

class ostream;

namespace nv {

typedef vector<uint8_t> bytes;

// Key layout: bits 0-15 field number, 16-23 namespace, 24 S and 25 L (size flags of the
// flat form), 26 carried along, 27-31 the value type.
const uint32_t KEY_FLAG_S = 0x01000000;
const uint32_t KEY_FLAG_L = 0x02000000;
const uint32_t KEY_BIT_26 = 0x04000000;
const uint32_t KEY_UNTYPED_MASK = 0x07FFFFFF;
const uint32_t KEY_TYPE_SHIFT = 27;

// Value type codes; arrays are 16 + the element's code.
enum value_type : uint32_t {
  VT_BOOL = 0,
  VT_U32 = 1,
  VT_U64 = 2,
  VT_ADDR6 = 3,
  VT_STRING = 4,
  VT_MESSAGE = 5,
  VT_RAW = 6,
  VT_ARRAY = 16,
  VT_BOOL_ARRAY = 16,
  VT_U32_ARRAY = 17,
  VT_U64_ARRAY = 18,
  VT_ADDR6_ARRAY = 19,
  VT_STRING_ARRAY = 20,
  VT_MESSAGE_ARRAY = 21,
  VT_RAW_ARRAY = 22,
};

inline uint32_t keyType(uint32_t key) { return key >> KEY_TYPE_SHIFT; }
// The key with its type bits forced to the given code.
inline uint32_t typedKey(uint32_t key, uint32_t code) { return (key & KEY_UNTYPED_MASK) | (code << KEY_TYPE_SHIFT); }
// Whether a type code names a value type (0-6 scalars, 16-22 arrays).
inline bool isValidType(uint32_t code) { return code <= 6 || (code >= 16 && code <= 22); }

// Nested messages are walked recursively by the dumps and the comparisons; the walks stop
// at this depth (a flat message of 64 KiB can hold thousands of levels).
const uint32_t MAX_NESTING = 64;

struct message_body;
class message;

// A view of one field: the message, the typed key and a position. Made by the message's
// ref operations, which create the field when absent.
struct field_ref {
  message* msg;
  uint32_t key;
  uint32_t position;

  // Element count of an array field (0 for scalars).
  uint32_t size() const;
  // Element i of a message array parsed into a new message (empty when out of range).
  message getMessage(uint32_t index) const;
  // Element i of a string array ("" when out of range).
  string getString(uint32_t index) const;
};

#define NV_SCALAR_OPS(Name, lname, Type, Arg)               \
  void set##Name(uint32_t key, Arg value);                  \
  Type get##Name(uint32_t key) const;                       \
  Type get##Name(uint32_t key, Arg def) const;              \
  bool has##Name(uint32_t key) const;                       \
  bool find##Name(uint32_t key, Type& out) const;           \
  void remove##Name(uint32_t key);                          \
  field_ref lname##Ref(uint32_t key);

#define NV_ELEMENT_OPS(Name, lname, Arg)                         \
  void add##Name(uint32_t key, Arg element);                     \
  void set##Name##At(uint32_t key, uint32_t index, Arg element); \
  uint32_t lname##ArrayCount(uint32_t key) const;                \
  bool lname##ArrayContains(uint32_t key, Arg element) const;    \
  void removeFrom##Name##Array(uint32_t key, Arg element);

class message {
public:
  message();
  message(const message& other);
  message(message&& other);
  // Parses flat bytes into a fresh body; ok (when given) receives the parse result. The
  // fields read before a failure stay.
  explicit message(const bytes& flat, bool* ok = nullptr);
  message(const void* flat, uint32_t length, bool* ok = nullptr);
  // An error reply: SYS_STATUS = STATUS_ERROR, SYS_ERRNO = code and, when the text is not
  // empty, SYS_ERRSTR = text.
  message(uint32_t code, strview text);
  ~message();

  message& operator=(const message& other);
  message& operator=(message&& other);
  // Replaces the content by the parse of flat bytes into a fresh body.
  bool assignFlat(const bytes& flat);
  bool assignFlat(const void* flat, uint32_t length);

  NV_SCALAR_OPS(Bool, bool, bool, bool)
  NV_SCALAR_OPS(U32, u32, uint32_t, uint32_t)
  NV_SCALAR_OPS(U64, u64, uint64_t, uint64_t)
  NV_SCALAR_OPS(Addr6, addr6, IPv6Address, const IPv6Address&)
  NV_SCALAR_OPS(String, string, string, const string&)
  NV_SCALAR_OPS(Message, message, bytes, const bytes&)
  NV_SCALAR_OPS(Raw, raw, bytes, const bytes&)
  NV_SCALAR_OPS(BoolArray, boolArray, vector<uint8_t>, const vector<uint8_t>&)
  NV_SCALAR_OPS(U32Array, u32Array, vector<uint32_t>, const vector<uint32_t>&)
  NV_SCALAR_OPS(U64Array, u64Array, vector<uint64_t>, const vector<uint64_t>&)
  NV_SCALAR_OPS(Addr6Array, addr6Array, vector<IPv6Address>, const vector<IPv6Address>&)
  NV_SCALAR_OPS(StringArray, stringArray, vector<string>, const vector<string>&)
  NV_SCALAR_OPS(MessageArray, messageArray, vector<bytes>, const vector<bytes>&)
  NV_SCALAR_OPS(RawArray, rawArray, vector<bytes>, const vector<bytes>&)

  NV_ELEMENT_OPS(Bool, bool, bool)
  NV_ELEMENT_OPS(U32, u32, uint32_t)
  NV_ELEMENT_OPS(U64, u64, uint64_t)
  NV_ELEMENT_OPS(Addr6, addr6, const IPv6Address&)
  NV_ELEMENT_OPS(String, string, const string&)
  NV_ELEMENT_OPS(Message, message, const bytes&)
  NV_ELEMENT_OPS(Raw, raw, const bytes&)

  // A u32 field read as signed.
  bool findInt(uint32_t key, int32_t& out) const;
  // Element index of a u32 array, without copying the array; false when there is none.
  bool findU32At(uint32_t key, uint32_t index, uint32_t& out) const;
  // Nested messages given as messages (flattened on the way in).
  void setMessage(uint32_t key, const message& value);
  void addMessage(uint32_t key, const message& element);

  void addStrings(uint32_t key, const string* strings, uint32_t count);
  void appendRaw(uint32_t key, uint8_t byte);
  void appendRawBytes(uint32_t key, const void* data, uint32_t length);
  void appendString(uint32_t key, char c);
  void appendStringText(uint32_t key, const char* text, uint32_t length);
  void removeFromRaw(uint32_t key, uint8_t byte);
  bool rawContains(uint32_t key, uint8_t byte) const;
  void setU32Array1(uint32_t key, uint32_t a);
  void setU32Array2(uint32_t key, uint32_t a, uint32_t b);
  void setU32Array3(uint32_t key, uint32_t a, uint32_t b, uint32_t c);
  void setU32Array(uint32_t key, const uint32_t* first, const uint32_t* last);
  // Sets a field from little-endian bytes: index 0xFFFFFFFF sets the single field,
  // otherwise element index of the array (grown with zero or empty elements).
  void setFromBytes(uint32_t key, uint32_t index, const uint8_t* data, uint32_t length);

  // Whole-message operations.
  // Removes the field whose key is exactly this one (the type taken from the key).
  void remove(uint32_t key);
  // Removes every field whose key & mask == value & mask, except the keys of keep.
  void removeMatching(uint32_t value, uint32_t mask, const vector<uint32_t>& keep);
  // Removes every field that the other message holds with an equal value.
  void removeKeysOf(const message& other);
  // Copies every field of the other message in, replacing fields of equal key.
  void merge(const message& other);
  vector<uint32_t> keys() const;
  uint32_t fieldCount() const;
  // The keys of other's fields that a holds with an equal value, in other's key order.
  static vector<uint32_t> commonKeys(const message& a, const message& other);
  bool operator==(const message& other) const;
  bool operator!=(const message& other) const { return !(*this == other); }
  // Every field of the other message is here with an equal value.
  bool contains(const message& other) const;
  bool isEmpty() const;
  // True for an error reply (SYS_STATUS 2); code defaults to ERROR_UNKNOWN, text to "".
  bool isError(uint32_t* code = nullptr, string* text = nullptr) const;

  // The flat form.
  // Upper bound of the flat size.
  uint32_t flatSize() const;
  // Writes the flat form; length: the capacity on entry, the bytes the form takes on return.
  // Nothing is written beyond the capacity.
  void flatten(uint8_t* buffer, uint32_t& length) const;
  void flattenTo(bytes& out) const;
  bytes flat() const;
  // Reads records into this message; false for malformed bytes (the records read before
  // the failure stay).
  bool parse(const void* data, uint32_t length);
  bool parse(const bytes& flat) { return parse(flat.data(), flat.size()); }

  // SYS_TO and SYS_FROM paths.
  void pushTo(uint32_t id);
  void pushFrom(uint32_t id);
  void popTo();

  // Prints the message, one line per field.
  void dump(ostream& out, const char* prefix, uint32_t level) const;
  // The same text as a string, lines ended by "\n".
  string dumpText(const char* prefix = "", uint32_t level = 0) const;

  // For the library's own walkers (flat writer, dumps, chunk codec).
  message_body* body() const { return b; }
  bool equalAt(const message& other, uint32_t depth) const;
  bool containsAt(const message& other, uint32_t depth) const;

private:
  message_body* b;
  void detach();
  friend struct field_ref;
};

#undef NV_SCALAR_OPS
#undef NV_ELEMENT_OPS

// "ok" for a good reply, else formatError of the code and text.
string errorText(const message& m);

}  // namespace nv
