// The one interface through which the client walks any list of objects (IEnum), the fixed
// enumeration of a static table (ArrayEnum), the caches that build each table's
// enumeration once, and the sort of ids by their names.
//
//   static const MapEntry UNITS[] = {{0, "bps"}, {1, "pps"}, {0, nullptr}};
//   IEnum* units = getArrayEnum(UNITS);          // built once, held by the cache
//   for (BaseObject* u = units->next(nullptr); u; u = units->next(u)) ...
//   string name = IEnum::nameOf(units, 1);       // "pps"
//
// Items are BaseObjects handed out without a reference, valid while the enumeration holds
// them. Object collections and their views (the object model) implement the same interface.
#pragma once
#include "base/enum.h"
#include "base/function.h"
#include "model/baseobject.h"

// A change callback of an enumeration: (code, item) with 0 added, 1 changed, 2 removed,
// 3 reset or loaded (item null).
typedef function<void(uint32_t, void*)> EnumCallback;

// The interface id that every enumeration answers with itself (IBase::queryInterface).
const int IID_ENUM = 20;

class IEnum : public ObjectList {
public:
  // An "Object List" with an empty name and type, not ordered.
  IEnum() {}
  // Id 20 answers the enumeration itself.
  void* queryInterface(int id) override { return id == IID_ENUM ? this : nullptr; }

  // The item with that id, or null.
  virtual BaseObject* find(uint32_t id) = 0;
  // The item's display text: by default its name.
  virtual string itemName(BaseObject* item);
  // The item after the given one; null gives the first, and the last gives null.
  virtual BaseObject* next(BaseObject* item) { return nullptr; }
  // The id of the item's parent for nested menus; 0xFFFFFFFF (none) by default.
  virtual uint32_t parentId(BaseObject* item) { return 0xFFFFFFFFu; }
  // The rest answer from the item itself by default.
  virtual void itemFlags(BaseObject* item, vector<Ptr<IMark>>& list);
  virtual HICON itemIcon(BaseObject* item);
  virtual IImage* itemImage(BaseObject* item);
  virtual uint32_t itemTextColor(BaseObject* item);
  virtual bool itemEnabled(BaseObject* item);
  virtual bool itemMark(BaseObject* item);
  // Attaches a change callback; releasing the returned handle detaches it. Null when the
  // enumeration never changes.
  virtual IBase* subscribe(const EnumCallback& callback) = 0;

  // itemName of the item with that id; empty when there is none.
  static string nameOf(IEnum* enumeration, uint32_t id);
};

// The fixed enumeration of a static table: one plain BaseObject per row, in id order.
class ArrayEnum : public IEnum {
public:
  // Rows up to the one with a null name; a repeated id is a programming error (assertion).
  explicit ArrayEnum(const MapEntry* a);
  // Names up to a null pointer, with id = index; empty names are skipped.
  explicit ArrayEnum(const char* const* names);
  ~ArrayEnum() override;

  BaseObject* find(uint32_t id) override { return objs.find(id); }
  BaseObject* next(BaseObject* item) override { return objs.next(item); }
  // An ArrayEnum never changes.
  IBase* subscribe(const EnumCallback& callback) override { return nullptr; }

private:
  void add(uint32_t id, const char* name);
  ObjectIdTree objs;
};

// The enumeration of a static table (its address is the key), built on first use and held
// by BaseGlobals until it is destroyed; no reference is added.
IEnum* getArrayEnum(const MapEntry* table);
IEnum* getNamesEnum(const char* const* names);
// The enumeration of the one item {id, name}, cached by the name's address and the id.
IEnum* getSingleEnum(const char* name, uint32_t id);
// The MAC vendors of the IEEE registry, by their 24-bit prefix.
IEnum* getMacVendorEnum();

// The first item (in walk order) whose name is exactly the text and whose id is not
// exceptId; null when none.
BaseObject* findByName(IEnum* collection, strview name, uint32_t exceptId);

// Sorts ids so that their names (IEnum::nameOf) ascend in byte order; not stable.
void sortIdsByName(uint32_t* first, uint32_t* last, IEnum* enumeration);
