/*
 * Builds row types at run time: addColumn places each column behind a fixed-size part, newObject
 * allocates a zeroed block and constructs the members by kind, and destroyMembers ends them again.
 * They share the property list, and size grows with each column. Columns therefore belong before
 * the first newObject, as an older row has no room for a later one.
 */
#include "model/runtimetype.h"
#include "base/ostream.h"
#include "model/baseobject.h"
#include <cstring>
#include <new>

namespace {
// Natural alignment of a member of the kind.
uint32_t alignmentOf(uint32_t kind) {
  switch (kind) {
    case KIND_BOOL: return 1;
    case KIND_IP6: return 1;
    case KIND_U32: case KIND_ID: case KIND_COLOR: case KIND_DATE: case KIND_IP: case KIND_IP_RANGE: return 4;
    default: return 8;
  }
}
}  // namespace

RuntimeObjectType::RuntimeObjectType(uint32_t fixedSize, RowConstructor construct)
    : objectInterface(nullptr, nullptr, 0xFFFFFFFF, nullptr), construct(construct), size(fixedSize) {}

RuntimeObjectType::~RuntimeObjectType() {}

ObjectProperty* RuntimeObjectType::addColumn(const char* name, uint32_t kind, IZibField* binding, IConvertor* convertor,
                                             uint32_t flags) {
  uint32_t a = alignmentOf(kind);
  // Rounds up to the alignment: size 13 and a 4-byte kind give (13 + 3) / 4 * 4 = 16.
  uint32_t offset = (size + a - 1) / a * a;
  ObjectProperty* p = objectInterface.add(name, offset, binding, kind, convertor, flags);
  size = offset + p->size;
  columns.push_back(string(name));
  return p;
}

BaseObject* RuntimeObjectType::newObject() {
  uint32_t total = (size + 7) / 8 * 8;
  void* memory = ::operator new(total);
  // Gives number columns their 0, and must precede construct, whose work it would wipe.
  memset(memory, 0, total);
  BaseObject* object = construct(memory, this);
  for (const Ptr<ObjectProperty>& p : objectInterface.properties) {
    void* m = p->member(object);
    switch (p->kind) {
      case KIND_U32: case KIND_U64: case KIND_IP: break;
      case KIND_STRING: new (m) string(); break;
      case KIND_BYTES: new (m) vector<uint8_t>(); break;
      case KIND_U32_LIST: new (m) vector<uint32_t>(); break;
      default: cout << "don't know how to initialize mem: " << p->kind << endl; break;
    }
  }
  return object;
}

void RuntimeObjectType::destroyMembers(BaseObject* object) {
  // Ends the column members only, without freeing the block.
  for (const Ptr<ObjectProperty>& p : objectInterface.properties) {
    void* m = p->member(object);
    switch (p->kind) {
      case KIND_STRING: static_cast<string*>(m)->~string(); break;
      case KIND_BYTES: static_cast<vector<uint8_t>*>(m)->~vector(); break;
      case KIND_U32_LIST: static_cast<vector<uint32_t>*>(m)->~vector(); break;
      default: break;
    }
  }
}
