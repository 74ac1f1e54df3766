/*
 * Stores typed fields under 32-bit keys in reference-counted bodies, which copies of a message
 * share until one of them writes. A key carries the type of its value, and the type picks the
 * container: an inline slot or a table for bools, a hash table for 32-bit integers, and linked
 * nodes for the rest, with arrays in a list of their own. Operations that edit a body call
 * detach() first, so other holders do not see the change. Nested messages are kept as flat bytes
 * and parsed again when they are compared or read through a field view.
 */
#include "message/message.h"
#include "message/flat_reader.h"
#include "base/memory.h"
#include "message/message_body.h"
#include "message/vocabulary.h"
#include <cstdlib>
#include <cstring>

namespace nv {

namespace {

// Callers use the result without a null check, so running out of memory has to end the process
// here.
void* allocOrDie(size_t size) {
  void* p = malloc(size);
  if (!p) abortWith("nv::message out of memory");
  return p;
}

typedef vector<uint8_t> bool_vector;
typedef vector<bytes> bytes_vector;

// Nodes build their values by placement new in raw storage, which does no size check of its own; a
// larger type would write past the end of the allocated node.
static_assert(sizeof(string) <= 16 && sizeof(bytes) <= 16 && sizeof(IPv6Address) == 16 &&
                  sizeof(vector<string>) <= 16,
              "list node values fit the node's storage");

}  // namespace

// ---- hash tables -----------------------------------------------------------------------------

template <class V>
void hash_table<V>::allocate(uint32_t n) {
  // The previous slots pointer is overwritten, not freed, so a caller that still needs the old
  // array must save it first, as findOrInsert does when it grows.
  slots = static_cast<slot*>(allocOrDie(sizeof(slot) * (size_t)n));
  for (uint32_t i = 0; i < n; ++i) {
    slots[i].key = SLOT_EMPTY;
    slots[i].value = 0;
  }
  capacity = n;
  live = 0;
}

// Returns the address of the key's value, adding the key with value 0 if it is absent. The pointer
// holds only until the next call, because growth moves the slots, and the load check runs before
// the lookup, so even a key already present can cause a move. The key must not be SLOT_EMPTY or
// SLOT_DELETED, which mark slots without a live entry.
template <class V>
V* hash_table<V>::findOrInsert(uint32_t key) {
  if (!slots) allocate(TABLE_INITIAL_SLOTS);
  // Limits live entries to about 9/16 of the slots. With 16 slots the limit is 8 + 1 = 9: the
  // ninth key still fits, the tenth doubles the table to 32. Deleted slots do not count towards
  // the load.
  if (capacity / 2 + capacity / 16 < live + 1) {
    slot* old = slots;
    uint32_t oldCapacity = capacity;
    allocate(oldCapacity * 2);
    // Reinserting the live keys drops the deleted markers. The recursive call does not grow the
    // table again, since twice the slots give at least twice the limit.
    for (uint32_t i = 0; i < oldCapacity; ++i)
      if (old[i].key != SLOT_EMPTY && old[i].key != SLOT_DELETED) *findOrInsert(old[i].key) = old[i].value;
    ::free(old);
  }
  // Collisions are resolved by stepping to the next slot, with wrap-around. With 16 slots, keys 5
  // and 21 both start at slot 5, so the later one lands in slot 6 if that is free.
  uint32_t i = key % capacity;
  slot* firstDeleted = nullptr;
  slot* stop = nullptr;
  // The counter is what ends the walk when removals have left no SLOT_EMPTY in the table.
  for (uint32_t n = 0; n < capacity; ++n) {
    slot& s = slots[i];
    if (s.key == key) return &s.value;
    if (s.key == SLOT_DELETED) {
      // A deleted slot is only remembered at this point. The key may still sit further along the
      // chain, and taking the slot at once would store it twice.
      if (!firstDeleted) firstDeleted = &s;
    } else if (s.key == SLOT_EMPTY) {
      stop = &s;
      break;
    }
    i = i + 1 == capacity ? 0 : i + 1;
  }
  slot* target = firstDeleted ? firstDeleted : stop;  // the table is never full of live keys
  target->key = key;
  target->value = 0;
  ++live;
  return &target->value;
}

// Returns null for an absent key and for a table that has no slots yet. A deleted slot does not
// end the search; only an empty slot or a full round does.
template <class V>
V* hash_table<V>::find(uint32_t key) const {
  if (!slots) return nullptr;
  uint32_t i = key % capacity;
  for (uint32_t n = 0; n < capacity; ++n) {
    slot& s = slots[i];
    if (s.key == key) return &s.value;
    if (s.key == SLOT_EMPTY) return nullptr;
    i = i + 1 == capacity ? 0 : i + 1;
  }
  return nullptr;
}

template <class V>
bool hash_table<V>::remove(uint32_t key) {
  V* v = find(key);
  if (!v) return false;
  // find() returns the address of the value inside its slot, so stepping back by the member's
  // offset gives the slot itself.
  slot* s = reinterpret_cast<slot*>(reinterpret_cast<char*>(v) - offsetof(slot, value));
  // Marking the slot empty would cut the probe chain: with 16 slots, key 21 in slot 6 could no
  // longer be found once slot 5, where its search starts, read as empty.
  s->key = SLOT_DELETED;
  --live;
  return true;
}

// Overwrites this table without freeing what it held, so the target must not own any slots. Slots
// are copied byte for byte, deleted markers included; the positions stay valid because the
// capacity is the same.
template <class V>
void hash_table<V>::copyFrom(const hash_table& other) {
  if (!other.slots) {
    init();
    return;
  }
  slots = static_cast<slot*>(allocOrDie(sizeof(slot) * (size_t)other.capacity));
  memcpy(slots, other.slots, sizeof(slot) * (size_t)other.capacity);
  capacity = other.capacity;
  live = other.live;
}

template <class V>
void hash_table<V>::free() {
  ::free(slots);
  // Resets the table so that no later call follows the freed pointer.
  init();
}

// The member definitions are visible only in this source file, so others can link only against
// these two instantiations. A further value type needs its own line and must be trivially
// copyable, because copyFrom uses memcpy.
template struct hash_table<uint32_t>;
template struct hash_table<uint8_t>;

// ---- list nodes ------------------------------------------------------------------------------

field_node* field_node::make(uint32_t key) {
  // The node comes from malloc, so its value has to be constructed in place. destroy() is the
  // counterpart, with an explicit destructor call and free; delete must not be used on a node.
  field_node* n = static_cast<field_node*>(allocOrDie(sizeof(field_node)));
  n->next = nullptr;
  n->key = key;
  void* s = n->storage;
  // The type comes from the key alone. Later as<T>() accesses must name the type constructed here,
  // or they read the storage as something else.
  switch (keyType(key)) {
    case VT_U64: new (s) uint64_t(0); break;
    case VT_ADDR6: new (s) IPv6Address(); break;
    case VT_STRING: new (s) string(); break;
    case VT_MESSAGE:
    case VT_RAW: new (s) bytes(); break;
    case VT_BOOL_ARRAY: new (s) bool_vector(); break;
    case VT_U32_ARRAY: new (s) vector<uint32_t>(); break;
    case VT_U64_ARRAY: new (s) vector<uint64_t>(); break;
    case VT_ADDR6_ARRAY: new (s) vector<IPv6Address>(); break;
    case VT_STRING_ARRAY: new (s) vector<string>(); break;
    case VT_MESSAGE_ARRAY:
    case VT_RAW_ARRAY: new (s) bytes_vector(); break;
    default: abortWith("nv::message: node of a bad type");
  }
  return n;
}

field_node* field_node::clone(const field_node* o) {
  field_node* n = static_cast<field_node*>(allocOrDie(sizeof(field_node)));
  // The copy is not linked to anything; the caller chains it into its own list.
  n->next = nullptr;
  n->key = o->key;
  void* s = n->storage;
  switch (o->type()) {
    case VT_U64: new (s) uint64_t(o->as<uint64_t>()); break;
    case VT_ADDR6: new (s) IPv6Address(o->as<IPv6Address>()); break;
    case VT_STRING: new (s) string(o->as<string>()); break;
    case VT_MESSAGE:
    case VT_RAW: new (s) bytes(o->as<bytes>()); break;
    case VT_BOOL_ARRAY: new (s) bool_vector(o->as<bool_vector>()); break;
    case VT_U32_ARRAY: new (s) vector<uint32_t>(o->as<vector<uint32_t>>()); break;
    case VT_U64_ARRAY: new (s) vector<uint64_t>(o->as<vector<uint64_t>>()); break;
    case VT_ADDR6_ARRAY: new (s) vector<IPv6Address>(o->as<vector<IPv6Address>>()); break;
    case VT_STRING_ARRAY: new (s) vector<string>(o->as<vector<string>>()); break;
    case VT_MESSAGE_ARRAY:
    case VT_RAW_ARRAY: new (s) bytes_vector(o->as<bytes_vector>()); break;
    default: abortWith("nv::message: node of a bad type");
  }
  return n;
}

// The caller must have unlinked the node, or saved its next pointer, before this call. Integers
// and addresses get no destructor call.
void field_node::destroy(field_node* n) {
  switch (n->type()) {
    case VT_STRING: n->as<string>().~string(); break;
    case VT_MESSAGE:
    case VT_RAW: n->as<bytes>().~bytes(); break;
    case VT_BOOL_ARRAY: n->as<bool_vector>().~bool_vector(); break;
    case VT_U32_ARRAY: n->as<vector<uint32_t>>().~vector(); break;
    case VT_U64_ARRAY: n->as<vector<uint64_t>>().~vector(); break;
    case VT_ADDR6_ARRAY: n->as<vector<IPv6Address>>().~vector(); break;
    case VT_STRING_ARRAY: n->as<vector<string>>().~vector(); break;
    case VT_MESSAGE_ARRAY:
    case VT_RAW_ARRAY: n->as<bytes_vector>().~bytes_vector(); break;
    default: break;
  }
  ::free(n);
}

namespace {

// Copies the value of src into dst (same key).
void assignNodeValue(field_node* dst, const field_node* src) {
  // Only src's type is examined, so dst must already hold a value of that type. merge() ensures
  // this by fetching dst with src's own key.
  switch (src->type()) {
    case VT_U64: dst->as<uint64_t>() = src->as<uint64_t>(); break;
    case VT_ADDR6: dst->as<IPv6Address>() = src->as<IPv6Address>(); break;
    case VT_STRING: dst->as<string>() = src->as<string>(); break;
    case VT_MESSAGE:
    case VT_RAW: dst->as<bytes>() = src->as<bytes>(); break;
    case VT_BOOL_ARRAY: dst->as<bool_vector>() = src->as<bool_vector>(); break;
    case VT_U32_ARRAY: dst->as<vector<uint32_t>>() = src->as<vector<uint32_t>>(); break;
    case VT_U64_ARRAY: dst->as<vector<uint64_t>>() = src->as<vector<uint64_t>>(); break;
    case VT_ADDR6_ARRAY: dst->as<vector<IPv6Address>>() = src->as<vector<IPv6Address>>(); break;
    case VT_STRING_ARRAY: dst->as<vector<string>>() = src->as<vector<string>>(); break;
    case VT_MESSAGE_ARRAY:
    case VT_RAW_ARRAY: dst->as<bytes_vector>() = src->as<bytes_vector>(); break;
    default: break;
  }
}

uint32_t arrayCount(const field_node* n) {
  switch (n->type()) {
    case VT_BOOL_ARRAY: return n->as<bool_vector>().size();
    case VT_U32_ARRAY: return n->as<vector<uint32_t>>().size();
    case VT_U64_ARRAY: return n->as<vector<uint64_t>>().size();
    case VT_ADDR6_ARRAY: return n->as<vector<IPv6Address>>().size();
    case VT_STRING_ARRAY: return n->as<vector<string>>().size();
    case VT_MESSAGE_ARRAY:
    case VT_RAW_ARRAY: return n->as<bytes_vector>().size();
    default: return 0;
  }
}

}  // namespace

// Nested messages whose bytes differ are parsed and compared field by field, so two encodings that
// parse to equal fields count as equal. The depth rises by one per level on the way through
// equalAt, commonKeysAt and nodeValuesEqual, which bounds the recursion.
bool flatMessagesEqual(const bytes& a, const bytes& b, uint32_t depth) {
  if (a == b) return true;
  if (depth >= MAX_NESTING) return false;  // too deep to walk: only identical bytes are equal
  message ma(a), mb(b);
  return ma.equalAt(mb, depth + 1);
}

// Only a's type is examined, so both nodes must come from the same typed key. Raw values compare
// by bytes, while message values, stored in the same C++ type, compare by fields.
bool nodeValuesEqual(const field_node* a, const field_node* b, uint32_t depth) {
  switch (a->type()) {
    case VT_U64: return a->as<uint64_t>() == b->as<uint64_t>();
    case VT_ADDR6: return a->as<IPv6Address>() == b->as<IPv6Address>();
    case VT_STRING: return a->as<string>() == b->as<string>();
    case VT_RAW: return a->as<bytes>() == b->as<bytes>();
    case VT_MESSAGE: return flatMessagesEqual(a->as<bytes>(), b->as<bytes>(), depth);
    case VT_BOOL_ARRAY: return a->as<bool_vector>() == b->as<bool_vector>();
    case VT_U32_ARRAY: return a->as<vector<uint32_t>>() == b->as<vector<uint32_t>>();
    case VT_U64_ARRAY: return a->as<vector<uint64_t>>() == b->as<vector<uint64_t>>();
    case VT_ADDR6_ARRAY: return a->as<vector<IPv6Address>>() == b->as<vector<IPv6Address>>();
    case VT_STRING_ARRAY: return a->as<vector<string>>() == b->as<vector<string>>();
    case VT_RAW_ARRAY: return a->as<bytes_vector>() == b->as<bytes_vector>();
    case VT_MESSAGE_ARRAY: {
      const bytes_vector& x = a->as<bytes_vector>();
      const bytes_vector& y = b->as<bytes_vector>();
      // Message arrays compare position by position; the same elements in another order are
      // unequal.
      if (x.size() != y.size()) return false;
      for (uint32_t i = 0; i < x.size(); ++i)
        if (!flatMessagesEqual(x[i], y[i], depth)) return false;
      return true;
    }
    default: return false;
  }
}

// ---- bodies ----------------------------------------------------------------------------------

message_body* message_body::make() {
  message_body* b = static_cast<message_body*>(allocOrDie(sizeof(message_body)));
  b->bools = nullptr;
  b->u32s.init();
  b->scalars = nullptr;
  b->arrays = nullptr;
  b->inlineBoolKey = SLOT_EMPTY;
  b->inlineBool = 0;
  // The caller owns this first reference and gives it back through release().
  b->refs = 1;
  b->unshareable = 0;
  return b;
}

// One body stands for messages that hold nothing yet, so default construction and moved-from
// objects need no allocation of their own. share() and release() pass it over, so its refs stays
// at 1. That count therefore does not mean the body may be written, and detach() also tests for it
// by address.
message_body* message_body::empty() {
  static message_body* const body = make();
  return body;
}

// Makes a deep copy with a single reference. The unshareable mark is not carried over, so a clone
// can be shared again.
message_body* message_body::clone(const message_body* o) {
  message_body* b = make();
  if (o == empty()) return b;
  b->inlineBoolKey = o->inlineBoolKey;
  b->inlineBool = o->inlineBool;
  if (o->bools) {
    b->bools = static_cast<bool_table*>(allocOrDie(sizeof(bool_table)));
    b->bools->copyFrom(*o->bools);
  }
  b->u32s.copyFrom(o->u32s);
  for (const field_node* n = o->scalars; n; n = n->next) {
    field_node* c = field_node::clone(n);
    // Prepending reverses the list: nodes A, B, C come out as C, B, A. Lookup and comparison do
    // not depend on the order, but keys() shows it.
    c->next = b->scalars;
    b->scalars = c;
  }
  for (const field_node* n = o->arrays; n; n = n->next) {
    field_node* c = field_node::clone(n);
    c->next = b->arrays;
    b->arrays = c;
  }
  return b;
}

void message_body::release(message_body* b) {
  if (b == empty()) return;
  if (--b->refs != 0) return;
  if (b->bools) {
    b->bools->free();
    ::free(b->bools);
  }
  field_node* lists[2] = {b->scalars, b->arrays};
  for (field_node* n : lists)
    while (n) {
      // The link has to be read before destroy() frees the node that contains it.
      field_node* next = n->next;
      field_node::destroy(n);
      n = next;
    }
  b->u32s.free();
  ::free(b);
}

field_node* message_body::findNode(uint32_t key) const {
  // The top bit of a typed key marks the array types, so one of the two lists is enough to search.
  for (field_node* n = (key & 0x80000000u) ? arrays : scalars; n; n = n->next)
    if (n->key == key) return n;
  return nullptr;
}

// Finds the node or creates it with an empty or zero value at the front of its list. Nodes do not
// move when other fields are added, unlike values in the hash tables.
field_node* message_body::nodeFor(uint32_t key) {
  field_node** list = listOf(key);
  for (field_node* n = *list; n; n = n->next)
    if (n->key == key) return n;
  field_node* n = field_node::make(key);
  n->next = *list;
  *list = n;
  return n;
}

bool message_body::removeNode(uint32_t key) {
  // p points at the link that leads to the current node, either the list head or a next member, so
  // removing the first node needs no special case.
  for (field_node** p = listOf(key); *p; p = &(*p)->next) {
    if ((*p)->key == key) {
      field_node* n = *p;
      *p = n->next;
      field_node::destroy(n);
      return true;
    }
  }
  return false;
}

// An inline key means that there is no table, so the two places are not searched together. out may
// be null for a mere test of presence.
bool message_body::findBool(uint32_t key, bool* out) const {
  if (inlineBoolKey == key) {
    if (out) *out = inlineBool != 0;
    return true;
  }
  if (inlineBoolKey != SLOT_EMPTY || !bools) return false;
  uint8_t* v = bools->find(key);
  if (!v) return false;
  if (out) *out = *v != 0;
  return true;
}

// The first bool is held inline without an allocation. Once a second key has created the table,
// bools stay there, even if removals leave it with one entry or none.
void message_body::setBool(uint32_t key, bool value) {
  if (inlineBoolKey == key) {
    inlineBool = value;
    return;
  }
  if (inlineBoolKey == SLOT_EMPTY && !bools) {
    inlineBoolKey = key;
    inlineBool = value;
    return;
  }
  if (inlineBoolKey != SLOT_EMPTY) {  // a second bool: both move into a table
    bools = static_cast<bool_table*>(allocOrDie(sizeof(bool_table)));
    bools->init();
    *bools->findOrInsert(inlineBoolKey) = inlineBool;
    // The inline slot must be cleared after the move, because findBool ignores the table while the
    // slot holds a key.
    inlineBoolKey = SLOT_EMPTY;
  }
  *bools->findOrInsert(key) = value;
}

bool message_body::removeBool(uint32_t key) {
  if (inlineBoolKey == key) {
    inlineBoolKey = SLOT_EMPTY;
    return true;
  }
  if (inlineBoolKey != SLOT_EMPTY || !bools) return false;
  return bools->remove(key);
}

// ---- message: lifetime -----------------------------------------------------------------------

namespace {
// Supplies the body for a new holder. A body marked unshareable is cloned rather than counted, so
// later changes to it do not show through in the copy.
message_body* share(message_body* b) {
  if (b == message_body::empty()) return b;
  if (b->unshareable) return message_body::clone(b);
  ++b->refs;
  return b;
}
}  // namespace

message::message() : b(message_body::empty()) {}
message::message(const message& other) : b(share(other.b)) {}
// The source is left on the empty body, so it stays usable and its destructor has nothing to free.
message::message(message&& other) : b(other.b) { other.b = message_body::empty(); }
// Parsing starts from a body of its own because the empty one is shared. ok may be null, and a
// failed parse then goes unreported.
message::message(const bytes& flat, bool* ok) : b(message_body::make()) {
  bool r = parse(flat.data(), flat.size());
  if (ok) *ok = r;
}
message::message(const void* flat, uint32_t length, bool* ok) : b(message_body::make()) {
  bool r = parse(flat, length);
  if (ok) *ok = r;
}
// An empty text leaves SYS_ERRSTR out, which isError later reports as an empty string. The first
// setU32 replaces the shared empty body with a private one.
message::message(uint32_t code, strview text) : b(message_body::empty()) {
  setU32(SYS_STATUS, STATUS_ERROR);
  setU32(SYS_ERRNO, code);
  if (!text.empty()) setString(SYS_ERRSTR, string(text));
}
message::~message() { message_body::release(b); }

message& message::operator=(const message& other) {
  // Covers self-assignment as well as two messages that already share a body.
  if (other.b == b) return *this;
  message_body* nb = share(other.b);
  message_body::release(b);
  b = nb;
  return *this;
}

message& message::operator=(message&& other) {
  if (&other == this) return *this;
  // If both messages share a body with two references, this lowers the count to 1, and the pointer
  // then taken from other accounts for that one.
  message_body::release(b);
  b = other.b;
  other.b = message_body::empty();
  return *this;
}

bool message::assignFlat(const bytes& flat) { return assignFlat(flat.data(), flat.size()); }
// The new body is built before the old one is let go, so the input may point into this message's
// own storage. The swap takes place whether or not parsing succeeded; only the return value tells
// the two apart.
bool message::assignFlat(const void* flat, uint32_t length) {
  bool ok;
  message fresh(flat, length, &ok);
  message_body* old = b;
  b = fresh.b;
  fresh.b = old;  // released by fresh's destructor
  return ok;
}

// Makes b a body that this message alone holds, copying it only if it is shared or is the common
// empty one. It must run before a write and before a node is fetched for writing, since pointers
// obtained earlier may lead into the body left behind.
void message::detach() {
  if (b != message_body::empty() && b->refs == 1) return;
  message_body* nb = message_body::clone(b);
  message_body::release(b);
  b = nb;
}


// ---- typed operations ------------------------------------------------------------------------

namespace {

// The caller must pair T with the type code in the key, as the node's type is not compared here.
// The pointer leads into the body and lasts no longer than the field's node.
template <class T>
const T* findValue(const message_body* b, uint32_t typed) {
  const field_node* n = b->findNode(typed);
  return n ? &n->as<T>() : nullptr;
}

// Element conversions of the array stores (bool elements are bytes 0 or 1).
inline uint8_t toStore(bool v) { return v ? 1 : 0; }
inline uint32_t toStore(uint32_t v) { return v; }
inline uint64_t toStore(uint64_t v) { return v; }
inline const IPv6Address& toStore(const IPv6Address& v) { return v; }
inline const string& toStore(const string& v) { return v; }
inline const bytes& toStore(const bytes& v) { return v; }

// Nonzero bytes become 1, so {0, 5, 255} turns into {0, 1, 1}. Equality and contains() compare the
// stored bytes, and true must therefore have a single form.
bool_vector normalisedBools(const bool_vector& v) {
  bool_vector r(v);
  for (uint8_t& x : r) x = x ? 1 : 0;
  return r;
}

}  // namespace

// Bool.
void message::setBool(uint32_t key, bool value) {
  detach();
  // The type becomes part of the key, so the same id set as a bool and as an integer makes two
  // separate fields.
  b->setBool(typedKey(key, VT_BOOL), value);
}
bool message::getBool(uint32_t key) const { return getBool(key, false); }
bool message::getBool(uint32_t key, bool def) const {
  bool v;
  return b->findBool(typedKey(key, VT_BOOL), &v) ? v : def;
}
bool message::hasBool(uint32_t key) const { return b->findBool(typedKey(key, VT_BOOL), nullptr); }
bool message::findBool(uint32_t key, bool& out) const {
  bool v;
  if (!b->findBool(typedKey(key, VT_BOOL), &v)) return false;
  out = v;
  return true;
}
void message::removeBool(uint32_t key) {
  // Testing before detach() means that removing an absent field does not copy a shared body. The
  // other removers keep this order too.
  if (!hasBool(key)) return;
  detach();
  b->removeBool(typedKey(key, VT_BOOL));
}
field_ref message::boolRef(uint32_t key) {
  uint32_t k = typedKey(key, VT_BOOL);
  if (!hasBool(k)) setBool(k, false);
  // If the field already existed, setBool was not called and the body may still be shared.
  detach();
  // The view holds the message and the typed key rather than a pointer to the value, because table
  // growth and detach() can move it.
  return field_ref{this, k, 0};
}

// U32.
void message::setU32(uint32_t key, uint32_t value) {
  detach();
  *b->u32s.findOrInsert(typedKey(key, VT_U32)) = value;
}
uint32_t message::getU32(uint32_t key) const { return getU32(key, 0); }
uint32_t message::getU32(uint32_t key, uint32_t def) const {
  const uint32_t* v = b->u32s.find(typedKey(key, VT_U32));
  return v ? *v : def;
}
bool message::hasU32(uint32_t key) const { return b->u32s.find(typedKey(key, VT_U32)) != nullptr; }
bool message::findU32(uint32_t key, uint32_t& out) const {
  const uint32_t* v = b->u32s.find(typedKey(key, VT_U32));
  if (!v) return false;
  out = *v;
  return true;
}
// A missing array and an index past its end both return false and leave out unchanged.
bool message::findU32At(uint32_t key, uint32_t index, uint32_t& out) const {
  const vector<uint32_t>* p = findValue<vector<uint32_t>>(b, typedKey(key, VT_U32_ARRAY));
  if (!p || index >= p->size()) return false;
  out = (*p)[index];
  return true;
}

bool message::findInt(uint32_t key, int32_t& out) const {
  uint32_t v;
  if (!findU32(key, v)) return false;
  // The stored bits are reinterpreted as signed: 0xFFFFFFFF comes out as -1.
  out = (int32_t)v;
  return true;
}
void message::removeU32(uint32_t key) {
  if (!hasU32(key)) return;
  detach();
  b->u32s.remove(typedKey(key, VT_U32));
}
field_ref message::u32Ref(uint32_t key) {
  uint32_t k = typedKey(key, VT_U32);
  detach();
  // Called for its side effect: a missing field is created as 0, while an existing one keeps its
  // value.
  b->u32s.findOrInsert(k);
  return field_ref{this, k, 0};
}

// The node-held types.
#define NV_NODE_OPS(Name, lname, Type, Arg, Code)                                   \
  void message::set##Name(uint32_t key, Arg value) {                                \
    detach();                                                                       \
    b->nodeFor(typedKey(key, Code))->as<Type>() = value;                            \
  }                                                                                 \
  Type message::get##Name(uint32_t key) const {                                     \
    const Type* p = findValue<Type>(b, typedKey(key, Code));                        \
    return p ? *p : Type();                                                         \
  }                                                                                 \
  Type message::get##Name(uint32_t key, Arg def) const {                            \
    const Type* p = findValue<Type>(b, typedKey(key, Code));                        \
    return p ? *p : def;                                                            \
  }                                                                                 \
  bool message::has##Name(uint32_t key) const { return b->findNode(typedKey(key, Code)) != nullptr; } \
  bool message::find##Name(uint32_t key, Type& out) const {                         \
    const Type* p = findValue<Type>(b, typedKey(key, Code));                        \
    if (!p) return false;                                                           \
    out = *p;                                                                       \
    return true;                                                                    \
  }                                                                                 \
  void message::remove##Name(uint32_t key) {                                        \
    if (!has##Name(key)) return;                                                    \
    detach();                                                                       \
    b->removeNode(typedKey(key, Code));                                             \
  }                                                                                 \
  field_ref message::lname##Ref(uint32_t key) {                                     \
    detach();                                                                       \
    b->nodeFor(typedKey(key, Code));                                                \
    return field_ref{this, typedKey(key, Code), 0};                                 \
  }

