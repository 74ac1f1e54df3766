/*
 * Supplies the item answers an enumeration gives by default, with an empty, zero, false or null
 * result for a null item, and builds enumerations from static tables. The table getters end in
 * cached(), which looks the table's address up in base->arrayEnums and builds only on a miss, so
 * base must exist before they are called. Single entries pass through one more list first, because
 * their tables are allocated on demand.
 */
#include "model/enum.h"
#include "base/diag.h"
#include "base/globals.h"
#include "base/macvendors.h"

// ---- IEnum ---------------------------------------------------------------------------------

string IEnum::itemName(BaseObject* item) { return item ? item->name : string(); }
void IEnum::itemFlags(BaseObject* item, vector<Ptr<IMark>>& list) {
  if (item) item->getFlags(list);
}
HICON IEnum::itemIcon(BaseObject* item) { return item ? item->getIcon() : nullptr; }
IImage* IEnum::itemImage(BaseObject* item) { return item ? item->getImage() : nullptr; }
uint32_t IEnum::itemTextColor(BaseObject* item) { return item ? item->getTextColor() : 0; }
bool IEnum::itemEnabled(BaseObject* item) { return item ? item->isEnabled() : false; }
bool IEnum::itemMark(BaseObject* item) { return item ? item->getMark() : false; }

string IEnum::nameOf(IEnum* enumeration, uint32_t id) {
  if (!enumeration) return string();
  BaseObject* item = enumeration->find(id);
  return item ? enumeration->itemName(item) : string();
}

// ---- ArrayEnum -----------------------------------------------------------------------------

void ArrayEnum::add(uint32_t id, const char* name) {
  BaseObject* item = new BaseObject((int32_t)id, name);
  item->addRef();
  objs.insertUnique(item);
}

ArrayEnum::ArrayEnum(const MapEntry* a) {
  for (uint32_t i = 0; a[i].name; ++i) {
    ZELK_ASSERT_TEXT(!objs.find(a[i].id), "!objs.get(a[i].id)");
    add(a[i].id, a[i].name);
  }
}

ArrayEnum::ArrayEnum(const char* const* names) {
  // The id is the index, so a skipped name leaves a gap: {"a", "", "c"} gives ids 0 and 2.
  for (uint32_t i = 0; names[i]; ++i)
    if (names[i][0]) add(i, names[i]);
}

ArrayEnum::~ArrayEnum() {
  while (BaseObject* item = objs.first()) {
    // Unlinked before the release, which may delete the item. The release pairs with the addRef in
    // add.
    objs.unlink(item);
    item->release();
  }
}

// ---- caches --------------------------------------------------------------------------------

namespace {
ArrayEnum* cached(const void* key, ArrayEnum* (*make)(const void*)) {
  ZELK_ASSERT(base);
  auto it = base->arrayEnums.find(key);
  if (it != base->arrayEnums.end()) return static_cast<ArrayEnum*>(it->value.get());
  ArrayEnum* e = make(key);
  // The Ptr takes the cache's reference, so the raw pointer returned stays valid as long as this
  // entry does.
  base->arrayEnums.insert(key, Ptr<IBase>(e));
  return e;
}

// The two-row tables made for single entries. They outlive any BaseGlobals (their names
// are not copied), so they stay reachable from here.
struct SingleTable {
  MapEntry rows[2];
  SingleTable* next;
};
SingleTable* singleTables = nullptr;
}  // namespace

IEnum* getArrayEnum(const MapEntry* table) {
  return cached(table, [](const void* t) { return new ArrayEnum(static_cast<const MapEntry*>(t)); });
}

IEnum* getNamesEnum(const char* const* names) {
  return cached(names, [](const void* t) { return new ArrayEnum(static_cast<const char* const*>(t)); });
}

IEnum* getSingleEnum(const char* name, uint32_t id) {
  ZELK_ASSERT(base);
  for (uint32_t i = 0; i < base->singleEnums.size(); ++i) {
    const MapEntry* row = static_cast<const MapEntry*>(base->singleEnums[i].table);
    // Compares the name's address, not its characters: equal text at another address gets its own
    // table and enumeration.
    if (row->name == name && row->id == id) return static_cast<ArrayEnum*>(base->singleEnums[i].enumeration.get());
  }
  // The null name in the second row ends the ArrayEnum constructor's walk. The address of rows
  // becomes the key in cached(), so the table must stay allocated.
  SingleTable* t = new SingleTable{{{id, name}, {0, nullptr}}, singleTables};
  singleTables = t;
  IEnum* e = getArrayEnum(t->rows);
  SingleEnumEntry entry;
  entry.table = t->rows;
  entry.enumeration = e;
  base->singleEnums.push_back(entry);
  return e;
}

IEnum* getMacVendorEnum() { return getArrayEnum(macVendorTable); }

BaseObject* findByName(IEnum* collection, strview name, uint32_t exceptId) {
  if (!collection) return nullptr;
  // Compares the item's own name, not itemName, so display text supplied by an override is not
  // searched.
  for (BaseObject* item = collection->next(nullptr); item; item = collection->next(item))
    if (strview(item->name) == name && item->getId() != exceptId) return item;
  return nullptr;
}

// ---- sorts ---------------------------------------------------------------------------------

void sortIdsByName(uint32_t* first, uint32_t* last, IEnum* enumeration) {
  shellSortIds(first, last, [enumeration](uint32_t a, uint32_t b) {
    string x = IEnum::nameOf(enumeration, a), y = IEnum::nameOf(enumeration, b);
    // True means that a belongs after b, which makes the order ascending. An id without an item
    // counts as an empty name.
    return string::compareBytes(x.data(), x.length(), y.data(), y.length()) > 0;
  });
}
