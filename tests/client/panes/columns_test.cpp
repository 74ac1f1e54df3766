// Every column kind of the model types, over real objects of the type table, in real tree
// tables under wine on the test's X display: each column's texts, the order the table
// gives the rows when sorted by it (ascending and descending), and what the table draws.
// The drawing is compared pixel for pixel with a reference column beside it that draws
// the expected text through the same text cell code, so the check holds whatever the
// fonts' smoothing. Then the tooltips over a connected session (an in-process connection
// fed with server records): an address, a MAC address and a device reference name the
// device that owns them; an address without a device lists its MAC addresses.
#include "client/panes/address_tooltips.h"
#include "client/panes/connection_columns.h"
#include "client/panes/list_pane.h"
#include "client/panes/marks_cell.h"
#include "client/panes/table_view.h"
#include "gui/dc.h"
#include "gui/layout.h"
#include "gui/mark_drawing.h"
#include "gui/resource.h"
#include "gui/table.h"
#include "gui/table_columns.h"
#include "gui/textviews.h"
#include "gui/toplevel.h"
#include "model/choice_convertors.h"
#include "model/marks.h"
#include "model/snmp/snmp_types.h"
#include "model/types/types.h"
#include "tests/client/drawing_test_util.h"
#include "tests/client/session_fixture.h"
#include "tests/gui/gui_test_util.h"
#include "tests/gui/toolkit_fixture.h"
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace clienttest;

namespace {

using toolkit::pumpUntil;

// An IPv4 address in network order.
uint32_t ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  uint32_t v;
  uint8_t* p = reinterpret_cast<uint8_t*>(&v);
  p[0] = a, p[1] = b, p[2] = c, p[3] = d;
  return v;
}

template <class T>
T* made(int32_t id, const char* name) {
  T* o = new T;
  o->id = id;
  o->name = name;
  return o;
}

std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

// Three rows (ids 1 to 3, named the prefix and the id) of the collection, each set by the
// function with its index (0 to 2).
template <class T, class Set>
void addThree(TypedCollection<T>* rows, const char* prefix, Set set) {
  for (int i = 0; i < 3; ++i) {
    T* row = made<T>(i + 1, (std::string(prefix) + std::to_string(i + 1)).c_str());
    set(row, i);
    rows->add(row);
  }
}

// The names of the device states, as a name array (ending with a null name).
const char* const STATUS_NAMES[] = {"unknown", "up", "partially down", "down", "acked", nullptr};

// The reference column: the expected text of each row (by id), drawn by the text cell.
class ExpectedCell : public TextCell {
public:
  ExpectedCell(bool alignLeft, std::map<uint32_t, std::string> texts) : TextCell(alignLeft), texts(std::move(texts)) {}
  string text(BaseObject* o) override {
    auto it = texts.find(o->getId());
    return it == texts.end() ? string() : string(it->second.c_str());
  }
  bool less(BaseObject*, BaseObject*) override { return false; }

private:
  std::map<uint32_t, std::string> texts;
};

// One column kind over three rows (ids 1, 2 and 3) of a real type.
struct ColumnCase {
  std::string title;
  Ptr<IEnum> rows;
  Ptr<TableCell> cell;
  bool alignLeft;
  std::vector<std::string> texts;      // TableCell::text of rows 1, 2, 3
  std::vector<uint32_t> ascending;     // the ids sorted by the column (empty: not checked)
  std::vector<std::string> drawn = {};  // what is drawn, where it is not the text
};

class ColumnsTest : public SessionTest {
protected:
  static uint32_t fixedTick() { return 5000; }
  Ptr<toolkit::Top> top;
  uint32_t (*savedTick)() = nullptr;
  // The collections of real objects the cases show.
  Ptr<TypedCollection<Device>> devices{new TypedCollection<Device>};
  Ptr<TypedCollection<DeviceType>> deviceTypes{new TypedCollection<DeviceType>};
  Ptr<TypedCollection<Notification>> notifications{new TypedCollection<Notification>};
  Ptr<TypedCollection<SyslogRule>> rules{new TypedCollection<SyslogRule>};
  Ptr<TypedCollection<DiscoverInfo>> discoveries{new TypedCollection<DiscoverInfo>};
  Ptr<TypedCollection<MacMapping>> mappings{new TypedCollection<MacMapping>};
  Ptr<TypedCollection<SnmpIp>> snmpAddresses{new TypedCollection<SnmpIp>};
  Ptr<TypedCollection<SnmpArp>> arpRows{new TypedCollection<SnmpArp>};
  Ptr<TypedCollection<SnmpInterface>> interfaces{new TypedCollection<SnmpInterface>};
  Ptr<TypedCollection<SnmpWirelessStation>> stations{new TypedCollection<SnmpWirelessStation>};
  Ptr<TypedCollection<MibNode>> mibRows{new TypedCollection<MibNode>};
  Ptr<TypedCollection<LogEntry>> logEntries{new TypedCollection<LogEntry>};
  Ptr<TypedCollection<Probe>> probes{new TypedCollection<Probe>};

  void SetUp() override {
    OleInitialize(nullptr);
    createResourceImages(GetModuleHandleW(nullptr));
    installMarkDrawing();
    // The server clock stands still: ages and dates do not move during the test.
    savedTick = Config::tickSource;
    Config::tickSource = &ColumnsTest::fixedTick;
  }
  void TearDown() override {
    if (top && top->getWindow()) top->getWindow()->destroy();
    top = nullptr;
    pumpUntil([] { return false; }, 20);
    Config::tickSource = savedTick;
    releaseResourceImages();
    OleUninitialize();
  }
  IWindow* openTop(const char* title, Rect frame) {
    top = toolkit::Top::open(title, frame);
    return top ? top->getWindow() : nullptr;
  }

  // A session whose configuration shows device tooltips as "Device [Device.Name]", with
  // the server one hour ahead of UTC, and the mirrors of devices, MAC mappings and MIB.
  void connectSession() {
    toRoot(loginEntries());
    nv::message config = record(1, "config");
    config.setString(0x100FCE, string("Device [Device.Name]"));
    connection->deliver(page(last(103, nv::CMD_GETALL), {config}));
    session->getConfig()->timeZoneHistory = vector<uint32_t>{0, 3600};
  }