// Each use generates the setter, getters, presence test, finder, remover and view for one type.
// Getters return copies; for a missing field they give a default-constructed value or the caller's
// default. The view creates the field if it is missing. The C++ type and the code must agree with
// field_node::make, since the accesses through as<Type>() rely on it.
NV_NODE_OPS(U64, u64, uint64_t, uint64_t, VT_U64)
NV_NODE_OPS(Addr6, addr6, IPv6Address, const IPv6Address&, VT_ADDR6)
NV_NODE_OPS(String, string, string, const string&, VT_STRING)
NV_NODE_OPS(Message, message, bytes, const bytes&, VT_MESSAGE)
NV_NODE_OPS(Raw, raw, bytes, const bytes&, VT_RAW)
NV_NODE_OPS(U32Array, u32Array, vector<uint32_t>, const vector<uint32_t>&, VT_U32_ARRAY)
NV_NODE_OPS(U64Array, u64Array, vector<uint64_t>, const vector<uint64_t>&, VT_U64_ARRAY)
NV_NODE_OPS(Addr6Array, addr6Array, vector<IPv6Address>, const vector<IPv6Address>&, VT_ADDR6_ARRAY)
NV_NODE_OPS(StringArray, stringArray, vector<string>, const vector<string>&, VT_STRING_ARRAY)
NV_NODE_OPS(MessageArray, messageArray, vector<bytes>, const vector<bytes>&, VT_MESSAGE_ARRAY)
NV_NODE_OPS(RawArray, rawArray, vector<bytes>, const vector<bytes>&, VT_RAW_ARRAY)
#undef NV_NODE_OPS

