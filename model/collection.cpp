// The owning collection, the proxy and the views.
#include "model/collection.h"
#include "base/format.h"
#include "base/globals.h"
#include "base/ostream.h"
#include "model/cache.h"
#include "model/condition.h"
#include "model/field_at.h"
#include "model/objectinterface.h"

namespace {


// A subscription of a view to a source, calling a member of the view.
template <class View>
IBase* subscribeTo(IEnum* source, View* view, void (View::*handler)(uint32_t, void*)) {
  // A null source gives a null subscription, so a view can be built before it has anything to
  // watch.
  return source ? source->subscribe(EnumCallback(view, handler)) : nullptr;
}

Ptr<callback_list<>> newListeners() {
  Ptr<callback_list<>> l;
  callback_list<>::create(l);
  return l;
}

}  // namespace

// ---- ObjectCollection ---------------------------------------------------------------------

ObjectCollection::ObjectCollection(bool isOrdered) : listeners(newListeners()) { ordered = isOrdered; }

ObjectCollection::~ObjectCollection() {
  clear();
  inOrder.unlinkAll();
  byId.detachAll();
  listeners = nullptr;
}

BaseObject* ObjectCollection::find(uint32_t id) { return findById(id); }

// The order list is a ring through inOrder: from a null item the walk starts at the head's next,
// and coming back to the head ends it, at once when the list is empty.
BaseObject* ObjectCollection::next(BaseObject* item) {
  if (!ordered) return byId.next(item);
  list_node* n = item ? static_cast<OrderedObject*>(item)->orderHook()->next : inOrder.next;
  return n == &inOrder ? nullptr : OrderedObject::fromOrderHook(n);
}

BaseObject* ObjectCollection::prev(BaseObject* item) {
  if (!ordered) return byId.prev(item);
  list_node* n = item ? static_cast<OrderedObject*>(item)->orderHook()->prev : inOrder.prev;
  return n == &inOrder ? nullptr : OrderedObject::fromOrderHook(n);
}

IBase* ObjectCollection::subscribe(const EnumCallback& callback) {
  if (!callback) return nullptr;
  return listeners->connect(callback);
}

// An id that is already present refuses the element, and no reference is taken. Success neither
// announces the element nor places it in the order list; an ordered collection needs placeInOrder
// and emit for that.
bool ObjectCollection::insert(BaseObject* element) {
  if (!byId.insertUnique(element).second) return false;
  if (indexed) idIndex.insert(element);
  element->addRef();
  return true;
}

// Leaves the reference taken by insert in place and the order list untouched. The index is dealt
// with first, because the inTree test has to see the element before byId lets go of it.
void ObjectCollection::unlinkElement(BaseObject* element) {
  if (indexed && element->inTree()) idIndex.erase(element);
  byId.unlink(element);
}

// Builds the index once from the elements already held; from then on insert and unlinkElement keep
// it in step with the tree, as the flag tells them to.
void ObjectCollection::indexIds() {
  if (indexed) return;
  indexed = true;
  idIndex.reserve(byId.size());
  for (BaseObject* e = byId.first(); e; e = byId.next(e)) idIndex.insert(e);
}

void ObjectCollection::clear() {
  idIndex.clear();
  while (BaseObject* e = byId.first()) {
    // The element leaves the tree and the order list before its id becomes -1: the tree finds its
    // elements by id, so the id must not change while the element is linked. The release comes
    // last because it may delete the element.
    byId.unlink(e);
    if (ordered) static_cast<OrderedObject*>(e)->orderHook()->unlink();
    e->id = -1;
    e->release();
  }
  inOrder.unlinkAll();
}

// An id without an element still gives readable text: 7 becomes "*7".
string ObjectCollection::describe(uint32_t id) {
  BaseObject* e = find(id);
  return e ? e->debugText() : formatString("*%u", id);
}

void ObjectCollection::dump() {
  cout << objectLogPrefix(this) << "objs(" << size() << "):" << endl;
  // The deeper trace level holds only while the elements are printed, so both changes have to stay
  // equal in size.
  if (base) base->traceDepth += 2;
  for (BaseObject* e = next(nullptr); e; e = next(e)) cout << e << endl;
  if (base) base->traceDepth -= 2;
}

void ObjectCollection::emit(uint32_t code, BaseObject* element) {
  // A listener may drop the last reference to this collection, whose destructor clears listeners;
  // the local reference keeps the list alive until emit returns.
  Ptr<callback_list<>> hold(listeners);
  hold->emit(code, element);
}

void ObjectCollection::placeInOrder(OrderedObject* element, OrderedObject* before) {
  // Inserting before the ring's head appends: with A and B in the list, X before B gives A, X, B,
  // and X before null gives A, B, X.
  list_node* at = before ? static_cast<list_node*>(before->orderHook()) : &inOrder;
  at->insertBefore(element->orderHook());
}

// ---- EnumProxy --------------------------------------------------------------------------------

EnumProxy::EnumProxy(IEnum* s) : source(s) {}
EnumProxy::~EnumProxy() {}

void* EnumProxy::queryInterface(int id) {
  // Asked for the enumeration, a proxy answers with itself, so the caller keeps seeing the view;
  // requests for other interfaces go to the source.
  if (id == IID_ENUM) return this;
  return source ? source->queryInterface(id) : nullptr;
}

