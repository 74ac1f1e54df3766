// The SNMP table types: registration, key blocks, defaults, 64-bit counters in 32-bit
// members, copies, and the ARP and route display rows.
#include "message/message.h"
#include "model/marks.h"
#include "model/objectinterface.h"
#include "model/snmp/snmp_types.h"
#include "model/syscolor.h"
#include <gtest/gtest.h>
#include <string>

namespace snmp_types_test {

namespace {

// Builds the copy from pointer and length, so a text holding a zero byte is compared whole and a
// failed comparison can be printed.
std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

class SnmpTypes : public ::testing::Test {
protected:
  // Runs before each test in one process, so the registration has to bear being repeated.
  void SetUp() override { registerSnmpTableTypes(); }
};

// What a table type must look like once registered. ownFields leaves out the six properties
// inherited from "Snmp Object", and block is the number of a run of 1000 message keys.
struct TypeRow {
  const char* name;
  ObjectInterface* (*iface)();
  uint32_t typeId;
  uint32_t block;
  uint32_t ownFields;
  const char* minusOne;  // the field that starts at -1 besides "agentID", or null
};

// Type id and key block are independent numbers: "Snmp Queue" has id 39 but block 43. Block 34
// covers the keys from 0x100000 + 34000 = 0x1084D0 up to, but not including, 0x1088B8.
const TypeRow TYPES[] = {
    {"Snmp Interface", &SnmpInterface::typeInterface, 27, 34, 32, "ifIndex"},
    {"Snmp Ip", &SnmpIp::typeInterface, 28, 35, 5, "ifIndex"},
    {"Snmp Route", &SnmpRoute::typeInterface, 29, 36, 13, "ifIndex"},
    {"Snmp Arp", &SnmpArp::typeInterface, 30, 37, 4, "ifIndex"},
    {"Snmp Bridge Fdb Entry", &SnmpBridgeFdbEntry::typeInterface, 32, 38, 3, nullptr},
    {"Snmp Storage", &SnmpStorage::typeInterface, 35, 39, 8, "idx"},
    {"Snmp Cpu", &SnmpCpu::typeInterface, 36, 40, 2, nullptr},
    {"Snmp Wireless Station", &SnmpWirelessStation::typeInterface, 37, 41, 7, "idx"},
    {"Snmp Registration Table Entry", &SnmpRegistrationTableEntry::typeInterface, 38, 42, 9, nullptr},
    {"Snmp Wifi Station", &SnmpWifiStation::typeInterface, 43, 59, 4, "idx"},
    {"Snmp Wifi Registration Table Entry", &SnmpWifiRegistrationTableEntry::typeInterface, 44, 60, 9, nullptr},
    {"Snmp Queue", &SnmpQueue::typeInterface, 39, 43, 9, nullptr},
    {"Snmp Dhcp Lease", &SnmpDhcpLease::typeInterface, 63, 44, 11, nullptr},
};

TEST_F(SnmpTypes, RegisteredInTheirKeyBlocks) {
  ObjectInterface* base = ObjectInterface::byName("Snmp Object");
  ASSERT_TRUE(base);
  EXPECT_EQ(base->typeId, 0xFFFFFFFFu);
  ASSERT_EQ(base->properties.size(), 6u);
  const char* common[] = {"sys-id", "sys-name", "agentID", "addr", "oid", "updateTime"};
  for (const TypeRow& t : TYPES) {
    ObjectInterface* i = t.iface();
    EXPECT_EQ(ObjectInterface::byName(t.name), i) << t.name;
    EXPECT_EQ(i->typeId, t.typeId) << t.name;
    // Inherited properties count too, so "Snmp Interface" must have 6 + 32 = 38.
    ASSERT_EQ(i->properties.size(), 6 + t.ownFields) << t.name;
    uint32_t n = 0;
    vector<uint32_t> seen;
    for (const Ptr<ObjectProperty>& p : i->properties) {
      // The top byte is masked off, so two fields whose keys differ only there are still caught as
      // duplicates.
      uint32_t key = p->binding->getKey() & 0xFFFFFF;
      EXPECT_FALSE(seen.contains(key)) << t.name << "." << s(p->name);
      seen.push_back(key);
      EXPECT_EQ(p->flags, FIELD_USER);
      // Inherited properties come first and in a fixed order. They keep their own keys, which is
      // why the block range is checked from the seventh property on.
      if (n < 6) {
        EXPECT_EQ(s(p->name), common[n]) << t.name;
      } else {
        EXPECT_GE(key, 0x100000 + 1000 * t.block) << t.name << "." << s(p->name);
        EXPECT_LT(key, 0x100000 + 1000 * (t.block + 1)) << t.name << "." << s(p->name);
      }
      ++n;
    }
    // These are 0x100000 + 33000 to 33003, below each block in the table, so they can only come
    // from the inherited properties.
    for (uint32_t k : {0x1080E8u, 0x1080E9u, 0x1080EAu, 0x1080EBu}) EXPECT_TRUE(seen.contains(k)) << t.name;
    // Defaults: "agentID" and the index field are -1, the rest zero or empty.
    Ptr<BaseObject> row(i->factory());
    // The cast relies on each factory making a descendant of SnmpObject; row keeps the object
    // alive while o is used.
    SnmpObject* o = static_cast<SnmpObject*>(row.get());
    EXPECT_EQ(o->agentID, 0xFFFFFFFFu) << t.name;
    EXPECT_FALSE(o->isEditable()) << t.name;
    for (const Ptr<ObjectProperty>& p : i->properties) {
      // Members are read through the property's offset as raw 32-bit values, so an id of -1
      // appears as 0xFFFFFFFF. Kinds other than u32 and ip have another layout and are passed over
      // below.
      if (p->name == "sys-id" || p->name == "agentID" || (t.minusOne && p->name == t.minusOne)) {
        EXPECT_EQ(*static_cast<const uint32_t*>(p->member(row)), 0xFFFFFFFFu) << t.name << "." << s(p->name);
      } else if (p->kind == KIND_U32 || p->kind == KIND_IP) {
        EXPECT_EQ(*static_cast<const uint32_t*>(p->member(row)), 0u) << t.name << "." << s(p->name);
      }
    }
  }
}

TEST_F(SnmpTypes, WifiRegistrationCountersCarriedAs64Bits) {
  nv::message m;
  // The member has 32 bits and keeps the low half: 0x500000007 becomes 7, and the 5 above it is
  // dropped.
  m.setU64(0x10EA66, 0x500000007ull);
  m.setU32(0x10EA67, 54);
  SnmpWifiRegistrationTableEntry w;
  w.getFields(m, MASK_APPLY);
  EXPECT_EQ(w.rxPackets, 7u);
  EXPECT_EQ(w.txRate, 54u);
  EXPECT_EQ(w.rxBytes, 0u);
  // The other registration table keeps u32 counters.
  nv::message r;
  // Key 42006 holds the same place in block 42 as 60006 does in block 60, but here the value
  // travels as a u32.
  r.setU32(0x10A416, 9);
  SnmpRegistrationTableEntry e;
  e.getFields(r, MASK_APPLY);
  EXPECT_EQ(e.rxPackets, 9u);
  EXPECT_EQ(SnmpRegistrationTableEntry::typeInterface()->findProperty("rxPackets")->binding->getKey() & 0xFFFFFF,
            0x10A416u);
}

TEST_F(SnmpTypes, InterfaceEnabledWhenAdministrativelyUp) {
  SnmpInterface i;
  EXPECT_FALSE(i.isEnabled());
  i.adminStatus = 1;
  EXPECT_TRUE(i.isEnabled());
  // Being enabled means exactly 1; neither the initial 0 nor another non-zero value will do.
  i.adminStatus = 2;
  EXPECT_FALSE(i.isEnabled());
}

TEST_F(SnmpTypes, WifiStationNameIsItsOwnField) {
  nv::message m;
  m.setString(0x10E679, "wlan1");
  SnmpWifiStation w;
  w.getFields(m, MASK_APPLY);
  EXPECT_EQ(s(w.stationName), "wlan1");
  // The inherited name has a different key, so filling stationName must leave it empty.
  EXPECT_EQ(s(w.name), "");
}

TEST_F(SnmpTypes, CopiesKeepCountAndShadow) {
  Ptr<SnmpArp> target(new SnmpArp);
  nv::message m;
  // Sending with the changed mask gives target a shadow, the record of what was last sent. Without
  // it the pointer check after the copy would prove nothing.
  target->putFields(m, MASK_SEND | MASK_CHANGED);
  BaseObject* shadow = target->getShadow();
  ASSERT_TRUE(shadow);
  SnmpArp source;
  source.id = 3;
  source.name = "row";
  source.agentID = 2;
  source.addr = 0x0100007F;
  source.oid = vector<uint32_t>({1, 3, 6});
  source.updateTime = 77;
  source.physAddress = "abc";
  source.type = 3;
  *target = source;
  // Assignment copies the fields but not the bookkeeping. A copied reference count or shadow
  // pointer would tie target's lifetime and its change tracking to source.
  EXPECT_EQ(target->refCount(), 1u);
  EXPECT_EQ(target->getShadow(), shadow);
  EXPECT_EQ(target->id, 3);
  EXPECT_EQ(s(target->name), "row");
  EXPECT_EQ(target->agentID, 2u);
  EXPECT_EQ(target->addr, 0x0100007Fu);
  EXPECT_EQ(target->oid, vector<uint32_t>({1, 3, 6}));
  EXPECT_EQ(target->updateTime, 77u);
  EXPECT_EQ(s(target->physAddress), "abc");
  EXPECT_EQ(target->type, 3u);
}

TEST_F(SnmpTypes, ArpAndRouteRows) {
  // Read from the system instead of written as a number, so the expected colour follows the
  // machine the test runs on.
  const uint32_t text = sysColor(SYSCOLOR_WINDOWTEXT);
  struct {
    uint32_t type;
    uint32_t arpColor;
    const char* arpMarks;
    uint32_t routeColor;
    const char* routeMarks;
  } rows[] = {{2, 0x0000FF, "I", 0x0000FF, "I"}, {3, text, "D", text, ""}, {4, text, "", text, ""}};
  for (auto& r : rows) {
    SnmpArpRow arp;
    arp.type = r.type;
    SnmpRouteRow route;
    route.type = r.type;
    vector<Ptr<IMark>> a, b;
    arp.getFlags(a);
    route.getFlags(b);
    std::string am, bm;
    // Joining the first letters of the tooltips checks which marks there are, how many and in what
    // order, all in one comparison.
    for (auto& m : a) am += s(m->getTooltip()).substr(0, 1);
    for (auto& m : b) bm += s(m->getTooltip()).substr(0, 1);
    EXPECT_EQ(am, r.arpMarks) << r.type;
    EXPECT_EQ(bm, r.routeMarks) << r.type;
    EXPECT_EQ(arp.getTextColor(), r.arpColor) << r.type;
    EXPECT_EQ(route.getTextColor(), r.routeColor) << r.type;
    // The row classes answer with the interface of the table type they extend, so field lookups
    // work on them unchanged.
    EXPECT_EQ(arp.getInterface(), SnmpArp::typeInterface());
  }
  EXPECT_EQ(interfaceOf<SnmpRouteRow>(), SnmpRoute::typeInterface());
}

}  // namespace

}  // namespace snmp_types_test
