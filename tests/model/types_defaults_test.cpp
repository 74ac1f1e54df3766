// The defaults of new objects of every server type, the text forms of their fields and
// the font records.
#include "base/globals.h"
#include "message/message.h"
#include "model/convertor.h"
#include "model/types/types.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace types_defaults_test {

namespace {

// Copies by length rather than up to the first NUL, so a NUL inside the text would show up in a
// comparison instead of silently ending it. The result is a std::string, which gtest can compare
// with literals and print.
std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

// Creates the object the way code that knows only a type's name does: it finds the interface by
// that name and calls its factory. The name must be a registered one, spelled exactly as in the
// DEFAULTS table, spaces included.
Ptr<BaseObject> fresh(const char* type) {
  ObjectInterface* i = ObjectInterface::byName(type);
  EXPECT_TRUE(i) << type;
  return Ptr<BaseObject>(i->factory());
}
// Looks the field up through the object's own interface. A missing field is recorded as a failure
// with its name but doesn't end the test, so the result can be null.
ObjectProperty* prop(BaseObject* o, const char* name) {
  ObjectProperty* p = o->getInterface()->findProperty(name);
  EXPECT_TRUE(p) << name;
  return p;
}
std::string text(BaseObject* o, const char* name) {
  ObjectProperty* p = prop(o, name);
  return p ? s(p->toString(o)) : "<none>";
}

// One expected default: the name given to fresh(), the field name given to prop(), and the exact
// text that the field's toString() must return for an untouched object.
struct DefaultText {
  const char* type;
  const char* field;
  const char* text;
};

// Defaults as the fields' text forms show them ("badid" is the id -1, colours are
// "RRGGBB" of the stored value whose red is the low byte).
const DefaultText DEFAULTS[] = {
    {"Device", "user", "admin"},
    {"Device", "pwd", ""},
    {"Device", "secureMode", "yes"},
    {"Device", "lookupInterval", "60"},
    {"Device", "macLookup", "ip to mac"},
    {"Device", "lookup", "none"},
    {"Device", "typeID", "badid"},
    {"Device", "agentID", "badid"},
    {"Device", "snmpProfileID", "badid"},
    {"Device", "probeEnabled", "yes"},
    {"Device", "status", "unknown"},
    {"Device Type", "imageID", "badid"},
    {"Device Type", "imageScale", "100"},
    {"Device Type", "url", "http://[Device.FirstAddress]"},
    {"Network", "netMapID", "badid"},
    {"Network", "netMapElementID", "badid"},
    {"Service", "enabled", "yes"},
    {"Service", "history", "yes"},
    {"Service", "acked", "no"},
    {"Service", "deviceID", "badid"},
    {"Service", "dataSourceID", "badid"},
    {"Service", "status", "unknown"},
    {"Probe", "icmpSize", "56"},
    {"Probe", "icmpTtl", "64"},
    {"Probe", "icmpRetryCount", "3"},
    {"Probe", "icmpRetryInterval", "1000"},
    {"Probe", "randomProbability", "50"},
    {"Probe", "logicProbeIDs", "4294967295"},
    {"Probe", "functionAvailable", "1"},
    {"Probe", "functionError", "\"\""},
    {"Probe", "functionValue", "2 + 2"},
    {"Probe", "snmpOid", ""},
    {"Probe", "snmpCompareMethod", ""},  // no value 0
    {"Notification", "enabled", "yes"},
    {"Notification", "syslogPort", "514"},
    {"Notification", "speakRate", "10"},
    {"Notification", "speakVolume", "100"},
    {"Notification", "soundFileID", "badid"},
    {"Notification", "activity",
     "4294967295, 4294967295, 4294967295, 4294967295, 4294967295, 4294967295, 4294967295"},
    {"Notification", "statusList", "65538, 262146, 131073"},
    {"Notification", "mailSubject", "Service [Probe.Name] on [Device.Name] is now [Service.Status]"},
    {"Agent", "parentID", "badid"},
    {"Agent", "enabled", "yes"},
    {"Agent", "jandorPort", "8291"},
    {"Agent", "user", "admin"},
    {"Agent", "secure", "yes"},
    {"Network Map", "defaultZoom", "100"},
    {"Network Map", "imageID", "badid"},
    {"Network Map", "imageScale", "100"},
    {"Network Map", "layoutDensity", "40"},
    {"Network Map", "layoutQuality", "20"},
    {"Network Map", "probeEnabled", "yes"},
    {"Network Map", "reportScanning", "yes"},
    {"Network Map", "useUpColor", "no"},
    {"Network Map", "deviceShape", "rectangle"},
    {"Network Map Element", "mapID", "badid"},
    {"Network Map Element", "itemID", "badid"},
    {"Network Map Element", "itemImage", "badid"},
    {"Network Map Element", "itemImageScale", "100"},
    {"Network Map Element", "linkFrom", "badid"},
    {"Network Map Element", "linkTo", "badid"},
    {"Network Map Element", "linkID", "badid"},
    {"Network Map Element", "linkWidth", "1"},
    {"Network Map Element", "type", "item"},
    {"Network Map Element", "itemType", "device"},
    {"Link", "history", "yes"},
    {"Link", "masterDevice", "badid"},
    {"Link", "masterInterface", "badid"},
    {"Link", "typeID", "badid"},
    {"Link", "txDataSourceID", "badid"},
    {"Link", "masteringType", "simple"},
    {"Link Type", "thickness", "2"},
    {"Panel", "topElementID", "badid"},
    {"Panel", "locked", "no"},
    {"Panel", "titleBars", "yes"},
    {"Panel Element", "splitShare", "50000"},
    {"Panel Element", "panelID", "badid"},
    {"Panel Element", "firstID", "badid"},
    {"Chart Line", "lineStyle", "1 pt"},
    {"Chart Line", "lineOpacity", "30"},
    {"Chart Line", "fillOpacity", "30"},
    {"Chart Line", "chartID", "badid"},
    {"Data Source", "enabled", "yes"},
    {"Data Source", "type", "function"},
    {"Data Source", "functionInterval", "30"},
    {"Data Source", "functionDevice", "badid"},
    {"Tool", "type", ""},
    {"Tool", "deviceID", "badid"},
    {"File", "parentID", "badid"},
    {"File", "type", "unknown"},
    {"Note", "objID", "badid"},
    {"Remote Action", "deviceID", "badid"},
    {"Remote Action", "soundFileID", "badid"},
    {"Remote Action", "type", "popup"},
    {"Mib Node", "parentID", "badid"},
    {"Mib Node", "denseParentID", "badid"},
    {"Mib Node", "augments", "badid"},
    {"Discover Info", "enabled", "yes"},
    {"Discover Info", "interval", "3600"},
    {"Discover Info", "typeIdentification", "yes"},
    {"Discover Info", "nextScan", "4294967295"},
    {"Discover Info", "agentID", "badid"},
    {"Discover Info", "netMapID", "badid"},
    {"Discover Info", "namePreference", "DNS, SNMP, NETBIOS, IP"},
    {"Discover Info", "mode", "fast (scan by ping)"},
    {"Syslog Rule", "enabled", "yes"},
    {"Syslog Rule", "action", "accept"},
    {"Syslog Rule", "notifyID", "badid"},
    {"Snmp Trap Rule", "enabled", "yes"},
    {"Snmp Trap Rule", "action", "accept"},
    {"Snmp Trap Rule", "notifyID", "badid"},
    {"Address List Entry", "listID", "badid"},
    {"Mac Mapping", "sourceDeviceID", "badid"},
    {"Snmp Profile", "version", "1"},
    {"Snmp Profile", "community", "tundra"},
    {"Snmp Profile", "port", "161"},
    {"Snmp Profile", "v3Security", "none"},
    {"Snmp Profile", "v3AuthMethod", "md5"},
    {"Snmp Profile", "v3CryptMethod", "des"},
    {"Snmp Profile", "tryCount", "3"},
    {"Snmp Profile", "tryTimeout", "3000"},
    {"Server Configuration", "snmpProfileID", "badid"},
    {"Server Configuration", "agentID", "0"},
    {"Server Configuration", "probeEnabled", "yes"},
    {"Server Configuration", "probeInterval", "30"},
    {"Server Configuration", "probeTimeout", "10"},
    {"Server Configuration", "probeDownCount", "5"},
    {"Server Configuration", "syslogPort", "514"},
    {"Server Configuration", "snmpTrapPort", "162"},
    {"Server Configuration", "mapBackgroundColor", "FFFFFF"},
    {"Server Configuration", "mapUpColor", "1BD011"},
    {"Server Configuration", "mapLinkFullColor", "FF0000"},
    {"Server Configuration", "mapNetworkLabel", "[Network.SubnetsColumn]"},
    {"Server Configuration", "mapNetworkShape", "3"},
    {"Server Configuration", "mapSubmapShape", "2"},
    {"Server Configuration", "mapStaticShape", "1"},
    {"Server Configuration", "mapLinkThickness", "4"},
    {"Server Configuration", "mapDepStyle", "curved"},
    {"Server Configuration", "chartValueKeepTimeRaw", "7200"},
    {"Server Configuration", "chartValueKeepTime1day", "315360000"},
    {"Server Configuration", "chartGridColor", "C0C0C0"},
    {"Server Configuration", "chartLineColors", "0000FF, FF0000, 00FF00, C0C000, 00C0C0, C000C0"},
    {"Server Configuration", "customColors", ""},
    {"Server Configuration", "discoverNamePreference", "DNS, SNMP, NETBIOS, IP"},
    {"Server Configuration", "discoverHopNetworkSizeLimit", "12"},
    {"Server Configuration", "discoverInterval", "3600"},
    {"Server Configuration", "discoverItemWidth", "130"},
    {"Server Configuration", "discoverWholeColumn", "8"},
    {"Server Configuration", "zibConnIntervalAuthFailed", "86400"},
    {"Server Configuration", "undoQueueSize", "20"},
    {"Server Configuration", "confirmRemove", "yes"},
    {"Server Configuration", "macMappingRefreshInterval", "300"},
    {"Server Configuration", "contentsPaneBehavior", "double click open"},
};

// Each row gets an object of its own, so no row depends on what an earlier one did. When a default
// is changed on purpose, the matching row of the table has to change with it.
TEST(Defaults, NewObjectsShowTheirTypesDefaults) {
  for (const DefaultText& d : DEFAULTS) {
    Ptr<BaseObject> o(fresh(d.type));
    // text() returns a std::string, so this compares characters and not pointers. The type and
    // field in the message tell which row of the table failed.
    EXPECT_EQ(d.text, text(o, d.field)) << d.type << "." << d.field;
  }
}

// Checks the stored values directly, where the table above sees only their text forms. The two
// must agree: a colour changed here needs its text changed there too.
TEST(Defaults, TheServerConfigurationsListsFontsAndTemplates) {
  Ptr<Config> c(new Config);
  // The outer parentheses keep the commas of the braced list from being taken as separators of
  // macro arguments. The order matters, and the bytes are reversed against the text form: the
  // first entry 0xFF0000 has 00 in its low (red) byte and FF in its high one, so it shows as
  // "0000FF".
  EXPECT_EQ((std::vector<uint32_t>{0xFF0000, 0x0000FF, 0x00FF00, 0x00C0C0, 0xC0C000, 0xC000C0}),
            std::vector<uint32_t>(c->chartLineColors.begin(), c->chartLineColors.end()));
  // Red is the low byte 1B, green D0 and blue 11, which is why the table shows this same default
  // as "1BD011".
  EXPECT_EQ(0x11D01Bu, c->mapUpColor);
  EXPECT_EQ(0x0080FFu, c->mapDownPartialColor);
  EXPECT_EQ(0xFF952Bu, c->mapAckedColor);
  // The sizes are compared first, so memcmp never reads past the end of the shorter record.
  auto same = [](const vector<uint8_t>& a, const vector<uint8_t>& b) {
    return a.size() == b.size() && memcmp(a.data(), b.data(), a.size()) == 0;
  };
  // The list holds addresses, so the loop looks at the fields themselves and copies no font.
  for (const vector<uint8_t>* f : {&c->mapDeviceFont, &c->mapNetworkFont, &c->mapSubmapFont, &c->mapStaticFont,
                                   &c->reportFont})
    EXPECT_TRUE(same(*f, fontRecordA()));
  EXPECT_TRUE(same(c->mapLinkFont, fontRecordM()));
  EXPECT_TRUE(same(c->chartFont, fontRecordB()));
  EXPECT_EQ("[Device.Name]\r\n[device_performance()][Device.ServicesDown]", s(c->mapDeviceLabel));
  EXPECT_EQ(std::string("Network Map [NetMap.Name]\r\nUp: [NetMap.DevicesUp]\r\nPartially down: "
                        "[NetMap.DevicesPartiallyDown]\r\nDown: [NetMap.DevicesDown]\r\nAcked: "
                        "[NetMap.DevicesAcked]\r\nUnknown: [NetMap.DevicesUnknown]\r\nNotes:\r\n"
                        "[NetMap.NotesColumn]"),
            s(c->mapSubmapTooltip));
  // Only the low 24 bits of the key are compared; a change in the top byte alone would not fail
  // here. These numbers identify the fields in messages, so renumbering a field breaks this check.
  EXPECT_EQ(0x101018u, prop(c, "discoverBlackList")->binding->getKey() & 0xFFFFFF);
  EXPECT_EQ(0x100FF0u, prop(c, "reportFont")->binding->getKey() & 0xFFFFFF);

  // A new map starts with the same device and link fonts as a new configuration, and a new element
  // with the device one. They are set separately on each type, so each is checked.
  Ptr<NetworkMap> m(new NetworkMap);
  EXPECT_TRUE(same(m->deviceFont, fontRecordA()));
  EXPECT_TRUE(same(m->linkFont, fontRecordM()));
  Ptr<NetworkMapElement> e(new NetworkMapElement);
  EXPECT_TRUE(same(e->itemFont, fontRecordA()));
}

// The record follows the Windows LOGFONT with single-byte characters: five 4-byte numbers and
// eight single bytes make 28, and the face name takes the other 32, hence 60 bytes in all.
TEST(Defaults, FontRecordsAreLogfontLayouts) {
  vector<uint8_t> a = fontRecordA();
  ASSERT_EQ(60u, a.size());
  // Numbers are stored low byte first. The height 11 is at offset 0, and the weight at offset 16
  // is 0x90, 0x01, that is 0x0190 = 400, the normal weight. The 1 at offset 23 is the character
  // set byte, with the value of DEFAULT_CHARSET.
  const uint8_t head[28] = {11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x90, 0x01, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  EXPECT_EQ(0, memcmp(head, a.data(), sizeof head));
  EXPECT_EQ("Bitstream Vera Sans", std::string((const char*)a.data() + 28));
  // The face name has 19 characters, so everything from byte 47 to 59 must be zero. Records are
  // compared byte by byte with memcmp, and stray bytes after the name would make equal fonts
  // differ.
  for (uint32_t i = 28 + 19; i < 60; ++i) EXPECT_EQ(0, a[i]) << i;
  vector<uint8_t> m = fontRecordM();
  EXPECT_EQ(9, m[0]);
  EXPECT_EQ("Bitstream Vera Sans Mono", std::string((const char*)m.data() + 28));
  EXPECT_EQ(9, fontRecordB()[0]);
  // A face name longer than 31 bytes is cut and stays NUL-terminated.
  vector<uint8_t> longName = makeFontRecord(-12, 700, 0, "0123456789012345678901234567890123456789");
  // The name given has 40 characters; 31 are kept, and the last of the 32 bytes is left for the
  // NUL.
  EXPECT_EQ(31u, strlen((const char*)longName.data() + 28));
  // The height -12 is 0xFFFFFFF4, stored as F4 FF FF FF. Checking the first and the fourth byte
  // shows that the sign reaches through the whole number.
  EXPECT_EQ(0xF4, longName[0]);
  EXPECT_EQ(0xFF, longName[3]);
}

// Choice fields store a number and show a name. Only the names are accepted as input, and every
// field has its own set of them, so a number or a name can't be carried over from one type to
// another.
TEST(Defaults, ChoiceFieldsTakeOnlyTheirNumbers) {
  Ptr<BaseObject> device(fresh("Device"));
  Ptr<BaseObject> service(fresh("Service"));
  ObjectProperty* ds = prop(device, "status");
  ObjectProperty* ss = prop(service, "status");
  uint32_t two = 2;
  // The same stored 2 reads differently by type: "partially down" for a device, "down" for a
  // service.
  EXPECT_EQ("partially down", s(ds->convertor->text(&two)));
  EXPECT_EQ("down", s(ss->convertor->text(&two)));
  EXPECT_TRUE(ds->convertor->isValidString(string("acked")));
  // Digits are refused, so a stored number can't be entered in place of its name.
  EXPECT_FALSE(ds->convertor->isValidString(string("5")));
  EXPECT_FALSE(ds->convertor->isValidString(string("unstable")));
  EXPECT_TRUE(ss->convertor->isValidString(string("unstable")));
  // The temporary object is released at the end of this statement while the property is used
  // further on, so this relies on the property belonging to the type's interface and not to the
  // object.
  ObjectProperty* compare = prop(fresh("Probe"), "snmpCompareMethod");
  EXPECT_FALSE(compare->convertor->isValidString(string("0")));
  EXPECT_TRUE(compare->convertor->isValidString(string("match regexp")));
  ObjectProperty* oidType = prop(fresh("Probe"), "snmpOidType");
  uint32_t v = 0;
  // The stored number is not simply a position in the list: "counter64" is kept as 70, or 0x46,
  // the tag SNMP uses for a Counter64 value.
  oidType->convertor->fromString(&v, string("counter64"));
  EXPECT_EQ(70u, v);
  ObjectProperty* version = prop(fresh("Snmp Profile"), "version");
  // "none" is stored as 0xFFFFFFFF and "2c" as 1, the number SNMP messages carry for that version.
  // The text and the number therefore differ, and plain "2" is no valid name.
  version->convertor->fromString(&v, string("none"));
  EXPECT_EQ(0xFFFFFFFFu, v);
  version->convertor->fromString(&v, string("2c"));
  EXPECT_EQ(1u, v);
  EXPECT_FALSE(version->convertor->isValidString(string("2")));
  ObjectProperty* tool = prop(fresh("Tool"), "type");
  EXPECT_EQ((uint32_t)KIND_U32, tool->kind);
  // The all-ones value counts as not set for this field, although its kind is a plain 32-bit
  // number.
  uint32_t none = 0xFFFFFFFF;
  EXPECT_FALSE(tool->convertor->isSet(&none));
  EXPECT_EQ("selection", s(tool->convertor->description()));
}

TEST(TextForms, ListsIntervalsAndBitrates) {
  Ptr<Device> d(new Device);
  // Addresses lie end to end in one flat byte list, six bytes each, so these 12 bytes are two
  // addresses.
  d->macs = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  EXPECT_EQ("00:11:22:33:44:55, AA:BB:CC:DD:EE:FF", text(d, "macs"));
  ObjectProperty* macs = prop(d, "macs");
  ASSERT_TRUE(macs->convertor->isValidString(string("01:02:03:04:05:06")));
  // Parsing replaces the list and doesn't append: 12 bytes before, 6 after.
  macs->convertor->fromString(&d->macs, string("01:02:03:04:05:06"));
  EXPECT_EQ(6u, d->macs.size());

  Ptr<Network> n(new Network);
  // Pairs {network address, netmask}, both in network byte order.
  n->subnets = {0x0000000A, 0x000000FF, 0x0001A8C0, 0x00FFFFFF};
  EXPECT_EQ("10.0.0.0/8, 192.168.1.0/24", text(n, "subnets"));
  ObjectProperty* subnets = prop(n, "subnets");
  subnets->convertor->fromString(&n->subnets, string("172.16.0.0/12"));
  EXPECT_EQ((std::vector<uint32_t>{0x000010AC, 0x0000F0FF}), std::vector<uint32_t>(n->subnets.begin(), n->subnets.end()));

  Ptr<DiscoverInfo> di(new DiscoverInfo);
  di->scanNetworks = {0x0100000A, 0xFE00000A};
  EXPECT_EQ("10.0.0.1-10.0.0.254", text(di, "scanNetworks"));

  Ptr<Service> sv(new Service);
  // 90061 = 86400 + 3600 + 60 + 1 seconds: one day, one hour, one minute and one second.
  sv->timeLastUp = 90061;
  EXPECT_EQ("1d 01:01:01", text(sv, "timeLastUp"));

  Ptr<Config> c(new Config);
  // Bitrates are scaled by powers of 1000, not 1024: 1500000 / 1000000 = 1.5.
  c->statsTx = 1500000;
  EXPECT_EQ("1.5 Mbps", text(c, "statsTx"));
  // Equal colours are both kept; the list is not reduced to distinct values.
  c->customColors = {0x0000FF, 0x0000FF};
  EXPECT_EQ("FF0000, FF0000", text(c, "customColors"));
}

// Without a MIB only dotted decimal numbers are accepted. Each part must fit in 32 bits, and an
// empty part, a sign, a space or a name makes the whole text invalid.
TEST(TextForms, ObjectIdentifiersWithoutAMib) {
  Ptr<Probe> p(new Probe);
  ObjectProperty* oid = prop(p, "snmpOid");
  EXPECT_EQ("snmp oid", s(oid->convertor->description()));
  // The parts are compared only for valid texts; for the invalid ones they stay empty and unused.
  struct Case {
    const char* text;
    bool valid;
    std::vector<uint32_t> parts;
  };
  // Builds an identifier of 128 parts, the longest one accepted; the check after the loop adds one
  // more part and expects it to be refused.
  std::string many;
  for (int i = 0; i < 128; ++i) many += i ? ".1" : "1";
  const Case cases[] = {
      {"1.3.6.1.2.1.1.5.0", true, {1, 3, 6, 1, 2, 1, 1, 5, 0}},
      {"", true, {}},
      {"4294967295", true, {0xFFFFFFFF}},
      {"4294967296", false, {}},
      {"1..3", false, {}},
      {".1.3", false, {}},
      {"1.3.", false, {}},
      {"1.3a", false, {}},
      {"iso.3", false, {}},
      {" 1", false, {}},
      {"-1", false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.valid, oid->convertor->isValidString(string(c.text))) << c.text;
    // The field starts with a known single part, so that a refused text can be seen to leave it
    // alone and an accepted one to replace it. The empty text is valid and empties the list.
    p->snmpOid = {42};
    oid->convertor->fromString(&p->snmpOid, string(c.text));
    if (!c.valid) {
      EXPECT_EQ(1u, p->snmpOid.size()) << c.text;  // unchanged
      continue;
    }
    EXPECT_EQ(c.parts, std::vector<uint32_t>(p->snmpOid.begin(), p->snmpOid.end())) << c.text;
    // A valid text must come back unchanged when the field is shown again.
    EXPECT_EQ(c.text, text(p, "snmpOid"));
  }
  EXPECT_TRUE(oid->convertor->isValidString(string(many.c_str())));
  EXPECT_FALSE(oid->convertor->isValidString(string((many + ".1").c_str())));
  // The order goes part by part: a shorter identifier comes before its own extension (a before b),
  // and the first differing part outweighs length (b before c, since 3 < 4). It is strict, so
  // nothing is less than itself, as sorting requires.
  vector<uint32_t> a = {1, 3, 6}, b = {1, 3, 6, 1}, c = {1, 4};
  EXPECT_TRUE(oid->convertor->less(&a, &b));
  EXPECT_TRUE(oid->convertor->less(&b, &c));
  EXPECT_FALSE(oid->convertor->less(&b, &a));
  EXPECT_FALSE(oid->convertor->less(&a, &a));
  vector<uint32_t> empty;
  EXPECT_FALSE(oid->convertor->isSet(&empty));
  EXPECT_TRUE(oid->convertor->isSet(&a));
}

// The whole range is a field for text input and display, with key 0. In messages its two ends go
// under the keys of "src.first" and "src.second", and all three fields work on the same two
// numbers in the object.
TEST(TextForms, RangesTravelAsTheirHalves) {
  Ptr<SyslogRule> r(new SyslogRule);
  ObjectProperty* range = prop(r, "src");
  EXPECT_EQ((uint32_t)KIND_IP_RANGE, range->kind);
  EXPECT_EQ(0u, range->binding->getKey());
  nv::message m;
  m.setU32(prop(r, "src.first")->binding->getKey(), 0x0100000A);
  m.setU32(prop(r, "src.second")->binding->getKey(), 0xFF00000A);
  r->getFields(m, MASK_APPLY);
  EXPECT_EQ(0x0100000Au, r->src.first);
  EXPECT_EQ(0xFF00000Au, r->src.last);
  EXPECT_EQ("10.0.0.1-10.0.0.255", text(r, "src"));
  range->convertor->fromString(&r->src, string("192.168.0.1-192.168.0.9"));
  nv::message out;
  r->putFields(out, MASK_SEND);
  EXPECT_EQ(0x0100A8C0u, out.getU32(prop(r, "src.first")->binding->getKey()));
  EXPECT_EQ(0x0900A8C0u, out.getU32(prop(r, "src.second")->binding->getKey()));
  // The trap rule has only the halves.
  Ptr<SnmpTrapRule> t(new SnmpTrapRule);
  // Asks the interface directly, since prop() would record the expected absence as a failure.
  EXPECT_EQ(nullptr, t->getInterface()->findProperty("src"));
  EXPECT_TRUE(t->getInterface()->findProperty("src.first"));
  Ptr<AddressListEntry> e(new AddressListEntry);
  EXPECT_EQ((uint32_t)KIND_IP_RANGE, prop(e, "address")->kind);
  Ptr<DiscoverInfo> d(new DiscoverInfo);
  EXPECT_EQ((uint32_t)KIND_IP_RANGE, prop(d, "network")->kind);
}

TEST(TextForms, FileDataIsTheRecordItself) {
  Ptr<File> f(new File);
  ObjectProperty* data = prop(f, "data");
  EXPECT_EQ((uint32_t)KIND_OPAQUE, data->kind);
  // Offset 0 is the start of the object and not the place of a separate data member, so the
  // convertor works from the file object as a whole.
  EXPECT_EQ(0u, data->offset);
  EXPECT_EQ(FIELD_USER, data->flags);
  EXPECT_EQ(0u, data->binding->getKey());
  EXPECT_TRUE(data->convertor);
  // Every other field but "parentID" is status.
  for (auto& p : File::typeInterface()->properties) {
    std::string n = s(p->name);
    if (n == "sys-id" || n == "sys-name" || n == "parentID" || n == "data")
      EXPECT_EQ(FIELD_USER, p->flags) << n;
    else
      EXPECT_EQ(FIELD_STATUS, p->flags) << n;
  }
}

}  // namespace

}  // namespace types_defaults_test