// ---- the empty enumeration --------------------------------------------------------------------

namespace {
class EmptyEnum : public IEnum {
public:
  BaseObject* find(uint32_t id) override { return nullptr; }
  IBase* subscribe(const EnumCallback& callback) override { return nullptr; }
};
}  // namespace

// The one empty enumeration is made on first request and kept in base, so without base the result
// is null.
IEnum* emptyEnum() {
  if (!base) return nullptr;
  if (!base->emptyObjectList) base->emptyObjectList = static_cast<IEnum*>(new EmptyEnum);
  return static_cast<IEnum*>(base->emptyObjectList.get());
}

// ---- FilteredEnum -----------------------------------------------------------------------------

namespace {
// Shows the source elements that pass a condition. Walking tests each element afresh, while find
// relies on ids, the set of those that passed when last seen. That set also tells an element that
// starts or stops passing from one that merely changed.
class FilteredEnum : public EnumProxy {
public:
  FilteredEnum(IEnum* source, ICondition* condition) : EnumProxy(source), condition(condition), listeners(newListeners()) {
    subscription = subscribeTo(source, this, &FilteredEnum::onSourceEvent);
    fill();
  }
  ~FilteredEnum() override { subscription = nullptr; }
  BaseObject* find(uint32_t id) override { return ids.contains(id) ? source->find(id) : nullptr; }
  BaseObject* next(BaseObject* item) override {
    for (BaseObject* e = source->next(item); e; e = source->next(e))
      if (condition->test(e)) return e;
    return nullptr;
  }
  IBase* subscribe(const EnumCallback& callback) override { return callback ? listeners->connect(callback) : nullptr; }

private:
  void fill() {
    ids.clear();
    for (BaseObject* e = source->next(nullptr); e; e = source->next(e))
      if (condition->test(e)) ids.insert(e->getId(), true);
  }
  void announce(uint32_t code, BaseObject* e) {
    Ptr<callback_list<>> hold(listeners);
    hold->emit(code, e);
  }
  // Turns a source event into what it means for this view. An element changed so that it now
  // passes is announced as added, one that no longer passes as removed, and one that passed before
  // and still does keeps the source's code.
  void onSourceEvent(uint32_t code, void* item) {
    // Listeners run inside announce and may release this view; the local reference keeps it valid
    // until the handler returns.
    Ptr<IEnum> self(this);
    if (code == ENUM_RESET) {
      fill();
      announce(ENUM_RESET, nullptr);
      return;
    }
    if (!item) return;
    BaseObject* e = static_cast<BaseObject*>(item);
    uint32_t id = e->getId();
    bool was = ids.contains(id);
    if (!condition->test(e)) {
      // An element that was not shown before and does not pass now is of no interest to listeners,
      // so nothing is announced.
      if (was) {
        ids.erase(id);
        announce(ENUM_REMOVED, e);
      }
      return;
    }
    if (!was) {
      // The element was never shown here, so its removal must not appear as an addition.
      if (code == ENUM_REMOVED) return;
      ids.insert(id, true);
      announce(ENUM_ADDED, e);
      return;
    }
    if (code == ENUM_REMOVED) ids.erase(id);
    announce(code, e);
  }

