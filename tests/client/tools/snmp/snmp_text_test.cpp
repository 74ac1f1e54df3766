// SNMP identifiers and values as text: the lenient and the strict identifier readers, the
// index decoding of table rows, names from a small MIB, value texts by ASN.1 type and by
// the MIB (enumerations, implied decimals, display hints), and the two convertors.
#include "base/stringstream.h"
#include "client/tools/snmp/mib_convertors.h"
#include "client/tools/snmp/oid.h"
#include "client/tools/snmp/snmp_text.h"
#include "message/message.h"
#include "model/collection.h"
#include "model/types/mib.h"
#include <gtest/gtest.h>
#include <string>

namespace snmp_text_test {

namespace {

std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

// iso(1).org(3).dod(6).internet(1).mgmt(2).mib-2(1) with system(1).sysDescr(1) and
// interfaces(2).ifTable(2).ifEntry(1).{ifOperStatus(8), ifPhysAddress(6), ifSpeed(5)}.
struct Mib {
  Ptr<TypedCollection<MibNode>> nodes = new TypedCollection<MibNode>;
  uint32_t nextId = 1;

  // The parent must already be in the MIB, as its id is copied here and the new id is entered
  // among its children. The number becomes the node's component in an identifier, while the id
  // serves for the links.
  MibNode* add(const char* name, MibNode* parent, uint32_t number, uint32_t type = 0) {
    MibNode* n = new MibNode;
    n->id = (int32_t)nextId++;
    n->name = name;
    n->oid = number;
    n->type = type;
    n->access = 18;
    n->parentID = parent ? (uint32_t)parent->id : 0xFFFFFFFFu;
    if (parent) parent->childrenIDs.push_back((uint32_t)n->id);
    nodes->add(n);
    return n;
  }

  MibNode *iso, *org, *dod, *internet, *mgmt, *mib2, *system, *sysDescr, *ifEntry, *ifOperStatus, *ifPhysAddress,
      *ifSpeed;

  Mib() {
    iso = add("iso", nullptr, 1);
    org = add("org", iso, 3);
    dod = add("dod", org, 6);
    internet = add("internet", dod, 1);
    mgmt = add("mgmt", internet, 2);
    mib2 = add("mib-2", mgmt, 1);
    system = add("system", mib2, 1);
    sysDescr = add("sysDescr", system, 1, MIB_OCTET_STRING);
    MibNode* interfaces = add("interfaces", mib2, 2);
    MibNode* ifTable = add("ifTable", interfaces, 2);
    ifEntry = add("ifEntry", ifTable, 1);
    ifOperStatus = add("ifOperStatus", ifEntry, 8, MIB_INTEGER);
    // enumIDs and enumStrings run in parallel, so they must have the same length. The value 3 is
    // listed with an empty name on purpose, to show that such a value is written as a bare number.
    ifOperStatus->enumIDs = {1, 2, 3};
    ifOperStatus->enumStrings = {"up", "down", ""};
    ifPhysAddress = add("ifPhysAddress", ifEntry, 6, MIB_OCTET_STRING);
    ifPhysAddress->hint = "1x:";
    ifSpeed = add("ifSpeed", ifEntry, 5, 7);
  }
};

// Sets the type and no value. The caller adds the value under the key that belongs to the type,
// such as VB_VALUE for numbers or VB_STRING for octets.
nv::message varbind(uint32_t type) {
  nv::message m;
  m.setU32(VB_TYPE, type);
  return m;
}

}  // namespace

TEST(OID, LenientTextAndOperations) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {{"1.3.6.1", "1.3.6.1"}, {"1.3..6", "1.3.6"},  {"1.3...6", "1.3.0.6"}, {"1.3a", "1.3"},
               {".1.3", "1.3"},        {"", ""},             {"7", "7"},               {"1.", "1"}};
  // The lenient reader drops one empty component but turns two in a row into a single 0, so
  // "1.3..6" gives 1.3.6 and "1.3...6" gives 1.3.0.6. At a character that is neither digit nor dot
  // it stops and keeps what it has: "1.3a" gives 1.3.
  for (const Case& c : cases) EXPECT_EQ(s(OID(c.text).toString()), c.expected) << c.text;
  OID base("1.3.6");
  EXPECT_EQ(s(OID::concat(base, 1).toString()), "1.3.6.1");
  EXPECT_EQ(s(OID::concat(base, OID("2.1")).toString()), "1.3.6.2.1");
  EXPECT_EQ(base.getTag(), 15u);
  EXPECT_TRUE(base.isPrefixOf(OID("1.3.6.1")));
  // An identifier counts as a prefix of itself.
  EXPECT_TRUE(base.isPrefixOf(base));
  EXPECT_FALSE(OID("1.3.7").isPrefixOf(OID("1.3.6.1")));
  // Where one identifier starts the other, the shorter comes first. Components compare as numbers,
  // so 1.3.2 is before 1.3.10, which a comparison of the texts would turn round.
  EXPECT_TRUE(OID("1.3") < OID("1.3.1"));
  EXPECT_TRUE(OID("1.3.2") < OID("1.3.10"));
  EXPECT_FALSE(OID("1.3") < OID("1.3"));
  EXPECT_EQ(OID("1.3"), OID(vector<uint32_t>{1, 3}));
  ostringstream out;
  out << OID("1.2.3");
  EXPECT_EQ(s(out.str()), "1.2.3");
}

