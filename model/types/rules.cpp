// Syslog and SNMP-trap rules, address lists and MAC mappings.
#include "model/types/rules.h"

// Builds the rule, address list and MAC mapping types from their field lists. AddressList passes
// ZELK_NO_FIELDS because it adds no fields, and its constructor names AddressListEntry as the type
// of its elements.
ZELK_DEFINE_OBJECT_TYPE(SyslogRule, OrderedObject, 67, "Syslog Rule", SYSLOG_RULE_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(SnmpTrapRule, OrderedObject, 68, "Snmp Trap Rule", SNMP_TRAP_RULE_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(AddressListEntry, BaseObject, 76, "Address List Entry", ADDRESS_LIST_ENTRY_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(AddressList, ObjectList, 33, "Address List", ZELK_NO_FIELDS)
ZELK_DEFINE_OBJECT_TYPE(MacMapping, BaseObject, 62, "Mac Mapping", MAC_MAPPING_FIELDS)

AddressList::AddressList() { type = AddressListEntry::typeInterface()->name; }
