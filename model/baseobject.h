// The root of every object the client keeps of the server's database and of most objects
// shown in lists and menus: a counted object with a number id, a name, an embedded hook by
// which id-ordered collections hold it without allocating, and a shadow word that points
// at a copy of what was last sent to the server (bit 0 of the word is the mirrors' stale
// mark). Every other property is described by the ObjectInterface of the object's type.
//
//   class Thing : public BaseObject {
//     ZELK_OBJECT_CLASS(Thing)   // model/objecttype.h: typeInterface(), getInterface()
//   public:
//     uint32_t weight = 0;
//   };
//
// OrderedObject (type "Base Object") adds the server-given order: "sys-nextID" and a ring
// hook; ObjectList (type "Object List") is the root of every enumeration (IEnum).
#pragma once
#include "base/ibase.h"
#include "base/list.h"
#include "base/string.h"
#include "base/tree.h"
#include "base/vector.h"
#include <cstdint>

// Win32's icon handle (windef.h declares it the same way).
struct HICON__;
typedef HICON__* HICON;

class IImage;
class IMark;
class ObjectInterface;
class ostream;
namespace nv {
class message;
}

// The link by which an id-ordered tree holds an object.
struct ObjectIdHook : tree_node {};

// System colour indexes used by the model (GetSysColor).
const int SYSCOLOR_WINDOWTEXT = 8;
const int SYSCOLOR_GRAYTEXT = 17;

class BaseObject : public IBase, public ObjectIdHook {
public:
  // Id -1 (not numbered by the server yet), empty name.
  BaseObject();
  explicit BaseObject(const char* name);
  BaseObject(int32_t id, const char* name);
  // A copy has the id and the name; it is in no tree and has no shadow.
  BaseObject(const BaseObject& other);
  // Deletes the shadow, and takes the object out of whatever id tree holds it.
  ~BaseObject() override;
  // Copies the id and the name; the count, tree membership and shadow stay.
  BaseObject& operator=(const BaseObject& other);

  void* queryInterface(int id) override { return nullptr; }
  virtual uint32_t getId() { return (uint32_t)id; }
  // "%s-0x%x-%s(%u)": type name, address, the name on one line (cut at 30 bytes), id.
  virtual string debugText();
  virtual bool isEditable() { return true; }
  // The interface of the object's type; BaseObject answers the root interface.
  virtual ObjectInterface* getInterface();
  virtual void putFields(nv::message& msg, uint32_t mask);
  virtual void getFields(const nv::message& msg, uint32_t mask);
  // Appends the object's state marks; by default the shared 'X' "disabled" flag when the
  // object is not enabled.
  virtual void getFlags(vector<Ptr<IMark>>& list);
  virtual HICON getIcon() { return nullptr; }
  // COLOR_WINDOWTEXT, or COLOR_GRAYTEXT when not enabled.
  virtual uint32_t getTextColor();
  virtual bool isEnabled() { return true; }
  virtual void setEnabled(bool enabled) {}
  virtual bool getMark() { return false; }
  virtual IImage* getImage() { return nullptr; }

  // The shadow word: the shadow object (or null) and the stale mark in bit 0.
  BaseObject* getShadow() const { return reinterpret_cast<BaseObject*>(shadow & ~(uintptr_t)1); }
  void setShadow(BaseObject* s) { shadow = reinterpret_cast<uintptr_t>(s) | (shadow & 1); }
  bool isStale() const { return shadow & 1; }
  void setStale(bool stale) { shadow = stale ? (shadow | 1) : (shadow & ~(uintptr_t)1); }
  ObjectIdHook* idHook() { return this; }
  bool inTree() const { return !static_cast<const tree_node*>(this)->unlinked(); }

  // The root interface: BaseObject's type getter (every model class has its own,
  // model/objecttype.h).
  static ObjectInterface* typeInterface();

  int32_t id;
  string name;
  uintptr_t shadow;
};

// debugText followed by ": ".
string objectLogPrefix(BaseObject* object);
// "ERROR: %s: %s" of the object's debugText and the text.
string objectErrorText(BaseObject* object, const char* text);
// "NULL", or the fields in which the object differs from its type's defaults.
ostream& operator<<(ostream& out, BaseObject* object);

// Id order of objects: the ids as unsigned numbers.
struct ObjectIdLess {
  bool operator()(const BaseObject& a, const BaseObject& b) const { return (uint32_t)a.id < (uint32_t)b.id; }
  bool operator()(const BaseObject& a, uint32_t id) const { return (uint32_t)a.id < id; }
  bool operator()(uint32_t id, const BaseObject& a) const { return id < (uint32_t)a.id; }
};
// An intrusive id tree of objects (through their ObjectIdHook).
typedef tree_index<BaseObject, ObjectIdLess, ObjectIdHook> ObjectIdTree;

// The link by which an ordered collection keeps an OrderedObject in server order.
struct ObjectOrderHook : list_node {};

// The model class of "Base Object": objects that keep a server-given order.
class OrderedObject : public BaseObject, public ObjectOrderHook {
public:
  OrderedObject();
  OrderedObject(const OrderedObject& other);
  // Leaves the order ring (the neighbours are joined).
  ~OrderedObject() override;
  OrderedObject& operator=(const OrderedObject& other);
  ObjectInterface* getInterface() override;
  static ObjectInterface* typeInterface();

  ObjectOrderHook* orderHook() { return this; }
  static OrderedObject* fromOrderHook(list_node* n) { return static_cast<OrderedObject*>(static_cast<ObjectOrderHook*>(n)); }

  int32_t nextId;
};

// The model class of "Object List" (type id 1): the root list of the server holds one per
// table, and every enumeration (IEnum) is one.
class ObjectList : public BaseObject {
public:
  ObjectList();
  explicit ObjectList(const char* name);
  ObjectList(const ObjectList& other);
  ObjectList& operator=(const ObjectList& other);
  ObjectInterface* getInterface() override;
  static ObjectInterface* typeInterface();

  // The type name of the elements.
  string type;
  // The elements keep a server-given order (linked by "sys-nextID") instead of id order.
  bool ordered;
};