  Ptr<ICondition> condition;
  map<uint32_t, bool> ids;
  Ptr<callback_list<>> listeners;
  Ptr<IBase> subscription;
};

// ---- JoinedEnum -------------------------------------------------------------------------------

class SubscriptionPair : public IBase {
public:
  SubscriptionPair(IBase* a, IBase* b) : a(a), b(b) {}
  Ptr<IBase> a, b;
};

// Walks the first list and then the second. An id held by both is found in the first only, though
// the walk also gives the second list's own element. Names, icons and other item details come from
// the list that owns the item.
class JoinedEnum : public IEnum {
public:
  JoinedEnum(IEnum* first, IEnum* second) : first(first), second(second) {}
  BaseObject* find(uint32_t id) override {
    BaseObject* e = first->find(id);
    return e ? e : second->find(id);
  }
  BaseObject* next(BaseObject* item) override {
    if (!item) {
      BaseObject* f = first->next(nullptr);
      return f ? f : second->next(nullptr);
    }
    if (inFirst(item)) {
      BaseObject* n = first->next(item);
      return n ? n : second->next(nullptr);
    }
    return second->next(item);
  }
  string itemName(BaseObject* item) override { return owner(item)->itemName(item); }
  uint32_t parentId(BaseObject* item) override { return owner(item)->parentId(item); }
  void itemFlags(BaseObject* item, vector<Ptr<IMark>>& list) override { owner(item)->itemFlags(item, list); }
  HICON itemIcon(BaseObject* item) override { return owner(item)->itemIcon(item); }
  IImage* itemImage(BaseObject* item) override { return owner(item)->itemImage(item); }
  uint32_t itemTextColor(BaseObject* item) override { return owner(item)->itemTextColor(item); }
  bool itemEnabled(BaseObject* item) override { return owner(item)->itemEnabled(item); }
  bool itemMark(BaseObject* item) override { return owner(item)->itemMark(item); }
  IBase* subscribe(const EnumCallback& callback) override {
    if (!callback) return nullptr;
    IBase* a = first->subscribe(callback);
    IBase* b = second->subscribe(callback);
    // One missing subscription is acceptable, as the pair just holds a null for it; only when both
    // lists refuse is there nothing to return. Dropping the pair ends both subscriptions.
    if (!a && !b) return nullptr;
    return new SubscriptionPair(a, b);
  }

private:
  // The item is the first list's own (its find of the id gives this very item), so a list
  // sharing ids with the other still walks through its own next.
  bool inFirst(BaseObject* item) { return item && first->find(item->getId()) == item; }
  IEnum* owner(BaseObject* item) { return inFirst(item) ? first.get() : second.get(); }
  Ptr<IEnum> first, second;
};

// ---- ExtraEntryEnum ---------------------------------------------------------------------------

class ExtraEntryEnum : public EnumProxy {
public:
  ExtraEntryEnum(IEnum* source, uint32_t id, const char* name)
      : EnumProxy(source), extra(new BaseObject((int32_t)id, name)) {}
  // The extra entry hides a source element that has the same id.
  BaseObject* find(uint32_t id) override { return id == extra->getId() ? extra.get() : source->find(id); }
  BaseObject* next(BaseObject* item) override {
    if (!item) return extra;
    // The extra entry belongs to no source, so the walk goes from it to the source's first element
    // rather than asking the source what follows it.
    if (item == extra) return source->next(nullptr);
    return source->next(item);
  }
  string itemName(BaseObject* item) override { return item == extra ? extra->name : source->itemName(item); }
  uint32_t parentId(BaseObject* item) override { return item == extra ? 0xFFFFFFFFu : source->parentId(item); }
  void itemFlags(BaseObject* item, vector<Ptr<IMark>>& list) override {
    if (item != extra) source->itemFlags(item, list);
  }
  HICON itemIcon(BaseObject* item) override { return item == extra ? extra->getIcon() : source->itemIcon(item); }
  IImage* itemImage(BaseObject* item) override { return item == extra ? extra->getImage() : source->itemImage(item); }
  uint32_t itemTextColor(BaseObject* item) override {
    return item == extra ? extra->getTextColor() : source->itemTextColor(item);
  }
  bool itemEnabled(BaseObject* item) override { return item == extra ? extra->isEnabled() : source->itemEnabled(item); }
  bool itemMark(BaseObject* item) override { return item == extra ? extra->getMark() : source->itemMark(item); }

private:
  Ptr<BaseObject> extra;
};

}  // namespace

// Without a condition the source itself comes back, not a new view, so the caller may be holding
// the very object it passed in.
IEnum* filterEnum(IEnum* source, ICondition* condition) {
  if (!condition) return source;
  return new FilteredEnum(source, condition);
}
IEnum* joinEnums(IEnum* first, IEnum* second) { return new JoinedEnum(first, second); }
IEnum* withExtraEntry(IEnum* source, uint32_t id, const char* name) { return new ExtraEntryEnum(source, id, name); }

// ---- SwitchableEnum ----------------------------------------------------------------------------

SwitchableEnum::SwitchableEnum() : EnumProxy(emptyEnum()), listeners(newListeners()) {}
SwitchableEnum::~SwitchableEnum() { subscription = nullptr; }

IBase* SwitchableEnum::subscribe(const EnumCallback& callback) {
  return callback ? listeners->connect(callback) : nullptr;
}

// Listeners stay connected to this object across a change of source and get a reset to read
// everything again. The reset is sent even when the new source is the old one.
void SwitchableEnum::setSource(IEnum* newSource) {
  Ptr<IEnum> self(this);
  // The old subscription ends while source still holds the old enumeration; after the next line
  // that one may be gone.
  subscription = nullptr;
  source = newSource ? newSource : emptyEnum();
  subscription = subscribeTo(source.get(), this, &SwitchableEnum::onSourceEvent);
  Ptr<callback_list<>> hold(listeners);
  hold->emit(ENUM_RESET, nullptr);
}

void SwitchableEnum::onSourceEvent(uint32_t code, void* item) {
  Ptr<IEnum> self(this);
  Ptr<callback_list<>> hold(listeners);
  hold->emit(code, item);
}

// ---- OtherIdEnum ------------------------------------------------------------------------------

