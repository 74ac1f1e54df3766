// The demo seed of `make run` and what the server does for it: every map holds its elements,
// the routers have their tables and every kind of tool is offered; what the server fills in
// (an added element's label from the map's templates, a note's time), outages that match the
// services' status, and the routers' terminal as a simulated console (never a local shell).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "demo_fills.h"
#include "fields.h"
#include "test_world.h"

using namespace peer;
using peertest::World;
using peertest::isError;
using peertest::request;

namespace {

// The result of findField is used at once, so both names must be known ones.
uint32_t key(const char* type, const char* name) { return findField(type, name)->key; }

// Indexes records by id. A repeated id overwrites the earlier record, so the size of the map
// counts distinct ids.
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
    // An element without a mapID reads as kNone, which is no map's id, so it fails the next check
    // too.
    const uint32_t map = e.getU32(kMap, kNone);
    ASSERT_TRUE(maps.count(map)) << "element " << id << " is on no map";
    // Type 1 is a link. It is counted under 4, a number apart from the item types, and the loop
    // then moves on, because the label and item checks below do not apply to links.
    if (e.getU32(kType) == 1) {
      ++kinds[map][4];
      for (uint32_t end : {e.getU32(kFrom), e.getU32(kTo)}) {
        // Has to stop the test when an end is missing, as elements.at would throw on the next
        // line.
        ASSERT_TRUE(elements.count(end)) << "link " << id;
        EXPECT_EQ(elements.at(end).getU32(kMap), map) << "link " << id << " ends on another map";
      }
      continue;
    }
    ++kinds[map][e.getU32(kItemType)];
    EXPECT_FALSE(e.getString(kLabel).empty()) << "element " << id;
    // Remembers on which maps a device appears, for the comparison with the devices' own lists at
    // the end.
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
    // Checked in one direction: every map a device names must show it, but a map showing a device
    // that does not name it would pass.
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
    // Paths of the tables below one device. They differ in length, so each is appended to [103,
    // 78, id]; the first becomes [103, 78, id, 20, 0]. An empty table is fine, only an error reply
    // fails.
    for (std::vector<uint32_t> table : std::vector<std::vector<uint32_t>>{
             {20, 0}, {20, 1}, {44, 21}, {20, 8}, {24, 23}, {10, 1}, {88, 1}, {20, 9}, {23, 1}, {72}}) {
      std::vector<uint32_t> path = {103, 78, id};
      path.insert(path.end(), table.begin(), table.end());
      const Msg page = w.ask(request(path, CMD_GETALL));
      EXPECT_FALSE(isError(page)) << d.getString(STD_NAME) << " " << pathText(path);
    }
  }
  // Without this the loop would pass even if no device had the flag.
  EXPECT_GE(routers, 1u);
  std::set<uint32_t> kinds;
  for (const Msg& t : w.readAll({103, 4}))
    if (t.getU32(key("Tool", "deviceID")) == kNone) kinds.insert(t.getU32(key("Tool", "type")));
  // Only tools tied to no device are collected, and the set drops repeated types, so each of the
  // eleven types must occur at least once and no other may.
  EXPECT_EQ(kinds, (std::set<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  for (const std::vector<uint32_t>& all : std::vector<std::vector<uint32_t>>{{103, 79, 88, 1}, {103, 79, 20, 9}})
    EXPECT_FALSE(isError(w.ask(request(all, CMD_GETALL)))) << pathText(all);
}

TEST(PeerDemo, OutagesAreActiveExactlyForTheServicesThatAreDown) {
  World w("@demo");
  const std::map<uint32_t, Msg> services = byId(w.readAll({103, 17}));
  // Reading a missing service through operator[] below gives 0, which is the count wanted for one
  // that has no active outage.
  std::map<uint32_t, size_t> active;
  const std::vector<Outage> all = w.services.tables.allOutages();
  ASSERT_EQ(all.size(), 300u);
  for (const Outage& o : all) {
    ASSERT_TRUE(services.count(o.service));
    if (o.status == 1) ++active[o.service];
  }
  for (const auto& [id, s] : services) {
    const uint32_t status = s.getU32(key("Service", "status"));
    // The conditional binds last, so this reads as (status is 2 or 3) ? 1 : 0. A service that is
    // down must have exactly one active outage, any other none.
    EXPECT_EQ(active[id], status == 2 || status == 3 ? 1u : 0u) << s.getString(STD_NAME) << " status " << status;
  }
}

// The newest raw values of a chart's data source (the 8-byte patterns of their doubles).
std::vector<std::string> newestValues(World& w, uint32_t source) {
  Msg m = request({103, 69}, CMD_GETALL);
  m.setString(K_DB_INDEX, "bySourceID");
  Value f;
  f.type = T_U64_ARRAY;
  // The source, then a position of 2^32, above every 32-bit time, so the reply begins with the
  // newest value.
  f.nums = {source, 0x100000000ull};
  m.setValue(K_DB_FILTER, f);
  const Msg reply = w.ask(m);
  std::vector<std::string> out;
  const Value* raw = reply.find(K_DB_RECORDS);
  // Stops after 100 records, or at once when the reply has no records.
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
    // newestValues returns at most 100, so this asks for a history of at least that length.
    EXPECT_EQ(newestValues(w, source).size(), 100u) << s.getString(STD_NAME);
  }
  // The set merges equal ids, so two services sharing a source would lower the count.
  EXPECT_EQ(sources.size(), 33u);
  // The two lines of the "Core" chart (sources 5000 and 5001) differ, as do two pings.
  EXPECT_NE(newestValues(w, 5000), newestValues(w, 5001));
  EXPECT_NE(newestValues(w, 5010), newestValues(w, 5011));
}