  void fillRows() {
    DeviceType* t1 = made<DeviceType>(1, "switch");
    DeviceType* t2 = made<DeviceType>(2, "router");
    deviceTypes->add(t1);
    deviceTypes->add(t2);

    Device* d1 = made<Device>(1, "gamma");
    d1->lookupInterval = 9, d1->typeID = 2, d1->lookup = 1, d1->status = 3, d1->pallix = true, d1->zibConnected = true;
    d1->addresses = vector<uint32_t>{ip(10, 0, 0, 10)};
    d1->dnsNames = vector<string>{string("b.example"), string("a.example")};
    d1->parentIDs = vector<uint32_t>{3, 1};
    d1->probeInterval = 90, d1->probeDownCount = 5;
    Device* d2 = made<Device>(2, "alpha");
    d2->lookupInterval = 10, d2->typeID = 1, d2->lookup = 0, d2->status = 1, d2->pallix = false;
    d2->addresses = vector<uint32_t>{ip(10, 0, 0, 9), ip(10, 0, 0, 20)};
    d2->probeInterval = 3600, d2->probeDownCount = 0xFFFFFFFFu, d2->probeEnabled = false;
    Device* d3 = made<Device>(3, "beta");
    d3->lookupInterval = 0, d3->typeID = 0, d3->lookup = 2, d3->status = 0, d3->pallix = true;
    d3->dnsNames = vector<string>{string("c.example")};
    d3->parentIDs = vector<uint32_t>{2};
    d3->probeInterval = 0, d3->probeDownCount = 20;
    devices->add(d1), devices->add(d2), devices->add(d3);

    Notification* n1 = made<Notification>(1, "mail ops");
    n1->mailTo = "ops@example.com", n1->mailServerDns = "smtp.example.com", n1->mailServer = ip(10, 0, 0, 10);
    n1->syslogServer = ip(10, 0, 0, 10), n1->syslogPort = 514;
    Notification* n2 = made<Notification>(2, "mail none");
    n2->mailTo = "", n2->mailServerDns = "mx.example.com", n2->mailServer = ip(10, 0, 0, 9);
    n2->syslogServer = ip(10, 0, 0, 9), n2->syslogPort = 1514;
    Notification* n3 = made<Notification>(3, "mail admin");
    n3->mailTo = "admin@example.com", n3->mailServerDns = "", n3->mailServer = 0;
    n3->syslogServer = 0, n3->syslogPort = 0;
    notifications->add(n1), notifications->add(n2), notifications->add(n3);

    SyslogRule* r1 = made<SyslogRule>(1, "rule 1");
    r1->regexp = "^link", r1->src.first = ip(10, 0, 0, 1), r1->src.last = ip(10, 0, 0, 20);
    SyslogRule* r2 = made<SyslogRule>(2, "rule 2");
    r2->regexp = "", r2->src.first = ip(10, 0, 0, 0), r2->src.last = ip(10, 0, 0, 255);
    SyslogRule* r3 = made<SyslogRule>(3, "rule 3");
    r3->regexp = "down\t$", r3->src.first = 0, r3->src.last = 0;
    rules->add(r1), rules->add(r2), rules->add(r3);

    DiscoverInfo* i1 = made<DiscoverInfo>(1, "scan 1");
    i1->network.first = 5, i1->network.last = 9;
    DiscoverInfo* i2 = made<DiscoverInfo>(2, "scan 2");
    i2->network.first = 7, i2->network.last = 7;
    DiscoverInfo* i3 = made<DiscoverInfo>(3, "scan 3");
    i3->network.first = 0, i3->network.last = 0xFFFFFFFFu;
    discoveries->add(i1), discoveries->add(i2), discoveries->add(i3);

    MacMapping* m1 = made<MacMapping>(1, "m1");
    m1->address = ip(10, 0, 0, 10), m1->mac = vector<uint8_t>{0x00, 0x11, 0x22, 0, 0, 2};
    MacMapping* m2 = made<MacMapping>(2, "m2");
    m2->address = ip(10, 0, 0, 9), m2->mac = vector<uint8_t>{0x00, 0x00, 0x0C, 1, 2, 3};
    MacMapping* m3 = made<MacMapping>(3, "m3");
    m3->address = 0;
    m1->sourceDeviceID = 8, m2->sourceDeviceID = 7;
    mappings->add(m1), mappings->add(m2), mappings->add(m3);

    // The others in three rows each, the values by row.
    addThree(snmpAddresses.get(), "s", [](SnmpIp* r, int i) {
      const uint32_t addresses[] = {ip(10, 0, 0, 0), ip(192, 168, 1, 0), 0};
      const uint32_t masks[] = {ip(255, 255, 255, 0), ip(255, 255, 255, 128), 0};
      r->address = addresses[i], r->netmask = masks[i];
    });
    addThree(arpRows.get(), "p", [](SnmpArp* r, int i) {
      const char* macs[] = {"\x00\x11\x22\x00\x00\x02", "\x00\x00\x0C\x01\x02\x03", ""};
      r->physAddress = string(macs[i], i < 2 ? 6 : 0);
    });
    addThree(interfaces.get(), "ether", [](SnmpInterface* r, int i) {
      const uint64_t speeds[] = {1000000000ull, 100000000ull, 0};
      const uint32_t admin[] = {0xA, 1, 0};
      r->speed = speeds[i], r->adminStatus = admin[i], r->operStatus = 0;
    });
    addThree(stations.get(), "w", [](SnmpWirelessStation* r, int i) {
      const uint32_t rates[] = {54000000, 1500, 0};
      r->txRate = rates[i];
    });
    addThree(mibRows.get(), "b", [](MibNode* r, int i) {
      const std::vector<uint32_t> ranges[] = {{0, 255, 1000, 2000}, {5, 5}, {}};
      r->ranges = vector<uint32_t>(ranges[i].data(), ranges[i].data() + ranges[i].size());
    });
    addThree(logEntries.get(), "l", [](LogEntry* r, int i) {
      const uint32_t times[] = {1000000000, 946684800, 0};
      r->time = times[i];
    });
    addThree(probes.get(), "o", [](Probe* r, int i) {
      const std::vector<uint32_t> oids[] = {{1, 3, 7}, {}, {1, 3, 6}};
      r->snmpOid = vector<uint32_t>(oids[i].data(), oids[i].data() + oids[i].size());
    });
  }

  // The MIB of the session: iso(1) . org(3) . dod(6).
  IEnum* loadMib() {
    auto node = [](uint32_t id, const char* name, uint32_t parent, uint32_t oid, std::vector<uint32_t> children) {
      nv::message r = record(id, name);
      r.setU32(0x10AFC8, parent);
      r.setU32Array(0x10AFC9, vector<uint32_t>(children.data(), children.data() + children.size()));
      r.setU32(0x10AFCC, oid);
      r.setU32(0x10AFCF, 1);
      return r;
    };
    return loadList(53, {node(1, "iso", 0xFFFFFFFFu, 1, {3}), node(3, "org", 1, 3, {6}), node(6, "dod", 3, 6, {})});
  }

