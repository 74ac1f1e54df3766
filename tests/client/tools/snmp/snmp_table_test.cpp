// SNMP tables: the row type built from the MIB (columns, kinds, augmented and external
// indexes, columns left out), the column titles, and a table walked over a connected
// session (in-process connection) into rows, with the index decoded into index columns.
#include "client/tools/snmp/snmp_table.h"
#include "client/session/snmp_querier.h"
#include "client/tools/snmp/snmp_text.h"
#include "model/objectinterface.h"
#include "model/types/mib.h"
#include "tests/client/session_fixture.h"
#include "tests/client/tools/mib_node_records.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace snmp_table_test {

using namespace clienttest;

namespace {

std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

// MIB nodes as the server's records.
struct MibRecords : MibNodeRecords {
  uint32_t ifEntry, ifIndex, ifDescr, ifType, ifSpeed, ifPhysAddress, ifSpecific, ifBits, ifXEntry, ifName;
  uint32_t macEntry, macAddr, macPort, macName, hostEntry, hostAddr, hostKey, hostName, mib2;

  MibRecords() {
    uint32_t iso = add("iso", 0, 1), org = add("org", iso, 3), dod = add("dod", org, 6);
    uint32_t internet = add("internet", dod, 1), mgmt = add("mgmt", internet, 2);
    mib2 = add("mib-2", mgmt, 1);
    uint32_t interfaces = add("interfaces", mib2, 2), ifTable = add("ifTable", interfaces, 2);
    ifEntry = add("ifEntry", ifTable, 1, 0, 21);
    ifIndex = add("ifIndex", ifEntry, 1, 16);
    ifDescr = add("ifDescr", ifEntry, 2, 2);
    ifType = add("ifType", ifEntry, 3, 3);
    ifSpeed = add("ifSpeed", ifEntry, 5, 7);
    ifPhysAddress = add("ifPhysAddress", ifEntry, 6, 2);
    ifSpecific = add("ifSpecific", ifEntry, 22, 1);
    ifBits = add("ifBits", ifEntry, 30, 12);  // a bit string: not supported
    (*this)[ifEntry].indexes = {ifIndex};
    uint32_t ifXTable = add("ifXTable", interfaces, 3);
    ifXEntry = add("ifXEntry", ifXTable, 1, 0, 21);
    ifName = add("ifName", ifXEntry, 1, 2);
    (*this)[ifXEntry].augments = ifEntry;
    // A table indexed by a MAC address (fixed size 6) and a port, the address not readable.
    uint32_t macTable = add("macTable", mib2, 90);
    macEntry = add("macEntry", macTable, 1, 0, 21);
    macAddr = add("macAddr", macEntry, 1, 2, 21);
    (*this)[macAddr].ranges = {6, 6};
    macPort = add("macPort", macEntry, 2, 16, 21);
    macName = add("macName", macEntry, 3, 2);
    (*this)[macEntry].indexes = {macAddr, macPort};
    // A table indexed by an address and a text of any length defined elsewhere.
    uint32_t hostTable = add("hostTable", mib2, 91);
    hostEntry = add("hostEntry", hostTable, 1, 0, 21);
    hostName = add("hostName", hostEntry, 3, 2);
    hostAddr = add("hostAddr", mib2, 92, 5);
    hostKey = add("hostKey", mib2, 93, 2);
    (*this)[hostEntry].indexes = {hostAddr, hostKey};
  }
};

class SnmpTableTest : public SessionTest {
public:
  MibRecords mib;
  Ptr<SnmpTableWaker> waker;

