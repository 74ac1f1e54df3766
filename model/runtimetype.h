// Object types described at run time (the tables of MIB modules): an interface filled
// column by column, with the members placed behind the fixed members of a row class.
//
//   Ptr<RuntimeObjectType> t = new RuntimeObjectType(sizeof(Row), &constructRow);
//   t->addColumn("ifDescr", KIND_STRING, new StringField(key), nullptr, FIELD_USER);
//   t->interface.rename("ifTable");
//   Ptr<BaseObject> row = t->newObject();
//
// The row class's constructor is run in place by the given function (placement new on the
// zeroed block); its destructor must call destroyMembers. The object is freed by delete.
#pragma once
#include "base/ibase.h"
#include "base/vector.h"
#include "model/objectinterface.h"
#include <cstdint>

class BaseObject;
class IConvertor;
class IZibField;

class RuntimeObjectType : public IBase {
public:
  // Constructs the row class in the zeroed block (placement new) for this type.
  typedef BaseObject* (*RowConstructor)(void* memory, RuntimeObjectType* type);

  RuntimeObjectType(uint32_t fixedSize, RowConstructor construct);
  ~RuntimeObjectType() override;

  // One more property of the kind, placed at the next offset aligned to the member's
  // natural alignment.
  ObjectProperty* addColumn(const char* name, uint32_t kind, IZibField* binding, IConvertor* convertor, uint32_t flags);
  // Allocates the object size in zeroed memory, constructs the row class, then prepares
  // each member by its kind (an empty string, an empty vector); a kind it cannot prepare
  // is logged ("don't know how to initialize mem: ") and left zeroed.
  BaseObject* newObject();
  // Destroys the members newObject prepared (called by the row class's destructor).
  void destroyMembers(BaseObject* object);

  uint32_t objectSize() const { return size; }

  vector<string> columns;
  ObjectInterface objectInterface;

private:
  RowConstructor construct;
  uint32_t size;
};