  std::vector<ColumnCase> cases() {
    std::vector<ColumnCase> c;
    const bool L = true, R = false;
    auto add = [&](const char* title, IEnum* rows, TableCell* cell, bool left, std::vector<std::string> texts,
                   std::vector<uint32_t> ascending) {
      c.push_back(ColumnCase{title, Ptr<IEnum>(rows), Ptr<TableCell>(cell), left, texts, ascending});
    };
    // Devices: texts and orders that differ from the texts' byte order where it matters.
    add("string", devices, newStringColumn(ZELK_FIELD_OFFSET(Device, name)), L, {"gamma", "alpha", "beta"}, {2, 3, 1});
    add("uint", devices, newUIntColumn(ZELK_FIELD_OFFSET(Device, lookupInterval), 10), R, {"9", "10", "0"}, {3, 1, 2});
    add("optional uint", devices, newOptionalUIntColumn(ZELK_FIELD_OFFSET(Device, lookupInterval), 10), R,
        {"9", "10", ""}, {3, 1, 2});
    add("suffix", devices,
        newSuffixCell(newOptionalUIntColumn(ZELK_FIELD_OFFSET(Device, lookupInterval), 10), string(" %")), R,
        {"9 %", "10 %", ""}, {3, 1, 2});
    add("selection", devices, newSelectionColumn(ZELK_FIELD_OFFSET(Device, typeID), deviceTypes), L,
        {"router", "switch", ""}, {3, 1, 2});
    add("optional selection", devices, newOptionalSelectionColumn(ZELK_FIELD_OFFSET(Device, typeID), deviceTypes), L,
        {"router", "switch", ""}, {3, 1, 2});
    add("table selection", devices, newTableSelectionColumn(ZELK_FIELD_OFFSET(Device, lookup), deviceLookupChoices), L,
        {"address to name", "none", "name to address"}, {1, 3, 2});
    add("names selection", devices, newNamesSelectionColumn(ZELK_FIELD_OFFSET(Device, status), STATUS_NAMES), L,
        {"down", "up", "unknown"}, {1, 3, 2});
    add("named number", devices, newNamedNumberColumn(ZELK_FIELD_OFFSET(Device, typeID), deviceTypes), L,
        {"router", "switch", "0"}, {3, 2, 1});
    add("optional named number", devices, newOptionalNamedNumberColumn(ZELK_FIELD_OFFSET(Device, typeID), deviceTypes),
        L, {"router", "switch", ""}, {3, 2, 1});
    add("named id", devices, newNamedIdColumn(ZELK_FIELD_OFFSET(Device, typeID), deviceTypes), L,
        {"2 (router)", "1 (switch)", "0"}, {3, 2, 1});
    add("yes/no", devices, newYesNoColumn(ZELK_FIELD_OFFSET(Device, pallix)), L, {"yes", "no", "yes"}, {2, 1, 3});
    add("no/yes", devices, newNoYesColumn(ZELK_FIELD_OFFSET(Device, pallix)), L, {"no", "yes", "no"}, {2, 1, 3});
    add("bang", devices, newBangColumn(ZELK_FIELD_OFFSET(Device, zibConnected)), L, {"!", "", ""}, {2, 3, 1});
    add("int", devices, newIntColumn(ZELK_FIELD_OFFSET(Device, probeDownCount)), R, {"5", "-1", "20"}, {2, 1, 3});
    add("optional int", devices, newOptionalIntColumn(ZELK_FIELD_OFFSET(Device, probeDownCount)), R,
        {"5", "-1", "20"}, {2, 1, 3});
    add("fixed point", devices, newFixedPointColumn(ZELK_FIELD_OFFSET(Device, probeDownCount), 100), R,
        {"0.05", "-0.01", "0.20"}, {2, 1, 3});
    add("optional fixed point", devices, newOptionalFixedPointColumn(ZELK_FIELD_OFFSET(Device, probeDownCount), 100),
        R, {"0.05", "-0.01", "0.20"}, {2, 1, 3});
    add("time interval", devices, newTimeIntervalColumn(ZELK_FIELD_OFFSET(Device, probeInterval), 1), R,
        {"00:01:30", "01:00:00", "00:00:00"}, {3, 1, 2});
    add("optional time interval", devices, newOptionalTimeIntervalColumn(ZELK_FIELD_OFFSET(Device, probeInterval)),
        R, {"00:01:30", "01:00:00", ""}, {3, 1, 2});
    add("address list", devices, newAddressListColumn(ZELK_FIELD_OFFSET(Device, addresses)), L,
        {"10.0.0.10", "10.0.0.9, 10.0.0.20", ""}, {3, 2, 1});
    add("u32 list", devices, newU32ListColumn(ZELK_FIELD_OFFSET(Device, parentIDs)), L, {"3, 1", "", "2"}, {2, 3, 1});
    add("number list", devices, newNumberListColumn(ZELK_FIELD_OFFSET(Device, parentIDs), 0), L, {"3,1", "", "2"},
        {2, 3, 1});
    add("list", devices, newListColumn(ZELK_FIELD_OFFSET(Device, parentIDs), newSelectionConvertor(devices)), L,
        {"beta, gamma", "", "alpha"}, {2, 3, 1});
    add("text list", devices, newTextListColumn(ZELK_FIELD_OFFSET(Device, dnsNames)), L,
        {"b.example, a.example", "", "c.example"}, {2, 1, 3});
    add("pair", devices,
        newPairCell(newStringColumn(ZELK_FIELD_OFFSET(Device, name)),
                    newUIntColumn(ZELK_FIELD_OFFSET(Device, lookupInterval), 10), string(" / ")),
        L, {"gamma / 9", "alpha / 10", "beta / 0"}, {2, 3, 1});
    add("optional cell", devices,
        newOptionalCell(ZELK_FIELD_OFFSET(Device, pallix), newUIntColumn(ZELK_FIELD_OFFSET(Device, lookupInterval), 10)),
        R, {"9", "", "0"}, {2, 3, 1});
    add("tagged cell", devices,
        newTaggedCell(ZELK_FIELD_OFFSET(Device, status), 3, newStringColumn(ZELK_FIELD_OFFSET(Device, name))), L,
        {"gamma", "", ""}, {2, 3, 1});
    // The flag column draws the marks: the disabled device's 'X'.
    add("flag", devices, newFlagColumn(devices), L, {"", "", ""}, {1, 3, 2});
    c.back().drawn = {"", "X", ""};
    // The row number cell of a table in sorting mode.
    static const bool sortingMode = false;
    add("row number", devices, newRowNumberCell(&sortingMode), R, {"", "", ""}, {});
    c.back().drawn = {"...", "...", "..."};

    // Notifications: mail addresses, DNS names, an address and the port after it.
    add("email", notifications, newEmailColumn(ZELK_FIELD_OFFSET(Notification, mailTo)), L,
        {"ops@example.com", "", "admin@example.com"}, {2, 3, 1});
    add("optional text", notifications, newOptionalTextColumn(ZELK_FIELD_OFFSET(Notification, mailTo)), L,
        {"ops@example.com", "", "admin@example.com"}, {2, 3, 1});
    add("dns name", notifications, newDnsNameColumn(ZELK_FIELD_OFFSET(Notification, mailServerDns)), L,
        {"smtp.example.com", "mx.example.com", ""}, {3, 2, 1});
    add("address", notifications, newAddressColumn(ZELK_FIELD_OFFSET(Notification, mailServer)), L,
        {"10.0.0.10", "10.0.0.9", "0.0.0.0"}, {3, 2, 1});
    add("optional address", notifications, newOptionalAddressColumn(ZELK_FIELD_OFFSET(Notification, mailServer)), L,
        {"10.0.0.10", "10.0.0.9", ""}, {3, 2, 1});
    add("ip port", notifications, newIpPortColumn(ZELK_FIELD_OFFSET(Notification, syslogServer)), L,
        {"10.0.0.10:514", "10.0.0.9:1514", "0.0.0.0"}, {3, 2, 1});
    add("optional ip port", notifications, newOptionalIpPortColumn(ZELK_FIELD_OFFSET(Notification, syslogServer)), L,
        {"10.0.0.10:514", "10.0.0.9:1514", ""}, {3, 2, 1});
    // Addresses first, then the values without one in the order of the choices.
    add("selection or address", notifications,
        newSelectionOrAddressColumn(ZELK_FIELD_OFFSET(Notification, syslogServer), deviceTypes), L,
        {"10.0.0.10", "10.0.0.9", "0.0.0.0"}, {2, 1, 3});

    // Rules: regular expressions (shown C-escaped) and address ranges.
    add("regex", rules, newRegexColumn(ZELK_FIELD_OFFSET(SyslogRule, regexp)), L, {"^link", "", "down\\t$"}, {2, 1, 3});
    add("ip range", rules, newIpRangeColumn(ZELK_FIELD_OFFSET(SyslogRule, src)), L,
        {"10.0.0.1-10.0.0.20", "10.0.0.0/24", "0.0.0.0"}, {3, 2, 1});
    add("range in", discoveries, newRangeInColumn(ZELK_FIELD_OFFSET(DiscoverInfo, network), 10), R,
        {"5-9", "7", "0-4294967295"}, {3, 1, 2});

    // MAC addresses as byte vectors and as the bytes of a string.
    add("mac address", mappings, newMacAddressColumn2(ZELK_FIELD_OFFSET(MacMapping, mac)), L,
        {"00:11:22:00:00:02", "00:00:0C:01:02:03", "XX:XX:XX:XX:XX:XX"}, {3, 2, 1});
    add("optional mac address", mappings, newOptionalMacAddressColumn(ZELK_FIELD_OFFSET(MacMapping, mac)), L,
        {"00:11:22:00:00:02", "00:00:0C:01:02:03", ""}, {3, 2, 1});
    add("phys addr", arpRows, newPhysAddrColumn(ZELK_FIELD_OFFSET(SnmpArp, physAddress)), L,
        {"00:11:22:00:00:02", "00:00:0C:01:02:03", ""}, {3, 2, 1});

    // Networks: an address and the netmask after it.
    add("network", snmpAddresses, newNetworkColumn(ZELK_FIELD_OFFSET(SnmpIp, address)), L,
        {"10.0.0.0/24", "192.168.1.0/25", "0.0.0.0/0"}, {3, 1, 2});
    add("optional network", snmpAddresses, newOptionalNetworkColumn(ZELK_FIELD_OFFSET(SnmpIp, address)), L,
        {"10.0.0.0/24", "192.168.1.0/25", ""}, {3, 1, 2});

    // Rates and 64-bit numbers.
    add("bitrate", stations, newBitrateColumn(ZELK_FIELD_OFFSET(SnmpWirelessStation, txRate)), R,
        {"54 Mbps", "1.5 kbps", "0 bps"}, {3, 2, 1});
    add("optional bitrate", stations, newOptionalBitrateColumn(ZELK_FIELD_OFFSET(SnmpWirelessStation, txRate)), L,
        {"54 Mbps", "1.5 kbps", ""}, {3, 2, 1});
    add("bitrate 64", interfaces, newBitrate64Column(ZELK_FIELD_OFFSET(SnmpInterface, speed)), R,
        {"1 Gbps", "100 Mbps", "0 bps"}, {3, 2, 1});
    add("u64 number", interfaces, newU64NumberColumn(ZELK_FIELD_OFFSET(SnmpInterface, speed)), R,
        {"1000000000", "100000000", "0"}, {3, 2, 1});
    add("optional u64 number", interfaces, newOptionalU64NumberColumn(ZELK_FIELD_OFFSET(SnmpInterface, speed)), R,
        {"1000000000", "100000000", ""}, {3, 2, 1});

    // Bit sets {bits, second}: the names of the set bits.
    add("set", interfaces, newSetColumn(ZELK_FIELD_OFFSET(SnmpInterface, adminStatus), getNamesEnum(STATUS_NAMES)),
        L, {"up down", "unknown", ""}, {3, 2, 1});
    add("table set", interfaces,
        newTableSetColumn(ZELK_FIELD_OFFSET(SnmpInterface, adminStatus), deviceStatusChoices), L,
        {"up down", "unknown", ""}, {3, 2, 1});
    add("names set", interfaces, newNamesSetColumn(ZELK_FIELD_OFFSET(SnmpInterface, adminStatus), STATUS_NAMES),
        L, {"up down", "unknown", ""}, {3, 2, 1});

    add("range pair list", mibRows, newRangePairListColumn(ZELK_FIELD_OFFSET(MibNode, ranges)), L,
        {"0-255, 1000-2000", "5", ""}, {3, 1, 2});

    // The columns over the connection: dates in the server's time zone (UTC + 1 h; the
    // server's own day, 1 Jan 1970 here, shows the time alone), ages on its clock
    // (standing at 0 here), MIB names, addresses, MACs and device names.
    add("date", logEntries, newDateColumn(ZELK_FIELD_OFFSET(LogEntry, time), session), R,
        {"Sep/09/2001 02:46:40", "Jan/01/2000 01:00:00", "01:00:00"}, {3, 2, 1});
    add("optional date", logEntries, newOptionalDateColumn(ZELK_FIELD_OFFSET(LogEntry, time), session), R,
        {"Sep/09/2001 02:46:40", "Jan/01/2000 01:00:00", ""}, {3, 2, 1});
    add("age", logEntries, newAgeColumn(ZELK_FIELD_OFFSET(LogEntry, time), session), R,
        {"11574d 01:46:40", "10957d 00:00:00", "00:00:00"}, {3, 2, 1});
    add("optional age", logEntries, newOptionalAgeColumn(ZELK_FIELD_OFFSET(LogEntry, time), session), R,
        {"11574d 01:46:40", "10957d 00:00:00", "00:00:00"}, {3, 2, 1});
    add("snmp oid", probes, newSnmpOidColumn(ZELK_FIELD_OFFSET(Probe, snmpOid), session->getTypeMirror(53)), L,
        {"iso.org.7", "", "iso.org.dod"}, {2, 3, 1});
    add("ip address", mappings, newIpAddressColumn(ZELK_FIELD_OFFSET(MacMapping, address), session), L,
        {"10.0.0.10", "10.0.0.9", ""}, {3, 2, 1});
    add("ip list", devices, newIpListColumn(ZELK_FIELD_OFFSET(Device, addresses), session), L,
        {"10.0.0.10", "10.0.0.9, 10.0.0.20", ""}, {3, 2, 1});
    add("ip range tooltip", rules, newIpRangeTooltipColumn(ZELK_FIELD_OFFSET(SyslogRule, src), session), L,
        {"10.0.0.1-10.0.0.20", "10.0.0.0/24", "0.0.0.0"}, {3, 2, 1});
    add("network address", snmpAddresses, newNetworkAddressColumn(ZELK_FIELD_OFFSET(SnmpIp, address), session), L,
        {"10.0.0.0/24", "192.168.1.0/25", ""}, {3, 1, 2});
    // The configuration asks for the vendors ("resolveMACAddressManufacturer" is on).
    add("mac address vendor", arpRows, newMacAddressColumn(ZELK_FIELD_OFFSET(SnmpArp, physAddress), session), L,
        {"CIMSYSInc:00:00:02", "CiscoSyste:01:02:03", ""}, {3, 2, 1});
    // Ordered by the texts, the hidden "XX:XX:XX:XX:XX:XX" of the mapping without a MAC last.
    add("mac manufacturer", mappings, newMacManufacturerColumn(ZELK_FIELD_OFFSET(MacMapping, mac), session), L,
        {"CIMSYSInc:00:00:02", "CiscoSyste:01:02:03", ""}, {1, 2, 3});
    add("device ref", mappings, newDeviceRefColumn(ZELK_FIELD_OFFSET(MacMapping, sourceDeviceID), session), L,
        {"edge", "core", ""}, {3, 2, 1});
    return c;
  }
};

