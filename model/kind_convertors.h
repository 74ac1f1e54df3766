// The convertors of object references (display-only) and the default convertor of each
// field kind (defaultConvertorFor, model/objectinterface.h).
#pragma once
#include "model/convertor.h"

// A counted object pointer: "NULL", or a line feed and the object's field dump.
IConvertor* newNullConvertor();
// vector<Ptr<BaseObject>>: a line feed, then each object's dump ("NULL" for null ones).
IConvertor* newObjectListConvertor();
