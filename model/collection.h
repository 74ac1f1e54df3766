// Object collections and the live views over them. Every list of objects is an IEnum: the
// owning ObjectCollection (and its typed form), and views that present one or two
// enumerations differently without copying their objects: filtered, joined, with an extra
// entry, switchable, the distinct values of a field, resolved through references, indexed
// by name, counted, fixed choices, and proxies that give a flat list a tree shape.
//
//   Ptr<TypedCollection<Tool>> tools = new TypedCollection<Tool>;
//   tools->add(new Tool);                                  // numbered 1, announced as 0
//   Ptr<IEnum> enabled = filterEnum(tools, fieldEquals(offsetOfEnabled, 1));
//   Ptr<IBase> sub = enabled->subscribe([](uint32_t code, void* item) { ... });
//   for (BaseObject* t = enabled->next(nullptr); t; t = enabled->next(t)) ...
//
// Changes are announced synchronously, while the call that made them runs, with the codes
// 0 added, 1 changed, 2 removed (while the object is still in the collection) and 3 reset
// (no object). Views hold their sources counted and follow them live; releasing a view
// drops its subscriptions first. Objects handed out by find and next carry no reference.
// GUI thread only.
#pragma once
#include "base/callback_list.h"
#include "base/hash_map.h"
#include "base/map.h"
#include "base/pointer_index.h"
#include "base/vector.h"
#include "model/enum.h"
#include "model/objectinterface.h"
#include <cstdint>

class ICondition;
class ObjectRelation;
class CacheBase;

// Change codes of enumerations.
enum EnumChange : uint32_t { ENUM_ADDED = 0, ENUM_CHANGED = 1, ENUM_REMOVED = 2, ENUM_RESET = 3 };

// The collection that owns its elements: an id tree (unsigned ids), and for ordered
// collections the server's order as a ring of the elements' order hooks (placed by the
// mirrors).
class ObjectCollection : public IEnum {
public:
  explicit ObjectCollection(bool ordered = false);
  // clear, then empties the order ring and drops the listeners.
  ~ObjectCollection() override;

  BaseObject* find(uint32_t id) override;
  // Ring order when ordered, else ascending id.
  BaseObject* next(BaseObject* item) override;
  virtual BaseObject* prev(BaseObject* item);
  // Null for an empty callback.
  IBase* subscribe(const EnumCallback& callback) override;

  // Takes a reference and inserts into the id tree; the caller announces it. An element
  // whose id is taken already is not inserted (false).
  bool insert(BaseObject* element);
  // Takes an element out of the id tree (and the id index) without releasing it; the
  // caller drops the reference.
  void unlinkElement(BaseObject* element);
  // Keeps an index of the elements by id beside the tree from now on, so that find is one
  // hash look-up instead of a walk down the tree: for the large lists that are searched by
  // id for every change (the mirrors). The tree still gives the id order.
  void indexIds();
  // Removes every element from the lowest id up: each gets id -1 and loses the
  // collection's reference. Nothing is announced.
  void clear();
  // debugText of the element with the id, or "*%u".
  string describe(uint32_t id);
  // The collection and one line per element to cout.
  void dump();
  // Announces a change to the listeners.
  void emit(uint32_t code, BaseObject* element);
  uint32_t size() const { return byId.size(); }
  // find without the virtual call.
  BaseObject* findById(uint32_t id) {
    return indexed ? idIndex.get(id) : byId.find(id);
  }

  // Links an element (an OrderedObject of this collection) into the order ring before
  // `before` (at the end for null); a linked element moves.
  void placeInOrder(OrderedObject* element, OrderedObject* before);

  Ptr<callback_list<>> listeners;
  // The elements in id order. Elements leave it through unlinkElement, which keeps the id
  // index right.
  ObjectIdTree byId;
  list_node inOrder;

private:
  // The id of an element as the index reads it (the tree's key).
  struct IdOf {
    uint32_t operator()(const BaseObject& o) const { return (uint32_t)o.id; }
  };
  bool indexed = false;
  pointer_index<BaseObject, IdOf> idIndex;
};

// A collection of one model class T, named after T's type.
template <class T>
class TypedCollection : public ObjectCollection {
public:
  explicit TypedCollection(bool ordered = false) : ObjectCollection(ordered) {
    if (ObjectInterface* i = T::typeInterface()) name = i->name;
  }
  // An element with id -1 is numbered one above the highest id (1 when empty); inserted,
  // then announced as added. An element whose id is taken already is not added (false).
  bool add(T* element) {
    Ptr<T> hold(element);
    if (element->id == -1) {
      BaseObject* last = byId.last();
      element->id = last ? (int32_t)(last->getId() + 1) : 1;
    }
    if (!insert(element)) return false;
    emit(ENUM_ADDED, element);
    return true;
  }
  // Announced as removed while still present, then taken out: id -1, reference dropped.
  void remove(uint32_t id) { removeElement(id); }
  // clear, then announced as reset.
  void reset() {
    clear();
    emit(ENUM_RESET, nullptr);
  }
  T* get(uint32_t id) { return static_cast<T*>(find(id)); }

private:
  void removeElement(uint32_t id);
};