// The two spans of a shown row agree pixel for pixel.
bool samePixels(const Screenshot& shot, int32_t xa, int32_t xb, int32_t y0, int32_t y1, int32_t width) {
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t dx = 0; dx < width; ++dx)
      if (shot.at(xa + dx, y) != shot.at(xb + dx, y)) return false;
  return true;
}
// Some pixel of the span differs from the colour.
bool anyInk(const Screenshot& shot, int32_t x0, int32_t x1, int32_t y0, int32_t y1, COLORREF background) {
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x)
      if (shot.at(x, y) != background) return true;
  return false;
}

std::string joined(const vector<uint32_t>& v) {
  std::string s;
  for (uint32_t id : v) s += std::to_string(id) + " ";
  return s;
}
std::string joined(const std::vector<uint32_t>& v) { return joined(vector<uint32_t>(v.data(), v.data() + v.size())); }

TEST_F(ColumnsTest, EveryColumnKindShowsSortsAndDrawsRealObjects) {
  connectSession();
  loadMib();
  loadList(15, {record(7, "core"), record(8, "edge")});
  fillRows();
  // Members that the pair convertors read as one value lie back to back.
  ASSERT_EQ(ZELK_FIELD_OFFSET(Notification, syslogPort), ZELK_FIELD_OFFSET(Notification, syslogServer) + 4);
  ASSERT_EQ(ZELK_FIELD_OFFSET(SnmpIp, netmask), ZELK_FIELD_OFFSET(SnmpIp, address) + 4);
  ASSERT_EQ(ZELK_FIELD_OFFSET(SnmpInterface, operStatus), ZELK_FIELD_OFFSET(SnmpInterface, adminStatus) + 4);
  std::vector<ColumnCase> all = cases();
  ASSERT_GE(all.size(), 60u);

  // Texts, straight from the cells.
  for (ColumnCase& c : all) {
    for (uint32_t id = 1; id <= 3; ++id) {
      BaseObject* row = c.rows->find(id);
      ASSERT_TRUE(row) << c.title;
      EXPECT_EQ(s(c.cell->text(row)), c.texts[id - 1]) << c.title << " row " << id;
    }
  }

  // The tooltip texts of the MAC columns: the MAC and its maker.
  for (ColumnCase& c : all)
    if (c.title == "mac address vendor" || c.title == "mac manufacturer") {
      EXPECT_EQ(s(c.cell->toolTipText(c.rows->find(1))), "00:11:22:00:00:02 - CIMSYS Inc") << c.title;
      EXPECT_EQ(s(c.cell->toolTipText(c.rows->find(2))), "00:00:0C:01:02:03 - Cisco Systems, Inc") << c.title;
      EXPECT_EQ(s(c.cell->toolTipText(c.rows->find(3))), "") << c.title;
    }

  // The tables, thirty to a screen: Name, the column and its reference.
  const int32_t W = 170, PER_SCREEN = 30;
  ASSERT_TRUE(openTop("columns", Rect(0, 0, 1270, 1010)));
  COLORREF window = GetSysColor(COLOR_WINDOW);
  for (size_t first = 0; first < all.size(); first += PER_SCREEN) {
    std::vector<Ptr<Table>> tables;
    for (size_t k = first; k < all.size() && k < first + PER_SCREEN; ++k) {
      ColumnCase& c = all[k];
      Ptr<Table> t(newTable(top->getWindow()));
      int32_t slot = (int32_t)(k - first);
      Rect r(4 + (slot % 3) * 418, 4 + (slot / 3) * 96, 4 + (slot % 3) * 418 + 414, 4 + (slot / 3) * 96 + 92);
      t->getWindow()->setRect(nullptr, &r, 0);
      t->addColumn(newStringColumn(ZELK_FIELD_OFFSET(BaseObject, name)), "Name", 50, true);
      t->addColumn(c.cell, string(c.title.c_str()), W, true);
      std::map<uint32_t, std::string> expected;
      for (uint32_t id = 1; id <= 3; ++id) expected[id] = c.drawn.empty() ? c.texts[id - 1] : c.drawn[id - 1];
      t->addColumn(new ExpectedCell(c.alignLeft, expected), "expected", W, true);
      t->setSource(c.rows);
      t->setSortOrder(vector<uint32_t>{1, 0});
      tables.push_back(t);
    }
    for (Ptr<Table>& t : tables) {
      t->getWindow()->invalidate(false);
      t->getWindow()->update();
    }
    pumpUntil([] { return false; }, 100);
    // Descending first, then ascending (the exact reverse: no two rows are equal, or the
    // ids decide).
    for (size_t k = first; k < first + tables.size(); ++k) {
      ColumnCase& c = all[k];
      Table* t = tables[k - first];
      if (c.ascending.empty()) continue;
      vector<uint32_t> shown;
      t->rows->shownIds(shown);
      std::vector<uint32_t> descending(c.ascending.rbegin(), c.ascending.rend());
      EXPECT_EQ(joined(shown), joined(descending)) << c.title << " descending";
      t->setSortOrder(vector<uint32_t>{1, 1});
      t->rows->shownIds(shown);
      EXPECT_EQ(joined(shown), joined(c.ascending)) << c.title << " ascending";
    }
    for (Ptr<Table>& t : tables) {
      t->getWindow()->invalidate(false);
      t->getWindow()->update();
    }
    pumpUntil([] { return false; }, 200);
    Screenshot shot;
    std::string name = "columns_" + std::to_string(first / PER_SCREEN);
    ASSERT_TRUE(shot.take(std::string(ZELK_BINARY_DIR) + "/" + name + ".ppm", std::string(ZELK_BINARY_DIR) + "/" + name + ".png"));
    for (size_t k = first; k < first + tables.size(); ++k) {
      ColumnCase& c = all[k];
      Table* t = tables[k - first];
      Point origin = t->getWindow()->clientToScreen(Point(0, 0));
      int32_t tested = origin.x + t->columnLeft(2), reference = origin.x + t->columnLeft(3);
      ASSERT_EQ(t->rows->shownCount(), 3u) << c.title;
      for (TableRow* row = t->rows->firstShown(); row; row = t->rows->nextShown(row)) {
        Rect rr = t->rowRect(row);
        ASSERT_FALSE(rr.isEmpty()) << c.title;
        int32_t y0 = origin.y + rr.top, y1 = origin.y + rr.bottom;
        uint32_t id = row->id();
        EXPECT_TRUE(samePixels(shot, tested, reference, y0, y1, W)) << c.title << " row " << id << " in " << name;
        bool ink = !(c.drawn.empty() ? c.texts[id - 1] : c.drawn[id - 1]).empty();
        EXPECT_EQ(anyInk(shot, tested + 1, tested + W - 2, y0, y1 - 1, window), ink) << c.title << " row " << id;
      }
    }
    for (Ptr<Table>& t : tables) t->getWindow()->destroy();
  }
}

