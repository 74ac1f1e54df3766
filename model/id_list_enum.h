// The choices of a filter over one field of a list's rows: the distinct values that the rows
// carry in a u32 field (or, for a list field, in a u32 vector field), each an item named
// through a choices enumeration and counted like any CountingEnum ("Router -- 3"); choosing
// a value makes the condition that keeps the rows carrying it.
//
//   Ptr<CountingEnum> types(newIdListEnum(devices, offsetOfTypeId, deviceTypes, false));
//   types->choose(5);
//   Ptr<IEnum> shown = filterEnum(devices, types->chosenCondition());  // typeID == 5
//
// The values follow the rows live: a value that a row brings for the first time is added
// (0), one that no row carries any more is removed (2). The value -1 (none) is never
// offered, since the filter combos use it for their "all" entry. A value that the choices
// do not know is named by its decimal number. GUI thread only.
#pragma once
#include "model/collection.h"
#include <cstdint>

class FieldValueEnum;

class IdListEnum : public CountingEnum {
public:
  // listField: the field is a u32 vector and a row passes when it holds the chosen value.
  IdListEnum(IEnum* rows, uint32_t offset, IEnum* choices, bool listField);
  ~IdListEnum() override;
  // Other rows (a filtered view of them, say): the values and the counts follow them.
  void setMembers(IEnum* rows) override;

  // How many rows carry the value (each row once, whatever its list holds).
  uint32_t usesOf(uint32_t value);

private:
  friend class FieldValueEnum;
  // The rows' events as the values pass them on (FieldValueEnum::counting).
  void onRowEvent(uint32_t code, void* item);

  Ptr<FieldValueEnum> values;
  bool listField;
};

IdListEnum* newIdListEnum(IEnum* rows, uint32_t offset, IEnum* choices, bool listField);