  void SetUp() override {
    toConnected();
    loadList(53, mib.records());
    connection->sent.clear();
  }
  nv::message lastWalk() {
    for (size_t i = connection->sent.size(); i-- > 0;) {
      vector<uint32_t> to = connection->sent[i].getU32Array(nv::SYS_TO);
      if (to.size() && to[to.size() - 1] == 34) return connection->sent[i];
    }
    return nv::message();
  }
  std::string requestedOid() {
    return s(OID(lastWalk().messageArrayRef(104).getMessage(0).getU32Array(VB_OID)).toString());
  }
  void result(const char* oid, uint32_t type, std::function<void(nv::message&)> fill) {
    nv::message vb;
    vb.setU32Array(VB_OID, OID(oid).components());
    vb.setU32(VB_TYPE, type);
    fill(vb);
    nv::message fields;
    fields.addMessage(104, vb);
    answer(lastWalk(), fields);
  }
  void number(const char* oid, uint32_t v) {
    result(oid, ASN_INTEGER, [v](nv::message& m) { m.setU32(VB_VALUE, v); });
  }
  void text(const char* oid, const std::string& t) {
    result(oid, ASN_OCTET_STRING, [t](nv::message& m) { m.setString(VB_STRING, string(t.data(), (uint32_t)t.size())); });
  }
  // The text of a column of row i (1-based ids) through its convertor.
  std::string cell(uint32_t rowId, const char* column) {
    MibTableDescription* d = waker->getDescription();
    BaseObject* row = waker->getRows()->find(rowId);
    if (!row) return "<no row>";
    for (uint32_t i = 0; i < d->entries.size(); ++i)
      if (d->entries[i].node->name == string(column)) return s(d->entries[i].field->toString(row));
    return "<no column>";
  }
  std::vector<std::string> columns() {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < waker->getDescription()->entries.size(); ++i)
      out.push_back(s(waker->getDescription()->entries[i].node->name));
    return out;
  }
};

}  // namespace

TEST(SnmpColumnPrefix, SharedStarts) {
  EXPECT_EQ(s(snmpColumnPrefix("ifDescr", {"ifIndex", "ifDescr", "ifType"})), "if");
  EXPECT_EQ(s(snmpColumnPrefix("ifSpecific", {"ifSpeed", "ifSpecific"})), "if");
  EXPECT_EQ(s(snmpColumnPrefix("ifEntry", {"ifIndex"})), "if");
  EXPECT_EQ(s(snmpColumnPrefix("abc", {"abcdef", "abcxyz"})), "");  // lower case after, no capital
  EXPECT_EQ(s(snmpColumnPrefix("ipAdEntAddr", {"ipAdEntAddr", "ipAdEntIfIndex"})), "ipAdEnt");
  EXPECT_EQ(s(snmpColumnPrefix("x", {})), "x");
}

TEST_F(SnmpTableTest, DescriptionFromTheMib) {
  StreamCapture capture(cout);
  // 10.0.0.1 as the walk window hands it on (the first component first in memory).
  waker = new SnmpTableWaker(session, 0x0100000A, -1, -1, mib.ifEntry);
  EXPECT_NE(capture.text().find("unsupported type: 12"), std::string::npos) << capture.text();
  EXPECT_EQ(columns(), (std::vector<std::string>{"ifIndex", "ifDescr", "ifType", "ifSpeed", "ifPhysAddress", "ifSpecific"}));
  MibTableDescription* d = waker->getDescription();
  EXPECT_TRUE(d->entries[0].index && d->entries[0].valueColumn && !d->entries[0].externalIndex);
  EXPECT_EQ(d->entries[1].field->kind, (uint32_t)KIND_STRING);
  EXPECT_EQ(d->entries[3].field->kind, (uint32_t)KIND_U32);
  EXPECT_EQ(d->entries[5].field->kind, (uint32_t)KIND_U32_LIST);
  EXPECT_EQ(s(d->name), "ifEntry");
  std::vector<std::string> titles;
  for (const string& t : snmpTableColumnTitles(d)) titles.push_back(s(t));
  EXPECT_EQ(titles, (std::vector<std::string>{"Index", "Descr", "Type", "Speed", "PhysAddress", "Specific"}));
  // The title names the address the walk goes to.
  EXPECT_EQ(s(waker->getTitle()), "ifEntry Table 10.0.0.1");
  EXPECT_EQ(lastWalk().getU32(SNMP_QUERY_TARGET), 0x0100000Au);
  EXPECT_EQ(s(waker->getTableOid().toString()), "1.3.6.1.2.1.2.2");
}

TEST_F(SnmpTableTest, AugmentingAndExternalIndexes) {
  Ptr<MibTableInterfaces> tables = new MibTableInterfaces(session->mirrorOf<MibNode>());
  Ptr<MibTableDescription> x = tables->build(mib.ifXEntry);
  ASSERT_EQ(x->entries.size(), 2u);
  EXPECT_EQ(s(x->entries[0].node->name), "ifIndex");  // the augmented table's index first
  EXPECT_TRUE(x->entries[0].externalIndex);
  EXPECT_EQ(s(x->entries[1].node->name), "ifName");
  std::vector<std::string> titles;
  for (const string& t : snmpTableColumnTitles(x)) titles.push_back(s(t));
  EXPECT_EQ(titles, (std::vector<std::string>{"Index", "Name"}));
  // Columns without access appear only as index columns.
  Ptr<MibTableDescription> mac = tables->build(mib.macEntry);
  ASSERT_EQ(mac->entries.size(), 3u);
  EXPECT_TRUE(mac->entries[0].index && !mac->entries[0].valueColumn);
  EXPECT_TRUE(mac->entries[2].valueColumn && !mac->entries[2].index);
  // An unknown entry gives a table without columns.
  Ptr<MibTableDescription> none = tables->build(9999);
  EXPECT_EQ(none->entries.size(), 0u);
}

