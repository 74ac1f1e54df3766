/*
 * Keeps records in flattened form and works out a record's successor from the order vector when it
 * is sent, so moving one record leaves its neighbours' bytes alone. put, erase and restore change
 * records and order together, while wire and image read both. put also notes object ids, which
 * keeps allocateId ahead of them until the numbers wrap; after that it asks owner about each
 * candidate.
 */
#include "store/store.h"

#include <algorithm>

#include "wire/vocab.h"

namespace peer {

uint32_t List::nextOf(uint32_t id) const {
  const size_t at = positionOf(id);
  // An absent id has position order.size(), so this one test covers it as well as the last id.
  if (at + 1 >= order.size()) return kNone;
  return order[at + 1];
}

size_t List::positionOf(uint32_t id) const {
  // One pass rebuilds the map after a change, and later look-ups reuse it. Code that edits order
  // must clear positionsValid, or stale positions come back.
  if (!positionsValid) {
    positions.clear();
    for (size_t i = 0; i < order.size(); ++i) positions[order[i]] = i;
    positionsValid = true;
  }
  auto it = positions.find(id);
  return it == positions.end() ? order.size() : it->second;
}

void List::unplace(uint32_t id) {
  const size_t at = positionOf(id);
  if (at < order.size()) {
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(at));
    positionsValid = false;
  }
}

void List::place(uint32_t id, uint32_t next) {
  // Removing id first keeps it from standing in the order twice. next is looked up afterwards
  // because the removal shifts positions: in 5,6,7, placing 5 before 7 leaves 6,7, finds 7 at 1
  // and gives 6,5,7.
  unplace(id);
  size_t at = next == kNone || next == id ? order.size() : positionOf(next);
  order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), id);
  positionsValid = false;
}

Msg List::message(uint32_t id) const {
  Msg m;
  auto it = records.find(id);
  if (it == records.end()) return m;
  ++reads;
  m.parse(reinterpret_cast<const uint8_t*>(it->second.data()), it->second.size());
  return m;
}

std::string List::wire(uint32_t id, uint32_t mask) const {
  auto it = records.find(id);
  if (it == records.end()) return std::string();
  // With nothing to filter out, an unordered record goes out as its stored bytes, without a parse.
  // Mask 4 is enough when the list has no status keys.
  const bool all = (mask & 6) == 6 || (statusKeys.empty() && (mask & 4));
  if (all && !ordered) return it->second;
  Msg m = message(id);
  if (!all) {
    Msg out;
    for (const auto& [k, v] : m.fields()) {
      const bool status = statusKeys.count(k) != 0;
      if (k == STD_ID || (status && (mask & 2)) || (!status && (mask & 4))) out.setValue(k, v);
    }
    m = out;
  }
  if (ordered) m.setU32(STD_NEXTID, nextOf(id));
  return toString(m.flatten());
}

Image List::image(uint32_t id) const {
  Image im;
  auto it = records.find(id);
  if (it == records.end()) return im;
  im.present = true;
  im.flat = it->second;
  if (ordered) im.next = nextOf(id);
  return im;
}

Store::Store() {
  List& r = lists_[rootPath()];
  r.path = rootPath();
  r.type = "Object List";
}

List& Store::declare(uint32_t id, const std::string& type, bool ordered, const std::string& name, bool hidden) {
  List& l = declarePath({H_ZELK, id}, type, ordered);
  if (!hidden && id != ZELK_ROOT) {
    Msg e;
    e.setU32(STD_ID, id);
    e.setString(STD_NAME, name.empty() ? type : name);
    e.setString(F_LIST_TYPE, type);
    e.setBool(F_LIST_ORDERED, ordered);
    root().records[id] = toString(e.flatten());
  }
  return l;
}

List& Store::declarePath(const Path& path, const std::string& type, bool ordered) {
  List& l = lists_[path];
  l.path = path;
  l.type = type;
  l.ordered = ordered;
  return l;
}

List* Store::find(const Path& path) {
  auto it = lists_.find(path);
  return it == lists_.end() ? nullptr : &it->second;
}

Msg Store::recordOf(uint32_t listId, uint32_t id) const {
  const List* l = find(Path{H_ZELK, listId});
  return l && l->has(id) ? l->message(id) : Msg();
}

Msg Store::firstOf(uint32_t listId) const {
  const List* l = find(Path{H_ZELK, listId});
  return l && !l->records.empty() ? l->message(l->records.begin()->first) : Msg();
}

const List* Store::find(const Path& path) const {
  auto it = lists_.find(path);
  return it == lists_.end() ? nullptr : &it->second;
}

uint32_t Store::allocateId() {
  // Every record came in through put, which notes its id, or back from an image of one: no
  // list holds an id from nextId_ up until the ids wrap past the last one.
  while (nextId_ == kNone || nextId_ == 0 || (idsWrapped_ && owner(nextId_))) {
    // 0xFFFFFFFF steps to 0 and then to 1, since neither of the first two may be an id.
    if (nextId_ == kNone) idsWrapped_ = true;
    ++nextId_;
  }
  return nextId_++;
}

void Store::noteId(uint32_t id) {
  if (id != kNone && id >= nextId_) nextId_ = id + 1;
}

List* Store::owner(uint32_t id) {
  for (auto& [path, l] : lists_)
    if (path != rootPath() && l.has(id)) return &l;
  return nullptr;
}

void Store::put(List& list, uint32_t id, const Msg& fields, uint32_t next) {
  Msg m = fields;
  m.remove(STD_NEXTID);
  m.setU32(STD_ID, id);
  list.records[id] = toString(m.flatten());
  if (list.ordered) list.place(id, next);
  // Root ids are list ids and must not push object ids up. The test compares addresses, so list
  // has to be the store's own object, not a copy.
  if (&list != &root()) noteId(id);
}

void Store::erase(List& list, uint32_t id) {
  list.records.erase(id);
  if (list.ordered) list.unplace(id);
}

void Store::restore(List& list, uint32_t id, const Image& image) {
  if (!image.present) {
    erase(list, id);
    return;
  }
  list.records[id] = image.flat;
  // The successor must already be back in the order, otherwise place puts the record at the end.
  if (list.ordered) list.place(id, image.next);
}

Msg recordFields(const Msg& request) {
  Msg out;
  for (const auto& [k, v] : request.fields()) {
    const uint32_t ns = (k >> 16) & 0xFF;
    const uint32_t low = k & 0x00FFFFFF;
    if (ns == 0xFF) continue;
    if (ns == 0xFE && k != STD_NAME) continue;
    // Drops numbers 1000 to 1999 of namespace 0x10 whatever their type bits: 0x1003E7 is kept,
    // 0x1003E8 is not.
    if (low >= 0x1003E8 && low <= 0x1007CF) continue;
    out.setValue(k, v);
  }
  return out;
}

void merge(Msg& a, const Msg& b) {
  for (const auto& [k, v] : b.fields()) a.setValue(k, v);
}

}  // namespace peer