TEST(PeerDemo, AnAddedElementGetsItsLabelFromTheMapsTemplates) {
  World w("@demo");
  // The cases run in order on one world and a setup stays in force afterwards, so a case added
  // after a template change sees the changed template.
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
    // A successful command may answer with more than "ok", so only the start is compared.
    if (!c.setup.empty()) ASSERT_EQ(w.control(c.setup).rfind("ok", 0), 0u) << c.setup;
    Msg add = request(list, CMD_ADDOBJ);
    std::vector<std::string> words;
    ASSERT_TRUE(splitWords(c.fields, words, nullptr));
    for (const std::string& word : words) {
      const size_t eq = word.find('=');
      const FieldName* f = findField("Network Map Element", word.substr(0, eq));
      ASSERT_TRUE(f) << word;
      Value v;
      // The key itself tells the type of its value, so the text after "=" is parsed as the field
      // requires.
      ASSERT_TRUE(parseValue(Msg::typeOf(f->key), word.substr(eq + 1), v, nullptr)) << word;
      add.setValue(f->key, v);
    }
    const Msg reply = w.ask(add);
    ASSERT_FALSE(isError(reply)) << c.fields;
    // Looks up the stored record by the id the server gave it, so the label is checked as kept in
    // the list and not as sent in the reply.
    const Msg stored = w.services.store.find(list)->message(reply.getU32(STD_ID));
    EXPECT_EQ(stored.getString(key("Network Map Element", "label")), c.label) << c.fields;
    // getString alone could not tell an empty label from an absent one; a link or static item must
    // not have the field at all.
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
  // The first note was sent without a time, so it gets the fixed clock of World, 1700000000.
  EXPECT_EQ(w.services.store.find(notes)->message(reply.getU32(STD_ID)).getU32(kTime), 1700000000u);
  // The same message is sent again, now with a time. This adds a second note under its own id, and
  // the client's time must survive.
  add.setU32(kTime, 1600000000);
  const Msg kept = w.ask(add);
  EXPECT_EQ(w.services.store.find(notes)->message(kept.getU32(STD_ID)).getU32(kTime), 1600000000u);
}

// The pushed output of the terminals (and whether an end was pushed).
std::string pushedOutput(World& w, bool& ended) {
  // Joins the output pushed since the last call, because pushes removes what it returns. An error
  // push marks the end of a session. The flag is only ever set, so the caller must start it as
  // false.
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
  // Every later input names the session by this id.
  const uint32_t id = ok.getU32(STD_ID);
  EXPECT_TRUE(w.services.terminals.pollFds().empty()) << "no program runs";
  bool ended = false;
  EXPECT_NE(pushedOutput(w, ended).find("core-router> "), std::string::npos);
  // Typed in order into one session. In the seventh step two DEL bytes reduce "idx" to "i" and
  // "dentity" completes "identity"; the literal is split there because "d" and "e" would otherwise
  // be read as hex digits of the escape. The eighth is the up arrow followed by Ctrl-C, which
  // gives up the line and shows a new prompt.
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
    // The reply only confirms the input; what the console shows comes as pushes, collected next.
    ASSERT_FALSE(isError(w.ask(input)));
    const std::string shown = pushedOutput(w, ended);
    EXPECT_NE(shown.find(s.shown), std::string::npos) << s.typed << " gave " << shown;
    // 42 would be the result of 6*7 had a shell seen that line. The echoed input does not contain
    // it.
    EXPECT_EQ(shown.find("42"), std::string::npos) << "nothing is evaluated";
    EXPECT_FALSE(ended);
  }
  Msg bye = request(to, 0xA0067);
  bye.setU32(STD_ID, id);
  bye.setRaw(0x30000002, toBytes("exit\r"));
  ASSERT_FALSE(isError(w.ask(bye)));
  EXPECT_NE(pushedOutput(w, ended).find("bye"), std::string::npos);
  EXPECT_TRUE(ended) << "leaving the console ends the session";
  // The nine steps and the final exit make ten inputs. The session ended from within, so no close
  // request was counted and nothing is left running.
  EXPECT_EQ(w.control("terminal-stats"), "ok opened=1 sizes=0 inputs=10 closes=0 running=0");
}

}  // namespace