// The size a tooltip of the text takes (its window is sized to its text).
Size toolTipSize(const char* text) {
  Ptr<IWindow> probe(makeToolTip(string(text)));
  Size size = probe ? probe->getPreferredSize(-1, -1) : Size(-1, -1);
  if (probe) probe->destroy();
  return size;
}
bool shows(IWindow* tip, const char* text) {
  if (!tip) return false;
  Size a = tip->getPreferredSize(-1, -1), b = toolTipSize(text);
  return a.width == b.width && a.height == b.height;
}

// The read-only views of an address and port that the column factories also make.
TEST_F(ColumnsTest, AddressAndPortInfoViews) {
  fillRows();
  ASSERT_TRUE(openTop("info views", Rect(40, 40, 400, 200)));
  Notification* n = notifications->get(2);
  Ptr<InfoView> wide(newIpPortInfoView(string("Syslog"), &n->syslogServer));
  Ptr<InfoView> narrow(newIpPortInfoView2(string("Syslog"), &n->syslogServer));
  for (InfoView* v : {wide.get(), narrow.get()}) {
    ASSERT_TRUE(v->createWidget(top->getWindow(), nullptr));
    v->load();
    EXPECT_EQ(s(v->shownText()), "10.0.0.9:1514");
    EXPECT_FALSE(v->isChanged());
  }
  Ptr<BorderPane> pane(newBorderPane2(top->getWindow(), 3, 4));
  ASSERT_TRUE(pane && pane->getWindow());
  EXPECT_EQ(pane->getWindow()->getParent(), top->getWindow());
}

