// Choice convertors: a u32 id chosen from an enumeration, shown and read as the item's
// name. The type tables use them over the fixed name tables of their choice fields; the
// forms use them over any list of objects.
//
//   IConvertor* c = newSelectionConvertor(getArrayEnum(TABLE));   // names in string order
//   IConvertor* d = newSelectionConvertor2(devices);              // ids in number order
#pragma once
#include "model/convertor.h"

class IEnum;

// toString: the name of the item with that id (empty for an unknown id). fromString and
// isValidString: an exact item name or the number of an existing item (fromString stores
// 0xFFFFFFFF for any other text). isSet: an item with that id exists. setDefault: 0.
// Description "selection". The change source fires whenever the choices change.
// queryInterface(IID_ENUM) gives the choices. less: the items' names in string order.
IConvertor* newSelectionConvertor(IEnum* choices);
// The same, ordered by id (unsigned).
IConvertor* newSelectionConvertor2(IEnum* choices);