TEST(OID, ComponentsAbove32BitsAreRejected) {
  OID out(std::string("1.3").c_str());
  string error;
  // 4294967296 is 2^32, the first number that no longer fits a component.
  EXPECT_FALSE(OID::fromText("1.3.6.4294967296.1", out, &error));
  EXPECT_EQ(s(out.toString()), "1.3");  // unchanged
  EXPECT_NE(s(error).find("4294967296"), std::string::npos);
  // This component does not fit 64 bits either, so an overflow in a wider type must not slip
  // through.
  EXPECT_FALSE(OID::fromText("1.99999999999999999999999", out, &error));
  EXPECT_TRUE(OID::fromText("1.4294967295", out, &error));
  EXPECT_EQ(s(out.toString()), "1.4294967295");
  // The constructor gives the empty identifier (with a log line) instead of a wrapped one.
  EXPECT_TRUE(OID("1.3.6.4294967297").empty());
}

TEST(OID, IndexDecoding) {
  OID index("3.97.98.99.10.0.0.1.2.1.3.4");
  OID taken;
  // The length is consumed but not handed out: taken is 97.98.99, which is why toFixedString is
  // then asked for exactly 3.
  ASSERT_TRUE(index.takeLengthPrefixedBytes(taken));
  string text;
  ASSERT_TRUE(taken.toFixedString(3, text));
  EXPECT_EQ(s(text), "abc");
  ASSERT_TRUE(index.takeUpTo4(taken));
  uint32_t ip = 0;
  ASSERT_TRUE(taken.toIpv4(ip));
  EXPECT_EQ(ip, 0x0A000001u);
  ASSERT_TRUE(index.takeLengthPrefixed(taken));
  EXPECT_EQ(s(taken.toString()), "1.3");
  ASSERT_TRUE(index.takeOne(taken));
  uint32_t one = 0;
  EXPECT_TRUE(taken.isSingle(one));
  EXPECT_EQ(one, 4u);
  EXPECT_TRUE(index.empty());
  // On an empty identifier the takes report failure, and takeUpTo4 does not pass off zero
  // components as a success.
  EXPECT_FALSE(index.takeOne(taken));
  EXPECT_FALSE(index.takeUpTo4(taken));
  // Failures leave the identifier as it was.
  OID bad("5.1.2");
  EXPECT_FALSE(bad.takeLengthPrefixed(taken));  // 5 components announced, 2 there
  EXPECT_FALSE(bad.takeFront(4, taken));
  EXPECT_EQ(s(bad.toString()), "5.1.2");
  OID big("1.300.2");
  // There are enough components, but 300 does not fit a byte.
  EXPECT_FALSE(big.takeBytes(3, taken));
  OID shortIp("10.0.1");
  EXPECT_FALSE(shortIp.toIpv4(ip));
  // Four components are not enough for an address; each must also be at most 255.
  EXPECT_FALSE(OID("10.0.0.256").toIpv4(ip));
  vector<uint8_t> v6;
  EXPECT_TRUE(OID("32.1.13.184.0.0.0.0.0.0.0.0.0.0.0.1").toIpv6Bytes(v6));
  EXPECT_EQ(v6.size(), 16u);
  EXPECT_EQ(v6[0], 32);
  EXPECT_FALSE(OID("1.2.3").toIpv6Bytes(v6));
  OID prefixed;
  // Unlike the take calls, this reads the whole identifier as one prefixed value, so the leading 2
  // has to match the two components after it.
  EXPECT_TRUE(OID("2.7.8").toLengthPrefixedOid(prefixed));
  EXPECT_EQ(s(prefixed.toString()), "7.8");
  EXPECT_FALSE(OID("3.7.8").toLengthPrefixedOid(prefixed));
  EXPECT_TRUE(OID("2.104.105").toLengthPrefixedString(text));
  EXPECT_EQ(s(text), "hi");
  // The length is right, but 1050 is no byte and so no character.
  EXPECT_FALSE(OID("2.104.1050").toLengthPrefixedString(text));
}