// ---- the flag column of the list panes -----------------------------------------------------

nv::message noteRecord(uint32_t id, const char* name, uint32_t owner, uint32_t added) {
  nv::message r = record(id, name);
  r.setU32(0x105208, owner);
  r.setU32(0x105209, added);
  return r;
}
nv::message deviceState(uint32_t id, const char* name, uint32_t status, bool probing) {
  nv::message r = record(id, name);
  r.setU32(0x101F5B, status);
  r.setBool(0x101F51, probing);
  return r;
}

// The server's clock: Sep/09/2001 01:46:40 UTC, 02:46:40 on the server (UTC + 1 h).
const uint32_t NOW = 1000000000;

// A list pane with notes over a mirror: "Flag" and "Name".
class NotesListPane : public ListPane {
public:
  NotesListPane(IBase* parent, Session* s, AMirror* m) : ListPane(parent, s, m, nullptr) {
    buildCommands();
    addColumn(newStringColumn(ZELK_FIELD_OFFSET(BaseObject, name)), "Name", 150, true, false);
  }
  uint32_t getFlags() override { return 0x40; }
  string getTitle() override { return string("Devices"); }
};

// A session that lists notes: "Replace the fan" (today) and "Call the vendor" (a year
// before) of device 3, "Check the cables" (twelve days before) of device 2.
class MarksTest : public ColumnsTest {
protected:
  AMirror* notes = nullptr;

  void SetUp() override {
    ColumnsTest::SetUp();
    std::vector<nv::message> entries = loginEntries();
    entries.push_back(rootEntry(9, "Note"));
    toRoot(entries);
    connection->deliver(page(last(103, nv::CMD_GETALL), {record(1, "config")}));
    Config* config = session->getConfig();
    ASSERT_TRUE(config);
    config->timeZoneHistory = vector<uint32_t>{0, 3600};
    config->currentSeconds = NOW;
    ASSERT_EQ(config->serverLocalTime(), NOW + 3600);
    notes = loadList(9, {noteRecord(50, "Replace the fan", 3, NOW - 1000), noteRecord(51, "Check the cables", 2, 999000000),
                         noteRecord(52, "Call the vendor", 3, 946684800)});
    ASSERT_TRUE(notes && notes->isSynced());
    fillRows();
  }
};

TEST_F(MarksTest, TheFlagsAreTheRowsMarksAndTheInfoMarkOfRowsWithNotes) {
  Ptr<TableCell> flags(new MarksCell(session, devices));
  Ptr<DC> screen(createScreenDC());
  Ptr<DC> dc(createCompatibleDC(screen));
  HBITMAP bitmap = CreateCompatibleBitmap(screen->getHandle(), 200, 20);
  dc->selectBitmap(newBitmap(bitmap));
  dc->selectFont(getDefaultGuiFont());
  Rect cell(0, 0, 100, 15);
  // Device 1 has no mark; device 2 is disabled ('X') and has a note (the 12-pixel "info"
  // icon after the 'X'); device 3 has notes.
  int32_t x = dc->getTextExtent("X").width;
  EXPECT_EQ(flags->draw(dc, devices->find(1), 0, cell), 0);
  EXPECT_EQ(flags->draw(dc, devices->find(2), 0, cell), x + 12);
  EXPECT_EQ(flags->draw(dc, devices->find(3), 0, cell), 12);
  // Too narrow for the icon: nothing.
  EXPECT_EQ(flags->draw(dc, devices->find(3), 0, Rect(0, 0, 8, 15)), 0);
  // Rows without marks first; a prefix first.
  EXPECT_TRUE(flags->less(devices->find(1), devices->find(2)));
  EXPECT_TRUE(flags->less(devices->find(1), devices->find(3)));
  EXPECT_FALSE(flags->less(devices->find(2), devices->find(1)));
  EXPECT_FALSE(flags->less(devices->find(3), devices->find(3)));
  // Without a session only the rows' own marks, and nothing to follow.
  Ptr<MarksCell> plain(new MarksCell(nullptr, devices));
  EXPECT_EQ(plain->draw(dc, devices->find(3), 0, cell), 0);
  EXPECT_EQ(plain->draw(dc, devices->find(2), 0, cell), x);
  EXPECT_EQ(s(plain->toolTipLines(devices->find(2))), "X - disabled");
  EXPECT_EQ(plain->changeSource(), nullDependee());
  dc = nullptr;
  DeleteObject(bitmap);
}