namespace {

// The uses field counts the source elements that carry this value and is separate from the
// reference count. It starts at 1 for the element that caused the item to be made.
class OtherIdItem : public BaseObject {
public:
  OtherIdItem(uint32_t value, const string& text) : BaseObject((int32_t)value, nullptr), uses(1) { name = text; }
  uint32_t uses;
};

// Lists the distinct values of one u32 field of the source's elements, each as an item whose id is
// the value and whose name comes from a string field. Elements with values 5, 5 and 9 give item 5
// with two uses and item 9 with one. The values map remembers what each element was counted under,
// since by the time of an event its field already holds the new value.
class OtherIdEnum : public Cached<IEnum> {
public:
  OtherIdEnum(IEnum* source, uint32_t idOffset, uint32_t nameOffset)
      : source(source), idOffset(idOffset), nameOffset(nameOffset), listeners(newListeners()) {
    subscription = subscribeTo(source, this, &OtherIdEnum::onSourceEvent);
    rebuild(false);
  }
  ~OtherIdEnum() override {
    // Ending the subscription first means no source event can reach the items while they are being
    // released.
    subscription = nullptr;
    clearItems();
  }
  BaseObject* find(uint32_t id) override { return items.find(id); }
  BaseObject* next(BaseObject* item) override { return items.next(item); }
  IBase* subscribe(const EnumCallback& callback) override { return callback ? listeners->connect(callback) : nullptr; }

private:
  void announce(uint32_t code, BaseObject* item) {
    Ptr<callback_list<>> hold(listeners);
    hold->emit(code, item);
  }
  void clearItems() {
    while (BaseObject* i = items.first()) {
      items.unlink(i);
      i->release();
    }
    values.clear();
  }
  void rebuild(bool announceIt) {
    clearItems();
    // The item takes its name from the first element met with the value; later elements only raise
    // its uses.
    for (BaseObject* e = source->next(nullptr); e; e = source->next(e)) {
      uint32_t v = u32At(e, idOffset);
      values[e->getId()] = v;
      if (OtherIdItem* i = static_cast<OtherIdItem*>(items.find(v)))
        ++i->uses;
      else
        addItem(v, e);
    }
    if (announceIt) announce(ENUM_RESET, nullptr);
  }
  OtherIdItem* addItem(uint32_t v, BaseObject* e) {
    OtherIdItem* i = new OtherIdItem(v, stringAt(e, nameOffset));
    i->addRef();
    items.insertUnique(i);
    return i;
  }
  // One element less carries the value; the item goes with its last use.
  void dropUse(uint32_t v) {
    OtherIdItem* i = static_cast<OtherIdItem*>(items.find(v));
    if (!i || --i->uses != 0) return;
    // Listeners hear of the removal while find still gives the item. They may also cause a rebuild
    // that releases it, so the next line checks that it is still in place before it is unlinked
    // and released here.
    announce(ENUM_REMOVED, i);
    if (items.find(v) != i) return;
    items.unlink(i);
    i->release();
  }
  // One element more carries the value: a new item, or the name brought up to date.
  void addUse(uint32_t v, BaseObject* e, bool counts) {
    OtherIdItem* i = static_cast<OtherIdItem*>(items.find(v));
    if (!i) {
      // addItem runs before the announcement, so a listener can already find the item. Its uses
      // are 1 from the start and are not raised again.
      announce(ENUM_ADDED, addItem(v, e));
      return;
    }
    // An element that was counted before passes counts as false and can only bring the name up to
    // date.
    if (counts) ++i->uses;
    const string& text = stringAt(e, nameOffset);
    if (!(text == i->name)) {
      i->name = text;
      announce(ENUM_CHANGED, i);
    }
  }
  void onSourceEvent(uint32_t code, void* item) {
    Ptr<IEnum> self(this);
    if (code == ENUM_RESET) {
      rebuild(true);
      return;
    }
    if (!item) return;
    BaseObject* e = static_cast<BaseObject*>(item);
    uint32_t id = e->getId();
    uint32_t now = u32At(e, idOffset);
    uint32_t* seen = values.get(id);
    if (code == ENUM_REMOVED) {
      // The remembered value decides which item loses a use, as the element's field may have
      // changed since it was counted. It is copied because the next line erases the entry that
      // seen points to.
      uint32_t v = seen ? *seen : now;
      values.erase(id);
      dropUse(v);
      return;
    }
    if (code == ENUM_CHANGED && seen) {
      // If element 3 goes from value 5 to 9, item 5 loses a use and item 9 gains one. The old
      // value is copied and the map updated before either step, because both run listeners that
      // may change the map and leave seen pointing nowhere.
      uint32_t before = *seen;
      if (before == now) {
        addUse(now, e, false);
        return;
      }
      // The element moved to another value: the old one loses it.
      *seen = now;
      dropUse(before);
      addUse(now, e, true);
      return;
    }
    if (seen) {  // announced as added twice: counted once
      addUse(now, e, false);
      return;
    }
    // The element is recorded before listeners hear of it, so a repeated event for it finds it
    // counted.
    values[id] = now;
    addUse(now, e, true);
  }

  Ptr<IEnum> source;
  uint32_t idOffset, nameOffset;
  Ptr<callback_list<>> listeners;
  ObjectIdTree items;
  // The value each element carried when last seen.
  map<uint32_t, uint32_t> values;
  Ptr<IBase> subscription;

};

struct OtherIdKey {
  uintptr_t source;
  uint32_t idOffset, nameOffset;
  // Orders by source, then idOffset, then nameOffset: for one source, offsets (72, 8) come before
  // (72, 12), and both before (76, 4). Leaving a field out would make two different views share
  // one cache entry.
  bool operator<(const OtherIdKey& o) const {
    if (source != o.source) return source < o.source;
    if (idOffset != o.idOffset) return idOffset < o.idOffset;
    return nameOffset < o.nameOffset;
  }
};
typedef KeyedCache<OtherIdKey, OtherIdEnum> OtherIdCache;

// The slot is a function's static, so it exists from the first call on, whichever of the functions
// below makes it.
Ptr<OtherIdCache>& otherIdCacheSlot() {
  static Ptr<OtherIdCache> cache;
  return cache;
}

}  // namespace

