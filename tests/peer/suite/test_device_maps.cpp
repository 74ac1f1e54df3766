// A device's maps ("netMapIDs" and the parallel "netMapElementIDs") are the server's: after a
// seed loads, every device names the maps whose elements show it and its element on each;
// every change of an element (added, its map, kind or device changed, removed) by a client's
// request, in a transaction, by an undo or redo, a control or seed line and a discovery gives
// the devices it showed and shows their maps anew, and pushes those devices (and only those)
// to their subscribers.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "suite/test_world.h"

using namespace peer;
using peertest::World;
using peertest::isError;
using peertest::objectRequest;
using peertest::request;

namespace {

const uint32_t kDeviceHandler = 15;

// A device's maps as "Map/element ..." (the map's and the element's names), in the arrays'
// order; each element must lie on the map beside it and show the device.
std::string mapsOf(World& w, const Msg& device) {
  const std::vector<uint32_t> maps = device.getU32Array(keyOf("Device", "netMapIDs"));
  const std::vector<uint32_t> elements = device.getU32Array(keyOf("Device", "netMapElementIDs"));
  if (maps.size() != elements.size()) return "arrays of unequal length";
  std::string out;
  for (size_t i = 0; i < maps.size(); ++i) {
    const Msg e = w.services.store.recordOf(74, elements[i]);
    EXPECT_EQ(e.getU32(keyOf("Network Map Element", "mapID"), kNone), maps[i]) << elements[i];
    EXPECT_EQ(e.getU32(keyOf("Network Map Element", "itemID"), kNone), device.getU32(STD_ID)) << elements[i];
    out += (out.empty() ? "" : " ") + w.services.store.recordOf(10, maps[i]).getString(STD_NAME) + "/" +
           e.getString(STD_NAME);
  }
  return out;
}

std::string mapsOf(World& w, uint32_t device) { return mapsOf(w, w.services.store.recordOf(15, device)); }

// The devices pushed since the last call, by name, with their maps as pushed (the last push
// of each); "removed" for a device that went.
std::map<std::string, std::string> pushedDevices(World& w, std::map<uint32_t, std::string>& names) {
  std::map<std::string, std::string> pushed;
  for (const Msg& p : w.pushes()) {
    if (p.getU32(SYS_CMD) != CMD_NOTIFY || p.getU32Array(SYS_TO).at(0) != kDeviceHandler) continue;
    std::vector<Msg> objs;
    EXPECT_TRUE(p.getMessageArray(STD_OBJS, objs));
    for (const Msg& o : objs) {
      const uint32_t id = o.getU32(STD_ID);
      if (o.getU32(STD_DEAD)) {
        pushed[names[id]] = "removed";
        continue;
      }
      names[id] = o.getString(STD_NAME);
      pushed[names[id]] = mapsOf(w, o);
    }
  }
  return pushed;
}

// Every device's arrays are what the elements give, in element id order (the arrays of a
// device no element shows empty or absent).
void expectMapsFromElements(World& w, const std::string& when) {
  std::map<uint32_t, std::pair<std::vector<uint32_t>, std::vector<uint32_t>>> shown;
  const List& elements = *w.services.store.find({103, 74});
  for (const auto& [id, flat] : elements.records) {
    const Msg e = elements.message(id);
    if (e.getU32(keyOf("Network Map Element", "type")) != 0 || e.getU32(keyOf("Network Map Element", "itemType")) != 0)
      continue;
    auto& [maps, items] = shown[e.getU32(keyOf("Network Map Element", "itemID"))];
    maps.push_back(e.getU32(keyOf("Network Map Element", "mapID")));
    items.push_back(id);
  }
  const List& devices = *w.services.store.find({103, 15});
  for (const auto& [id, flat] : devices.records) {
    const Msg d = devices.message(id);
    EXPECT_EQ(d.getU32Array(keyOf("Device", "netMapIDs")), shown[id].first) << when << ": device " << id;
    EXPECT_EQ(d.getU32Array(keyOf("Device", "netMapElementIDs")), shown[id].second) << when << ": device " << id;
  }
}

// A transaction of the messages (each made with reqId 0), finished: its reply.
Msg transaction(World& w, const std::vector<Msg>& messages) {
  const uint32_t tx = w.ask({103, 1}, CMD_TX_BEGIN).getU32(K_TX_ID);
  Msg container = request({103, 1}, CMD_TX_CONTAINER);
  container.setU32(K_TX_ID, tx);
  container.setMessageArray(STD_OBJS, messages);
  EXPECT_FALSE(isError(w.ask(container)));
  Msg finish = request({103, 1}, CMD_TX_FINISH);
  finish.setU32(K_TX_ID, tx);
  return w.ask(finish);
}

uint32_t wire(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return a | b << 8 | c << 16 | d << 24; }

}  // namespace