// Bool arrays keep their elements as bytes 0 or 1.
void message::setBoolArray(uint32_t key, const vector<uint8_t>& value) {
  // Bool arrays are written out by hand because incoming bytes have to be normalised before they
  // are stored.
  bool_vector v = normalisedBools(value);
  detach();
  b->nodeFor(typedKey(key, VT_BOOL_ARRAY))->as<bool_vector>() = v;
}
vector<uint8_t> message::getBoolArray(uint32_t key) const {
  const bool_vector* p = findValue<bool_vector>(b, typedKey(key, VT_BOOL_ARRAY));
  return p ? *p : bool_vector();
}
vector<uint8_t> message::getBoolArray(uint32_t key, const vector<uint8_t>& def) const {
  const bool_vector* p = findValue<bool_vector>(b, typedKey(key, VT_BOOL_ARRAY));
  return p ? *p : def;
}
bool message::hasBoolArray(uint32_t key) const { return b->findNode(typedKey(key, VT_BOOL_ARRAY)) != nullptr; }
bool message::findBoolArray(uint32_t key, vector<uint8_t>& out) const {
  const bool_vector* p = findValue<bool_vector>(b, typedKey(key, VT_BOOL_ARRAY));
  if (!p) return false;
  out = *p;
  return true;
}
void message::removeBoolArray(uint32_t key) {
  if (!hasBoolArray(key)) return;
  detach();
  b->removeNode(typedKey(key, VT_BOOL_ARRAY));
}
field_ref message::boolArrayRef(uint32_t key) {
  detach();
  b->nodeFor(typedKey(key, VT_BOOL_ARRAY));
  return field_ref{this, typedKey(key, VT_BOOL_ARRAY), 0};
}