TEST(OidText, NamesAsFarAsThePathResolves) {
  Mib mib;
  // Once a component has no node, the rest stays numeric: the 1 after 99999 is not looked up
  // again.
  EXPECT_EQ(s(oidToText(OID("1.3.6.1.99999.1"), mib.nodes)), "iso.org.dod.internet.99999.1");
  EXPECT_EQ(s(oidToText(OID("1.3.6.1.2.1.2.2.1.8.7"), mib.nodes)), "iso.org.dod.internet.mgmt.mib-2.interfaces.ifTable.ifEntry.ifOperStatus.7");
  EXPECT_EQ(s(oidToText(OID("2.1"), mib.nodes)), "2.1");
  EXPECT_EQ(s(oidToText(OID("1.3.6"), nullptr)), "1.3.6");
  EXPECT_EQ(s(oidToText(OID(), mib.nodes)), "");
  EXPECT_EQ(findMibNode(OID("1.3.6.1.2.1.1.1"), mib.nodes), mib.sysDescr);
  // The look-up needs an exact match. The instance suffix .0 has no node, and the nearest ancestor
  // is not given instead.
  EXPECT_EQ(findMibNode(OID("1.3.6.1.2.1.1.1.0"), mib.nodes), nullptr);
}

TEST(OidText, ParsingNamesAndNumbers) {
  Mib mib;
  struct Case {
    const char* text;
    bool withMib;
    bool ok;
    const char* expected;
  } cases[] = {
      {"", true, true, ""},
      {"", false, true, ""},
      {".1.3", true, false, ""},
      {"1..3", true, false, ""},
      {"1.3.", true, false, ""},
      {"iso.3.6", true, true, "1.3.6"},
      {"iso.org.dod.internet.mgmt.mib-2.system.sysDescr.0", true, true, "1.3.6.1.2.1.1.1.0"},
      {"1.3.6.1.2.1.interfaces.ifTable", true, true, "1.3.6.1.2.1.2.2"},
      {"iso.org.nosuch", true, false, ""},
      {"1.3.6.1.99999.sysDescr", true, false, ""},  // unresolved number, then a name
      {"1.3.6.1.4294967295", false, true, "1.3.6.1.4294967295"},
      {"1.3.6.1.4294967296", false, false, ""},      // not a number, and no MIB for a name
      {"iso.3", false, false, ""},
      {"1.-3", false, false, ""},
      {"1.+3", false, false, ""},
  };
  for (const Case& c : cases) {
    // Starting from 9.9 shows that an empty text really clears the output and does not merely
    // leave it alone.
    OID out("9.9");
    EXPECT_EQ(parseOid(c.text, out, c.withMib ? (IEnum*)mib.nodes : nullptr), c.ok) << c.text;
    // The output is compared for accepted texts alone; the cases say nothing about what a refused
    // text leaves in it.
    if (c.ok) { EXPECT_EQ(s(out.toString()), c.expected) << c.text; }
  }
  // One component and 127 more make 128, the longest identifier accepted; the 129th is refused.
  std::string many = "1";
  for (int i = 1; i < 128; ++i) many += ".1";
  OID out;
  EXPECT_TRUE(parseOid(many.c_str(), out, nullptr));
  EXPECT_EQ(out.size(), 128u);
  EXPECT_FALSE(parseOid((many + ".1").c_str(), out, nullptr));
}