TEST(PeerDeviceMaps, ASeedsDevicesNameTheMapsThatShowThemAndTheirElements) {
  World w("@demo");
  expectMapsFromElements(w, "after the seed");
  struct Case {
    uint32_t device;
    std::string maps;
  } cases[] = {
      {2016, "Headquarters/server-08"},
      // On two maps (its seed line named only the second).
      {2001, "Headquarters/edge-router Branch/edge-router"},
      {2020, "Branch/printer-4"},
      {2022, "Wireless floor/ap-1"},
  };
  for (const Case& c : cases) EXPECT_EQ(mapsOf(w, c.device), c.maps) << c.device;
  // A device on no map names none.
  World bare("list 10\nlist 15\nlist 74\n10 1 name=m\n15 2 name=d netMapIDs=1 netMapElementIDs=3\n15 3 name=e\n");
  EXPECT_EQ(mapsOf(bare, 2), "");
  EXPECT_TRUE(bare.services.store.recordOf(15, 2).has(keyOf("Device", "netMapIDs")));
  EXPECT_FALSE(bare.services.store.recordOf(15, 3).has(keyOf("Device", "netMapIDs")));
}

TEST(PeerDeviceMaps, EveryChangeOfAnElementGivesTheDevicesItShowsTheirMapsAndPushesThem) {
  World w("@demo");
  w.subscribe({103, 15}, kDeviceHandler);
  std::map<uint32_t, std::string> names;  // the devices' names by id, for those that go
  for (const Msg& d : w.readAll({103, 15})) names[d.getU32(STD_ID)] = d.getString(STD_NAME);
  uint32_t element = kNone, device = kNone;  // the ids the steps' adds were given
  auto ask = [&](const Msg& m) {
    const Msg reply = w.ask(m);
    EXPECT_FALSE(isError(reply)) << reply.getString(SYS_ERRSTR);
    return reply.getU32(STD_ID, kNone);
  };
  auto control = [&](const std::string& line) { EXPECT_EQ(w.control(line).rfind("ok", 0), 0u) << line; };
  const Msg undo = request({103, 1}, CMD_UNDO), redo = request({103, 1}, CMD_REDO);
  struct Step {
    const char* what;
    std::function<void()> action;
    std::map<std::string, std::string> pushed;  // device name -> its maps as pushed
  };
  const std::vector<Step> steps = {
      {"an element added by a client",
       [&] {
         element = ask(objectRequest(74, CMD_ADDOBJ, kNone,
                                     "name=s8 mapID=1502 type=0 itemType=0 itemID=2016 itemX=500 itemY=400"));
       },
       {{"server-08", "Headquarters/server-08 Wireless floor/s8"}}},
      {"its map changed", [&] { ask(objectRequest(74, CMD_SETOBJ, element, "mapID=1501")); },
       {{"server-08", "Headquarters/server-08 Branch/s8"}}},
      {"its device changed", [&] { ask(objectRequest(74, CMD_SETOBJ, element, "itemID=2015")); },
       {{"server-08", "Headquarters/server-08"}, {"server-07", "Headquarters/server-07 Branch/s8"}}},
      {"its kind changed: a static item", [&] { ask(objectRequest(74, CMD_SETOBJ, element, "itemType=3")); },
       {{"server-07", "Headquarters/server-07"}}},
      {"its kind back: a device", [&] { ask(objectRequest(74, CMD_SETOBJ, element, "itemType=0")); },
       {{"server-07", "Headquarters/server-07 Branch/s8"}}},
      {"an element moved: no device changes", [&] { ask(objectRequest(74, CMD_SETOBJ, 4016, "itemX=401")); }, {}},
      {"an element removed by a client", [&] { ask(objectRequest(74, CMD_REMOVEOBJ, 4016)); }, {{"server-08", ""}}},
      {"undo of the remove", [&] { ask(undo); }, {{"server-08", "Headquarters/server-08"}}},
      {"redo of the remove", [&] { ask(redo); }, {{"server-08", ""}}},
      {"undo of the remove again", [&] { ask(undo); }, {{"server-08", "Headquarters/server-08"}}},
      {"undo of the move", [&] { ask(undo); }, {}},
      {"undo of the kind back", [&] { ask(undo); }, {{"server-07", "Headquarters/server-07"}}},
      {"undo of the static item", [&] { ask(undo); }, {{"server-07", "Headquarters/server-07 Branch/s8"}}},
      {"undo of the device's change", [&] { ask(undo); },
       {{"server-07", "Headquarters/server-07"}, {"server-08", "Headquarters/server-08 Branch/s8"}}},
      {"undo of the map's change", [&] { ask(undo); }, {{"server-08", "Headquarters/server-08 Wireless floor/s8"}}},
      {"undo of the add", [&] { ask(undo); }, {{"server-08", "Headquarters/server-08"}}},
      {"redo of the add", [&] { ask(redo); }, {{"server-08", "Headquarters/server-08 Wireless floor/s8"}}},
      {"a transaction: an element added, another's device changed",
       [&] {
         EXPECT_FALSE(isError(transaction(
             w, {objectRequest(74, CMD_ADDOBJ, kNone, "name=t1 mapID=1502 type=0 itemType=0 itemID=2009", 0),
                 objectRequest(74, CMD_SETOBJ, 4015, "itemID=2014", 0)})));
       },
       {{"server-01", "Headquarters/server-01 Wireless floor/t1"},
        {"server-07", ""},
        {"server-06", "Headquarters/server-06 Headquarters/server-07"}}},
      {"undo of the transaction", [&] { ask(undo); },
       {{"server-01", "Headquarters/server-01"},
        {"server-07", "Headquarters/server-07"},
        {"server-06", "Headquarters/server-06"}}},
      {"a transaction that fails changes nothing",
       [&] {
         EXPECT_TRUE(isError(transaction(w, {objectRequest(74, CMD_SETOBJ, 4016, "mapID=1502", 0),
                                             objectRequest(74, CMD_REMOVEOBJ, 99999, "", 0)})));
       },
       {}},
      {"a control line adds an element",
       [&] { control("add 74 id=4090 name=c mapID=1502 type=0 itemType=0 itemID=2010"); },
       {{"server-02", "Headquarters/server-02 Wireless floor/c"}}},
      {"a control line removes it", [&] { control("remove 74 4090"); }, {{"server-02", "Headquarters/server-02"}}},
      {"a seed line adds one",
       [&] { control("74 4091 name=sd mapID=1501 type=0 itemType=0 itemID=2010 itemX=1 itemY=1"); },
       {{"server-02", "Headquarters/server-02 Branch/sd"}}},
      {"a device added by a client (the wizard's)",
       [&] { device = ask(objectRequest(15, CMD_ADDOBJ, kNone, "name=wiz addresses=10.1.0.77 lookup=1")); },
       {{"wiz", ""}}},
      {"then its element",
       [&] {
         ask(objectRequest(74, CMD_ADDOBJ, kNone,
                           "name=wiz mapID=1500 type=0 itemType=0 itemID=" + std::to_string(device) +
                               " itemX=600 itemY=40"));
       },
       {{"wiz", "Headquarters/wiz"}}},
      {"a client's change that names maps: the server's stay",
       [&] { ask(objectRequest(15, CMD_SETOBJ, 2012, "netMapIDs=1502 netMapElementIDs=4000")); },
       {{"server-04", "Headquarters/server-04"}}},
      {"a device removed", [&] { ask(objectRequest(15, CMD_REMOVEOBJ, 2013)); }, {{"server-05", "removed"}}},
      {"then its element, by a control line: no device to push", [&] { control("remove 74 4013"); }, {}},
      {"undo of the device's remove: its element is gone", [&] { ask(undo); }, {{"server-05", ""}}},
      {"a seed line shows it again", [&] { control("74 4013 name=s5 mapID=1500 type=0 itemType=0 itemID=2013"); },
       {{"server-05", "Headquarters/s5"}}},
      {"a discovery of the Headquarters' network",
       [&] {
         Msg m = request({103, 11}, CMD_DISCOVER);
         m.setU32(STD_ID, 1500);
         m.setU32Array(0x88106590, {wire(10, 1, 0, 0), wire(10, 1, 0, 255)});  // "scanNetworks"
         ask(m);
       },
       {{"printer-4", "Branch/printer-4 Headquarters/printer-4"},
        {"printer-5", "Branch/printer-5 Headquarters/printer-5"},
        {"10.1.0.110", "Headquarters/10.1.0.110"},
        {"10.1.0.167", "Headquarters/10.1.0.167"},
        {"10.1.0.250", "Headquarters/10.1.0.250"}}},
  };
  for (const Step& s : steps) {
    s.action();
    EXPECT_EQ(pushedDevices(w, names), s.pushed) << s.what;
    expectMapsFromElements(w, s.what);
  }
}