// Element operations on the arrays.
#define NV_ELEMENT_IMPL(Name, lname, Arg, Store, Code)                             \
  void message::add##Name(uint32_t key, Arg element) {                             \
    Store copy(toStore(element));                                                  \
    detach();                                                                      \
    b->nodeFor(typedKey(key, Code))->as<vector<Store>>().push_back(copy);          \
  }                                                                                \
  void message::set##Name##At(uint32_t key, uint32_t index, Arg element) {         \
    if (index == 0xFFFFFFFFu) return;                                              \
    Store copy(toStore(element));                                                  \
    detach();                                                                      \
    vector<Store>& v = b->nodeFor(typedKey(key, Code))->as<vector<Store>>();       \
    if (v.size() <= index) v.resize(index + 1);                                    \
    v[index] = copy;                                                               \
  }                                                                                \
  uint32_t message::lname##ArrayCount(uint32_t key) const {                        \
    const vector<Store>* p = findValue<vector<Store>>(b, typedKey(key, Code));     \
    return p ? p->size() : 0;                                                      \
  }                                                                                \
  bool message::lname##ArrayContains(uint32_t key, Arg element) const {            \
    const vector<Store>* p = findValue<vector<Store>>(b, typedKey(key, Code));     \
    return p && p->contains(toStore(element));                                     \
  }                                                                                \
  void message::removeFrom##Name##Array(uint32_t key, Arg element) {               \
    if (!lname##ArrayContains(key, element)) return;                               \
    Store copy(toStore(element));                                                  \
    detach();                                                                      \
    b->nodeFor(typedKey(key, Code))->as<vector<Store>>().removeAll(copy);          \
  }

