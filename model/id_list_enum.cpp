// The values of a field over a list's rows, and the counting filter choices over them.
#include "model/id_list_enum.h"
#include "base/format.h"
#include "model/condition.h"

// The distinct values of the field, each one item kept while some row carries it; names,
// icons and pictures come from the choices.
class FieldValueEnum : public IEnum {
public:
  FieldValueEnum(IEnum* rows, uint32_t offset, IEnum* choices, bool listField)
      : offset(offset), choices(choices), listField(listField) {
    callback_list<>::create(listeners);
    setRows(rows);
  }
  ~FieldValueEnum() override {
    subscription = nullptr;
    clearItems();
  }

  BaseObject* find(uint32_t id) override { return items.find(id); }
  BaseObject* next(BaseObject* item) override { return items.next(item); }
  IBase* subscribe(const EnumCallback& callback) override { return callback ? listeners->connect(callback) : nullptr; }
  string itemName(BaseObject* item) override {
    BaseObject* c = choice(item);
    return c ? choices->itemName(c) : formatString("%u", item->getId());
  }
  HICON itemIcon(BaseObject* item) override {
    BaseObject* c = choice(item);
    return c ? choices->itemIcon(c) : nullptr;
  }
  IImage* itemImage(BaseObject* item) override {
    BaseObject* c = choice(item);
    return c ? choices->itemImage(c) : nullptr;
  }

  // Follows other rows from now on; the values are read anew and announced as reset.
  void setRows(IEnum* newRows) {
    subscription = nullptr;
    rows = newRows;
    if (rows) subscription = rows->subscribe(EnumCallback(this, &FieldValueEnum::onRowEvent));
    rebuild();
    Ptr<callback_list<>> hold(listeners);
    hold->emit(ENUM_RESET, nullptr);
  }
  uint32_t usesOf(uint32_t value) {
    Value* v = static_cast<Value*>(items.find(value));
    return v ? v->uses : 0;
  }

private:
  class Value : public BaseObject {
  public:
    explicit Value(uint32_t value) : BaseObject((int32_t)value, nullptr) {}
    uint32_t uses = 0;
  };

  BaseObject* choice(BaseObject* item) { return choices ? choices->find(item->getId()) : nullptr; }

  // The values a row carries, each once, without -1.
  vector<uint32_t> valuesOf(BaseObject* row) {
    vector<uint32_t> out;
    const char* at = reinterpret_cast<const char*>(row) + offset;
    if (!listField) {
      uint32_t v = *reinterpret_cast<const uint32_t*>(at);
      if (v != 0xFFFFFFFFu) out.push_back(v);
      return out;
    }
    for (uint32_t v : *reinterpret_cast<const vector<uint32_t>*>(at)) {
      if (v == 0xFFFFFFFFu) continue;
      bool seen = false;
      for (uint32_t o : out) seen = seen || o == v;
      if (!seen) out.push_back(v);
    }
    return out;
  }

