// The router row types: registration, keys, fix-ups after reading, copies, the display rows
// with their marks and colours, and the file tree.
#include "message/address.h"
#include "message/message.h"
#include "message/vocabulary.h"
#include "model/mark.h"
#include "model/marks.h"
#include "model/objectinterface.h"
#include "model/router/zib_rows.h"
#include "model/router/zib_types.h"
#include "model/syscolor.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <string>

namespace router_types_test {

namespace {

// Builds the std::string from pointer and length, so a zero byte inside the text would not cut it
// short, and gtest can print both sides of a failed comparison.
std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

// A text that does not parse is reported with the text itself, but the test runs on with whatever
// value is then in the result, 0 unless the parser wrote to it.
uint32_t ip(const char* text) {
  uint32_t a = 0;
  EXPECT_TRUE(parseIpv4Parts(a, text, (uint32_t)strlen(text))) << text;
  return a;
}

// Turns the marks of a row into one string by taking the first letter of each tooltip, in the
// order getFlags delivers them. The expected strings therefore check order as well as presence. A
// mark with an empty tooltip adds nothing.
std::string letters(BaseObject* o) {
  vector<Ptr<IMark>> marks;
  o->getFlags(marks);
  std::string out;
  for (const Ptr<IMark>& m : marks) out += s(m->getTooltip()).substr(0, 1);
  return out;
}

class RouterTypes : public ::testing::Test {
protected:
  // Runs before every test in the fixture, so one run of the program registers the types
  // repeatedly. The lookups by name must still give the same interface that typeInterface returns.
  void SetUp() override { registerZibObjectTypes(); }
};

// One expected type. ownFields leaves out the four fields each type takes from the common root, so
// a new field in a row type means raising its number here.
struct TypeRow {
  const char* name;
  ObjectInterface* (*iface)();
  uint32_t ownFields;
};

const TypeRow TYPES[] = {{"Pallix File", &ZibFile::typeInterface, 5},
                         {"Pallix Package", &ZibPackage::typeInterface, 7},
                         {"Pallix Interface", &ZibInterface::typeInterface, 22},
                         {"Pallix Traffic", &ZibTraffic::typeInterface, 13},
                         {"Pallix Ip", &ZibIp::typeInterface, 10},
                         {"Pallix Resources", &ZibResources::typeInterface, 11},
                         {"Pallix Torch", &ZibTorch::typeInterface, 13},
                         {"Pallix Neighbor", &ZibNeighbor::typeInterface, 10},
                         {"Pallix Wireless Registration", &ZibWirelessRegistration::typeInterface, 43},
                         {"Pallix Simple Queue", &ZibSimpleQueue::typeInterface, 31},
                         {"Pallix Arp", &ZibArp::typeInterface, 6},
                         {"Pallix Route", &ZibRoute::typeInterface, 2},
                         {"Pallix Dhcp Lease", &ZibDhcpLease::typeInterface, 13}};

TEST_F(RouterTypes, RegisteredWithCommonFieldsFirst) {
  ObjectInterface* root = ObjectInterface::byName("Pallix Object");
  ASSERT_TRUE(root);
  EXPECT_EQ(root, ZibObject::typeInterface());
  EXPECT_EQ(root->typeId, 0xFFFFFFFFu);
  EXPECT_EQ(s(root->strippedName), "PallixObject");
  const char* common[] = {"sys-id", "sys-name", "deviceID", "oid"};
  ASSERT_EQ(root->properties.size(), 4u);
  // The comparison covers the low 24 bits of the key; whatever the top byte holds is masked off
  // and not checked.
  EXPECT_EQ(root->findProperty("deviceID")->binding->getKey() & 0xFFFFFF, 0x10D6D8u);
  EXPECT_EQ(root->findProperty("oid")->binding->getKey() & 0xFFFFFF, 0x10D6D9u);
  EXPECT_EQ(root->findProperty("deviceID")->kind, (uint32_t)KIND_ID);
  for (const TypeRow& t : TYPES) {
    ObjectInterface* i = t.iface();
    EXPECT_EQ(ObjectInterface::byName(t.name), i) << t.name;
    EXPECT_EQ(i->typeId, 0xFFFFFFFFu) << t.name;
    // Pallix Route, for example, must have 4 + 2 = 6 properties.
    EXPECT_EQ(i->properties.size(), 4 + t.ownFields) << t.name;
    // Position in the property list. The first four must be the common fields in exactly this
    // order, and a type's own fields follow them.
    uint32_t n = 0;
    for (const Ptr<ObjectProperty>& p : i->properties) {
      if (n < 4) {
        EXPECT_EQ(s(p->name), common[n]) << t.name;
      }
      EXPECT_EQ(p->flags, FIELD_USER) << t.name << "." << s(p->name);
      ++n;
    }
    // A new row is its type's prototype field for field.
    Ptr<BaseObject> fresh(i->factory());
    // The cast relies on every factory in the table making a ZibObject descendant. A fresh row has
    // all bits set in deviceID, so 0 is not the unset value.
    EXPECT_EQ(static_cast<ZibObject*>(fresh.get())->deviceID, 0xFFFFFFFFu);
    for (const Ptr<ObjectProperty>& p : i->properties)
      EXPECT_EQ(s(p->toString(fresh)), s(p->toString(i->prototype))) << t.name << "." << s(p->name);
  }
  EXPECT_EQ(ZibSimpleQueue().priority, 8u);
}

TEST_F(RouterTypes, KeysAreTheRoutersOwn) {
  struct KeyRow {
    const char* type;
    const char* field;
    uint32_t key;
    uint32_t kind;
  } rows[] = {{"Pallix File", "name", 1, KIND_STRING},
              {"Pallix Interface", "name", 0x10006, KIND_STRING},
              {"Pallix Interface", "speedBps", 0x10E297, KIND_U64},
              {"Pallix Interface", "hwaddr", 1001, KIND_BYTES},
              {"Pallix Interface", "disabled", 0xFE000A, KIND_BOOL},
              {"Pallix Ip", "address.first", 1, KIND_IP},
              {"Pallix Ip", "address.second", 3, KIND_IP},
              {"Pallix Simple Queue", "name", 2, KIND_STRING},
              {"Pallix Simple Queue", "srcs", 105, KIND_U32_LIST},
              {"Pallix Simple Queue", "flows", 12, KIND_STRING_LIST},
              {"Pallix Simple Queue", "limitOut", 215, KIND_U32},
              {"Pallix Dhcp Lease", "server", 121, KIND_IP},
              {"Pallix Dhcp Lease", "comment", 0xFE0009, KIND_STRING},
              {"Pallix Wireless Registration", "signalStrengths", 74, KIND_U32_LIST},
              {"Pallix Arp", "invalid", 0xFE0008, KIND_BOOL},
              {"Pallix Route", "dynamic", 0xFE0007, KIND_BOOL}};
  // A missing field ends the test at once, because the lines after the check dereference the
  // property.
  for (const KeyRow& r : rows) {
    ObjectProperty* p = ObjectInterface::byName(r.type)->findProperty(r.field);
    ASSERT_TRUE(p) << r.type << "." << r.field;
    EXPECT_EQ(p->binding->getKey() & 0xFFFFFF, r.key) << r.type << "." << r.field;
    EXPECT_EQ(p->kind, r.kind) << r.type << "." << r.field;
  }
  // No key repeats within a type.
  for (const TypeRow& t : TYPES) {
    // Starts empty for each type, since different types may share a key: 1 is the name of a file
    // and also the address of an IP row.
    vector<uint32_t> seen;
    for (const Ptr<ObjectProperty>& p : t.iface()->properties) {
      uint32_t key = p->binding->getKey() & 0xFFFFFF;
      EXPECT_FALSE(seen.contains(key)) << t.name << "." << s(p->name);
      seen.push_back(key);
    }
  }
}

// Sending writes the same name twice, under the general name key and under the file's own key 1.
// The whole path goes out; shortening happens on reading.
TEST_F(RouterTypes, NameTravelsUnderBothKeys) {
  ZibFile f;
  f.name = "flash/skins/a.txt";
  nv::message m;
  f.putFields(m, MASK_SEND);
  string v;
  EXPECT_TRUE(m.findString(nv::STD_NAME, v));
  EXPECT_EQ(s(v), "flash/skins/a.txt");
  EXPECT_TRUE(m.findString(1, v));
  EXPECT_EQ(s(v), "flash/skins/a.txt");
}

// Reading keeps what follows the last slash. A name without a slash stays whole, and one that ends
// in a slash becomes empty.
TEST_F(RouterTypes, FileKeepsTheLastPartOfItsPath) {
  struct {
    const char* sent;
    const char* kept;
  } rows[] = {{"flash/skins/a.txt", "a.txt"}, {"plain", "plain"}, {"dir/", ""}, {"", ""}};
  for (auto& r : rows) {
    nv::message m;
    m.setString(1, r.sent);
    ZibFile f;
    f.getFields(m, MASK_APPLY);
    EXPECT_EQ(s(f.name), r.kept) << r.sent;
  }
}

// Rate codes 1, 2, 3 and 6 replace the speed that was sent, so code 3 gives 1000000000. Other
// codes, here 4 and 0, leave the sent 777 in place, an amount no code yields.
TEST_F(RouterTypes, InterfaceSpeedFromRate) {
  struct {
    uint32_t rate;
    uint64_t expected;
  } rows[] = {{1, 10000000ull}, {2, 100000000ull}, {3, 1000000000ull}, {6, 10000000000ull}, {4, 777}, {0, 777}};
  for (auto& r : rows) {
    nv::message m;
    m.setU32(1102, r.rate);
    m.setU64(0x10E297, 777);
    ZibInterface i;
    i.getFields(m, MASK_APPLY);
    EXPECT_EQ(i.speedBps, r.expected) << r.rate;
  }
}

// When they are not sent, the prefix is address AND mask, and the broadcast address is the prefix
// with all host bits set.
TEST_F(RouterTypes, AddressPrefixAndBroadcast) {
  nv::message m;
  m.setU32(1, ip("192.168.1.10"));
  m.setU32(3, ip("255.255.255.0"));
  ZibIp a;
  a.getFields(m, MASK_APPLY);
  EXPECT_EQ(s(ipv4ToText(a.prefix)), "192.168.1.0");
  EXPECT_EQ(s(ipv4ToText(a.broad)), "192.168.1.255");
  // Given ones stay.
  m.setU32(2, ip("10.0.0.0"));
  m.setU32(4, ip("10.255.255.255"));
  ZibIp b;
  b.getFields(m, MASK_APPLY);
  EXPECT_EQ(s(ipv4ToText(b.prefix)), "10.0.0.0");
  EXPECT_EQ(s(ipv4ToText(b.broad)), "10.255.255.255");
  // A /30.
  nv::message p;
  // With mask 252 in the last byte, 6 AND 252 is 4, and the two host bits add 3, which gives 7.
  p.setU32(1, ip("172.16.5.6"));
  p.setU32(3, ip("255.255.255.252"));
  ZibIp c;
  c.getFields(p, MASK_APPLY);
  EXPECT_EQ(s(ipv4ToText(c.prefix)), "172.16.5.4");
  EXPECT_EQ(s(ipv4ToText(c.broad)), "172.16.5.7");
}

// The name is built from the MAC bytes and overrides a name that came in the same message.
TEST_F(RouterTypes, NeighborNamedAfterItsMac) {
  nv::message m;
  m.setRaw(2, vector<uint8_t>({0x00, 0x0c, 0x42, 0xab, 0xcd, 0xef}));
  m.setString(nv::STD_NAME, "given");
  ZibNeighbor n;
  n.getFields(m, MASK_APPLY);
  EXPECT_EQ(s(n.name), "00:0C:42:AB:CD:EF");
  // Three bytes are too few for a MAC, so the row gets the fixed placeholder text instead of a
  // partly filled address.
  nv::message shortMac;
  shortMac.setRaw(2, vector<uint8_t>({1, 2, 3}));
  ZibNeighbor o;
  o.getFields(shortMac, MASK_APPLY);
  EXPECT_EQ(s(o.name), "XX:XX:XX:XX:XX:XX");
}

TEST_F(RouterTypes, TorchSumsItsTotals) {
  nv::message m;
  m.setU32(14, 100);
  m.setU32(15, 23);
  m.setU32(16, 4);
  m.setU32(17, 5);
  ZibTorch t;
  // The capture must exist before getFields, because the line is printed during the read.
  StreamCapture out(cout);
  t.getFields(m, MASK_APPLY);
  EXPECT_EQ(t.totalBytes, 123u);
  EXPECT_EQ(t.totalPackets, 9u);
  // No id was sent, so the row keeps 0, and that is the case which prints a line. 4294967295 is
  // 0xFFFFFFFF in decimal.
  EXPECT_EQ(t.id, 0);
  EXPECT_NE(out.text().find("Pallix Torch-"), std::string::npos);
  EXPECT_NE(out.text().find("(4294967295): seconfig 0\n"), std::string::npos) << out.text();
  // A numbered row says nothing.
  m.setU32(nv::STD_ID, 7);
  ZibTorch u;
  // Opened while the first capture is still alive. Locals are destroyed in reverse order, so this
  // inner one ends first.
  StreamCapture quiet(cout);
  u.getFields(m, MASK_APPLY);
  EXPECT_EQ(u.id, 7);
  EXPECT_EQ(quiet.text(), "");
}

// The message holds 64-bit values but the row's fields have 32 bits. 0x123456789 loses its leading
// 1 on reading, and sending the row puts 0x23456789 back into a 64-bit value.
TEST_F(RouterTypes, QueueLimitsCarriedAs64Bits) {
  nv::message m;
  m.setU64(215, 0x123456789ull);
  m.setU64(216, 5000);
  ZibSimpleQueue q;
  q.getFields(m, MASK_APPLY);
  EXPECT_EQ(q.limitOut, 0x23456789u);
  EXPECT_EQ(q.limitOutMax, 5000u);
  // A limit that is not in the message keeps its default of 0.
  EXPECT_EQ(q.limitIn, 0u);
  nv::message out;
  q.putFields(out, MASK_SEND);
  uint64_t v = 0;
  EXPECT_TRUE(out.findU64(215, v));
  EXPECT_EQ(v, 0x23456789ull);
}

// For rows with a disabled field, enabled is simply its opposite, in both directions. A row
// without that field ignores setEnabled.
TEST_F(RouterTypes, EnabledFollowsDisabled) {
  ZibDhcpLease lease;
  EXPECT_TRUE(lease.isEnabled());
  lease.disabled = true;
  EXPECT_FALSE(lease.isEnabled());
  lease.setEnabled(true);
  EXPECT_FALSE(lease.disabled);
  lease.setEnabled(false);
  EXPECT_TRUE(lease.disabled);
  ZibPackage package;
  package.setEnabled(false);
  EXPECT_FALSE(package.isEnabled());
  ZibFile file;  // no "disabled": always enabled
  file.setEnabled(false);
  EXPECT_TRUE(file.isEnabled());
}

TEST_F(RouterTypes, CopiesKeepCountAndShadow) {
  Ptr<ZibIp> target(new ZibIp);
  // A second reference, so the count is 2 before the assignment and a copied count would show.
  Ptr<ZibIp> extra(target);
  target->setStale(true);
  nv::message m;
  target->putFields(m, MASK_SEND | MASK_CHANGED);  // makes the shadow
  BaseObject* shadow = target->getShadow();
  ASSERT_TRUE(shadow);
  // Lives on the stack with its own count, no shadow and no stale mark, so each of these differs
  // from the target's state.
  ZibIp source;
  source.id = 9;
  source.name = "ether1";
  source.deviceID = 4;
  source.oid = 12;
  source.address.first = ip("10.1.1.1");
  source.comment = "uplink";
  *target = source;
  // Count, shadow and stale mark belong to the object, not to its data, and must survive
  // assignment. A count overwritten by the source's would no longer match the two pointers that
  // hold the target.
  EXPECT_EQ(target->refCount(), 2u);
  EXPECT_EQ(target->getShadow(), shadow);
  EXPECT_TRUE(target->isStale());
  EXPECT_EQ(target->id, 9);
  EXPECT_EQ(s(target->name), "ether1");
  EXPECT_EQ(target->deviceID, 4u);
  EXPECT_EQ(target->oid, 12u);
  EXPECT_EQ(target->address.first, ip("10.1.1.1"));
  EXPECT_EQ(s(target->comment), "uplink");
  EXPECT_EQ(source.getShadow(), nullptr);
}

// ---- display rows ------------------------------------------------------------------------------

TEST_F(RouterTypes, DisplayRowsMarksAndColours) {
  // Read from the system at run time, because these two colours depend on the user's settings.
  const uint32_t text = sysColor(SYSCOLOR_WINDOWTEXT), gray = sysColor(SYSCOLOR_GRAYTEXT);
  ZibArpRow arp;
  EXPECT_EQ(letters(&arp), "");
  EXPECT_EQ(arp.getTextColor(), text);
  arp.dynamic = arp.invalid = true;
  EXPECT_EQ(letters(&arp), "DI");
  // Red, as Windows colours keep red in the low byte.
  EXPECT_EQ(arp.getTextColor(), 0x0000FFu);
  arp.disabled = true;
  EXPECT_EQ(letters(&arp), "DIX");
  // For ARP rows invalid outranks disabled: the row stays red although it now carries the X.
  EXPECT_EQ(arp.getTextColor(), 0x0000FFu);

  ZibSimpleQueueRow queue;
  queue.invalid = true;
  EXPECT_EQ(letters(&queue), "I");
  EXPECT_EQ(queue.getTextColor(), 0x0000FFu);
  queue.disabled = true;
  EXPECT_EQ(letters(&queue), "IX");

  ZibIpRow address;
  address.invalid = address.dynamic = true;
  // The order of letters belongs to each type: invalid comes before dynamic here, while ARP rows
  // put dynamic first.
  EXPECT_EQ(letters(&address), "ID");
  EXPECT_EQ(address.getTextColor(), 0x0000FFu);
  address.disabled = true;  // grey and no 'I'
  EXPECT_EQ(letters(&address), "DX");
  // A fixed grey, unlike the interface row below, which takes the system's grey.
  EXPECT_EQ(address.getTextColor(), 0x808080u);

  ZibInterfaceRow iface;
  iface.dynamic = true;
  iface.disabled = true;
  EXPECT_EQ(letters(&iface), "DX");
  EXPECT_EQ(iface.getTextColor(), gray);

  ZibDhcpLeaseRow lease;
  lease.dynamic = true;
  EXPECT_EQ(letters(&lease), "D");
  // The display row reports the interface of the plain lease type, so both share one set of
  // properties.
  EXPECT_EQ(lease.getInterface(), ZibDhcpLease::typeInterface());

  // Letters come in the order dynamic, active, source, disabled. Source 4 with active and dynamic
  // set gives D, A, r. Sources 0 and 5 have no letter of their own.
  struct {
    uint32_t source;
    bool active, dynamic, disabled;
    const char* marks;
  } routes[] = {{0, false, false, false, ""},  {2, true, false, false, "AC"}, {3, false, true, false, "DS"},
                {4, true, true, false, "DAr"}, {6, false, false, true, "oX"}, {8, true, false, false, "Ab"},
                {5, false, false, false, ""}};
  for (auto& r : routes) {
    ZibRouteRow route;
    route.source = r.source;
    route.active = r.active;
    route.dynamic = r.dynamic;
    route.disabled = r.disabled;
    EXPECT_EQ(letters(&route), r.marks) << r.source;
  }
  ZibRoute plain;
  EXPECT_EQ(plain.weight, 30u);
  EXPECT_EQ(plain.reach, 10u);
  EXPECT_EQ(plain.source, 0u);
  EXPECT_FALSE(plain.active);
}

TEST_F(RouterTypes, FileTree) {
  Ptr<TypedCollection<ZibFile>> files(new TypedCollection<ZibFile>);
  ZibFile* dir = new ZibFile;
  dir->type = 11;
  files->add(dir);
  ZibFile* pkg = new ZibFile;
  pkg->type = 1;
  // The parent link is the directory's id stored in the child. The directory has no container set
  // and reports parent 0, the top level.
  pkg->container = dir->getId();
  files->add(pkg);
  ZibFile* log = new ZibFile;
  log->type = 5;
  files->add(log);
  Ptr<IEnum> tree(newZibFileTree(files));
  EXPECT_EQ(tree->parentId(pkg), dir->getId());
  EXPECT_EQ(tree->parentId(dir), 0u);
  EXPECT_EQ(zibFilePicture(pkg), 2127u);
  EXPECT_EQ(zibFilePicture(log), 2115u);
  EXPECT_EQ(zibFilePicture(dir), 2008u);
  // Passing null starts the walk, which gives the first file added.
  EXPECT_EQ(tree->next(nullptr), dir);
  EXPECT_EQ(tree->find(pkg->getId()), pkg);
  // The pictures come from the program's pictures, each asked once.
  static uint32_t asked[3000];
  // A static array keeps its counts between runs in one process, so it is cleared before use. It
  // is static because a lambda converted to a plain function pointer cannot capture a local.
  memset(asked, 0, sizeof asked);
  // The hook is shared by the whole program, so the old function is kept and put back at the end.
  // Checks in between must not leave the test early, or later code would get the fake handles.
  HICON (*old)(uint32_t) = ResourcePictures::icon;
  ResourcePictures::icon = [](uint32_t id) -> HICON {
    ++asked[id];
    // The handle is just the picture number, so the checks can tell which picture was asked for
    // without loading one.
    return reinterpret_cast<HICON>((uintptr_t)id);
  };
  // Three rounds ask for each icon three times. A count of 1 afterwards shows that the tree
  // remembers the handle; without that it would be 3.
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(tree->itemIcon(pkg), reinterpret_cast<HICON>((uintptr_t)2127));
    EXPECT_EQ(tree->itemIcon(log), reinterpret_cast<HICON>((uintptr_t)2115));
    EXPECT_EQ(tree->itemIcon(dir), reinterpret_cast<HICON>((uintptr_t)2008));
  }
  EXPECT_EQ(asked[2127], 1u);
  EXPECT_EQ(asked[2115], 1u);
  EXPECT_EQ(asked[2008], 1u);
  ResourcePictures::icon = old;
}

}  // namespace

}  // namespace router_types_test