// The element is copied first because the argument may refer into the same vector, which push_back
// or resize can move. Setting index 3 in an array of one first resizes it to 4. Index 0xFFFFFFFF
// is ignored, as index + 1 would wrap to 0 and the resize would empty the array. Removal drops all
// equal elements but keeps the field, even if its array ends up empty.
NV_ELEMENT_IMPL(Bool, bool, bool, uint8_t, VT_BOOL_ARRAY)
NV_ELEMENT_IMPL(U32, u32, uint32_t, uint32_t, VT_U32_ARRAY)
NV_ELEMENT_IMPL(U64, u64, uint64_t, uint64_t, VT_U64_ARRAY)
NV_ELEMENT_IMPL(Addr6, addr6, const IPv6Address&, IPv6Address, VT_ADDR6_ARRAY)
NV_ELEMENT_IMPL(String, string, const string&, string, VT_STRING_ARRAY)
NV_ELEMENT_IMPL(Message, message, const bytes&, bytes, VT_MESSAGE_ARRAY)
NV_ELEMENT_IMPL(Raw, raw, const bytes&, bytes, VT_RAW_ARRAY)
#undef NV_ELEMENT_IMPL

void message::setMessage(uint32_t key, const message& value) { setMessage(key, value.flat()); }
void message::addMessage(uint32_t key, const message& element) { addMessage(key, element.flat()); }

