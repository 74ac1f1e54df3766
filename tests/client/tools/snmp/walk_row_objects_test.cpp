// The new probe and data source a walk's result becomes: the probe's SNMP fields from every
// kind of varbind, the data source's name, oid_raw call and unit by the value's type
// (counters as rates, a varbind without a type as a Counter32), and texts that could break
// out of the code's quotation marks escaped.
#include "client/tools/snmp/oid.h"
#include "client/tools/snmp/snmp_text.h"
#include "client/tools/snmp/walk_row_objects.h"
#include "model/types/chart.h"
#include "model/types/service.h"
#include <gtest/gtest.h>
#include <string>

namespace walk_row_objects_test {

namespace {

std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

const uint32_t ADDRESS = 0x0100000Au;  // 10.0.0.1, first byte first

nv::message varbind(const char* oid, uint32_t type) {
  nv::message v;
  v.setU32Array(VB_OID, OID(oid).components());
  v.setU32(VB_TYPE, type);
  return v;
}

TEST(WalkRowObjects, ProbeTakesTheVarbindsFields) {
  nv::message v = varbind("1.3.6.1.2.1.1.5.0", ASN_OCTET_STRING);
  v.setString(VB_STRING, "walk-agent");
  v.setU32(VB_VALUE, 7);
  v.setU32(VB_IP, ADDRESS);
  v.setU64(VB_VALUE64, 0x100000002ull);
  v.setU32Array(VB_OID_VALUE, OID("1.3.6.1.4.1.9").components());
  Probe probe;
  fillProbeFromVarbind(probe, v, 4);
  EXPECT_EQ(probe.typeID, 5u);
  EXPECT_EQ(probe.snmpProfileID, 4u);
  EXPECT_EQ(s(OID(probe.snmpOid).toString()), "1.3.6.1.2.1.1.5.0");
  EXPECT_EQ(probe.snmpOidType, (uint32_t)ASN_OCTET_STRING);
  EXPECT_EQ(probe.snmpCompareMethod, 1u);
  EXPECT_EQ(probe.snmpValueNumber, 7u);
  EXPECT_EQ(probe.snmpValueIP, ADDRESS);
  EXPECT_EQ(probe.snmpValueBigNumber, 0x100000002ull);
  EXPECT_EQ(s(probe.snmpValueString), "walk-agent");
  EXPECT_EQ(s(OID(probe.snmpValueOid).toString()), "1.3.6.1.4.1.9");
}

TEST(WalkRowObjects, ProbeOfASparseVarbindKeepsZeroValues) {
  Probe probe;
  probe.snmpValueString = "old";
  fillProbeFromVarbind(probe, varbind("1.3.6.1.2.1.2.2.1.10.1", ASN_COUNTER), 0xFFFFFFFFu);
  EXPECT_EQ(probe.snmpProfileID, 0xFFFFFFFFu);  // the default profile
  EXPECT_EQ(probe.snmpOidType, (uint32_t)ASN_COUNTER);
  EXPECT_EQ(probe.snmpValueNumber, 0u);
  EXPECT_EQ(s(probe.snmpValueString), "");
  EXPECT_TRUE(probe.snmpValueOid.empty());
}

TEST(WalkRowObjects, DataSourceCodeAndUnitByType) {
  struct Case {
    const char* oid;
    int32_t type;  // -1: the varbind says no type
    const char* code;
    const char* unit;
  } cases[] = {
      {"1.3.6.1.2.1.2.2.1.10.1", ASN_COUNTER,
       "rate(diff32(oid_raw(\"1.3.6.1.2.1.2.2.1.10.1\", 5, 5, \"10.0.0.1\", \"public\")))", "x/s"},
      {"1.3.6.1.2.1.31.1.1.1.6.1", ASN_COUNTER64,
       "rate(diff64(oid_raw(\"1.3.6.1.2.1.31.1.1.1.6.1\", 5, 5, \"10.0.0.1\", \"public\")))", "x/s"},
      {"1.3.6.1.2.1.2.2.1.10.2", -1,
       "rate(diff32(oid_raw(\"1.3.6.1.2.1.2.2.1.10.2\", 5, 5, \"10.0.0.1\", \"public\")))", "x/s"},
      {"1.3.6.1.2.1.1.5.0", ASN_OCTET_STRING, "oid_raw(\"1.3.6.1.2.1.1.5.0\", 5, 5, \"10.0.0.1\", \"public\")", ""},
      {"1.3.6.1.2.1.2.2.1.5.1", ASN_GAUGE, "oid_raw(\"1.3.6.1.2.1.2.2.1.5.1\", 5, 5, \"10.0.0.1\", \"public\")", ""},
      {"1.3.6.1.2.1.1.3.0", ASN_TIMETICKS, "oid_raw(\"1.3.6.1.2.1.1.3.0\", 5, 5, \"10.0.0.1\", \"public\")", ""},
  };
  for (const Case& c : cases) {
    nv::message v;
    v.setU32Array(VB_OID, OID(c.oid).components());
    if (c.type >= 0) v.setU32(VB_TYPE, (uint32_t)c.type);
    DataSource source;
    source.unit = "stale";
    fillDataSourceFromVarbind(source, v, ADDRESS, "public");
    EXPECT_EQ(s(source.name), std::string("oid ") + c.oid + " on 10.0.0.1") << c.oid;
    EXPECT_EQ(s(source.functionCode), c.code) << c.oid;
    EXPECT_EQ(s(source.unit), c.unit) << c.oid;
  }
}

TEST(WalkRowObjects, TextsInTheCodeCannotLeaveTheirQuotationMarks) {
  EXPECT_EQ(s(quotedCodeText("public")), "\"public\"");
  EXPECT_EQ(s(quotedCodeText("")), "\"\"");
  EXPECT_EQ(s(quotedCodeText("a\"b\\c")), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(s(quotedCodeText("line\nnext\r\ttab")), "\"line\\nnext\\r\\ttab\"");
  EXPECT_EQ(s(quotedCodeText(string("\x01\x7f", 2))), "\"\\x01\\x7f\"");
  EXPECT_EQ(s(quotedCodeText("Zürich")), "\"Zürich\"");  // UTF-8 as it is
  // A profile name that would have ended the call early stays one argument.
  string unit;
  EXPECT_EQ(s(oidRawCode("1.3.6.1", ADDRESS, "x\"), evil(\"", ASN_INTEGER, unit)),
            "oid_raw(\"1.3.6.1\", 5, 5, \"10.0.0.1\", \"x\\\"), evil(\\\"\")");
}

}  // namespace

}  // namespace walk_row_objects_test