// The tooltip: one line per mark, the "info" mark replaced by a line per note with its
// time on the server's clock, the time of day alone for today's note. The text (CSV,
// print-out, find) holds the own marks alone; the tooltip text is empty.
TEST_F(MarksTest, TheTooltipHasALinePerMarkAndPerNoteAtTheServersTime) {
  Ptr<MarksCell> flags(new MarksCell(session, devices));
  struct Case {
    uint32_t id;
    std::string tip, text;
  };
  const Case cases[] = {
      {1, "", ""},
      {2, "X - disabled\r\nAug/28 13:00:00 - Check the cables", "X - disabled"},
      {3, "02:30:00 - Replace the fan\r\nJan/01/2000 01:00:00 - Call the vendor", ""},
  };
  ASSERT_TRUE(openTop("marks", Rect(40, 40, 400, 200)));
  for (const Case& c : cases) {
    BaseObject* row = devices->find(c.id);
    EXPECT_EQ(s(flags->toolTipLines(row)), c.tip) << c.id;
    EXPECT_EQ(s(flags->text(row)), c.text) << c.id;
    EXPECT_EQ(s(flags->toolTipText(row)), "") << c.id;
    Ptr<IWindow> tip(flags->toolTip(top->getWindow(), nullptr, row, Point(), Rect(0, 0, 32, 15)));
    if (c.tip.empty()) {
      EXPECT_EQ(tip, nullptr) << c.id;
    } else {
      EXPECT_TRUE(shows(tip, c.tip.c_str())) << c.id;
    }
    if (tip) tip->destroy();
  }
}

// "Export CSV" of a list pane with notes: the Flag field lists the marks' tooltip texts
// (the status icon's name and the 'X' of a device not probed) and never the notes mark.
TEST_F(MarksTest, TheCsvTextOfAFlagColumnListsTheMarksButNotTheNotesMark) {
  AMirror* mirror = loadList(15, {deviceState(1, "gamma", 1, true), deviceState(2, "alpha", 3, false),
                                  deviceState(3, "beta", 1, true)});
  ASSERT_TRUE(mirror && mirror->isSynced());
  ASSERT_TRUE(openTop("csv", Rect(40, 40, 500, 300)));
  Ptr<NotesListPane> pane(new NotesListPane(top.get(), session, mirror));
  std::string file = drawtest::unixPath("marks.csv");
  ::remove(file.c_str());
  pane->getTableView()->writeCsv(drawtest::winPath("marks.csv"));
  std::ifstream in(file, std::ios::binary);
  std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(csv, "Flag,Name\r\nup,gamma\r\n\"down, X - disabled\",alpha\r\nup,beta\r\n");
  if (pane->getContainerWindow()) pane->getContainerWindow()->destroy();
}

// A note that comes or goes changes the Flag cells of its object's rows, with no change of
// the rows' objects: the table sorted by the column re-sorts and repaints.
TEST_F(MarksTest, ANoteThatComesOrGoesRepaintsTheFlagCellWithoutOtherChanges) {
  ASSERT_TRUE(openTop("notes", Rect(0, 0, 400, 200)));
  Ptr<Table> table(newTable(top->getWindow()));
  Rect r(4, 4, 304, 104);
  table->getWindow()->setRect(nullptr, &r, 0);
  table->addColumn(newStringColumn(ZELK_FIELD_OFFSET(BaseObject, name)), "Name", 60, true);
  table->addColumn(new MarksCell(session, devices), "Flag", 40, true);
  table->setSource(devices);
  table->setSortOrder(vector<uint32_t>{1, 1});
  int deviceChanges = 0;
  Ptr<IBase> sub(devices->subscribe(EnumCallback([&deviceChanges](uint32_t, void*) { ++deviceChanges; })));
  COLORREF window = GetSysColor(COLOR_WINDOW);
  // Whether the Flag cell of the device shows ink, and the shown order.
  auto shot = [&](const char* name, std::map<uint32_t, bool>& ink, std::vector<uint32_t>& order) {
    table->getWindow()->update();
    pumpUntil([] { return false; }, 100);
    Screenshot shot;
    std::string base = std::string(ZELK_BINARY_DIR) + "/" + name;
    ASSERT_TRUE(shot.take(base + ".ppm", base + ".png"));
    Point origin = table->getWindow()->clientToScreen(Point(0, 0));
    int32_t left = origin.x + table->columnLeft(2);
    order.clear();
    for (TableRow* row = table->rows->firstShown(); row; row = table->rows->nextShown(row)) {
      Rect rr = table->rowRect(row);
      order.push_back(row->id());
      ink[row->id()] = anyInk(shot, left + 1, left + 38, origin.y + rr.top, origin.y + rr.bottom - 1, window);
    }
  };
  std::map<uint32_t, bool> ink;
  std::vector<uint32_t> order;
  shot("marks_before", ink, order);
  EXPECT_EQ(ink, (std::map<uint32_t, bool>{{1, false}, {2, true}, {3, true}}));
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], 1u) << "no marks first";
  // Device 3's notes go, device 1 gets one.
  connection->deliver(notification(notes->handlerId(), {deadRecord(50), deadRecord(52), noteRecord(53, "Reboot", 1, NOW)}));
  shot("marks_after", ink, order);
  EXPECT_EQ(ink, (std::map<uint32_t, bool>{{1, true}, {2, true}, {3, false}}));
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], 3u) << "no marks first";
  EXPECT_EQ(deviceChanges, 0);
  table->getWindow()->destroy();
}

// ---- tooltips --------------------------------------------------------------------------------

nv::message deviceRecord(uint32_t id, const char* name, std::vector<uint32_t> addresses, std::vector<uint32_t> elements) {
  nv::message r = record(id, name);
  r.setU32Array(0x101F40, vector<uint32_t>(addresses.data(), addresses.data() + addresses.size()));
  r.setU32Array(0x101F50, vector<uint32_t>(elements.data(), elements.data() + elements.size()));
  return r;
}
nv::message macRecord(uint32_t id, uint32_t address, std::vector<uint8_t> mac, uint32_t device) {
  nv::message r = record(id, "mapping");
  r.setU32(0x10D2F0, address);
  r.setRaw(0x10D2F1, nv::bytes(mac.data(), mac.data() + mac.size()));
  r.setU32(0x10D2F2, device);
  return r;
}

class TooltipTest : public ColumnsTest {
protected:
  AMirror* mirror = nullptr;
  Ptr<Table> table;
  const std::vector<uint8_t> macA{0x00, 0x11, 0x22, 0, 0, 1}, macB{0x00, 0x00, 0x0C, 0, 0, 2},
      macC{0x00, 0x00, 0x0A, 0, 0, 3};