void message::addStrings(uint32_t key, const string* strings, uint32_t count) {
  if (count == 0) return;
  // The strings may lie in the very array being extended, so they are copied before it can move. A
  // count of 0 has returned by now and creates no field.
  vector<string> copies(strings, strings + count);
  detach();
  vector<string>& v = b->nodeFor(typedKey(key, VT_STRING_ARRAY))->as<vector<string>>();
  v.insert(v.end(), copies.begin(), copies.end());
}

void message::appendRaw(uint32_t key, uint8_t byte) { appendRawBytes(key, &byte, 1); }

// The copy allows data to point into the field being extended. A length of 0 still creates the
// field, unlike in addStrings, because nodeFor runs regardless.
void message::appendRawBytes(uint32_t key, const void* data, uint32_t length) {
  bytes copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
  detach();
  bytes& v = b->nodeFor(typedKey(key, VT_RAW))->as<bytes>();
  v.insert(v.end(), copy.begin(), copy.end());
}

void message::appendString(uint32_t key, char c) { appendStringText(key, &c, 1); }

void message::appendStringText(uint32_t key, const char* text, uint32_t length) {
  // The text may point into the string that is about to grow.
  string copy(text, length);
  detach();
  b->nodeFor(typedKey(key, VT_STRING))->as<string>().append(copy);
}

