// Convertors whose texts come from the items of enumerations: a bit set shown as the names
// of its bits, and the items of one enumeration that refer to a value (kept in an index,
// or found by scanning). Each factory returns a new convertor with count 0.
//
//   IConvertor* bits = newSetConvertor(getArrayEnum(FLAG_NAMES));
//   IConvertor* users = newMultiMapperConvertor(devices, services, offsetOfDeviceId,
//                                               offsetOfName, nameConvertor, false, false);
#pragma once
#include "model/convertor.h"
#include <cstdint>

class IEnum;

// Display-only; the value is {u32 bits, u32 second}. The names of the items whose id
// (mod 32) is a set bit, in enumeration order, one blank apart; an empty name shows as
// "(unknown)". isSet always; description "set"; the change source fires when the names
// change; less compares (bits AND NOT second) unsigned.
IConvertor* newSetConvertor(IEnum* bitNames);

// Display-only; the value is a u32 key. Keeps an index from key to the ascending ids of the
// items whose key field (a u32 at keyOffset, or with multi a u32 vector there) holds it;
// toString joins the display convertor's texts of the member at displayOffset of those
// items with "\r\n" (newlineSeparated) or ", ". An item that changes loses its old keys.
// The index is rebuilt when either enumeration resets. fromString and setDefault store
// 0xFFFFFFFF, isSet is "not 0xFFFFFFFF"; description "multi mapper"; the change source
// fires after every event of the watched enumeration and after an items event that
// changed the index.
IConvertor* newMultiMapperConvertor(IEnum* watched, IEnum* items, uint32_t keyOffset, uint32_t displayOffset,
                                    IConvertor* display, bool newlineSeparated, bool multi);
// The same texts found by scanning the items in their order each time: no index, no
// subscription, the silent change source; description "fast mapper".
IConvertor* newFastMapperConvertor(IEnum* watched, IEnum* items, uint32_t keyOffset, uint32_t displayOffset,
                                   IConvertor* display, bool newlineSeparated, bool multi);
