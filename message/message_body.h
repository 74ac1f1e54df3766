// The body behind nv::message: open-addressing tables for the bool and u32 fields, two
// singly linked lists for everything else. Private to the message library.
#pragma once
#include "message/message.h"
#include <new>

namespace nv {

const uint32_t SLOT_EMPTY = 0xFFFFFFFF;
const uint32_t SLOT_DELETED = 0xFFFFFFFE;
const uint32_t TABLE_INITIAL_SLOTS = 11;

// Open-addressing hash table; slot key SLOT_EMPTY is free, SLOT_DELETED a tombstone.
template <class V>
struct hash_table {
  struct slot {
    uint32_t key;
    V value;
  };
  slot* slots;
  uint32_t capacity;
  uint32_t live;

  void init() {
    slots = nullptr;
    capacity = 0;
    live = 0;
  }
  // The value's place, inserting the key (value 0) when absent. Grows first when full.
  V* findOrInsert(uint32_t key);
  V* find(uint32_t key) const;
  bool remove(uint32_t key);
  void copyFrom(const hash_table& other);
  void free();

private:
  void allocate(uint32_t n);
};

typedef hash_table<uint32_t> u32_table;
typedef hash_table<uint8_t> bool_table;

// A list node: the full key, the next node and the value in place (its type follows from
// the key's type bits).
struct field_node {
  field_node* next;
  uint32_t key;
  alignas(8) unsigned char storage[16];

  template <class T>
  T& as() {
    return *std::launder(reinterpret_cast<T*>(storage));
  }
  template <class T>
  const T& as() const {
    return *std::launder(reinterpret_cast<const T*>(storage));
  }
  uint32_t type() const { return keyType(key); }

  static field_node* make(uint32_t key);
  static field_node* clone(const field_node* other);
  static void destroy(field_node* node);
};

struct message_body {
  bool_table* bools;
  u32_table u32s;
  field_node* scalars;
  field_node* arrays;
  uint32_t inlineBoolKey;
  uint8_t inlineBool;
  uint32_t refs;
  uint8_t unshareable;

  static message_body* empty();
  static message_body* make();
  // A private copy (count 1, flag clear); the lists come out in reverse order.
  static message_body* clone(const message_body* other);
  static void release(message_body* body);

  field_node* findNode(uint32_t key) const;
  field_node** listOf(uint32_t key) { return (key & 0x80000000u) ? &arrays : &scalars; }
  // The node of the typed key, made at the front of its list when absent.
  field_node* nodeFor(uint32_t key);
  bool removeNode(uint32_t key);

  // Bools.
  bool findBool(uint32_t key, bool* out) const;
  void setBool(uint32_t key, bool value);
  bool removeBool(uint32_t key);
};

// Value comparison of two nodes of the same key (nested messages parsed, down to depth).
bool nodeValuesEqual(const field_node* a, const field_node* b, uint32_t depth);
// Comparison of two nested messages given as flat bytes.
bool flatMessagesEqual(const bytes& a, const bytes& b, uint32_t depth);

}  // namespace nv