void message::removeFromRaw(uint32_t key, uint8_t byte) {
  // Besides sparing a shared body the copy, this keeps nodeFor from creating the field when there
  // is nothing to remove.
  if (!rawContains(key, byte)) return;
  detach();
  b->nodeFor(typedKey(key, VT_RAW))->as<bytes>().removeAll(byte);
}

bool message::rawContains(uint32_t key, uint8_t byte) const {
  const bytes* p = findValue<bytes>(b, typedKey(key, VT_RAW));
  return p && p->contains(byte);
}

void message::setU32Array1(uint32_t key, uint32_t a) { setU32Array(key, &a, &a + 1); }
void message::setU32Array2(uint32_t key, uint32_t a, uint32_t c) {
  uint32_t v[2] = {a, c};
  setU32Array(key, v, v + 2);
}
void message::setU32Array3(uint32_t key, uint32_t a, uint32_t c, uint32_t d) {
  uint32_t v[3] = {a, c, d};
  setU32Array(key, v, v + 3);
}
void message::setU32Array(uint32_t key, const uint32_t* first, const uint32_t* last) {
  // The range may lie inside the array being replaced, so it is copied out first.
  vector<uint32_t> v(first, last);
  detach();
  b->nodeFor(typedKey(key, VT_U32_ARRAY))->as<vector<uint32_t>>() = v;
}

// ---- whole-message operations ----------------------------------------------------------------

void message::remove(uint32_t key) {
  // The key must be typed, in the form keys() returns, because its type bits pick the container
  // and typedKey is not applied here. Each branch looks before it detaches, so an absent key
  // leaves a shared body shared.
  uint32_t t = keyType(key);
  if (key & 0x80000000u) {
    if (!b->findNode(key)) return;
    detach();
    b->removeNode(key);
  } else if (t == VT_BOOL) {
    if (!b->findBool(key, nullptr)) return;
    detach();
    b->removeBool(key);
  } else if (t == VT_U32) {
    if (!b->u32s.find(key)) return;
    detach();
    b->u32s.remove(key);
  } else {
    if (!b->findNode(key)) return;
    detach();
    b->removeNode(key);
  }
}

void message::removeMatching(uint32_t value, uint32_t mask, const vector<uint32_t>& keep) {
  if (b == message_body::empty()) return;
  // The loop needs a snapshot, because remove() changes the containers and may replace the body.
  vector<uint32_t> all = keys();
  // Bits outside the mask are ignored on both sides: with mask 0xFF00 and value 0x1234, key 0x1299
  // matches, as both reduce to 0x1200. Entries of keep are compared as whole typed keys.
  for (uint32_t k : all)
    if ((k & mask) == (value & mask) && !keep.contains(k)) remove(k);
}

// Removes only the fields that other holds with an equal value: {a=1, b=2} less {a=1, b=3} leaves
// b=2.
void message::removeKeysOf(const message& other) {
  vector<uint32_t> common = commonKeys(*this, other);
  for (uint32_t k : common) remove(k);
}

// Where both messages have a key, other's value wins; fields that only this message has are kept.
void message::merge(const message& other) {
  if (other.b == b || other.isEmpty()) return;
  if (isEmpty()) {
    *this = other;
    return;
  }
  message keep(other);  // other may be this message's own source of fields
  // Reading through keep holds the source body alive and unchanged while this message's body is
  // written.
  const message_body* o = keep.b;
  detach();
  if (o->inlineBoolKey != SLOT_EMPTY) b->setBool(o->inlineBoolKey, o->inlineBool != 0);
  if (o->bools)
    for (uint32_t i = 0; i < o->bools->capacity; ++i) {
      uint32_t k = o->bools->slots[i].key;
      if (k != SLOT_EMPTY && k != SLOT_DELETED) b->setBool(k, o->bools->slots[i].value != 0);
    }
  for (uint32_t i = 0; i < o->u32s.capacity; ++i) {
    uint32_t k = o->u32s.slots[i].key;
    if (k != SLOT_EMPTY && k != SLOT_DELETED) *b->u32s.findOrInsert(k) = o->u32s.slots[i].value;
  }
  for (const field_node* n = o->scalars; n; n = n->next) assignNodeValue(b->nodeFor(n->key), n);
  for (const field_node* n = o->arrays; n; n = n->next) assignNodeValue(b->nodeFor(n->key), n);
}

// Returns typed keys in container order: bools, integers by slot, scalar nodes, then array nodes.
// The order is not sorted and may differ between equal messages, so callers must not depend on it.
vector<uint32_t> message::keys() const {
  vector<uint32_t> out;
  if (b->inlineBoolKey != SLOT_EMPTY) out.push_back(b->inlineBoolKey);
  if (b->bools)
    for (uint32_t i = 0; i < b->bools->capacity; ++i) {
      uint32_t k = b->bools->slots[i].key;
      if (k != SLOT_EMPTY && k != SLOT_DELETED) out.push_back(k);
    }
  for (uint32_t i = 0; i < b->u32s.capacity; ++i) {
    uint32_t k = b->u32s.slots[i].key;
    if (k != SLOT_EMPTY && k != SLOT_DELETED) out.push_back(k);
  }
  for (const field_node* n = b->scalars; n; n = n->next) out.push_back(n->key);
  for (const field_node* n = b->arrays; n; n = n->next) out.push_back(n->key);
  return out;
}

// The tables keep a live count, but the node lists have to be walked, so the cost grows with the
// number of node fields.
uint32_t message::fieldCount() const {
  uint32_t n = b->u32s.live;
  if (b->inlineBoolKey != SLOT_EMPTY) ++n;
  if (b->bools) n += b->bools->live;
  for (const field_node* p = b->scalars; p; p = p->next) ++n;
  for (const field_node* p = b->arrays; p; p = p->next) ++n;
  return n;
}