  void SetUp() override {
    ColumnsTest::SetUp();
    connectSession();
    // "core" owns 10.0.0.1 and 10.0.0.2 and stands on a map; "edge" owns 10.0.0.3 and
    // stands on none; nobody owns 10.0.0.9.
    loadList(15, {deviceRecord(7, "core", {ip(10, 0, 0, 1), ip(10, 0, 0, 2)}, {100}),
                  deviceRecord(8, "edge", {ip(10, 0, 0, 3)}, {})});
    mirror = loadList(62, {macRecord(1, ip(10, 0, 0, 1), macA, 7), macRecord(2, ip(10, 0, 0, 2), macA, 7),
                           macRecord(3, ip(10, 0, 0, 9), macC, 8), macRecord(4, ip(10, 0, 0, 9), macB, 0xFFFFFFFFu),
                           macRecord(5, ip(10, 0, 0, 3), macB, 8)});
    ASSERT_TRUE(mirror);
    ASSERT_TRUE(openTop("tooltips", Rect(40, 40, 700, 300)));
    table = newTable(top->getWindow());
    Rect r(0, 0, 640, 200);
    table->getWindow()->setRect(nullptr, &r, 0);
    table->addColumn(newStringColumn(ZELK_FIELD_OFFSET(BaseObject, name)), "Name", 60, true);
    table->addColumn(newIpAddressColumn(ZELK_FIELD_OFFSET(MacMapping, address), session), "Address", 100, true);
    table->addColumn(newMacManufacturerColumn(ZELK_FIELD_OFFSET(MacMapping, mac), session), "MAC", 200, true);
    table->addColumn(newDeviceRefColumn(ZELK_FIELD_OFFSET(MacMapping, sourceDeviceID), session), "Device", 100, true);
    table->setStrictOrdering(true);  // the mirror's order: mapping 1 to 5
    table->setSource(mirror);
    table->getWindow()->invalidate(false);
    table->getWindow()->update();
    pumpUntil([] { return false; }, 100);
  }
  void TearDown() override {
    DevicePopup::show = nullptr;
    if (table && table->getWindow()) table->getWindow()->destroy();
    table = nullptr;
    ColumnsTest::TearDown();
  }
  // The tooltip the table gives for the middle of a cell (column counted without "#").
  IWindow* tipAt(uint32_t mappingId, uint32_t column) {
    TableRow* row = table->rows->rowOf(mappingId);
    if (!row) return nullptr;
    Rect rr = table->rowRect(row);
    Point p(table->columnLeft(column + 1) + 20, rr.top + 7);
    return table->getToolTip(&p);
  }
};

TEST_F(TooltipTest, AddressesNameTheDeviceThatOwnsThem) {
  ASSERT_EQ(table->rows->shownCount(), 5u);
  Ptr<IWindow> first(tipAt(1, 1));
  EXPECT_TRUE(shows(first, "Device core"));
  // The device's second address: the device all the same (through a copy that keeps it).
  Ptr<IWindow> second(tipAt(2, 1));
  EXPECT_TRUE(shows(second, "Device core"));
  // Nobody's address: the address and its MAC addresses in byte order with their makers.
  Ptr<IWindow> loose(tipAt(3, 1));
  EXPECT_TRUE(shows(loose,
                    "10.0.0.9\r\nMAC Addresses:\r\n00:00:0A:00:00:03 - OMRON TATEISI ELECTRONICS CO.\r\n"
                    "00:00:0C:00:00:02 - Cisco Systems, Inc"));
  // A device on no map has no popup: the cell's own tooltip, none for a text that fits.
  EXPECT_EQ(tipAt(5, 1), nullptr);
  for (IWindow* w : {first.get(), second.get(), loose.get()})
    if (w) w->destroy();
}

TEST_F(TooltipTest, MacAddressesAndDeviceReferencesNameTheirDevice) {
  // A MAC that a mapping gives the address of "core".
  Ptr<IWindow> owned(tipAt(1, 2));
  EXPECT_TRUE(shows(owned, "Device core"));
  // A MAC whose addresses belong to no device on a map: the MAC, its maker and addresses.
  Ptr<IWindow> loose(tipAt(3, 2));
  EXPECT_TRUE(shows(loose, "00:00:0A:00:00:03 - OMRON TATEISI ELECTRONICS CO.\r\nIP Addresses:\r\n10.0.0.9"));
  // The device column shows the name and pops up the device.
  TableRow* row = table->rows->rowOf(1);
  ASSERT_TRUE(row);
  EXPECT_EQ(s(table->rows->header->column(4)->cell->text(row->object)), "core");
  Ptr<IWindow> device(tipAt(1, 3));
  EXPECT_TRUE(shows(device, "Device core"));
  // No device referenced: no popup, and the empty cell has no tooltip of its own.
  EXPECT_EQ(tipAt(4, 3), nullptr);
  for (IWindow* w : {owned.get(), loose.get(), device.get()})
    if (w) w->destroy();
}

TEST_F(TooltipTest, TheChartsPopupReplacesTheTooltipText) {
  static std::vector<uint32_t> asked;
  asked.clear();
  DevicePopup::show = [](ISessionServices*, uint32_t id) -> IWindow* {
    asked.push_back(id);
    return makeToolTip(string("chart"));
  };
  Ptr<IWindow> a(tipAt(2, 1)), b(tipAt(1, 3));
  EXPECT_TRUE(shows(a, "chart"));
  EXPECT_TRUE(shows(b, "chart"));
  EXPECT_EQ(asked, (std::vector<uint32_t>{7, 7}));
  for (IWindow* w : {a.get(), b.get()})
    if (w) w->destroy();
}

TEST_F(TooltipTest, TheCallbacksOfColumnsOverTheirMembers) {
  vector<uint32_t> none, list{ip(10, 0, 0, 3), ip(10, 0, 0, 1)};
  EXPECT_EQ(addressListTooltip(&none, session), nullptr);
  EXPECT_EQ(addressListTooltip(&list, session), nullptr);  // "edge" is on no map
  vector<uint32_t> coreFirst{ip(10, 0, 0, 2)};
  Ptr<IWindow> core(addressListTooltip(&coreFirst, session));
  EXPECT_TRUE(shows(core, "Device core"));
  string text("10.0.0.9"), notAnAddress("gateway");
  Ptr<IWindow> fromText(addressTextTooltip(&text, session));
  EXPECT_TRUE(shows(fromText, "10.0.0.9\r\nMAC Addresses:\r\n00:00:0A:00:00:03 - OMRON TATEISI ELECTRONICS CO.\r\n"
                              "00:00:0C:00:00:02 - Cisco Systems, Inc"));
  EXPECT_EQ(addressTextTooltip(&notAnAddress, session), nullptr);
  string macText(reinterpret_cast<const char*>(macA.data()), macA.size());
  Ptr<IWindow> fromMac(macTextTooltip(&macText, session));
  EXPECT_TRUE(shows(fromMac, "Device core"));
  uint32_t zero = 0;
  EXPECT_EQ(addressMemberTooltip(&zero, session), nullptr);
  for (IWindow* w : {core.get(), fromText.get(), fromMac.get()})
    if (w) w->destroy();
}

}  // namespace
