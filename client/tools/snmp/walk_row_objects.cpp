/*
 * Turns one varbind of a walk into the fields of a probe or of a data source. The probe takes the
 * varbind's raw fields, while the data source gets generated function code, whose texts pass
 * through quotedCodeText so that a quotation mark inside them cannot end the literal early.
 */
#include "client/tools/snmp/walk_row_objects.h"
#include "base/format.h"
#include "base/ipv4text.h"
#include "client/tools/snmp/oid.h"
#include "client/tools/snmp/snmp_text.h"
#include "model/types/chart.h"
#include "model/types/service.h"

namespace {

// The probe type that asks an SNMP agent, and its "equal" comparison.
const uint32_t PROBE_TYPE_SNMP = 5;
const uint32_t COMPARE_EQUAL = 1;
// How often and how long oid_raw asks (its second and third arguments).
const char RAW_REPEAT[] = "5, 5";

}  // namespace

string quotedCodeText(const string& text) {
  string out("\"");
  for (uint32_t i = 0; i < text.length(); ++i) {
    // Unsigned, because bytes from 0x80 up would be negative in a signed char and pass the c <
    // 0x20 test, which would escape UTF-8 text.
    unsigned char c = (unsigned char)text[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F)
          out += formatString("\\x%02x", (unsigned)c);
        else
          out += (char)c;
    }
  }
  out += "\"";
  return out;
}

// The value fields are all copied, whatever the type says; one the varbind lacks becomes 0 or
// empty, so no value of an earlier fill stays in the probe.
void fillProbeFromVarbind(Probe& probe, const nv::message& varbind, uint32_t profileId) {
  probe.typeID = PROBE_TYPE_SNMP;
  probe.snmpProfileID = profileId;
  probe.snmpOid = varbind.getU32Array(VB_OID);
  probe.snmpOidType = varbind.getU32(VB_TYPE, 0);
  probe.snmpCompareMethod = COMPARE_EQUAL;
  probe.snmpValueNumber = varbind.getU32(VB_VALUE, 0);
  probe.snmpValueIP = varbind.getU32(VB_IP, 0);
  probe.snmpValueBigNumber = varbind.getU64(VB_VALUE64, 0);
  probe.snmpValueString = varbind.getString(VB_STRING, string());
  probe.snmpValueOid = varbind.getU32Array(VB_OID_VALUE, vector<uint32_t>());
}

string oidRawCode(const string& oidText, uint32_t address, const string& profileName, uint32_t asnType,
                  string& unit) {
  string code("oid_raw(");
  code += quotedCodeText(oidText);
  code += ", ";
  code += RAW_REPEAT;
  code += ", ";
  code += quotedCodeText(ipToText(address));
  code += ", ";
  code += quotedCodeText(profileName);
  code += ")";
  unit = string();
  if (asnType == ASN_COUNTER || asnType == ASN_COUNTER64) {
    // The counter's width picks the function, and both variants open two calls, which the "))"
    // closes. A gauge keeps the bare call and the empty unit.
    code = string(asnType == ASN_COUNTER ? "rate(diff32(" : "rate(diff64(") + code + "))";
    unit = "x/s";
  }
  return code;
}

void fillDataSourceFromVarbind(DataSource& source, const nv::message& varbind, uint32_t address,
                               const string& profileName) {
  string oidText = OID(varbind.getU32Array(VB_OID)).toString();
  source.name = "oid " + oidText + " on " + ipToText(address);
  // A varbind that says no type is read as a Counter32.
  source.functionCode = oidRawCode(oidText, address, profileName, varbind.getU32(VB_TYPE, ASN_COUNTER), source.unit);
}