TEST_F(SnmpTableTest, WalkFillsRowsByIndexAndRefreshStartsOver) {
  waker = new SnmpTableWaker(session, 0x0A000001, -1, -1, mib.ifEntry);
  EXPECT_EQ(requestedOid(), "1.3.6.1.2.1.2.2");
  EXPECT_TRUE(lastWalk().getBool(103));
  number("1.3.6.1.2.1.2.2.1.1.1", 1);
  number("1.3.6.1.2.1.2.2.1.1.2", 2);
  text("1.3.6.1.2.1.2.2.1.2.1", "ether1");
  text("1.3.6.1.2.1.2.2.1.2.2", "ether2");
  text("1.3.6.1.2.1.2.2.1.2.7", "no such row");  // dropped
  result("1.3.6.1.2.1.2.2.1.5.2", ASN_GAUGE, [](nv::message& m) { m.setU32(VB_VALUE, 1000000000); });
  text("1.3.6.1.2.1.2.2.1.6.1", std::string("\x00\x0c\x42\x01\x02\x03", 6));
  result("1.3.6.1.2.1.2.2.1.22.1", ASN_OBJECT_ID,
         [](nv::message& m) { m.setU32Array(VB_OID_VALUE, vector<uint32_t>{1, 3, 6, 1, 2, 1}); });
  number("1.3.6.1.2.1.3.1.1.1", 5);  // outside the table: the walk is done
  EXPECT_FALSE(waker->isWalking());
  ASSERT_EQ(waker->getRows()->size(), 2u);
  EXPECT_EQ(cell(1, "ifIndex"), "1");
  EXPECT_EQ(cell(2, "ifIndex"), "2");
  EXPECT_EQ(cell(1, "ifDescr"), "ether1");
  EXPECT_EQ(cell(2, "ifDescr"), "ether2");
  EXPECT_EQ(cell(2, "ifSpeed"), "1000000000");
  EXPECT_EQ(cell(1, "ifSpecific"), "iso.org.dod.internet.mgmt.mib-2");
  EXPECT_EQ(s(static_cast<MibTableRow*>(waker->getRows()->find(2))->index.toString()), "2");
  // Refresh empties the table and walks it again.
  waker->refresh();
  EXPECT_EQ(waker->getRows()->size(), 0u);
  EXPECT_TRUE(waker->isWalking());
  number("1.3.6.1.2.1.2.2.1.1.3", 3);
  EXPECT_EQ(waker->getRows()->size(), 1u);
  EXPECT_EQ(cell(1, "ifIndex"), "3");
}

TEST_F(SnmpTableTest, IndexesDecodedIntoIndexColumns) {
  // Fixed-size octet string and a number.
  waker = new SnmpTableWaker(session, 0x0A000001, -1, -1, mib.macEntry);
  text("1.3.6.1.2.1.90.1.3.0.12.66.1.2.3.7", "host");
  EXPECT_EQ(cell(1, "macName"), "host");
  BaseObject* row = waker->getRows()->find(1);
  MibTableDescription* d = waker->getDescription();
  EXPECT_EQ(*static_cast<string*>(d->entries[0].field->member(row)), string("\x00\x0c\x42\x01\x02\x03", 6));
  EXPECT_EQ(cell(1, "macPort"), "7");
  // An address and a text of any length (its length first), both from other entries.
  Ptr<SnmpTableWaker> hosts = new SnmpTableWaker(session, 0x0A000001, -1, -1, mib.hostEntry);
  waker = hosts;
  text("1.3.6.1.2.1.91.1.3.10.0.0.1.3.97.98.99", "router");
  EXPECT_EQ(cell(1, "hostAddr"), "10.0.0.1");
  EXPECT_EQ(cell(1, "hostKey"), "abc");
  EXPECT_EQ(cell(1, "hostName"), "router");
}

}  // namespace snmp_table_test
