// The check list: a table over a proxy of the enumeration that adds the tick and the grey
// text of a disabled list, and the toggling of ids by row clicks.
#include "gui/checklist.h"
#include "base/member_listener.h"
#include "gui/table_cells.h"
#include "model/collection.h"
#include "model/text_convertors.h"

namespace {
// Holds the two subscriptions of one table listener: the list's own change notices and
// the wrapped enumeration's.
class PairHandle : public IBase {
public:
  PairHandle(IBase* a, IBase* b) : a(a), b(b) {}

private:
  Ptr<IBase> a, b;
};

int32_t nameOffset() {
  BaseObject probe;
  return (int32_t)(reinterpret_cast<char*>(&probe.name) - reinterpret_cast<char*>(&probe));
}
}  // namespace

// The enumeration as the check list's table reads it: the tick as the only mark, grey text
// while the list is disabled. The list detaches itself when it goes.
class CheckListProxy : public EnumProxy {
public:
  CheckListProxy(IEnum* source, CheckList* owner) : EnumProxy(source), owner(owner) {}
  void detach() { owner = nullptr; }
  void itemFlags(BaseObject* item, vector<Ptr<IMark>>& list) override {
    if (owner && item && owner->isTicked(item->getId())) list.push_back(Ptr<IMark>(owner->checkMark));
  }
  uint32_t itemTextColor(BaseObject* item) override {
    if (owner && !owner->enabled) return CheckList::DISABLED_TEXT;
    return source->itemTextColor(item);
  }
  IBase* subscribe(const EnumCallback& callback) override {
    if (!owner) return source->subscribe(callback);
    return new PairHandle(owner->changes->connect(callback), source->subscribe(callback));
  }

private:
  CheckList* owner;
};

CheckList::CheckList(IWindow* parent, IEnum* enumeration, bool inv, int32_t rows)
    : inverted(inv), enabled(true), checkMark(newStatusMark(307, 16, "checked")) {
  callback_list<void(uint32_t, void*)>::create(changes);
  table = newTable(parent);
  table->setShowSelection(false);
  clickSubscription = subscribe(table->clickEvent(), makeMemberListener(this, &CheckList::onClick));
  proxy = new CheckListProxy(enumeration, this);
  table->addColumn(new FlagsCell(proxy), "", 30, true);
  table->addColumn(new FieldCell(nameOffset(), newTextConvertor(0, 0xFFFFFFFFu), true), "Name", 300, true);
  table->setPreferredWidth(160);
  table->setPreferredRows(rows);
  table->setSource(proxy);
}

CheckList::~CheckList() {
  clickSubscription = nullptr;
  proxy->detach();
}

void* CheckList::queryInterface(int id) { return table ? table->queryInterface(id) : nullptr; }

void CheckList::setEnabled(bool on) {
  enabled = on;
  if (IWindow* w = table->getWindow()) {
    w->enable(on);
    w->invalidate(false);
  }
}

void CheckList::setValue(const void* value) {
  ids = *(const vector<uint32_t>*)value;
  changes->emit(3, nullptr);
}

void CheckList::getValue(void* out) { *(vector<uint32_t>*)out = ids; }

void CheckList::onClick(IEvent* event) {
  BaseObject* object = static_cast<TableRowEvent*>(event)->object;
  if (!object || !enabled) return;
  Ptr<CheckList> keep(this);
  Ptr<BaseObject> hold(object);
  uint32_t id = object->getId();
  uint32_t* at = ids.find(id);
  if (at != ids.end())
    ids.erase(at);
  else
    ids.push_back(id);
  changes->emit(1, object);
  changed->fire(nullptr);
}

CheckList* newCheckList(IWindow* parent, IEnum* enumeration, bool inverted, int32_t rows) {
  return new CheckList(parent, enumeration, inverted, rows);
}