CacheBase* otherIdCache() {
  Ptr<OtherIdCache>& c = otherIdCacheSlot();
  if (!c)
    c = new OtherIdCache([](const OtherIdKey& k) {
      // The key holds the source only as a number, but the view built here keeps a reference to
      // it. The address therefore cannot pass to another object while the entry lives.
      return new OtherIdEnum(reinterpret_cast<IEnum*>(k.source), k.idOffset, k.nameOffset);
    });
  return c;
}

// If this drops the last reference to the cache, views still in use are detached from it and
// delete themselves at their last release. A later otherIdCache call makes a new cache.
void releaseOtherIdCache() { otherIdCacheSlot() = nullptr; }

// The result carries no reference for the caller, who has to take one to keep it: with keep time 0
// the view is freed as soon as its last user releases it.
IEnum* otherIdEnum(IEnum* source, uint32_t idOffset, uint32_t nameOffset) {
  otherIdCache();
  return otherIdCacheSlot()->get(OtherIdKey{reinterpret_cast<uintptr_t>(source), idOffset, nameOffset});
}

// The cast is unchecked, so the item has to come from a view made by otherIdEnum; null gives 0.
uint32_t otherIdUses(BaseObject* item) { return item ? static_cast<OtherIdItem*>(item)->uses : 0; }

// ---- ReferenceChainEnum ------------------------------------------------------------------------

ReferenceChainEnum::ReferenceChainEnum(IEnum* source) : EnumProxy(source) {}
ReferenceChainEnum::~ReferenceChainEnum() {}

void ReferenceChainEnum::addHop(uint32_t offset, IEnum* targets) { hops.push_back(Hop{offset, Ptr<IEnum>(targets)}); }

// Follows the hops in the order they were added, each turning the id into the one stored in the
// element it finds. With one hop, id 4 finds target 4, whose field at the hop's offset holds 17,
// and the source is asked for 17. A hop that finds nothing ends the search with null.
BaseObject* ReferenceChainEnum::find(uint32_t id) {
  for (const Hop& h : hops) {
    BaseObject* o = h.targets->find(id);
    if (!o) return nullptr;
    id = u32At(o, h.offset);
  }
  return source->find(id);
}

// ---- NameIndexedEnum ---------------------------------------------------------------------------

NameIndexedEnum::NameIndexedEnum(IEnum* s) : EnumProxy(s), listeners(newListeners()) {
  subscription = subscribeTo(s, this, &NameIndexedEnum::onSourceEvent);
  // Names are copied so that a later change event can be compared with the name known before it.
  for (BaseObject* e = source->next(nullptr); e; e = source->next(e)) names[e->getId()] = source->itemName(e);
}
NameIndexedEnum::~NameIndexedEnum() { subscription = nullptr; }

IBase* NameIndexedEnum::subscribe(const EnumCallback& callback) {
  return callback ? listeners->connect(callback) : nullptr;
}

// Answers from the stored names without asking the source; an unknown id gives an empty string.
string NameIndexedEnum::indexedName(uint32_t id) {
  string* n = names.get(id);
  return n ? *n : string();
}

void NameIndexedEnum::onSourceEvent(uint32_t code, void* item) {
  Ptr<IEnum> self(this);
  BaseObject* e = static_cast<BaseObject*>(item);
  if (code == ENUM_RESET) {
    names.clear();
    for (BaseObject* x = source->next(nullptr); x; x = source->next(x)) names[x->getId()] = source->itemName(x);
  } else if (!e) {
    return;
  } else if (code == ENUM_REMOVED) {
    names.erase(e->getId());
  } else {
    string text = source->itemName(e);
    string* stored = names.get(e->getId());
    // A change that leaves the name as it was is not passed on, so listeners here miss changes to
    // other fields. An added element is announced even when its name is already stored.
    if (code == ENUM_CHANGED && stored && *stored == text) return;
    names[e->getId()] = text;
  }
  // The index is up to date before listeners run, so indexedName already gives them the new name.
  Ptr<callback_list<>> hold(listeners);
  hold->emit(code, item);
}

// ---- CountingEnum ------------------------------------------------------------------------------

CountingEnum::CountingEnum(IEnum* m, IEnum* s, ObjectRelation* a, ObjectRelation* b)
    : EnumProxy(s), members(m), relationA(a), relationB(b), listeners(newListeners()) {
  memberSubscription = subscribeTo(m, this, &CountingEnum::onMemberEvent);
  sourceSubscription = subscribeTo(s, this, &CountingEnum::onSourceEvent);
  rebuild();
}

CountingEnum::~CountingEnum() {
  sourceSubscription = nullptr;
  memberSubscription = nullptr;
}

IBase* CountingEnum::subscribe(const EnumCallback& callback) {
  return callback ? listeners->connect(callback) : nullptr;
}

// The map holds no zero entries, so a missing one means that the element has no members.
uint32_t CountingEnum::countOf(uint32_t elementId) {
  uint32_t* c = counts.get(elementId);
  return c ? *c : 0;
}

