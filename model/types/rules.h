// Rules and address lists: "Syslog Rule" (type id 67, key block 6) and "Snmp Trap Rule"
// (68, block 7), "Address List" (33, no fields of its own) of "Address List Entry" objects
// (76, block 47), and "Mac Mapping" (62, block 54), an address the server mapped to a MAC.
//
// The two rules share their shape: a sender range "src", what is matched ("regexp" or
// "trapIDs"), two negations, two switches named with "Set", the action and a notification.
// A range field travels only as its halves ".first" and ".second"; the trap rule
// registers only the halves.
#pragma once
#include "model/objecttype.h"
#include "model/types/textforms.h"

#define SYSLOG_RULE_FIELDS(F)                                                                                            \
  F(Bool,   "enabled",    enabled,   0x101770, KIND_DEFAULT, nullptr,                            FIELD_USER, true)       \
  F(Range,  "src",        src,       0,        KIND_DEFAULT, nullptr,                            FIELD_USER, {})         \
  F(IpHalf, "src.first",  src.first, 0x101771, KIND_DEFAULT, nullptr,                            FIELD_USER, 0)          \
  F(IpHalf, "src.second", src.last,  0x101772, KIND_DEFAULT, nullptr,                            FIELD_USER, 0)          \
  F(String, "regexp",     regexp,    0x101773, KIND_DEFAULT, nullptr,                            FIELD_USER, "")         \
  F(Bool,   "srcNot",     srcNot,    0x101774, KIND_DEFAULT, nullptr,                            FIELD_USER, false)      \
  F(Bool,   "regexpNot",  regexpNot, 0x101775, KIND_DEFAULT, nullptr,                            FIELD_USER, false)      \
  F(Bool,   "srcSet",     srcSet,    0x101776, KIND_DEFAULT, nullptr,                            FIELD_USER, false)      \
  F(Bool,   "regexpSet",  regexpSet, 0x101777, KIND_DEFAULT, nullptr,                            FIELD_USER, false)      \
  F(U32,    "action",     action,    0x101778, KIND_DEFAULT, choiceConvertor(ruleActionChoices), FIELD_USER, 0)          \
  F(Id,     "notifyID",   notifyID,  0x101779, KIND_DEFAULT, nullptr,                            FIELD_USER, 0xFFFFFFFF)

class SyslogRule : public OrderedObject {
  ZELK_OBJECT_CLASS(SyslogRule)
  SYSLOG_RULE_FIELDS(ZELK_DECLARE_FIELD)
  bool isEnabled() override { return enabled; }
  void setEnabled(bool e) override { enabled = e; }
};

#define SNMP_TRAP_RULE_FIELDS(F)                                                                                          \
  F(Bool,    "enabled",    enabled,   0x101B58, KIND_DEFAULT, nullptr,                            FIELD_USER, true)       \
  F(IpHalf,  "src.first",  src.first, 0x101B59, KIND_DEFAULT, nullptr,                            FIELD_USER, 0)          \
  F(IpHalf,  "src.second", src.last,  0x101B5A, KIND_DEFAULT, nullptr,                            FIELD_USER, 0)          \
  F(U32List, "trapIDs",    trapIDs,   0x101B5B, KIND_DEFAULT, nullptr,                            FIELD_USER, {})         \
  F(Bool,    "srcNot",     srcNot,    0x101B5C, KIND_DEFAULT, nullptr,                            FIELD_USER, false)      \
  F(Bool,    "trapNot",    trapNot,   0x101B5D, KIND_DEFAULT, nullptr,                            FIELD_USER, false)      \
  F(Bool,    "srcSet",     srcSet,    0x101B5E, KIND_DEFAULT, nullptr,                            FIELD_USER, false)      \
  F(Bool,    "trapSet",    trapSet,   0x101B5F, KIND_DEFAULT, nullptr,                            FIELD_USER, false)      \
  F(U32,     "action",     action,    0x101B60, KIND_DEFAULT, choiceConvertor(ruleActionChoices), FIELD_USER, 0)          \
  F(Id,      "notifyID",   notifyID,  0x101B61, KIND_DEFAULT, nullptr,                            FIELD_USER, 0xFFFFFFFF)

class SnmpTrapRule : public OrderedObject {
  ZELK_OBJECT_CLASS(SnmpTrapRule)
  // The sender range, whose halves are the fields "src.first" and "src.second".
  Ipv4Range src = {};
  SNMP_TRAP_RULE_FIELDS(ZELK_DECLARE_FIELD)
  bool isEnabled() override { return enabled; }
  void setEnabled(bool e) override { enabled = e; }
};

#define ADDRESS_LIST_ENTRY_FIELDS(F)                                                                  \
  F(Id,     "listID",         listID,        0x10B798, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF) \
  F(Range,  "address",        address,       0,        KIND_DEFAULT, nullptr, FIELD_USER, {})         \
  F(IpHalf, "address.first",  address.first, 0x10B799, KIND_DEFAULT, nullptr, FIELD_USER, 0)          \
  F(IpHalf, "address.second", address.last,  0x10B79A, KIND_DEFAULT, nullptr, FIELD_USER, 0)

class AddressListEntry : public BaseObject {
  ZELK_OBJECT_CLASS(AddressListEntry)
  ADDRESS_LIST_ENTRY_FIELDS(ZELK_DECLARE_FIELD)
};

class AddressList : public ObjectList {
  ZELK_OBJECT_CLASS(AddressList)
  // An "Object List" of "Address List Entry" objects.
  AddressList();
};

// "mac" is a 6-byte MAC address.
#define MAC_MAPPING_FIELDS(F)                                                                       \
  F(Ip,  "address",        address,        0x10D2F0, KIND_DEFAULT, nullptr, FIELD_USER, 0)          \
  F(Raw, "mac",            mac,            0x10D2F1, KIND_DEFAULT, nullptr, FIELD_USER, {})         \
  F(Id,  "sourceDeviceID", sourceDeviceID, 0x10D2F2, KIND_DEFAULT, nullptr, FIELD_USER, 0xFFFFFFFF) \
  F(U32, "sourceType",     sourceType,     0x10D2F3, KIND_DEFAULT, nullptr, FIELD_USER, 0)

class MacMapping : public BaseObject {
  ZELK_OBJECT_CLASS(MacMapping)
  MAC_MAPPING_FIELDS(ZELK_DECLARE_FIELD)
  bool isEditable() override { return false; }
};
