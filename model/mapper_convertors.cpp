// Set, multi-mapper and fast-mapper convertors.
#include "model/mapper_convertors.h"
#include "base/event.h"
#include "base/map.h"
#include "model/collection.h"

namespace {

// The offset counts bytes from the start of the BaseObject part of the item, so it must be
// measured from there and not from another base class.
const void* memberOf(const BaseObject* o, uint32_t offset) { return reinterpret_cast<const char*>(o) + offset; }

void fire(const Ptr<Dependee>& d) {
  // The argument refers to a member of the convertor. If a listener releases the convertor, that
  // member goes with it, and this copy keeps the source alive until fire returns.
  Ptr<Dependee> hold(d);
  hold->fire(nullptr);
}

// ---- SetConvertor ---------------------------------------------------------------------------

class SetConvertor : public IConvertor {
public:
  explicit SetConvertor(IEnum* names) : bits(new NameIndexedEnum(names)), changed(new Dependee) {
    subscription = bits->subscribe(EnumCallback(this, &SetConvertor::onNamesChanged));
  }
  // Dropped first so that no name change calls into an object that is being destroyed.
  ~SetConvertor() override { subscription = nullptr; }
  void toString(string& out, const void* value) override {
    uint32_t set = u32Of(value);
    out = string();
    for (BaseObject* item = bits->next(nullptr); item; item = bits->next(item)) {
      // The item's id is its bit number. The remainder keeps the shift below 32, so id 33 tests
      // bit 1. For the set 5 the items with ids 0 and 2 are shown, in the order of the enum; a set
      // bit without an item shows nothing.
      if (!(set & (1u << (item->getId() % 32)))) continue;
      if (!out.empty()) out.append(" ");
      string name = bits->itemName(item);
      out.append(name.empty() ? string("(unknown)") : name);
    }
  }
  void getDescription(string& out) override { out = "set"; }
  EventSource* getChangeSource() override { return changed; }
  // Reads two words from each value, while toString reads one, so sorted values must have both.
  // The order is by the bits of the first word that the second does not hold: {6, 2} gives 4 and
  // sorts before {5, 0}, which gives 5.
  bool less(const void* a, const void* b) override {
    const uint32_t* x = static_cast<const uint32_t*>(a);
    const uint32_t* y = static_cast<const uint32_t*>(b);
    return (x[0] & ~x[1]) < (y[0] & ~y[1]);
  }

private:
  void onNamesChanged(uint32_t, void*) { fire(changed); }
  Ptr<IEnum> bits;
  Ptr<Dependee> changed;
  Ptr<IBase> subscription;
};

// ---- the mappers -------------------------------------------------------------------------------

// What both mappers share: the keys of an item and the joined texts of items.
class MapperBase : public IConvertor {
public:
  MapperBase(IEnum* w, IEnum* i, uint32_t key, uint32_t shown, IConvertor* d, bool newline, bool m)
      : watched(w), items(i), keyOffset(key), displayOffset(shown), display(d), newlineSeparated(newline), multi(m) {}
  // The joined texts cannot be turned back into a key, so any input stores 0xFFFFFFFF, the value
  // that isSet treats as no key.
  void fromString(void* value, const string&) override { *static_cast<uint32_t*>(value) = 0xFFFFFFFFu; }
  void setDefault(void* value) override { *static_cast<uint32_t*>(value) = 0xFFFFFFFFu; }
  bool isSet(const void* value) override { return u32Of(value) != 0xFFFFFFFFu; }

protected:
  // The cast is unchecked: with multi the member at keyOffset must be a vector<uint32_t>,
  // otherwise a single u32. Both cases come back as a list, so callers need not tell them apart.
  vector<uint32_t> keysOf(const BaseObject* item) const {
    if (multi) return *static_cast<const vector<uint32_t>*>(memberOf(item, keyOffset));
    return vector<uint32_t>{u32Of(memberOf(item, keyOffset))};
  }
  void appendText(string& out, BaseObject* item) {
    string t;
    if (display) display->toString(t, memberOf(item, displayOffset));
    // The flag decides on the separator, not whether out is empty, because the first item's text
    // may itself be empty.
    if (!first) out.append(newlineSeparated ? "\r\n" : ", ");
    first = false;
    out.append(t);
  }
  Ptr<IEnum> watched;
  Ptr<IEnum> items;
  uint32_t keyOffset;
  uint32_t displayOffset;
  Ptr<IConvertor> display;
  bool newlineSeparated;
  bool multi;
  // State of one toString run, which must set it to true before its first appendText.
  bool first = true;
};

// Keeps an index from key to item ids, updated by the events of items, so that toString need not
// scan all items.
class MultiMapperConvertor : public MapperBase {
public:
  MultiMapperConvertor(IEnum* w, IEnum* i, uint32_t key, uint32_t shown, IConvertor* d, bool newline, bool m)
      : MapperBase(w, i, key, shown, d, newline, m), changed(new Dependee) {
    // Files the items that already exist; the subscription to items then reports later changes.
    rebuild();
    if (watched) watchedSubscription = watched->subscribe(EnumCallback(this, &MultiMapperConvertor::onWatched));
    if (items) itemsSubscription = items->subscribe(EnumCallback(this, &MultiMapperConvertor::onItems));
  }
  ~MultiMapperConvertor() override {
    watchedSubscription = nullptr;
    itemsSubscription = nullptr;
  }
  void toString(string& out, const void* value) override {
    out = string();
    first = true;
    auto it = index.find(u32Of(value));
    if (it == index.end()) return;
    // The index stays empty when items is null, so items can be used here. The ids are in
    // ascending order, and an id that items no longer finds is skipped.
    for (uint32_t id : it->value)
      if (BaseObject* item = items->find(id)) appendText(out, item);
  }
  void getDescription(string& out) override { out = "multi mapper"; }
  EventSource* getChangeSource() override { return changed; }

private:
  void rebuild() {
    index.clear();
    keysById.clear();
    if (!items) return;
    for (BaseObject* item = items->next(nullptr); item; item = items->next(item)) file(item);
  }
  // Files the item under its current keys; returns whether the index changed.
  bool file(BaseObject* item) {
    uint32_t id = item->getId();
    vector<uint32_t> keys = keysOf(item);
    bool touched = false;
    // Keys the item no longer holds lose it.
    auto old = keysById.find(id);
    if (old != keysById.end()) {
      // The old keys come from keysById because the item already holds its new ones. With old keys
      // {1, 2} and new keys {2, 3}, the id leaves key 1, stays under 2 and is added to 3.
      for (uint32_t k : old->value)
        if (!keys.contains(k)) touched |= unfile(k, id);
    }
    for (uint32_t k : keys) {
      vector<uint32_t>& ids = index[k];
      // Finds the place that keeps the ids ascending and unique: 7 goes before 9 in {3, 9}. A key
      // repeated within one item therefore files it once.
      uint32_t* at = ids.begin();
      while (at != ids.end() && *at < id) ++at;
      if (at == ids.end() || *at != id) {
        ids.insert(at, id);
        touched = true;
      }
    }
    // Must come after the loop over the old keys, which reads the list replaced here.
    keysById[id] = keys;
    return touched;
  }
  bool unfile(uint32_t key, uint32_t id) {
    auto it = index.find(key);
    if (it == index.end() || !it->value.removeAll(id)) return false;
    // A key without ids is removed, so an index entry has at least one id once an update is done.
    if (it->value.empty()) index.erase(it);
    return true;
  }
  // Uses the recorded keys and reads just the id from the item, so it works even if the item's
  // keys have changed since it was filed.
  bool forget(BaseObject* item) {
    uint32_t id = item->getId();
    bool touched = false;
    auto old = keysById.find(id);
    if (old == keysById.end()) return false;
    for (uint32_t k : old->value) touched |= unfile(k, id);
    keysById.erase(old);
    return touched;
  }
  // The contents of the watched enum are not read here: any event on it makes the viewers redraw,
  // and a reset also rebuilds the index.
  void onWatched(uint32_t code, void*) {
    if (code == ENUM_RESET) rebuild();
    fire(changed);
  }
  void onItems(uint32_t code, void* object) {
    BaseObject* item = static_cast<BaseObject*>(object);
    bool touched = false;
    switch (code) {
      case ENUM_ADDED:
      case ENUM_CHANGED:
        touched = item && file(item);
        break;
      case ENUM_REMOVED:
        touched = item && forget(item);
        break;
      // A reset does not use the object, and it counts as a change without comparing the old and
      // new index.
      case ENUM_RESET:
        rebuild();
        touched = true;
        break;
    }
    if (touched) fire(changed);
  }