// A proxy over a counted source: every enumeration operation goes to the source;
// queryInterface(20) answers the proxy, other ids the source.
class EnumProxy : public IEnum {
public:
  explicit EnumProxy(IEnum* source);
  ~EnumProxy() override;
  void* queryInterface(int id) override;
  BaseObject* find(uint32_t id) override { return source->find(id); }
  string itemName(BaseObject* item) override { return source->itemName(item); }
  BaseObject* next(BaseObject* item) override { return source->next(item); }
  uint32_t parentId(BaseObject* item) override { return source->parentId(item); }
  void itemFlags(BaseObject* item, vector<Ptr<IMark>>& list) override { source->itemFlags(item, list); }
  HICON itemIcon(BaseObject* item) override { return source->itemIcon(item); }
  IImage* itemImage(BaseObject* item) override { return source->itemImage(item); }
  uint32_t itemTextColor(BaseObject* item) override { return source->itemTextColor(item); }
  bool itemEnabled(BaseObject* item) override { return source->itemEnabled(item); }
  bool itemMark(BaseObject* item) override { return source->itemMark(item); }
  IBase* subscribe(const EnumCallback& callback) override { return source->subscribe(callback); }

  IEnum* getSource() const { return source; }

protected:
  Ptr<IEnum> source;
};

// ---- views ----------------------------------------------------------------------------------

// The elements of the source that satisfy the condition; a null condition gives the source.
IEnum* filterEnum(IEnum* source, ICondition* condition);
// The elements of two enumerations, the first's before the second's.
IEnum* joinEnums(IEnum* first, IEnum* second);
// One pseudo entry (id, name) before the source's elements.
IEnum* withExtraEntry(IEnum* source, uint32_t id, const char* name);

// A proxy whose source can be replaced (the empty enumeration at first); replacing it
// announces 3, and every event of the current source is announced unchanged.
class SwitchableEnum : public EnumProxy {
public:
  SwitchableEnum();
  ~SwitchableEnum() override;
  IBase* subscribe(const EnumCallback& callback) override;
  void setSource(IEnum* newSource);

private:
  void onSourceEvent(uint32_t code, void* item);
  Ptr<callback_list<>> listeners;
  Ptr<IBase> subscription;
};

// The distinct values of a u32 member of the source's elements, each an item (id = the
// value, name = the text at nameOffset of an element carrying it) with the number of
// elements carrying it. One shared view per (source, idOffset, nameOffset).
IEnum* otherIdEnum(IEnum* source, uint32_t idOffset, uint32_t nameOffset);
// The uses of an item of an otherIdEnum.
uint32_t otherIdUses(BaseObject* item);
// The process-wide cache of the otherIdEnum views (made on first use); releaseOtherIdCache
// drops it at exit.
CacheBase* otherIdCache();
void releaseOtherIdCache();

// A proxy whose find resolves an id through reference members: for each hop, the id is
// looked up in the hop's enumeration and replaced by the u32 at the hop's offset of the
// object found.
class ReferenceChainEnum : public EnumProxy {
public:
  explicit ReferenceChainEnum(IEnum* source);
  ~ReferenceChainEnum() override;
  void addHop(uint32_t offset, IEnum* targets);
  BaseObject* find(uint32_t id) override;
  void* queryInterface(int id) override { return id == IID_ENUM ? this : nullptr; }

private:
  struct Hop {
    uint32_t offset;
    Ptr<IEnum> targets;
  };
  vector<Hop> hops;
};

// A proxy that keeps the display name of every element indexed by id; a change event
// that leaves the name as it was is not announced.
class NameIndexedEnum : public EnumProxy {
public:
  explicit NameIndexedEnum(IEnum* source);
  ~NameIndexedEnum() override;
  IBase* subscribe(const EnumCallback& callback) override;
  // The stored name of an id (empty when none).
  string indexedName(uint32_t id);

private:
  void onSourceEvent(uint32_t code, void* item);
  map<uint32_t, string> names;
  Ptr<callback_list<>> listeners;
  Ptr<IBase> subscription;
};

// The source's elements, each annotated with the number of members (elements of a second
// enumeration) related to it: relation A finds the element of a member, relation B
// filters the members by a chosen element.
class CountingEnum : public EnumProxy {
public:
  CountingEnum(IEnum* members, IEnum* source, ObjectRelation* relationA, ObjectRelation* relationB);
  ~CountingEnum() override;
  IBase* subscribe(const EnumCallback& callback) override;
  // The source's name, " -- " and the count when it is not 0.
  string itemName(BaseObject* item) override;
  // RGB(200, 200, 200) when the count is 0.
  uint32_t itemTextColor(BaseObject* item) override;

  // Both relations follow one more reference member.
  virtual void addHop(uint32_t offset, IEnum* targets);
  // Replaces the members, re-subscribes and rebuilds.
  virtual void setMembers(IEnum* members);
  // Makes and keeps relation A's and B's conditions for the element.
  virtual void choose(uint32_t elementId);
  // Relation B's kept condition (null before choose).
  virtual ICondition* chosenCondition();