// An element "Core" with 3 members reads "Core -- 3"; without members the name stays as it is.
string CountingEnum::itemName(BaseObject* item) {
  string n = source->itemName(item);
  uint32_t c = countOf(item->getId());
  if (c) n.append(formatString(" -- %u", c));
  return n;
}

// Elements without members are shown in grey, whatever colour the source gives them.
uint32_t CountingEnum::itemTextColor(BaseObject* item) {
  return countOf(item->getId()) ? source->itemTextColor(item) : 0xC8C8C8u;
}

// Gives the id of the one element a member is counted under, or 0xFFFFFFFF when there is none. A
// member that relates to several goes to the one that comes first in the source, so it is never
// counted twice.
uint32_t CountingEnum::elementOf(BaseObject* member) {
  // Where the relation lists the ids the member relates to, the element is the one of them
  // that the source holds, found by id; only when the source holds several does their
  // order in the source decide, as below. (A large list's rows are each counted this way:
  // one look-up, not one test of each element.)
  related.clear();
  if (relationA->relatedIds(member, related)) {
    BaseObject* found = nullptr;
    bool several = false;
    for (uint32_t id : related) {
      BaseObject* e = source->find(id);
      // The id comparison rejects a source whose find translates ids and returns another element;
      // the last test lets a repeated id pass without counting as a second match. With ids 4, 4
      // and 9 and a source holding only 4, the answer is 4.
      if (!e || e->getId() != id || e == found) continue;
      several = found != nullptr;
      if (several) break;
      found = e;
    }
    if (!several) return found ? found->getId() : 0xFFFFFFFFu;
  }
  for (BaseObject* e = source->next(nullptr); e; e = source->next(e))
    if (relationA->holds(member, e->getId())) return e->getId();
  return 0xFFFFFFFFu;
}

// Only the sign of delta matters, as the count moves by one. 0xFFFFFFFF stands for no element and
// is ignored, which lets callers pass an unassigned member without testing for it.
void CountingEnum::count(uint32_t element, int delta) {
  if (element == 0xFFFFFFFFu) return;
  uint32_t* c = counts.get(element);
  if (delta > 0) {
    if (c)
      ++*c;
    else
      counts.insert(element, 1u);
    return;
  }
  if (!c) return;
  // Erasing at zero keeps the map to elements that do have members.
  if (--*c == 0) counts.erase(element);
}

// Counts again from nothing without telling listeners; the event handlers send the reset
// themselves.
void CountingEnum::rebuild() {
  memberElement.clear();
  counts.clear();
  if (members)
    for (BaseObject* m = members->next(nullptr); m; m = members->next(m)) {
      uint32_t e = elementOf(m);
      if (ownMemberElements) memberElement[m->getId()] = e;
      count(e, +1);
    }
}

void CountingEnum::onMemberEvent(uint32_t code, void* item) {
  Ptr<IEnum> self(this);
  Ptr<callback_list<>> hold(listeners);
  if (code == ENUM_RESET) {
    rebuild();
    hold->emit(ENUM_RESET, nullptr);
    return;
  }
  if (!item) return;
  BaseObject* m = static_cast<BaseObject*>(item);
  uint32_t id = m->getId();
  uint32_t* recorded = memberElement.get(id);
  // The recorded element loses the member, as the member's own fields may no longer lead to it. A
  // member that was not recorded was not counted here either, so nothing changes.
  if (code == ENUM_REMOVED) {
    if (!recorded) return;
    uint32_t e = *recorded;
    memberElement.erase(id);
    count(e, -1);
    if (BaseObject* el = source->find(e)) hold->emit(ENUM_CHANGED, el);
    return;
  }
  uint32_t now = elementOf(m);
  // A change that keeps the member under the same element alters no count, so listeners are not
  // bothered with it.
  if (recorded && *recorded == now) return;
  uint32_t before = recorded ? *recorded : 0xFFFFFFFFu;
  // The new element is recorded before the first announcement, and recorded serves only as a yes
  // or no after this, because its entry has been overwritten. A member going from element 3 to 8
  // gives two changes, one for each.
  memberElement[id] = now;
  if (recorded) {
    count(before, -1);
    if (BaseObject* el = source->find(before)) hold->emit(ENUM_CHANGED, el);
  }
  count(now, +1);
  if (BaseObject* el = source->find(now)) hold->emit(ENUM_CHANGED, el);
}

void CountingEnum::onSourceEvent(uint32_t code, void* item) {
  Ptr<IEnum> self(this);
  Ptr<callback_list<>> hold(listeners);
  if (code == ENUM_RESET) {
    rebuild();
    hold->emit(ENUM_RESET, nullptr);
    return;
  }
  if (!item) return;
  BaseObject* e = static_cast<BaseObject*>(item);
  // A new element of a subclass that keeps the members' elements comes with the one member
  // that brought it (moveMember leaves that one out).
  if (code == ENUM_ADDED && members && !ownMemberElements) {
    count(e->getId(), +1);
  } else if (code == ENUM_ADDED && members) {
    // Members that relate to the new element belong to it when it is the first to hold them.
    for (BaseObject* m = members->next(nullptr); m; m = members->next(m)) {
      if (!relationA->holds(m, e->getId())) continue;
      // Relating to the new element is not enough: if an earlier one in the source also holds the
      // member, elementOf still gives that one and nothing moves.
      uint32_t now = elementOf(m);
      uint32_t* recorded = memberElement.get(m->getId());
      if (recorded && *recorded == now) continue;
      if (recorded) count(*recorded, -1);
      memberElement[m->getId()] = now;
      count(now, +1);
    }
  } else if (code == ENUM_REMOVED) {
    // Its members belong to no element until it comes back or they change.
    counts.erase(e->getId());
    // With its members set to no element, their later removal or move takes nothing off a count
    // that is already gone.
    for (auto& m : memberElement)
      if (m.value == e->getId()) m.value = 0xFFFFFFFFu;
  }
  hold->emit(code, item);
}