  map<uint32_t, vector<uint32_t>> index;
  map<uint32_t, vector<uint32_t>> keysById;
  Ptr<Dependee> changed;
  Ptr<IBase> watchedSubscription;
  Ptr<IBase> itemsSubscription;
};

// Keeps no index and subscribes to nothing: each toString scans all items and reads their present
// keys. Texts come in the order of the enum, not by id.
class FastMapperConvertor : public MapperBase {
public:
  using MapperBase::MapperBase;
  void toString(string& out, const void* value) override {
    out = string();
    first = true;
    if (!items) return;
    uint32_t key = u32Of(value);
    // An item is added once even if its list holds the key several times.
    for (BaseObject* item = items->next(nullptr); item; item = items->next(item))
      if (keysOf(item).contains(key)) appendText(out, item);
  }
  void getDescription(string& out) override { out = "fast mapper"; }
};

}  // namespace

IConvertor* newSetConvertor(IEnum* bitNames) { return new SetConvertor(bitNames); }

IConvertor* newMultiMapperConvertor(IEnum* watched, IEnum* items, uint32_t keyOffset, uint32_t displayOffset,
                                    IConvertor* display, bool newlineSeparated, bool multi) {
  return new MultiMapperConvertor(watched, items, keyOffset, displayOffset, display, newlineSeparated, multi);
}

IConvertor* newFastMapperConvertor(IEnum* watched, IEnum* items, uint32_t keyOffset, uint32_t displayOffset,
                                   IConvertor* display, bool newlineSeparated, bool multi) {
  return new FastMapperConvertor(watched, items, keyOffset, displayOffset, display, newlineSeparated, multi);
}