  uint32_t countOf(uint32_t elementId);

protected:
  // For a subclass whose source follows the members already: from now on the members'
  // events come only through onMemberEvent, called by the subclass, and not through a
  // subscription of this enumeration's own (setMembers makes none either).
  void takeMemberEventsFromSubclass();
  void onMemberEvent(uint32_t code, void* item);
  // For a subclass that knows each member's element itself (a source that follows the
  // members' values and brings each new element with the one member that carries it): from
  // now on no member's element is recorded here, and the subclass tells each member's move
  // through moveMember instead of onMemberEvent (the reset still goes to onMemberEvent).
  void takeMemberElementsFromSubclass();
  // A member counted under `before` (-1: none) counts under `now` (-1: none) from now on:
  // each count follows and is announced as a change of its element, as onMemberEvent does;
  // a new element (nowIsNew) was counted with its member and announced as added already.
  void moveMember(uint32_t before, uint32_t now, bool nowIsNew);

private:
  uint32_t elementOf(BaseObject* member);
  void rebuild();
  void count(uint32_t element, int delta);
  void onSourceEvent(uint32_t code, void* item);

  Ptr<IEnum> members;
  Ptr<IBase> memberSubscription;
  Ptr<ObjectRelation> relationA, relationB;
  Ptr<ICondition> chosenA, chosenB;
  // The element each member was counted under, by member id; the count of each element.
  hash_map<uint32_t, uint32_t> memberElement;
  hash_map<uint32_t, uint32_t> counts;
  // The ids a member relates to, as relation A lists them (reused from member to member).
  vector<uint32_t> related;
  Ptr<callback_list<>> listeners;
  Ptr<IBase> sourceSubscription;
  bool ownMemberSubscription = true;
  bool ownMemberElements = true;
};
CountingEnum* newCountingEnum(IEnum* members, IEnum* source, ObjectRelation* relationA, ObjectRelation* relationB);
// Relations "u32 at offset equals the id" (or, with listMember, "u32 vector at offset
// contains the id").
CountingEnum* newCountingEnumAt(IEnum* members, uint32_t offset, IEnum* source, bool listMember);
// The same one hop away: each member's object at hopOffset (a u32 id) in hopTargets holds
// the u32 (or u32 vector) at offset. The members are set after the hop, so that none is
// counted as if it were the hop's object.
Ptr<CountingEnum> newCountingEnumThrough(IEnum* members, uint32_t hopOffset, IEnum* hopTargets, uint32_t offset,
                                         IEnum* source, bool listMember);

// Fixed choices with pictures: one item per row {value, picture resource id} of a table
// that ends with a row whose resource id is 0; the item's id is the value and its name the
// name array's entry at the value ("all" for the value -1, which sorts last); its icon and
// picture are the resource's (none for the resource id -1). One enumeration per name
// array for the life of the process.
struct ChoiceRow {
  uint32_t value;
  uint32_t picture;
};
IEnum* getFixedChoiceEnum(const char* const* names, const ChoiceRow* items);
// The program's pictures by resource id, installed by the GUI toolkit (null until then).
struct ResourcePictures {
  static HICON (*icon)(uint32_t resourceId);
  static IImage* (*image)(uint32_t resourceId);
};

// Proxies that give a flat list a tree: the parent is the u32 at offset; or the first id
// of the u32 vector at offset (-1 for an empty vector).
IEnum* withParentField(IEnum* source, uint32_t offset);
IEnum* newFirstOfListParentEnum(IEnum* source, uint32_t offset);
// MIB nodes as a tree: the parent is the node's "parentID"; icon and picture by the node's
// kind and access, through the charts' pickers (installed by them; none until then).
IEnum* newMibNodeTreeEnum(IEnum* source);
struct MibNodePictures {
  static HICON (*icon)(BaseObject* node);
  static IImage* (*image)(BaseObject* node);
};
// A proxy whose item icon is `set` when the byte at flagOffset is non-zero, else `clear`.
IEnum* newTwoIconEnum(IEnum* source, uint32_t flagOffset, HICON set, HICON clear);

// The one empty enumeration (find, next and subscribe give null); no reference added.
IEnum* emptyEnum();
// e itself, or the empty enumeration when there is none (a choice whose source is missing).
inline IEnum* orEmpty(IEnum* e) { return e ? e : emptyEnum(); }

// The objects edited together by one property window.
class ObjectArray : public IBase {
public:
  explicit ObjectArray(BaseObject* object);
  explicit ObjectArray(const vector<BaseObject*>& objects);
  bool isMultiple() const { return objects.size() > 1; }
  list<Ptr<BaseObject>> objects;
};

// ---- inline parts ----------------------------------------------------------------------------

template <class T>
void TypedCollection<T>::removeElement(uint32_t id) {
  BaseObject* e = find(id);
  if (!e) return;
  Ptr<BaseObject> hold(e);
  emit(ENUM_REMOVED, e);
  if (byId.find(id) != e) return;  // a listener took it out already
  unlinkElement(e);
  if (ordered) static_cast<OrderedObject*>(e)->orderHook()->unlink();
  e->id = -1;
  e->release();
}