namespace {

// Returns the keys that both messages hold with equal values, not merely the keys they share. A
// key occurs once per message, so equalAt and containsAt can use the size of the result as a count
// of matching fields.
vector<uint32_t> commonKeysAt(const message& a, const message& other, uint32_t depth) {
  vector<uint32_t> out;
  const message_body* x = a.body();
  const message_body* o = other.body();
  vector<uint32_t> ks = other.keys();
  for (uint32_t k : ks) {
    uint32_t t = keyType(k);
    if (t == VT_BOOL) {
      bool u, v;
      if (x->findBool(k, &u) && o->findBool(k, &v) && u == v) out.push_back(k);
    } else if (t == VT_U32) {
      const uint32_t* u = x->u32s.find(k);
      const uint32_t* v = o->u32s.find(k);
      if (u && v && *u == *v) out.push_back(k);
    } else {
      const field_node* u = x->findNode(k);
      const field_node* v = o->findNode(k);
      if (u && v && nodeValuesEqual(u, v, depth)) out.push_back(k);
    }
  }
  return out;
}

}  // namespace

vector<uint32_t> message::commonKeys(const message& a, const message& other) { return commonKeysAt(a, other, 0); }

bool message::equalAt(const message& other, uint32_t depth) const {
  if (b == other.b) return true;
  uint32_t n = fieldCount();
  // With equal counts, a full set of matches leaves no room for an extra field on either side: 3
  // and 3 fields with 3 matches are equal, with 2 matches they are not.
  if (n != other.fieldCount()) return false;
  return commonKeysAt(*this, other, depth).size() == n;
}

// Extra fields in this message do not matter, and an other without fields is always contained.
// Nested messages must be equal as a whole; containment does not extend into them.
bool message::containsAt(const message& other, uint32_t depth) const {
  return commonKeysAt(*this, other, depth).size() == other.fieldCount();
}

bool message::operator==(const message& other) const { return equalAt(other, 0); }
bool message::contains(const message& other) const { return containsAt(other, 0); }

// The address test is a shortcut. A message whose fields have been removed still has a body of its
// own, and then its flat size decides.
bool message::isEmpty() const { return b == message_body::empty() || flatSize() < 3; }

// A missing status reads as STATUS_OK, and a missing error number as ERROR_UNKNOWN. Either output
// may be null, and both are left untouched when the result is false.
bool message::isError(uint32_t* code, string* text) const {
  if (getU32(SYS_STATUS, STATUS_OK) != STATUS_ERROR) return false;
  if (code) *code = getU32(SYS_ERRNO, ERROR_UNKNOWN);
  if (text) *text = getString(SYS_ERRSTR, string());
  return true;
}

string errorText(const message& m) {
  uint32_t code;
  string text;
  // code is uninitialised until isError returns true, so it must not be read on this path.
  if (!m.isError(&code, &text)) return "ok";
  return formatError(code, text);
}

// ---- paths -----------------------------------------------------------------------------------

void message::pushTo(uint32_t id) {
  detach();
  // The key goes to nodeFor without typedKey, so SYS_TO must already carry the type VT_U32_ARRAY;
  // otherwise the node would hold another type than the one read here.
  vector<uint32_t>& v = b->nodeFor(SYS_TO)->as<vector<uint32_t>>();
  // The newest id goes to the front, where popTo() takes it off: pushing 3 and then 7 gives {7,
  // 3}, and one pop leaves {3}.
  v.insert(v.begin(), id);
}

void message::pushFrom(uint32_t id) {
  detach();
  vector<uint32_t>& v = b->nodeFor(SYS_FROM)->as<vector<uint32_t>>();
  v.insert(v.begin(), id);
}

void message::popTo() {
  // Guards the erase below, which needs at least one element, and keeps nodeFor from creating the
  // field. Popping the last id leaves an empty array, not a missing field.
  if (u32ArrayCount(SYS_TO) == 0) return;
  detach();
  vector<uint32_t>& v = b->nodeFor(SYS_TO)->as<vector<uint32_t>>();
  v.erase(v.begin());
}

// ---- field views -----------------------------------------------------------------------------

uint32_t field_ref::size() const {
  // The field is looked up again on each call, so the view keeps working after the body is
  // replaced. The message must outlive the view.
  const field_node* n = msg->body()->findNode(key);
  return n ? arrayCount(n) : 0;
}

namespace {
// Element i of the message array under the typed key, or null.
const bytes* messageElement(const message& msg, uint32_t key, uint32_t index) {
  const field_node* n = msg.body()->findNode(key);
  // Raw arrays hold the same C++ type, so this test is what keeps their elements from being
  // treated as messages.
  if (!n || n->type() != VT_MESSAGE_ARRAY) return nullptr;
  const bytes_vector& v = n->as<bytes_vector>();
  return index < v.size() ? &v[index] : nullptr;
}
}  // namespace

message field_ref::getMessage(uint32_t index) const {
  const bytes* element = messageElement(*msg, key, index);
  // The element's bytes are parsed into a separate message, so changing the result does not alter
  // the array. A missing element gives an empty message.
  return element ? message(*element) : message();
}

// Adds the array type to the key itself, whereas field views already store a typed key. The
// returned pointer leads into the message's body and must not be kept across changes to that
// array.
const bytes* messageArrayElement(const message& msg, uint32_t key, uint32_t index) {
  return messageElement(msg, typedKey(key, VT_MESSAGE_ARRAY), index);
}

string field_ref::getString(uint32_t index) const {
  const field_node* n = msg->body()->findNode(key);
  // A missing field, another type and an index out of range all give an empty string; a caller
  // that must tell them from an empty element can compare the index with size().
  if (!n || n->type() != VT_STRING_ARRAY) return string();
  const vector<string>& v = n->as<vector<string>>();
  return index < v.size() ? v[index] : string();
}

}  // namespace nv