// Puts one more reference step in front of both relations, so that counting and choosing go the
// same way. Existing counts are not renewed here; setMembers or a reset does that.
void CountingEnum::addHop(uint32_t offset, IEnum* targets) {
  relationA = newReferenceRelation(offset, targets, relationA);
  relationB = newReferenceRelation(offset, targets, relationB);
}

// Changes the counted list and counts again. Listeners get no event, so whoever calls this on a
// list already shown has to see to its refresh.
void CountingEnum::setMembers(IEnum* m) {
  memberSubscription = nullptr;
  members = m;
  if (ownMemberSubscription) memberSubscription = subscribeTo(m, this, &CountingEnum::onMemberEvent);
  rebuild();
}

// From here on rebuild still counts the members but no longer records their elements; the subclass
// reports moves through moveMember instead. The counts made so far stay.
void CountingEnum::takeMemberElementsFromSubclass() {
  ownMemberElements = false;
  memberElement.clear();
}

// Carries a member from one element to another; 0xFFFFFFFF on either side stands for no element.
// Both counts and both announcements are handled here unless the new element has just been added.
void CountingEnum::moveMember(uint32_t before, uint32_t now, bool nowIsNew) {
  if (before == now) return;
  Ptr<IEnum> self(this);
  Ptr<callback_list<>> hold(listeners);
  if (before != 0xFFFFFFFFu) {
    count(before, -1);
    if (BaseObject* el = source->find(before)) hold->emit(ENUM_CHANGED, el);
  }
  // The source's added event counts the member of a new element, so raising the count here as well
  // would give 2 for one member.
  if (nowIsNew) return;
  count(now, +1);
  if (BaseObject* el = source->find(now)) hold->emit(ENUM_CHANGED, el);
}

// Ends the subscription made by the constructor, and the flag keeps setMembers from making
// another, so an event is not handled twice.
void CountingEnum::takeMemberEventsFromSubclass() {
  ownMemberSubscription = false;
  memberSubscription = nullptr;
}

// Relation A does the counting, while relation B supplies the condition that chosenCondition hands
// out; both are set for the same element.
void CountingEnum::choose(uint32_t elementId) {
  chosenA = relationA->conditionFor(elementId);
  chosenB = relationB->conditionFor(elementId);
}

ICondition* CountingEnum::chosenCondition() { return chosenB; }

CountingEnum* newCountingEnum(IEnum* members, IEnum* source, ObjectRelation* relationA, ObjectRelation* relationB) {
  return new CountingEnum(members, source, relationA, relationB);
}

// With listMember the field at the offset is a list that may contain the element's id; otherwise
// it is a single id that has to equal it.
CountingEnum* newCountingEnumAt(IEnum* members, uint32_t offset, IEnum* source, bool listMember) {
  if (listMember) return new CountingEnum(members, source, newListContainsRelation(offset), newListContainsRelation(offset));
  return new CountingEnum(members, source, newFieldEqualsRelation(offset), newFieldEqualsRelation(offset));
}

Ptr<CountingEnum> newCountingEnumThrough(IEnum* members, uint32_t hopOffset, IEnum* hopTargets, uint32_t offset,
                                         IEnum* source, bool listMember) {
  // Starting without members avoids a count by the direct relation. The hop has to be in place
  // before setMembers, whose rebuild then counts through it.
  Ptr<CountingEnum> e(newCountingEnumAt(nullptr, offset, source, listMember));
  e->addHop(hopOffset, hopTargets);
  e->setMembers(members);
  return e;
}

// ---- fixed choices -------------------------------------------------------------------------------

HICON (*ResourcePictures::icon)(uint32_t) = nullptr;
// Null until the program sets it; choice items then simply have no image.
IImage* (*ResourcePictures::image)(uint32_t) = nullptr;