  // Whether the row's field holds exactly these values (as valuesOf gives them).
  bool carries(BaseObject* row, const vector<uint32_t>& values) {
    if (listField) {
      // valuesOf without its vector: each value not seen before must be the next one given.
      const vector<uint32_t>& list = *reinterpret_cast<const vector<uint32_t>*>(reinterpret_cast<const char*>(row) + offset);
      uint32_t matched = 0;
      for (uint32_t v : list) {
        if (v == 0xFFFFFFFFu) continue;
        bool seen = false;
        for (uint32_t i = 0; i < matched && !seen; ++i) seen = values[i] == v;
        if (seen) continue;
        if (matched == values.size() || values[matched] != v) return false;
        ++matched;
      }
      return matched == values.size();
    }
    uint32_t v = *reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(row) + offset);
    return v == 0xFFFFFFFFu ? values.empty() : values.size() == 1 && values[0] == v;
  }

  static bool holds(const vector<uint32_t>& values, uint32_t v) {
    for (uint32_t x : values)
      if (x == v) return true;
    return false;
  }

  void clearItems() {
    while (BaseObject* i = items.first()) {
      items.unlink(i);
      i->release();
    }
    carried.clear();
  }

  void rebuild() {
    clearItems();
    if (!rows) return;
    for (BaseObject* r = rows->next(nullptr); r; r = rows->next(r)) {
      vector<uint32_t> values = valuesOf(r);
      for (uint32_t v : values) addUse(v, false);
      carried[r->getId()] = values;
    }
  }

  void addUse(uint32_t value, bool announce) {
    Value* v = static_cast<Value*>(items.find(value));
    if (v) {
      ++v->uses;
      return;
    }
    v = new Value(value);
    v->addRef();
    v->uses = 1;
    items.insertUnique(v);
    if (!announce) return;
    Ptr<callback_list<>> hold(listeners);
    hold->emit(ENUM_ADDED, v);
  }

  // The value leaves with its last use, announced while it is still here.
  void dropUse(uint32_t value) {
    Value* v = static_cast<Value*>(items.find(value));
    if (!v || --v->uses != 0) return;
    Ptr<BaseObject> keep(v);
    Ptr<callback_list<>> hold(listeners);
    hold->emit(ENUM_REMOVED, v);
    if (items.find(value) != v) return;
    items.unlink(v);
    v->release();
  }

  void onRowEvent(uint32_t code, void* item) {
    Ptr<IEnum> self(this);
    if (code == ENUM_RESET) {
      rebuild();
      Ptr<callback_list<>> hold(listeners);
      hold->emit(ENUM_RESET, nullptr);
      return;
    }
    if (!item) return;
    BaseObject* row = static_cast<BaseObject*>(item);
    uint32_t id = row->getId();
    vector<uint32_t>* seen = carried.get(id);
    // Most changes of a row leave this field as it was: nothing to count again.
    if (code == ENUM_CHANGED && seen && carries(row, *seen)) return;
    vector<uint32_t> before;
    if (seen) before = *seen;
    vector<uint32_t> now;
    if (code == ENUM_REMOVED)
      carried.erase(id);
    else if (code == ENUM_ADDED || code == ENUM_CHANGED)
      carried[id] = now = valuesOf(row);
    else
      return;
    // New values first, so that a row that moves keeps a value to be counted under.
    for (uint32_t v : now)
      if (!holds(before, v)) addUse(v, true);
    for (uint32_t v : before)
      if (!holds(now, v)) dropUse(v);
  }

  Ptr<IEnum> rows;
  uint32_t offset;
  Ptr<IEnum> choices;
  bool listField;
  Ptr<callback_list<>> listeners;
  Ptr<IBase> subscription;
  ObjectIdTree items;
  // The values each row carried when last seen, by row id.
  hash_map<uint32_t, vector<uint32_t>> carried;
};

namespace {
ObjectRelation* relationOf(uint32_t offset, bool listField) {
  return listField ? newListContainsRelation(offset) : newFieldEqualsRelation(offset);
}
}  // namespace

IdListEnum::IdListEnum(IEnum* rows, uint32_t offset, IEnum* choices, bool listField)
    : CountingEnum(rows, new FieldValueEnum(rows, offset, choices, listField), relationOf(offset, listField),
                   relationOf(offset, listField)) {
  values = static_cast<FieldValueEnum*>(source.get());
}

IdListEnum::~IdListEnum() {}

void IdListEnum::setMembers(IEnum* rows) {
  values->setRows(rows);
  CountingEnum::setMembers(rows);
}

uint32_t IdListEnum::usesOf(uint32_t value) { return values->usesOf(value); }

IdListEnum* newIdListEnum(IEnum* rows, uint32_t offset, IEnum* choices, bool listField) {
  return new IdListEnum(rows, offset, choices, listField);
}