TEST(SnmpValueText, TimeTicks) {
  // Ticks are hundredths of a second, so 8640000 of them are 86400 seconds, exactly one day. One
  // tick less and the day part is left out altogether.
  EXPECT_EQ(s(formatTimeTicks100(8640000)), "1d 00:00:00.00");
  EXPECT_EQ(s(formatTimeTicks100(8639999)), "23:59:59.99");
  EXPECT_EQ(s(formatTimeTicks100(0)), "00:00:00.00");
  // The largest count is 42949672.95 seconds: 497 days take 42940800 of them, and the remaining
  // 8872.95 are 2 hours, 27 minutes and 52.95 seconds.
  EXPECT_EQ(s(formatTimeTicks100(4294967295u)), "497d 02:27:52.95");
}

TEST(SnmpValueText, NumbersByTheirNode) {
  Mib mib;
  // The last argument says whether the 32 bits are signed: -4 read as unsigned is 2^32 - 4, or
  // 4294967292.
  EXPECT_EQ(s(formatMibNumber(mib.ifOperStatus, 2, true)), "down (2)");
  EXPECT_EQ(s(formatMibNumber(mib.ifOperStatus, 3, true)), "3");  // no name: the number
  EXPECT_EQ(s(formatMibNumber(mib.ifOperStatus, -4, true)), "-4");
  EXPECT_EQ(s(formatMibNumber(mib.ifOperStatus, -4, false)), "4294967292");
  // A fresh node without enumerations, so that the hint alone decides the text.
  MibNode* n = mib.add("temperature", mib.system, 9, MIB_INTEGER);
  struct Case {
    const char* hint;
    int32_t value;
    const char* expected;
  } cases[] = {{"d-2", 1234, "12.34"}, {"d-2", -5, "-0.05"}, {"d-1", 7, "0.7"},      {"d-3", 1000, "1.000"},
               {"d-4", 123456, "12.3456"}, {"x", 255, "ff"}, {"o", 8, "10"},        {"b", 5, "101"},
               {"d", 42, "42"},        {"d2", 42, "42"},     {"dz", 42, "42"},       {"", -1, "-1"},
               // A count beyond 32 bits is no count (it does not wrap around to -2).
               {"d-4294967298", 1234, "1234"}};
  // "d-2" sets the point two digits from the right and fills up with zeros: 1234 gives 12.34, and
  // -5 gives -0.05 with the sign kept in front. "x", "o" and "b" change the base, so 255 becomes
  // ff, 8 becomes 10 and 5 becomes 101. A "d" followed by anything but a usable negative count
  // leaves the plain number.
  for (const Case& c : cases) {
    n->hint = c.hint;
    EXPECT_EQ(s(formatMibNumber(n, c.value, true)), c.expected) << c.hint << " " << c.value;
  }
}

