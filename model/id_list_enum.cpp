// The values of a field over a list's rows, and the counting filter choices over them.
#include "model/id_list_enum.h"
#include "base/format.h"
#include "model/condition.h"
#include "model/field_at.h"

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

  // Gets every row event after this enumeration has taken it in, except the changes that
  // leave the field as it was (the counting of the values needs no other); the owner sets
  // and clears it.
  IdListEnum* counting = nullptr;
  // The value the row of the last event carried before it and carries now (-1: none), for
  // a single-value field, and whether the row brought the value now carried as a new one.
  uint32_t movedFrom = 0xFFFFFFFFu, movedTo = 0xFFFFFFFFu;
  bool movedToNew = false;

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
    if (!listField) {
      uint32_t v = valueOf(row);
      if (v != 0xFFFFFFFFu) out.push_back(v);
      return out;
    }
    for (uint32_t v : u32VectorAt(row, offset)) {
      if (v == 0xFFFFFFFFu) continue;
      bool seen = false;
      for (uint32_t o : out) seen = seen || o == v;
      if (!seen) out.push_back(v);
    }
    return out;
  }

  uint32_t valueOf(BaseObject* row) const { return u32At(row, offset); }

  // Whether the row's list holds exactly these values (as valuesOf gives them).
  bool carries(BaseObject* row, const vector<uint32_t>& values) {
    // valuesOf without its vector: each value not seen before must be the next one given.
    const vector<uint32_t>& list = u32VectorAt(row, offset);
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
    carriedValue.clear();
    carriedList.clear();
  }

  void rebuild() {
    clearItems();
    if (!rows) return;
    for (BaseObject* r = rows->next(nullptr); r; r = rows->next(r)) {
      if (!listField) {
        uint32_t v = valueOf(r);
        if (v != 0xFFFFFFFFu) addUse(v, false);
        carriedValue[r->getId()] = v;
        continue;
      }
      vector<uint32_t> values = valuesOf(r);
      for (uint32_t v : values) addUse(v, false);
      carriedList[r->getId()] = values;
    }
  }

  // True when the value is new.
  bool addUse(uint32_t value, bool announce) {
    Value* v = static_cast<Value*>(items.find(value));
    if (v) {
      ++v->uses;
      return false;
    }
    v = new Value(value);
    v->addRef();
    v->uses = 1;
    items.insertUnique(v);
    if (!announce) return true;
    Ptr<callback_list<>> hold(listeners);
    hold->emit(ENUM_ADDED, v);
    return true;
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
    } else if (item) {
      BaseObject* row = static_cast<BaseObject*>(item);
      // Most changes of a row leave this field as it was: nothing to count again.
      if (!(listField ? followList(code, row) : followValue(code, row))) return;
    }
    if (counting) {
      Ptr<IdListEnum> hold(counting);
      hold->onRowEvent(code, item);
    }
  }

  // The row's event for a single value; false when it changed the row and kept the value.
  bool followValue(uint32_t code, BaseObject* row) {
    movedFrom = movedTo = 0xFFFFFFFFu;
    movedToNew = false;
    uint32_t id = row->getId();
    uint32_t* seen = carriedValue.get(id);
    uint32_t now = 0xFFFFFFFFu;
    if (code == ENUM_CHANGED && seen && *seen == (now = valueOf(row))) return false;
    uint32_t before = seen ? *seen : 0xFFFFFFFFu;
    if (code == ENUM_REMOVED) {
      now = 0xFFFFFFFFu;
      carriedValue.erase(id);
    } else if (code == ENUM_ADDED || code == ENUM_CHANGED) {
      carriedValue[id] = now = valueOf(row);
    } else {
      return true;
    }
    movedFrom = before;
    movedTo = now;
    // The new value first, so that a row that moves keeps a value to be counted under.
    if (now != 0xFFFFFFFFu && now != before) movedToNew = addUse(now, true);
    if (before != 0xFFFFFFFFu && before != now) dropUse(before);
    return true;
  }

  // The same for a list field's values.
  bool followList(uint32_t code, BaseObject* row) {
    uint32_t id = row->getId();
    vector<uint32_t>* seen = carriedList.get(id);
    if (code == ENUM_CHANGED && seen && carries(row, *seen)) return false;
    vector<uint32_t> before;
    if (seen) before = *seen;
    vector<uint32_t> now;
    if (code == ENUM_REMOVED)
      carriedList.erase(id);
    else if (code == ENUM_ADDED || code == ENUM_CHANGED)
      carriedList[id] = now = valuesOf(row);
    else
      return true;
    for (uint32_t v : now)
      if (!holds(before, v)) addUse(v, true);
    for (uint32_t v : before)
      if (!holds(now, v)) dropUse(v);
    return true;
  }

  Ptr<IEnum> rows;
  uint32_t offset;
  Ptr<IEnum> choices;
  bool listField;
  Ptr<callback_list<>> listeners;
  Ptr<IBase> subscription;
  ObjectIdTree items;
  // What each row carried when last seen, by row id: the field's value (-1 for none) or,
  // for a list field, its values as valuesOf gives them.
  hash_map<uint32_t, uint32_t> carriedValue;
  hash_map<uint32_t, vector<uint32_t>> carriedList;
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
  this->listField = listField;
  // The values follow the rows already: the counts take the row events from them, after
  // them as before, and skip the changes that keep a row's values (for a million rows,
  // one look-up of each changed row instead of two). A single value is also the row's
  // element, which the values keep for each row: the counts keep no second record of it.
  takeMemberEventsFromSubclass();
  if (!listField) takeMemberElementsFromSubclass();
  values->counting = this;
}

IdListEnum::~IdListEnum() { values->counting = nullptr; }

void IdListEnum::onRowEvent(uint32_t code, void* item) {
  if (listField || code == ENUM_RESET || !item)
    onMemberEvent(code, item);
  else
    moveMember(values->movedFrom, values->movedTo, values->movedToNew);
}

void IdListEnum::setMembers(IEnum* rows) {
  values->setRows(rows);
  CountingEnum::setMembers(rows);
}

uint32_t IdListEnum::usesOf(uint32_t value) { return values->usesOf(value); }

IdListEnum* newIdListEnum(IEnum* rows, uint32_t offset, IEnum* choices, bool listField) {
  return new IdListEnum(rows, offset, choices, listField);
}
