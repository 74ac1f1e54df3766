// The text forms of the server types' fields (the convertor column of the field tables)
// and the name tables of their choice fields. Every factory returns a new convertor with
// count 0; the registration hands it to the field.
//
//   F(U32, "action", action, 0x101778, KIND_DEFAULT, choiceConvertor(ruleActionChoices), FIELD_USER, 0)
#pragma once
#include "base/enum.h"
#include "model/convertor.h"
#include "model/objectinterface.h"
#include <cstdint>

// A choice: the value is the number, shown and read as its name (a selection over the
// fixed enumeration of the table; values outside the table show empty and do not read).
IConvertor* choiceConvertor(const MapEntry* table);
// Seconds, from 0 to the largest u32.
IConvertor* intervalConvertor();
// u32 colours, ", " separated, unsorted, duplicates kept.
IConvertor* colorListConvertor();
// 6-byte MAC addresses kept back to back in one byte string.
IConvertor* macListConvertor();
// u32 pairs {network address, prefix}: "10.0.0.0/8, ...".
IConvertor* networkListConvertor();
// u32 pairs {first, last}: address ranges.
IConvertor* rangeListConvertor();
// An SNMP object identifier kept as a u32 list, shown and read as dotted decimal numbers
// ("1.3.6.1.2.1"); the MIB's names are not used. The empty text is the empty identifier;
// an empty part, a part that is not a decimal number below 2^32, or more than 128 parts
// do not read. Description "snmp oid".
IConvertor* oidTextConvertor();
// The "data" of a File record: imported files are written below the data directory's
// "files" directory when the import is carried out.
IConvertor* fileDataConvertor();

// The "data" field of "File" has no member of its own: it is the object itself (offset 0),
// through which its convertor reaches the record. Tag for the field tables:
//   F(FileData, "data", id, 0, KIND_OPAQUE, fileDataConvertor(), FIELD_USER, 0)
// (the member column only has to name some member; it is not used).
#define ZELK_FIELD_DECL_FileData(m, d)
template <class M>
ObjectProperty* zelkField_FileData(ObjectInterface* i, const char* n, uint32_t off, uint32_t key, uint32_t kind,
                                   IConvertor* c, uint32_t flags) {
  return i->add(n, 0, nullptr, KIND_OPAQUE, c, flags);
}

// Name tables of the choice fields ({value, name} rows ending with a null name).
extern const MapEntry deviceLookupChoices[];    // Device "lookup"
extern const MapEntry macLookupChoices[];       // Device "macLookup"
extern const MapEntry deviceStatusChoices[];    // Device and Network Map "status"
extern const MapEntry serviceStatusChoices[];   // Service "status"
extern const MapEntry snmpValueTypeChoices[];   // Probe "snmpOidType" (ASN.1 tags)
extern const MapEntry compareMethodChoices[];   // Probe "snmpCompareMethod" (no value 0)
extern const MapEntry logicTypeChoices[];       // Probe "logicType"
extern const MapEntry mapShapeChoices[];        // map item shapes
extern const MapEntry mapElementTypeChoices[];  // Network Map Element "type"
extern const MapEntry mapItemTypeChoices[];     // Network Map Element "itemType"
extern const MapEntry mapZoomChoices[];         // map zoom steps, percent (-1 "Fit"): Network Map "defaultZoom"
extern const MapEntry masteringTypeChoices[];   // Link "masteringType"
extern const MapEntry linkStyleChoices[];       // Link Type "style"
extern const MapEntry lineStyleChoices[];       // Chart Line "lineStyle"
extern const MapEntry dataSourceTypeChoices[];  // Data Source "type"
extern const MapEntry toolTypeChoices[];        // Tool "type"
extern const MapEntry fileTypeChoices[];        // File "type"
extern const MapEntry remoteActionTypeChoices[];// Remote Action "type"
extern const MapEntry namePreferenceChoices[];  // discovery name preference
extern const MapEntry discoverModeChoices[];    // discovery mode
extern const MapEntry ruleActionChoices[];      // Syslog and Snmp Trap Rule "action"
extern const MapEntry snmpVersionChoices[];     // Snmp Profile "version" (-1 "none")
extern const MapEntry snmpSecurityChoices[];    // Snmp Profile "v3Security"
extern const MapEntry snmpAuthMethodChoices[];  // Snmp Profile "v3AuthMethod"
extern const MapEntry snmpCryptMethodChoices[]; // Snmp Profile "v3CryptMethod"
extern const MapEntry depStyleChoices[];        // Server Configuration "mapDepStyle"
extern const MapEntry contentsPaneChoices[];    // Server Configuration "contentsPaneBehavior"