TEST(SnmpValueText, DisplayHints) {
  struct Case {
    const char* hint;
    std::string octets;
    const char* expected;
  } cases[] = {
      {"1x:", std::string("\x00\x1b\x2c\xff\x0a\x05", 6), "0:1b:2c:ff:a:5"},
      {"1d.1d.1d.1d", std::string("\x0a\x00\x00\x01", 4), "10.0.0.1"},
      {"255a", "plain text", "plain text"},
      {"", "no hint", "no hint"},
      {"2d-1d", std::string("\x01\x02\x03", 3), "258-3"},
      {"*1x:", std::string("\x10\x20", 2), "10:20"},
      {"4d", std::string("\x00\x00\x01\x00\x02", 5), "2562"},  // 4 octets, then the last step again
      {"0x", "abc", ""},                                        // a step of no octets ends the text
  };
  // A step's leading number says how many octets it joins, high octet first: in "2d-1d" the octets
  // 1 and 2 make 1 * 256 + 2 = 258. The separator is not written after the last octet. In "4d" the
  // first four octets make 256 and the one left over makes 2, with nothing between them, hence
  // 2562.
  for (const Case& c : cases)
    EXPECT_EQ(s(formatDisplayHint(c.hint, string(c.octets.data(), (uint32_t)c.octets.size()))), c.expected) << c.hint;
}

TEST(SnmpValueText, ByTypeAndByNode) {
  Mib mib;
  nv::message i = varbind(ASN_INTEGER);
  // The message carries the integer as unsigned 32 bits; the sign comes back through ASN_INTEGER,
  // whereas the gauge below keeps 4000000000 positive.
  i.setU32(VB_VALUE, (uint32_t)-7);
  EXPECT_EQ(s(snmpValueToText(i, mib.nodes, nullptr)), "-7");
  nv::message g = varbind(ASN_GAUGE);
  g.setU32(VB_VALUE, 4000000000u);
  EXPECT_EQ(s(snmpValueToText(g, mib.nodes, nullptr)), "4000000000");
  nv::message t = varbind(ASN_TIMETICKS);
  t.setU32(VB_VALUE, 8640000);
  EXPECT_EQ(s(snmpValueToText(t, mib.nodes, nullptr)), "1d 00:00:00.00");
  nv::message c64 = varbind(ASN_COUNTER64);
  c64.setU64(VB_VALUE64, 18446744073709551615ull);
  EXPECT_EQ(s(snmpValueToText(c64, mib.nodes, nullptr)), "18446744073709551615");
  nv::message o = varbind(ASN_OBJECT_ID);
  o.setU32Array(VB_OID_VALUE, vector<uint32_t>{1, 3, 6, 1, 4});
  EXPECT_EQ(s(snmpValueToText(o, mib.nodes, nullptr)), "iso.org.dod.internet.4");
  nv::message ip = varbind(ASN_IP_ADDRESS);
  uint32_t address = 0;
  // The address comes from the parser and not from a number in the code, so the test does not
  // depend on the byte order in which it is held. The 12 is the length of the text.
  ASSERT_TRUE(parseIpv4Parts(address, "192.168.88.1", 12));
  ip.setU32(VB_IP, address);
  EXPECT_EQ(s(snmpValueToText(ip, mib.nodes, nullptr)), "192.168.88.1");
  nv::message str = varbind(ASN_OCTET_STRING);
  // The explicit length is needed because the first octet is zero and would otherwise end the
  // string at once.
  str.setString(VB_STRING, string("\x00\x0c\x42\x01\x02\x03", 6));
  // The hint "1x:" of the node passed last turns the octets into hexadecimal numbers without
  // leading zeros.
  EXPECT_EQ(s(snmpValueToText(str, mib.nodes, mib.ifPhysAddress)), "0:c:42:1:2:3");
  nv::message status = varbind(ASN_INTEGER);
  status.setU32(VB_VALUE, 1);
  EXPECT_EQ(s(snmpValueToText(status, mib.nodes, mib.ifOperStatus)), "up (1)");
  // A number for an octet-string node is shown by its type alone.
  EXPECT_EQ(s(snmpValueToText(status, mib.nodes, mib.sysDescr)), "1");
  // A null has no value to show and gives an empty text, not an error.
  EXPECT_EQ(s(snmpValueToText(varbind(ASN_NULL), mib.nodes, nullptr)), "");
}