namespace {
// A picture of 0xFFFFFFFF means that the item has none; other numbers are passed to the hooks,
// provided these are set.
class ChoiceItem : public BaseObject {
public:
  ChoiceItem(uint32_t value, const char* name, uint32_t picture) : BaseObject((int32_t)value, name), picture(picture) {}
  HICON getIcon() override {
    return picture != 0xFFFFFFFFu && ResourcePictures::icon ? ResourcePictures::icon(picture) : nullptr;
  }
  IImage* getImage() override {
    return picture != 0xFFFFFFFFu && ResourcePictures::image ? ResourcePictures::image(picture) : nullptr;
  }
  uint32_t picture;
};

class FixedChoiceEnum : public TypedCollection<BaseObject> {
public:
  // Both tables mark their own end: names with a null pointer and items with a row whose picture
  // is 0. A row that has no picture must therefore use 0xFFFFFFFF, or it would cut the list short.
  FixedChoiceEnum(const char* const* names, const ChoiceRow* items) : names(names) {
    uint32_t count = 0;
    while (names[count]) ++count;
    for (const ChoiceRow* r = items; r->picture != 0; ++r) {
      // With the names "off" and "on", value 1 gives "on", value 7 gives an empty name and
      // 0xFFFFFFFF gives "all".
      const char* n = r->value == 0xFFFFFFFFu ? "all" : r->value < count ? names[r->value] : "";
      ChoiceItem* item = new ChoiceItem(r->value, n, r->picture);
      // insert refuses a repeated value and takes no reference then; this one makes sure that the
      // refused item is freed.
      Ptr<ChoiceItem> hold(item);
      insert(item);
    }
  }
  const char* const* names;
};
}  // namespace

// Keeps one enumeration for each names table, known by its address and not by its contents. The
// items are read on the first call only; later calls with the same names return the first result.
IEnum* getFixedChoiceEnum(const char* const* names, const ChoiceRow* items) {
  static map<const void*, Ptr<IEnum>> kept;
  Ptr<IEnum>* e = kept.get(static_cast<const void*>(names));
  if (e) return *e;
  IEnum* made = new FixedChoiceEnum(names, items);
  kept.insert(static_cast<const void*>(names), Ptr<IEnum>(made));
  return made;
}

// ---- tree-shaped proxies ---------------------------------------------------------------------------

HICON (*MibNodePictures::icon)(BaseObject*) = nullptr;
IImage* (*MibNodePictures::image)(BaseObject*) = nullptr;

namespace {
// Makes a tree of a flat source by reading each item's parent id at a fixed offset, so the items
// have to be of a type with a u32 there.
class ParentFieldEnum : public EnumProxy {
public:
  ParentFieldEnum(IEnum* source, uint32_t offset) : EnumProxy(source), offset(offset) {}
  uint32_t parentId(BaseObject* item) override { return u32At(item, offset); }

private:
  uint32_t offset;
};

class FirstOfListParentEnum : public EnumProxy {
public:
  FirstOfListParentEnum(IEnum* source, uint32_t offset) : EnumProxy(source), offset(offset) {}
  uint32_t parentId(BaseObject* item) override {
    const vector<uint32_t>& v = u32VectorAt(item, offset);
    // A list of 7 and 9 gives parent 7; an empty list makes the item a root.
    return v.empty() ? 0xFFFFFFFFu : v[0];
  }

private:
  uint32_t offset;
};

// Finds the parent field by its property name on each call, so items of different types may keep
// it at different places. An item without an interface or without that property has no parent.
class MibNodeTreeEnum : public EnumProxy {
public:
  explicit MibNodeTreeEnum(IEnum* source) : EnumProxy(source) {}
  uint32_t parentId(BaseObject* item) override {
    ObjectInterface* i = item->getInterface();
    ObjectProperty* p = i ? i->findProperty("parentID") : nullptr;
    return p ? *static_cast<const uint32_t*>(p->member(item)) : 0xFFFFFFFFu;
  }
  // Without a hook there is no icon at all; the source is not asked instead.
  HICON itemIcon(BaseObject* item) override { return MibNodePictures::icon ? MibNodePictures::icon(item) : nullptr; }
  IImage* itemImage(BaseObject* item) override { return MibNodePictures::image ? MibNodePictures::image(item) : nullptr; }
};

// Chooses between two icons by one byte of the item, any nonzero value counting as set. The icon
// handles are only passed on and are not destroyed here.
class TwoIconEnum : public EnumProxy {
public:
  TwoIconEnum(IEnum* source, uint32_t flagOffset, HICON set, HICON clear)
      : EnumProxy(source), flagOffset(flagOffset), set(set), clear(clear) {}
  HICON itemIcon(BaseObject* item) override {
    return *(reinterpret_cast<const uint8_t*>(item) + flagOffset) ? set : clear;
  }

private:
  uint32_t flagOffset;
  HICON set, clear;
};
}  // namespace

IEnum* withParentField(IEnum* source, uint32_t offset) { return new ParentFieldEnum(source, offset); }
IEnum* newFirstOfListParentEnum(IEnum* source, uint32_t offset) { return new FirstOfListParentEnum(source, offset); }
IEnum* newMibNodeTreeEnum(IEnum* source) { return new MibNodeTreeEnum(source); }
IEnum* newTwoIconEnum(IEnum* source, uint32_t flagOffset, HICON set, HICON clear) {
  return new TwoIconEnum(source, flagOffset, set, clear);
}

// ---- ObjectArray ----------------------------------------------------------------------------------

ObjectArray::ObjectArray(BaseObject* object) { objects.push_back(Ptr<BaseObject>(object)); }
// Each object is held by a reference of its own, in the order given and with repeats kept.
ObjectArray::ObjectArray(const vector<BaseObject*>& list) {
  for (BaseObject* o : list) objects.push_back(Ptr<BaseObject>(o));
}
