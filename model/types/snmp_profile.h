// SNMP profiles: "Snmp Profile" (type id 58, key block 81), the version, community and
// credentials with which the server and the SNMP tools ask a device.
#pragma once
#include "model/objecttype.h"
#include "model/types/textforms.h"

// Index 8 is not used.
#define SNMP_PROFILE_FIELDS(F)                                                                                                         \
  F(U32,    "version",         version,         0x113C68, KIND_DEFAULT, choiceConvertor(snmpVersionChoices),     FIELD_USER, 0)        \
  F(String, "community",       community,       0x113C69, KIND_DEFAULT, nullptr,                                 FIELD_USER, "tundra") \
  F(U32,    "port",            port,            0x113C6A, KIND_DEFAULT, nullptr,                                 FIELD_USER, 161)      \
  F(U32,    "v3Security",      v3Security,      0x113C6B, KIND_DEFAULT, choiceConvertor(snmpSecurityChoices),    FIELD_USER, 0)        \
  F(U32,    "v3AuthMethod",    v3AuthMethod,    0x113C6C, KIND_DEFAULT, choiceConvertor(snmpAuthMethodChoices),  FIELD_USER, 0)        \
  F(String, "v3AuthPassword",  v3AuthPassword,  0x113C6D, KIND_DEFAULT, nullptr,                                 FIELD_USER, "")       \
  F(U32,    "v3CryptMethod",   v3CryptMethod,   0x113C6E, KIND_DEFAULT, choiceConvertor(snmpCryptMethodChoices), FIELD_USER, 0)        \
  F(String, "v3CryptPassword", v3CryptPassword, 0x113C6F, KIND_DEFAULT, nullptr,                                 FIELD_USER, "")       \
  F(U32,    "tryCount",        tryCount,        0x113C71, KIND_DEFAULT, nullptr,                                 FIELD_USER, 3)        \
  F(U32,    "tryTimeout",      tryTimeout,      0x113C72, KIND_DEFAULT, nullptr,                                 FIELD_USER, 3000)

class SnmpProfile : public BaseObject {
  ZELK_OBJECT_CLASS(SnmpProfile)
  SNMP_PROFILE_FIELDS(ZELK_DECLARE_FIELD)

  // Writes the profile into an SNMP request under the request's own keys, in this order,
  // each only when it differs from the request's default:
  //   100 u32 "version" (not 0); 102 u32 "port" (not 161); 5 string "community" (always);
  //   with "version" 3 and "v3Security" not 0: 15 u32 "v3Security", 20 u32
  //   "v3AuthMethod", 11 string "v3AuthPassword" (not empty), 21 u32 "v3CryptMethod",
  //   12 string "v3CryptPassword" (not empty);
  //   105 u32 "tryCount" (not 3); 106 u32 "tryTimeout" (not 3000).
  void writeQuery(nv::message& msg);
};