TEST(MibConvertors, SnmpOidReadsNamesAndForgetsThemWhenTheMibChanges) {
  Mib mib;
  Ptr<IConvertor> c = newSnmpOidConvertor(mib.nodes);
  EXPECT_EQ(s(c->description()), "snmp oid");
  vector<uint32_t> value{1, 3, 6, 1, 2, 1, 1, 1, 0};
  EXPECT_EQ(s(c->text(&value)), "iso.org.dod.internet.mgmt.mib-2.system.sysDescr.0");
  // The node private does not exist yet, and a name that cannot be resolved makes the whole text
  // invalid.
  EXPECT_FALSE(c->isValidString("iso.org.dod.internet.private"));
  EXPECT_FALSE(c->isValidString("iso.org.dod.internet.private"));  // the cached answer
  // A node added to the MIB empties the cache: the text reads now.
  mib.add("private", mib.internet, 4);
  EXPECT_TRUE(c->isValidString("iso.org.dod.internet.private"));
  // Names resolve as far as there are nodes, and the 1 after private is taken over as a number.
  c->fromString(&value, "iso.org.dod.internet.private.1");
  EXPECT_EQ(value, (vector<uint32_t>{1, 3, 6, 1, 4, 1}));
  c->fromString(&value, "iso.bogus");  // an invalid text keeps the value
  EXPECT_EQ(value.size(), 6u);
  EXPECT_TRUE(c->isSet(&value));
  c->setDefault(&value);
  EXPECT_FALSE(c->isSet(&value));
  vector<uint32_t> a{1, 3}, b{1, 3, 1}, d{1, 4};
  // The order is by component: 1.3 is before 1.3.1 because it is the shorter, and 1.3.1 before 1.4
  // because 3 is less than 4.
  EXPECT_TRUE(c->less(&a, &b));
  EXPECT_TRUE(c->less(&b, &d));
  EXPECT_FALSE(c->less(&a, &a));
}

TEST(MibConvertors, MibValueByNodeType) {
  Mib mib;
  // The node's type decides what the value pointers must point to: a uint32_t here and for the
  // gauge, a string for the octet-string node below.
  Ptr<IConvertor> status = newMibValueConvertor(mib.ifOperStatus);
  EXPECT_EQ(s(status->description()), "mib value");
  uint32_t v = 2;
  EXPECT_EQ(s(status->text(&v)), "down (2)");
  EXPECT_TRUE(status->isValidString("anything"));
  // Any text passes as valid but none is read back: "up" stands for 1 in this node, yet the value
  // stays 2.
  status->fromString(&v, "up");
  EXPECT_EQ(v, 2u);
  uint32_t neg = (uint32_t)-1, pos = 1;
  // The same 32 bits count as -1 for the integer node and as 4294967295 for the gauge, so the two
  // convertors order neg and pos differently.
  EXPECT_TRUE(status->less(&neg, &pos));  // signed for integers
  Ptr<IConvertor> speed = newMibValueConvertor(mib.ifSpeed);
  EXPECT_FALSE(speed->less(&neg, &pos));  // unsigned for gauges
  status->setDefault(&v);
  EXPECT_EQ(v, 0u);
  Ptr<IConvertor> mac = newMibValueConvertor(mib.ifPhysAddress);
  string octets("\x01\x02", 2);
  EXPECT_EQ(s(mac->text(&octets)), "1:2");
  // The default follows the type too: 0 for a number, an empty string for octets.
  mac->setDefault(&octets);
  EXPECT_EQ(octets.length(), 0u);
}

}  // namespace snmp_text_test
