// The demo seed of `make run` and what the server does for it: every map holds its elements,
// the routers have their tables and every kind of tool is offered; what the server fills in
// (an added element's label from the map's templates, a note's time), outages that match the
// services' status, and the routers' terminal as a simulated console (never a local shell),
// which reaches the console of the device at the address a remote connection names. The
// values are a real router's and server's: interface types of the router's own table, every
// router table column filled, no date of 1970, and a map element described as a server
// describes what it shows.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "lists/label_expansion.h"
#include "store/fields.h"
#include "suite/test_world.h"

using namespace peer;
using peertest::World;
using peertest::isError;
using peertest::objectRequest;
using peertest::request;

namespace {

uint32_t key(const char* type, const char* name) { return findField(type, name)->key; }

std::map<uint32_t, Msg> byId(const std::vector<Msg>& records) {
  std::map<uint32_t, Msg> out;
  for (const Msg& m : records) out[m.getU32(STD_ID)] = m;
  return out;
}

TEST(PeerDemo, EveryMapHoldsItsDevicesNetworksSubmapsAndLinks) {
  World w("@demo");
  const std::map<uint32_t, Msg> maps = byId(w.readAll({103, 10}));
  const std::map<uint32_t, Msg> elements = byId(w.readAll({103, 74}));
  const std::map<uint32_t, Msg> devices = byId(w.readAll({103, 15}));
  ASSERT_EQ(maps.size(), 3u);
  const uint32_t kMap = key("Network Map Element", "mapID"), kType = key("Network Map Element", "type"),
                 kItemType = key("Network Map Element", "itemType"), kItem = key("Network Map Element", "itemID"),
                 kFrom = key("Network Map Element", "linkFrom"), kTo = key("Network Map Element", "linkTo"),
                 kLabel = key("Network Map Element", "label");
  std::map<uint32_t, std::map<uint32_t, size_t>> kinds;  // map -> item type (4: link) -> count
  std::map<uint32_t, std::set<uint32_t>> shown;           // device -> the maps that show it
  for (const auto& [id, e] : elements) {
    const uint32_t map = e.getU32(kMap, kNone);
    ASSERT_TRUE(maps.count(map)) << "element " << id << " is on no map";
    if (e.getU32(kType) == 1) {
      ++kinds[map][4];
      for (uint32_t end : {e.getU32(kFrom), e.getU32(kTo)}) {
        ASSERT_TRUE(elements.count(end)) << "link " << id;
        EXPECT_EQ(elements.at(end).getU32(kMap), map) << "link " << id << " ends on another map";
      }
      continue;
    }
    ++kinds[map][e.getU32(kItemType)];
    EXPECT_FALSE(e.getString(kLabel).empty()) << "element " << id;
    if (e.getU32(kItemType) == 0) shown[e.getU32(kItem)].insert(map);
    if (e.getU32(kItemType) == 2) EXPECT_TRUE(maps.count(e.getU32(kItem))) << "submap " << id;
  }
  size_t links = 0;
  for (const auto& [id, m] : maps) {
    EXPECT_GT(kinds[id][0], 3u) << m.getString(STD_NAME) << ": devices";
    EXPECT_GE(kinds[id][1], 1u) << m.getString(STD_NAME) << ": networks";
    EXPECT_GE(kinds[id][2], 1u) << m.getString(STD_NAME) << ": submaps";
    links += kinds[id][4];
  }
  EXPECT_GE(links, 7u);
  // Each device is shown on the maps it names.
  for (const auto& [id, d] : devices) {
    const std::vector<uint32_t> named = d.getU32Array(key("Device", "netMapIDs"));
    EXPECT_FALSE(named.empty()) << d.getString(STD_NAME);
    for (uint32_t map : named) EXPECT_TRUE(shown[id].count(map)) << d.getString(STD_NAME) << " on " << map;
  }
}

TEST(PeerDemo, RoutersHaveEveryTableAndEveryKindOfToolIsOffered) {
  World w("@demo");
  const std::map<uint32_t, Msg> devices = byId(w.readAll({103, 15}));
  size_t routers = 0;
  for (const auto& [id, d] : devices) {
    if (!d.getBool(key("Device", "pallix"))) continue;
    ++routers;
    for (std::vector<uint32_t> table : std::vector<std::vector<uint32_t>>{
             {20, 0}, {20, 1}, {44, 21}, {20, 8}, {24, 23}, {10, 1}, {88, 1}, {20, 9}, {23, 1}, {72}}) {
      std::vector<uint32_t> path = {103, 78, id};
      path.insert(path.end(), table.begin(), table.end());
      const Msg page = w.ask(request(path, CMD_GETALL));
      EXPECT_FALSE(isError(page)) << d.getString(STD_NAME) << " " << pathText(path);
    }
  }
  EXPECT_GE(routers, 1u);
  std::set<uint32_t> kinds;
  for (const Msg& t : w.readAll({103, 4}))
    if (t.getU32(key("Tool", "deviceID")) == kNone) kinds.insert(t.getU32(key("Tool", "type")));
  EXPECT_EQ(kinds, (std::set<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  for (const std::vector<uint32_t>& all : std::vector<std::vector<uint32_t>>{{103, 79, 88, 1}, {103, 79, 20, 9}})
    EXPECT_FALSE(isError(w.ask(request(all, CMD_GETALL)))) << pathText(all);
}

TEST(PeerDemo, OutagesAreActiveExactlyForTheServicesThatAreDown) {
  World w("@demo");
  const std::map<uint32_t, Msg> services = byId(w.readAll({103, 17}));
  std::map<uint32_t, size_t> active;
  const std::vector<Outage> all = w.services.tables.allOutages();
  ASSERT_EQ(all.size(), 300u);
  for (const Outage& o : all) {
    ASSERT_TRUE(services.count(o.service));
    if (o.status == 1) ++active[o.service];
  }
  for (const auto& [id, s] : services) {
    const uint32_t status = s.getU32(key("Service", "status"));
    EXPECT_EQ(active[id], status == 2 || status == 3 ? 1u : 0u) << s.getString(STD_NAME) << " status " << status;
  }
}

// The newest raw values of a chart's data source (the 8-byte patterns of their doubles).
std::vector<std::string> newestValues(World& w, uint32_t source) {
  Msg m = request({103, 69}, CMD_GETALL);
  m.setString(K_DB_INDEX, "bySourceID");
  Value f;
  f.type = T_U64_ARRAY;
  f.nums = {source, 0x100000000ull};
  m.setValue(K_DB_FILTER, f);
  const Msg reply = w.ask(m);
  std::vector<std::string> out;
  const Value* raw = reply.find(K_DB_RECORDS);
  for (size_t at = 0; raw && at + 16 <= raw->bytes.size() && out.size() < 100; at += 16)
    out.push_back(raw->bytes.substr(at + 8, 8));
  return out;
}

TEST(PeerDemo, ChartLinesAndEveryServicesHistoryHaveValuesOfTheirOwn) {
  World w("@demo");
  // Every service keeps a history (the History page of its device); each ping has a source of
  // its own.
  std::set<uint32_t> sources;
  for (const Msg& s : w.readAll({103, 17})) {
    const uint32_t source = s.getU32(key("Service", "dataSourceID"), kNone);
    ASSERT_NE(source, kNone) << s.getString(STD_NAME) << " keeps no history";
    sources.insert(source);
    EXPECT_EQ(newestValues(w, source).size(), 100u) << s.getString(STD_NAME);
  }
  EXPECT_EQ(sources.size(), 33u);
  // The two lines of the "Core" chart (sources 5000 and 5001) differ, as do two pings.
  EXPECT_NE(newestValues(w, 5000), newestValues(w, 5001));
  EXPECT_NE(newestValues(w, 5010), newestValues(w, 5011));
}

TEST(PeerDemo, AnAddedElementGetsItsLabelFromTheMapsTemplates) {
  World w("@demo");
  struct Case {
    std::string setup;   // a control line run first ("" for none)
    std::string fields;  // of the added element
    std::string label;   // the label the server stores
  } cases[] = {
      // The configuration's template (its default): the name, then the probes of the services
      // that are down.
      {"", "mapID=1500 type=0 itemType=0 itemID=2009", "server-01\r\n"},
      {"", "mapID=1500 type=0 itemType=0 itemID=2011", "server-03\r\nhttp"},
      {"set 3 100 mapDeviceLabel=\"[Device.Name] at [Device.FirstAddress]\"", "mapID=1500 type=0 itemType=0 itemID=2009",
       "server-01 at 10.2.0.10"},
      // The map's own template when it says to use it.
      {"set 10 1501 useDeviceLabel=yes deviceLabel=\"<[Device.Name]>[cpu()]\"", "mapID=1501 type=0 itemType=0 itemID=2020",
       "<printer-4>"},
      {"", "mapID=1500 type=0 itemType=1 itemID=1401", "10.2.0.0/24"},
      {"", "mapID=1500 type=0 itemType=2 itemID=1501", "Branch\r\n6 / 0 / 0"},
      // A label the client gives stays; links and static items get none.
      {"", "mapID=1500 type=0 itemType=0 itemID=2009 label=mine", "mine"},
      {"", "mapID=1500 type=0 itemType=3 itemID=-1", ""},
      {"", "mapID=1500 type=1 linkFrom=4000 linkTo=4001", ""},
  };
  const std::vector<uint32_t> list = {103, 74};
  for (const Case& c : cases) {
    if (!c.setup.empty()) ASSERT_EQ(w.control(c.setup).rfind("ok", 0), 0u) << c.setup;
    const Msg reply = w.ask(objectRequest(74, CMD_ADDOBJ, kNone, c.fields));
    ASSERT_FALSE(isError(reply)) << c.fields;
    const Msg stored = w.services.store.find(list)->message(reply.getU32(STD_ID));
    EXPECT_EQ(stored.getString(key("Network Map Element", "label")), c.label) << c.fields;
    EXPECT_EQ(stored.has(key("Network Map Element", "label")), !c.label.empty()) << c.fields;
  }
}

TEST(PeerDemo, AnAddedNoteIsDatedByTheServerClock) {
  World w("@demo");
  const std::vector<uint32_t> notes = {103, 9};
  const uint32_t kTime = key("Note", "timeAdded");
  Msg add = request(notes, CMD_ADDOBJ);
  add.setString(STD_NAME, "check the fan");
  add.setU32(key("Note", "objID"), 2000);
  const Msg reply = w.ask(add);
  ASSERT_FALSE(isError(reply));
  EXPECT_EQ(w.services.store.find(notes)->message(reply.getU32(STD_ID)).getU32(kTime), 1700000000u);
  add.setU32(kTime, 1600000000);
  const Msg kept = w.ask(add);
  EXPECT_EQ(w.services.store.find(notes)->message(kept.getU32(STD_ID)).getU32(kTime), 1600000000u);
}

// The pushed output of the terminals (and whether an end was pushed).
std::string pushedOutput(World& w, bool& ended) {
  std::string out;
  for (const Msg& p : w.pushes()) {
    if (isError(p)) ended = true;
    else if (const Value* v = p.find(0x30000002)) out += v->bytes;
  }
  return out;
}

TEST(PeerDemo, TheTerminalIsASimulatedConsoleThatRunsNothingOnThisMachine) {
  World w("@demo");
  const std::vector<uint32_t> to = {103, 78, 2000, 76};
  Msg open = request(to, 0xA0065);
  open.setU32Array(SYS_FROM, {77});
  const Msg ok = w.ask(open);
  ASSERT_FALSE(isError(ok));
  const uint32_t id = ok.getU32(STD_ID);
  EXPECT_TRUE(w.services.terminals.pollFds().empty()) << "no program runs";
  bool ended = false;
  EXPECT_NE(pushedOutput(w, ended).find("core-router> "), std::string::npos);
  struct Step {
    std::string typed, shown;
  } steps[] = {
      {"identity\r", "identity\r\nname: core-router\r\ncore-router> "},
      {"interfaces\r", "ether1"},
      {"interfaces\r", "wlan1"},
      {"addresses\r", "10.1.0.1\r\n"},
      {"ping 10.2.0.10\r", "sent=4 received=4"},
      {"echo $((6*7))\r", "unknown command: echo (type help)\r\n"},
      {"idx\x7f\x7f" "dentity\r", "name: core-router"},
      {"\x1b[A\x03", "^C\r\ncore-router> "},
      {"help\r", "exit "},
  };
  for (const Step& s : steps) {
    Msg input = request(to, 0xA0067);
    input.setU32(STD_ID, id);
    input.setRaw(0x30000002, toBytes(s.typed));
    ASSERT_FALSE(isError(w.ask(input)));
    const std::string shown = pushedOutput(w, ended);
    EXPECT_NE(shown.find(s.shown), std::string::npos) << s.typed << " gave " << shown;
    EXPECT_EQ(shown.find("42"), std::string::npos) << "nothing is evaluated";
    EXPECT_FALSE(ended);
  }
  Msg bye = request(to, 0xA0067);
  bye.setU32(STD_ID, id);
  bye.setRaw(0x30000002, toBytes("exit\r"));
  ASSERT_FALSE(isError(w.ask(bye)));
  EXPECT_NE(pushedOutput(w, ended).find("bye"), std::string::npos);
  EXPECT_TRUE(ended) << "leaving the console ends the session";
  EXPECT_EQ(w.control("terminal-stats"), "ok opened=1 sizes=0 inputs=10 closes=0 running=0");
}

// Opens a terminal session on the core router (kind 0 console, 1 Telnet, 2 SSH, 3 MAC
// console) to the address text; the reply.
Msg openTerminal(World& w, uint32_t kind, const std::string& address) {
  Msg open = request({103, 78, 2000, 76}, 0xA0065);
  open.setU32Array(SYS_FROM, {77});
  open.setU32(0x08000008, kind);
  if (!address.empty()) open.setString(0x20000009, address);
  return w.ask(open);
}

TEST(PeerDemo, ARemoteConnectionReachesTheConsoleOfTheDeviceAtTheAddress) {
  World w("@demo");
  ASSERT_EQ(w.control("set 15 2003 macs=001122334455"), "ok 2003");
  struct Case {
    uint32_t kind;
    const char* address;
    const char* prompt;  // nullptr: refused
  } cases[] = {
      {0, "", "core-router> "},
      {1, "10.1.0.10", "switch-floor1> "},
      {2, "10.2.0.13", "server-04> "},
      {1, "10.1.0.1", "core-router> "},
      {3, "00:11:22:33:44:55", "switch-floor1> "},
      {1, "10.9.9.9", nullptr},
      {2, "10.1.0.77", nullptr},
      {3, "00:11:22:33:44:56", nullptr},
      {1, "switch-floor1", nullptr},
  };
  uint32_t opened = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const Msg reply = openTerminal(w, c.kind, c.address);
    bool ended = false;
    const std::string shown = pushedOutput(w, ended);
    if (!c.prompt) {
      ASSERT_TRUE(isError(reply));
      EXPECT_EQ(reply.getU32(SYS_ERRNO), ERROR_FAILED);
      EXPECT_EQ(reply.getString(SYS_ERRSTR), "connection refused");
      EXPECT_TRUE(shown.empty()) << shown;
      continue;
    }
    ASSERT_FALSE(isError(reply));
    ++opened;
    EXPECT_NE(shown.find(c.prompt), std::string::npos) << shown;
    Msg input = request({103, 78, 2000, 76}, 0xA0067);
    input.setU32(STD_ID, reply.getU32(STD_ID));
    input.setRaw(0x30000002, toBytes("identity\r"));
    ASSERT_FALSE(isError(w.ask(input)));
    const std::string name = std::string(c.prompt).substr(0, std::string(c.prompt).size() - 2);
    EXPECT_NE(pushedOutput(w, ended).find("name: " + name + "\r\n"), std::string::npos);
  }
  EXPECT_EQ(w.control("terminal-stats"), "ok opened=" + std::to_string(opened) + " sizes=0 inputs=" +
                                             std::to_string(opened) + " closes=0 running=" + std::to_string(opened));
}

// The server describes a map element (command 20) by what it shows: a device by its name,
// addresses and status (as it is now), a network by its subnets, a submap by its counts.
TEST(PeerDemo, AMapElementIsDescribedByWhatItShows) {
  World w("@demo");
  auto describe = [&](uint32_t element) {
    Msg m = request({103, 74}, CMD_DESCRIBE_ELEMENT);
    m.setU32(STD_ID, element);
    return w.ask(m).getString(STD_NAME);
  };
  EXPECT_EQ(describe(4012), "server-04\r\n10.2.0.13\r\nstatus: up");
  EXPECT_EQ(describe(4007), "switch-floor5\r\n10.1.0.14\r\nstatus: down");
  EXPECT_EQ(describe(4032), "Office LAN\r\n10.1.0.0/24");
  EXPECT_EQ(describe(4034), "Branch\r\ndevices: 6, up: 6, partially down: 0, down: 0");
  EXPECT_EQ(describe(4035), "link: core-router - switch-floor1");
  ASSERT_EQ(w.control("set 15 2012 addresses=10.2.0.13,10.2.0.113 status=2"), "ok 2012");
  EXPECT_EQ(describe(4012), "server-04\r\n10.2.0.13, 10.2.0.113\r\nstatus: partially down");
  ASSERT_EQ(w.control("set 15 2012 addresses="), "ok 2012");
  EXPECT_EQ(describe(4012), "server-04\r\nstatus: partially down");
}

// Every column of every router table is filled as a router fills it, for every row; the
// interface types are those of the router's table of types.
TEST(PeerDemo, TheRoutersTablesHoldEveryColumnARouterFills) {
  World w("@demo");
  struct Table {
    std::vector<uint32_t> path;
    std::vector<uint32_t> keys;  // the fields that the table's columns show
  } tables[] = {
      {{103, 78, 2000, 20, 0}, {0x20010006, 0x08010001, 0x08010064, 0x100100D4, 0x100100D3, 0x080100CD, 0x080100CB}},
      {{103, 78, 2000, 20, 1}, {0x08000001, 0x08000003, 0x08000002, 0x08000004, 0x0800000A}},
      {{103, 78, 2000, 20, 8}, {0x08000001, 0x30000002, 0x08000003}},
      {{103, 78, 2000, 24, 23}, {STD_NAME, 0x20000002, 0x08000003, 0x08000007}},
      {{103, 78, 2000, 72}, {STD_NAME, 0x08000003, 0x08000004}},
      {{103, 78, 2000, 10, 1}, {0x08000004, 0x08000001, 0x30000002, 0x20000006, 0x20000007, 0x20000008}},
      {{103, 78, 2000, 88, 1},
       {0x08000002, 0x20000021, 0x30000001, 0x0000006E, 0x0000006F, 0x20000009, 0x20000008, 0x08000028, 0x08000007,
        0x20FE0009, 0x08000029}},
      {{103, 79, 88, 1},
       {0x0810D6D8, 0x20000021, 0x30000001, 0x0000006E, 0x0000006F, 0x20000009, 0x20000008, 0x08000028, 0x08000007,
        0x20FE0009, 0x08000029}},
      {{103, 78, 2000, 20, 9},
       {0x08000068, STD_NAME, 0x20FE0009, 0xA000000C, 0x0800000D, 0x08000036, 0x08000065, 0x08000067, 0x88000069,
        0x100000D7, 0x100000D8, 0x1000013B, 0x1000013C, 0x1000019F, 0x100001A0, 0x100000C8, 0x1000012C, 0x10000190,
        0x080000C9, 0x0800012D, 0x08000191, 0x080000CC, 0x08000130, 0x08000194, 0x080000CD, 0x08000131, 0x08000195}},
      {{103, 79, 20, 9},
       {0x0810D6D8, STD_NAME, 0x20FE0009, 0xA000000C, 0x0800000D, 0x08000036, 0x08000065, 0x08000067, 0x88000069,
        0x100000D7, 0x100000D8, 0x1000013B, 0x1000013C, 0x1000019F, 0x100001A0, 0x100000C8, 0x1000012C, 0x10000190,
        0x080000C9, 0x0800012D, 0x08000191, 0x080000CC, 0x08000130, 0x08000194, 0x080000CD, 0x08000131, 0x08000195}},
      {{103, 78, 2000, 23, 1}, {0x20FE0009, 0x30000064, 0x08000065, 0x08000068, 0x0800006F, 0x30000070, 0x20000073}},
  };
  for (const Table& t : tables) {
    const std::vector<Msg> rows = w.readAll(t.path);
    EXPECT_FALSE(rows.empty()) << pathText(t.path);
    for (const Msg& row : rows)
      for (uint32_t k : t.keys)
        EXPECT_TRUE(row.has(k)) << pathText(t.path) << " row " << row.getU32(STD_ID) << " lacks " << hexKey(k);
  }
  // A file has a size, a folder (type 5) none.
  for (const Msg& f : w.readAll({103, 78, 2000, 72}))
    EXPECT_EQ(f.has(0x08000002), f.getU32(0x08000003) != 5) << f.getString(STD_NAME);
  const std::set<uint32_t> interfaceTypes = {1, 10, 11, 12, 16, 17, 18, 19, 20, 21, 30, 33, 34, 35, 36, 38, 40};
  std::set<uint32_t> types;
  for (const Msg& i : w.readAll({103, 78, 2000, 20, 0})) {
    EXPECT_TRUE(interfaceTypes.count(i.getU32(0x08010001))) << i.getString(STD_NAME) << ": " << i.getU32(0x08010001);
    types.insert(i.getU32(0x08010001));
  }
  EXPECT_EQ(types, (std::set<uint32_t>{1, 35})) << "ethernet and wireless";
}

// No date the demo sends is of 1970: every time field of the lists that a window or table
// shows as a date holds a time of the demo's days; a router file's creation time too.
TEST(PeerDemo, EveryDateTheDemoSendsIsReal) {
  World w("@demo");
  struct Dates {
    std::vector<uint32_t> path;
    uint32_t key;
    bool always;  // every record has it (else: only where present)
  } dates[] = {
      {{103, 73}, key("Log Entry", "time"), true},
      {{103, 9}, key("Note", "timeAdded"), true},
      {{103, 17}, key("Service", "timeSinceChanged"), true},
      {{103, 41}, key("Data Source", "lastValueTime"), true},
      {{103, 5}, key("File", "creationTime"), false},
      {{103, 5}, key("File", "modificationTime"), false},
      {{103, 11}, key("Discover Info", "nextScan"), false},
      {{103, 78, 2000, 72}, 0x08000004, true},     // a router file's creation time
      {{103, 78, 2000, 24, 23}, 0x08000003, true},  // a package's build time
  };
  const uint32_t kDemoDays = 1690000000;  // Jul 2023; the demo's times end at 1700000000
  for (const Dates& d : dates) {
    const std::vector<Msg> rows = w.readAll(d.path);
    ASSERT_FALSE(rows.empty()) << pathText(d.path);
    for (const Msg& row : rows) {
      if (!d.always && !row.has(d.key)) continue;
      const uint32_t t = row.getU32(d.key);
      if (!d.always && t == kNone) continue;  // "none" (a discovery that does not come again)
      EXPECT_GE(t, kDemoDays) << pathText(d.path) << " " << row.getString(STD_NAME) << " " << hexKey(d.key);
    }
  }
}

}  // namespace
