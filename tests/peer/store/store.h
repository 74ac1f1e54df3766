// The server's lists: schema-less records (key -> value) kept as flat messages, one list per
// path. [103, T] is the list of the type with id T (list id = type id); the root list [103, 1]
// holds one "Object List" entry per declared list. Lists at other paths (router tables,
// [20, 34]) are declared the same way but stay out of the root list.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "wire/m2.h"

namespace peer {

constexpr uint32_t kNone = 0xFFFFFFFFu;

using Path = std::vector<uint32_t>;

// What one record looked like at one moment: present or not, its fields and, in an ordered
// list, the id of the record that followed it.
struct Image {
  bool present = false;
  std::string flat;
  uint32_t next = kNone;
};

struct List {
  Path path;
  std::string type;     // element type name ("Device")
  bool ordered = false;
  // id -> flat fields (STD_ID and STD_NAME included, STD_NEXTID never: it is derived from order)
  std::map<uint32_t, std::string> records;
  std::vector<uint32_t> order;       // ordered lists: ids in the server's order
  std::set<uint32_t> statusKeys;     // keys sent only when a filter asks for status fields
  std::set<std::pair<uint64_t, uint32_t>> subscribers;  // (connection, handler id)

  bool has(uint32_t id) const { return records.count(id) != 0; }
  // Ordered lists: the id after `id`, kNone at the end or when `id` is not placed.
  uint32_t nextOf(uint32_t id) const;
  // Ordered lists: takes `id` out of the order and puts it before `next` (at the end when
  // `next` is kNone or not in the list).
  void place(uint32_t id, uint32_t next);
  void unplace(uint32_t id);
  size_t positionOf(uint32_t id) const;  // order.size() when absent

  // The record as it goes out: its fields filtered by mask (4 user fields and STD_NAME, 2
  // status fields; STD_ID always), with STD_NEXTID in ordered lists.
  std::string wire(uint32_t id, uint32_t mask = 7) const;
  Msg message(uint32_t id) const;  // all stored fields, without STD_NEXTID
  mutable size_t reads = 0;        // the records read by message() (a test counts the work of a change)

  Image image(uint32_t id) const;
  mutable std::unordered_map<uint32_t, size_t> positions;  // cache of positionOf
  mutable bool positionsValid = false;
};

class Store {
 public:
  Store();

  // Declares the list [103, id] with its root entry (unless hidden). The type name is the
  // element type; the list's own name defaults to it.
  List& declare(uint32_t id, const std::string& type, bool ordered, const std::string& name, bool hidden);
  // Declares a list at any other path (kept out of the root list).
  List& declarePath(const Path& path, const std::string& type, bool ordered);
  List* find(const Path& path);
  const List* find(const Path& path) const;
  // A record of the list [103, listId] as a message, or an empty one when the list or the
  // record is not there.
  Msg recordOf(uint32_t listId, uint32_t id) const;
  // The first record of the list [103, listId] (the server configuration), or an empty one.
  Msg firstOf(uint32_t listId) const;
  List& root() { return lists_.at(rootPath()); }
  static Path rootPath() { return {103, 1}; }
  std::map<Path, List>& lists() { return lists_; }

  // Object ids are unique over all lists but the root (whose ids are list ids).
  uint32_t allocateId();
  void noteId(uint32_t id);
  // The list that holds an object id, or null (root entries excluded).
  List* owner(uint32_t id);

  // Puts the record with these fields (STD_ID set to id); ordered lists place it before next.
  void put(List& list, uint32_t id, const Msg& fields, uint32_t next);
  void erase(List& list, uint32_t id);
  // Makes the record look like the image (present or absent, same place).
  void restore(List& list, uint32_t id, const Image& image);

 private:
  std::map<Path, List> lists_;
  uint32_t nextId_ = 1;
  bool idsWrapped_ = false;  // an id was allocated after the last one (the held ids are looked up)
};

// The fields of a request that a record keeps: everything but the system keys, the standard
// keys other than STD_NAME, and the server's command keys (namespace 0x10, block 1).
Msg recordFields(const Msg& request);
// Merges b into a (b's keys win).
void merge(Msg& a, const Msg& b);

}  // namespace peer
