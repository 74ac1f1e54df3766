// Convertors that read the server's MIB: "snmp oid" shows an identifier field (a u32 list)
// with the MIB's names and reads names or numbers back; "mib value" shows a value as one
// MIB node describes it (enumeration names, display hints, implied decimals).
#pragma once
#include "model/convertor.h"

class IEnum;
class MibNode;

// Parsed texts are kept until the MIB changes (every event of its mirror empties the
// cache), since reading a name searches the MIB node by node. The values are u32 lists.
IConvertor* newSnmpOidConvertor(IEnum* mib);
// For a node of type 2 (octet string) the value is a string, for any other a u32.
IConvertor* newMibValueConvertor(MibNode* node);
