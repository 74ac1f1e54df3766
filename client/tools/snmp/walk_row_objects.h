// What a result of a walk becomes when the operator takes it further: a new SNMP probe that
// compares the value the agent gave, or a new data source that reads the identifier from
// the address through the server's oid_raw function (as a rate per second for counters).
// Only the fields are filled; the caller opens the new object in its property window.
//
//   Ptr<BaseObject> probe(probes->create());
//   fillProbeFromVarbind(*static_cast<Probe*>(probe.get()), row->varbind, profileId);
//   Ptr<BaseObject> source(sources->create());
//   fillDataSourceFromVarbind(*static_cast<DataSource*>(source.get()), row->varbind, address, "public");
//   // name "oid 1.3.6.1.2.1.2.2.1.10.1 on 10.0.0.1", unit "x/s",
//   // code rate(diff32(oid_raw("1.3.6.1.2.1.2.2.1.10.1", 5, 5, "10.0.0.1", "public")))
//
// GUI-free and thread-neutral.
#pragma once
#include "base/string.h"
#include "message/message.h"
#include <cstdint>

class DataSource;
class Probe;

// The text between double quotation marks in function code: backslash and quotation mark
// escaped by a backslash, line breaks and tabs as \n, \r and \t, other control bytes as
// \xNN; every other byte (UTF-8 included) as it is.
string quotedCodeText(const string& text);

// The probe of type 5 (SNMP) that compares (method 1) the varbind's identifier and type
// with its value: number (3), address (4), 64-bit number (7), text (5) and identifier (6).
void fillProbeFromVarbind(Probe& probe, const nv::message& varbind, uint32_t profileId);

// The call of oid_raw for the identifier at the address with the profile's name; for a
// Counter32 (also a varbind without a type) wrapped as rate(diff32(...)), for a Counter64
// as rate(diff64(...)), and then the unit is "x/s" (else empty).
string oidRawCode(const string& oidText, uint32_t address, const string& profileName, uint32_t asnType,
                  string& unit);

// The data source named "oid <identifier> on <address>" with that code and unit.
void fillDataSourceFromVarbind(DataSource& source, const nv::message& varbind, uint32_t address,
                               const string& profileName);
