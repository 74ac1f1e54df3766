// The base object, the ordered object and the object list, with the three core types.
#include "model/baseobject.h"
#include "base/format.h"
#include "base/ostream.h"
#include "message/vocabulary.h"
#include "model/mark.h"
#include "model/objectinterface.h"
#include "model/objecttype.h"
#include "model/syscolor.h"
#include <cinttypes>

// Id -1 reads as 4294967295 through getId, so an unnumbered object sorts after the numbered ones.
// A shadow word of 0 means no shadow and not stale.
BaseObject::BaseObject() : id(-1), shadow(0) {}
BaseObject::BaseObject(const char* n) : id(-1), name(n ? n : ""), shadow(0) {}
BaseObject::BaseObject(int32_t i, const char* n) : id(i), name(n ? n : ""), shadow(0) {}
// The hook is built fresh, since copied links would make the copy look like a tree member, and the
// shadow is not shared, since each destructor deletes its own.
BaseObject::BaseObject(const BaseObject& other) : IBase(), ObjectIdHook(), id(other.id), name(other.name), shadow(0) {}

BaseObject::~BaseObject() {
  // A word of 1 is the stale mark without an object, so only larger values hold something to
  // delete; getShadow strips the mark from the pointer first.
  if (shadow > 1) delete getShadow();
  shadow = 0;
  if (inTree()) tree_node::remove(idHook());
}

BaseObject& BaseObject::operator=(const BaseObject& other) {
  if (this != &other) {
    id = other.id;
    name = other.name;
  }
  return *this;
}

string BaseObject::debugText() {
  string shown = name;
  // The cut comes before the line breaks are replaced, so the shown name can exceed 30 bytes: 30
  // newlines become 60 characters plus the dots.
  if (shown.length() > 30) {
    shown.resize(30);
    shown.append("...");
  }
  // The pair goes first; otherwise the second replacement would take its newline and leave the
  // carriage return behind.
  shown.replaceAll("\r\n", "\\n");
  shown.replaceAll("\n", "\\n");
  ObjectInterface* i = getInterface();
  return formatString("%s-0x%" PRIxPTR "-%s(%u)", i ? i->name.c_str() : "", (uintptr_t)this, shown.c_str(), (uint32_t)id);
}

void BaseObject::putFields(nv::message& msg, uint32_t mask) {
  // The virtual getInterface picks the fields of the object's real type; with no interface nothing
  // is written.
  if (ObjectInterface* i = getInterface()) i->putFields(this, msg, mask);
}

void BaseObject::getFields(const nv::message& msg, uint32_t mask) {
  if (ObjectInterface* i = getInterface()) i->getFields(this, msg, mask);
}

void BaseObject::getFlags(vector<Ptr<IMark>>& list) {
  // isEnabled is virtual and also picks the colour in getTextColor, so a type that overrides it
  // changes both.
  if (!isEnabled()) list.push_back(Ptr<IMark>(disabledFlag()));
}

uint32_t BaseObject::getTextColor() { return sysColor(isEnabled() ? SYSCOLOR_WINDOWTEXT : SYSCOLOR_GRAYTEXT); }

ObjectInterface* BaseObject::getInterface() { return typeInterface(); }

string objectLogPrefix(BaseObject* object) { return object->debugText() + ": "; }

string objectErrorText(BaseObject* object, const char* text) {
  return "ERROR: " + object->debugText() + ": " + (text ? text : "");
}

ostream& operator<<(ostream& out, BaseObject* object) {
  if (!object) return out << "NULL";
  if (ObjectInterface* i = object->getInterface()) i->dumpDiff(object, out);
  return out;
}

// The root type: no name, no type id, not registered.
struct NoParentType {
  static ObjectInterface* typeInterface() { return nullptr; }
};
#define ROOT_FIELDS(F)                                                                   \
  F(Int, "sys-id", id, nv::STD_ID, KIND_DEFAULT, nullptr, FIELD_USER, -1)               \
  F(String, "sys-name", name, nv::STD_NAME, KIND_DEFAULT, nullptr, FIELD_USER, "")
ObjectInterface* BaseObject::typeInterface() {
  // Built on the first call and kept for the rest of the run. makeTypeInterface is given the
  // address of global, which is what later calls test and return.
  static ObjectInterface* global = nullptr;
  if (!global) {
    typedef BaseObject Self;
    ObjectInterface* i = makeTypeInterface(&global, &createObject<BaseObject>, NoParentType::typeInterface(),
                                           0xFFFFFFFF, nullptr);
    ROOT_FIELDS(ZELK_ADD_FIELD)
  }
  return global;
}

// ---- OrderedObject ----------------------------------------------------------------------

OrderedObject::OrderedObject() : nextId(-1) {}
// The copy keeps nextId but joins no ring; its place has to be given by whoever links it.
OrderedObject::OrderedObject(const OrderedObject& other) : BaseObject(other), ObjectOrderHook(), nextId(other.nextId) {}
OrderedObject::~OrderedObject() { orderHook()->unlink(); }
OrderedObject& OrderedObject::operator=(const OrderedObject& other) {
  BaseObject::operator=(other);
  nextId = other.nextId;
  return *this;
}

#define ORDERED_FIELDS(F) F(Int, "sys-nextID", nextId, nv::STD_NEXTID, KIND_DEFAULT, nullptr, FIELD_INTERNAL, -1)
ZELK_DEFINE_OBJECT_TYPE(OrderedObject, BaseObject, 0xFFFFFFFF, "Base Object", ORDERED_FIELDS)
ObjectInterface* OrderedObject::getInterface() { return typeInterface(); }

// ---- ObjectList ---------------------------------------------------------------------------

ObjectList::ObjectList() : ordered(false) {}
ObjectList::ObjectList(const char* n) : BaseObject(n), ordered(false) {}
// Only the description of the list is copied, its element type and ordering; ObjectList itself
// holds no elements.
ObjectList::ObjectList(const ObjectList& other) : BaseObject(other), type(other.type), ordered(other.ordered) {}
ObjectList& ObjectList::operator=(const ObjectList& other) {
  BaseObject::operator=(other);
  type = other.type;
  ordered = other.ordered;
  return *this;
}

#define OBJECT_LIST_FIELDS(F)                                                   \
  F(String, "type", type, 0x1007D0, KIND_DEFAULT, nullptr, FIELD_USER, "")      \
  F(Bool, "ordered", ordered, 0x1007D1, KIND_DEFAULT, nullptr, FIELD_USER, false)
ZELK_DEFINE_OBJECT_TYPE(ObjectList, BaseObject, 1, "Object List", OBJECT_LIST_FIELDS)
ObjectInterface* ObjectList::getInterface() { return typeInterface(); }
