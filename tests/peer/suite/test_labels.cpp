// The labels of map elements follow what they show: a change of a device (through a client's
// request, in a transaction, by a control line, by an undo), of its services, their probes, a
// network, a map or the templates expands again the labels of the elements that show it (and
// of the links whose master it is, and of the submaps that count it) and notifies each label
// that changed, and nothing else; a seed's labels are the server's once it is loaded, and a
// refresh finds a stale label. The work of it (records read, labels expanded, pushes) does not
// grow with the devices and services that no map shows, nor that of a change with the map
// elements that show something else.
#include <gtest/gtest.h>

#include <iterator>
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

const uint32_t kElements = 74;  // the handler of the test's subscription to [103,74]

// The labels of the element records notified since the last call, by element id (the last
// one of each), taken out of what was sent.
std::map<uint32_t, std::string> pushedLabels(World& w) {
  std::map<uint32_t, std::string> labels;
  for (const Msg& p : w.pushes()) {
    if (p.getU32(SYS_CMD) != CMD_NOTIFY || p.getU32Array(SYS_TO).at(0) != kElements) continue;
    std::vector<Msg> objs;
    EXPECT_TRUE(p.getMessageArray(STD_OBJS, objs));
    for (const Msg& o : objs) labels[o.getU32(STD_ID)] = o.getString(keyOf("Network Map Element", "label"));
  }
  return labels;
}

TEST(PeerLabels, ElementLabelsFollowWhatTheyShowAndNothingElseIsNotified) {
  World w("@demo");
  w.subscribe({103, kElements}, kElements);
  struct Step {
    const char* what;
    std::string control;  // a control line, or
    Msg request;          // a client's request (when the control line is empty)
    std::map<uint32_t, std::string> labels;  // the element labels notified
  };
  const std::vector<Step> steps = {
      {"a device renamed by a client", "", objectRequest(15, CMD_SETOBJ, 2012, "name=server-04_X"),
       {{4012, "server-04_X\r\n"}}},
      {"a device on two maps", "set 15 2001 name=edge", Msg(), {{4001, "edge\r\n"}, {4050, "edge\r\n"}}},
      {"the links' template shows their master device", "set 3 100 mapLinkLabel=\"from [Device.Name]\"", Msg(),
       {{4035, "from core-router"},
        {4036, "from core-router"},
        {4037, "from core-router"},
        {4038, "from core-router"},
        {4039, "from core-router"},
        {4040, "from edge"},
        {4041, "from switch-floor1"}}},
      {"a master device renamed", "set 15 2000 name=core", Msg(),
       {{4000, "core\r\n"},
        {4035, "from core"},
        {4036, "from core"},
        {4037, "from core"},
        {4038, "from core"},
        {4039, "from core"}}},
      {"what no label shows", "set 15 2000 customField1=rack-9", Msg(), {}},
      {"a service goes down", "set 17 3016 status=2", Msg(), {{4012, "server-04_X\r\nhttp"}}},
      {"the probe of services that are down renamed", "set 13 1301 name=web", Msg(),
       {{4011, "server-03\r\nweb"}, {4012, "server-04_X\r\nweb"}}},
      {"a service added down", "add 17 id=3100 name=\"ping server-04\" deviceID=2012 probeID=1300 status=2", Msg(),
       {{4012, "server-04_X\r\nweb, ping"}}},
      {"a service removed", "remove 17 3100", Msg(), {{4012, "server-04_X\r\nweb"}}},
      {"an element added by a control line", "add 74 id=4091 name=x mapID=1502 type=0 itemType=0 itemID=2009", Msg(),
       {{4091, "server-01\r\n"}}},
      {"a network's subnets", "set 16 1401 subnets=10.2.0.0/16", Msg(), {{4033, "10.2.0.0/16"}}},
      {"a map's counts, shown by its submap", "set 10 1501 devicesCount=7", Msg(), {{4034, "Branch\r\n7 / 0 / 0"}}},
      {"a map renamed", "set 10 1500 name=HQ", Msg(), {{4052, "HQ\r\n20 / 1 / 1"}, {4056, "HQ\r\n20 / 1 / 1"}}},
      {"a map's own device template", "set 10 1502 useDeviceLabel=yes deviceLabel=<[Device.Name]>", Msg(),
       {{4022, "<ap-1>"},
        {4023, "<ap-2>"},
        {4024, "<ap-3>"},
        {4025, "<ap-4>"},
        {4026, "<ap-5>"},
        {4027, "<ap-6>"},
        {4091, "<server-01>"}}},
      {"an element's own template (its name)", "",
       objectRequest(74, CMD_SETOBJ, 4013, "itemUseLabel=yes name=\"[Device.Name] at [Device.FirstAddress]\""),
       {{4013, "server-05 at 10.2.0.14"}}},
      {"that element moved: its label stays", "", objectRequest(74, CMD_SETOBJ, 4013, "itemX=61"),
       {{4013, "server-05 at 10.2.0.14"}}},
      {"undo of the move", "", request({103, 1}, CMD_UNDO), {{4013, "server-05 at 10.2.0.14"}}},
      {"undo of the element's template", "", request({103, 1}, CMD_UNDO), {{4013, "server-05\r\n"}}},
      {"undo of the client's rename", "", request({103, 1}, CMD_UNDO), {{4012, "server-04\r\nweb"}}},
  };
  for (const Step& s : steps) {
    if (!s.control.empty()) {
      EXPECT_EQ(w.control(s.control).rfind("ok", 0), 0u) << s.what;
    } else {
      EXPECT_FALSE(isError(w.ask(s.request))) << s.what;
    }
    EXPECT_EQ(pushedLabels(w), s.labels) << s.what;
  }
}

TEST(PeerLabels, ARenameInATransactionIsNotifiedWithItsLabels) {
  World w("@demo");
  w.subscribe({103, 15}, 15);
  w.subscribe({103, kElements}, kElements);
  const uint32_t tx = w.ask({103, 1}, CMD_TX_BEGIN).getU32(K_TX_ID);
  Msg set = objectRequest(15, CMD_SETOBJ, 2012, "name=server-04_X");
  set.remove(SYS_REQID);
  set.remove(SYS_REPLYEXP);
  Msg container = request({103, 1}, CMD_TX_CONTAINER);
  container.setU32(K_TX_ID, tx);
  container.setMessageArray(STD_OBJS, {set});
  ASSERT_FALSE(isError(w.ask(container)));
  Msg finish = request({103, 1}, CMD_TX_FINISH);
  finish.setU32(K_TX_ID, tx);
  ASSERT_FALSE(isError(w.ask(finish)));
  EXPECT_EQ(pushedLabels(w), (std::map<uint32_t, std::string>{{4012, "server-04_X\r\n"}}));
}

TEST(PeerLabels, ASeedsLabelsAreTheServersAndARefreshFindsAStaleOne) {
  World w("@demo");
  const List& elements = *w.services.store.find({103, kElements});
  const uint32_t kLabel = keyOf("Network Map Element", "label");
  struct Case {
    uint32_t element;
    std::string label;
    bool present;
  } cases[] = {
      {4000, "core-router\r\n", true},           // the seed said "core-router"
      {4007, "switch-floor5\r\nping", true},     // its ping is down
      {4011, "server-03\r\nhttp", true},
      {4034, "Branch\r\n6 / 0 / 0", true},
      {4033, "10.2.0.0/24", true},
      {4035, "", false},                         // the demo's links show no label
  };
  for (const Case& c : cases) {
    const Msg e = elements.message(c.element);
    EXPECT_EQ(e.getString(kLabel), c.label) << c.element;
    EXPECT_EQ(e.has(kLabel), c.present) << c.element;
  }
  // Nothing is stale after the load; a label that went stale is found by the next refresh.
  w.subscribe({103, kElements}, kElements);
  EXPECT_EQ(w.control("labels-refresh"), "ok 0");
  Msg stale = elements.message(4012);
  stale.setString(kLabel, "server-04 (stale)");
  w.services.store.put(*w.services.store.find({103, kElements}), 4012, stale, kNone);
  EXPECT_EQ(w.control("labels-refresh"), "ok 1");
  EXPECT_EQ(pushedLabels(w), (std::map<uint32_t, std::string>{{4012, "server-04\r\n"}}));
  // A seed line while clients listen: its labels once it is there.
  EXPECT_EQ(w.control("74 4090 name=x mapID=1502 type=0 itemType=0 itemID=2012 itemX=5 itemY=5 label=old"), "ok");
  EXPECT_EQ(pushedLabels(w), (std::map<uint32_t, std::string>{{4090, "server-04\r\n"}}));
}

// The work of the labels follows the labels, never the records of the store: over the demo's
// maps and many devices and services that no map shows, the same steps read as many records,
// expand as many labels and send as many pushes whatever the number of those devices. A seed
// line expands each element's label once, the refresh interval only the labels whose text can
// change with time (the devices' default template calls a server function), and a change only
// the labels that show it. Counted, never timed.
TEST(PeerLabels, TheLabelsWorkDoesNotGrowWithWhatNoMapShows) {
  struct Work {
    size_t reads = 0, expanded = 0, pushes = 0;
  };
  const std::vector<std::string> steps = {
      "generate devices N",      "generate services N",   "labels-refresh",
      "set 15 UNSHOWN name=x",   "set 15 2012 name=y",    "set 17 UNSHOWN_SERVICE status=2",
      "set 17 3016 status=2",
  };
  struct Run {
    std::vector<Work> work;
    size_t labeled = 0, deviceItems = 0;  // the elements with a label of the server's; those of devices
  };
  auto run = [&](uint32_t n) {
    World w("@demo");
    Store& store = w.services.store;
    auto reads = [&store] {
      size_t total = 0;
      for (const auto& [path, list] : store.lists()) total += list.reads;
      return total;
    };
    Run r;
    for (std::string line : steps) {
      // A client listens to the devices, services and elements once the generated ones are there.
      if (line == "labels-refresh")
        for (uint32_t list : {15u, 17u, kElements}) w.subscribe({103, list}, list);
      auto put = [&line](const std::string& word, uint32_t value) {
        if (const size_t at = line.find(word); at != std::string::npos) line.replace(at, word.size(), std::to_string(value));
      };
      const List& services = *store.find({103, 17});
      put("UNSHOWN_SERVICE", services.records.rbegin()->first);  // the last generated service's device shows on no map
      put("UNSHOWN", store.find({103, 15})->records.rbegin()->first);
      put("N", n);
      Work before{reads(), w.services.lists.labelsExpanded(), 0};
      EXPECT_EQ(w.control(line).rfind("ok", 0), 0u) << line;
      r.work.push_back({reads() - before.reads, w.services.lists.labelsExpanded() - before.expanded, w.pushes().size()});
    }
    for (const auto& [id, flat] : store.find({103, kElements})->records) {
      const Msg e = store.find({103, kElements})->message(id);
      const uint32_t type = e.getU32(keyOf("Network Map Element", "type")),
                     itemType = e.getU32(keyOf("Network Map Element", "itemType"));
      r.labeled += (type == 0 && itemType <= 2) ||
                   (type == 1 && store.find({103, 31})->has(e.getU32(keyOf("Network Map Element", "linkID"), kNone)));
      r.deviceItems += type == 0 && itemType == 0;
    }
    return r;
  };
  const Run few = run(100), many = run(4000);
  ASSERT_EQ(few.work.size(), steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(few.work[i].reads, many.work[i].reads) << steps[i];
    EXPECT_EQ(few.work[i].expanded, many.work[i].expanded) << steps[i];
    EXPECT_EQ(few.work[i].pushes, many.work[i].pushes) << steps[i];
  }
  // What each step expands and sends: a seed line each label once, the interval the devices'
  // labels, a change the labels that show it, beside the changed record itself.
  const size_t expanded[] = {many.labeled, many.labeled, many.deviceItems, 0, 1, 0, 1};
  const size_t pushes[] = {0, 0, 0, 1, 2, 1, 2};
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(many.work[i].expanded, expanded[i]) << steps[i];
    EXPECT_EQ(many.work[i].pushes, pushes[i]) << steps[i];
  }
}

// One change reads the changed record and what the labels that show it need, never the map
// elements that show something else: over the demo's maps with few and with many more items
// (devices of their own, each shown by a device item beside the changed records and the
// master of a Link shown by a link element), every change reads as many records, expands as
// many labels and sends as many pushes. The records read are the changed one (read to be
// changed and once changed) and what its labels need: each its element, its map and the
// configuration (read once a change) and what it shows (a device with its services that are
// down and their probes, a network, a map; a link its Link). A Link whose master changes is
// found through its new master alone: the former master's change reads and expands its own
// items only. Counted, never timed.
TEST(PeerLabels, OneChangeReadsWhatItsLabelsNeedWhateverTheMapsHold) {
  struct Step {
    const char* line;
    size_t reads, expanded, pushes;  // the records read, the labels that show the change, its notifications
  };
  const Step steps[] = {
      {"set 15 2012 name=y", 6, 1, 2},                                 // a device on one map
      {"set 15 2001 name=edge", 11, 3, 3},                             // on two maps, and the master of a link
      {"set 17 3016 status=2", 8, 1, 2},                               // a service down: its device's item
      {"set 16 1401 subnets=10.2.0.0/16", 6, 1, 2},                    // a network item
      {"set 10 1500 name=HQ", 86, 31, 3},                              // a map: its elements and two submap items
      {"set 74 4013 itemUseLabel=yes name=[Device.Name]", 5, 1, 2},  // an element's own template
      {"set 74 4013 itemX=61", 5, 1, 1},                               // an element moved: its label stays
      {"set 31 1605 masterDevice=2002", 6, 1, 0},                      // a Link's new master: its element, unchanged
      {"set 15 2001 name=edge-2", 9, 2, 3},                            // its master before: its two items, no link
      {"set 15 2002 name=branch", 8, 2, 2},                            // its master now: its item and the link
  };
  struct Work {
    size_t reads = 0, expanded = 0, pushes = 0;
  };
  auto run = [&](uint32_t items) {
    World w("@demo");
    Store& store = w.services.store;
    std::string seed;
    for (uint32_t i = 0; i < items; ++i) {
      const std::string n = std::to_string(i), device = std::to_string(60000 + i), link = std::to_string(80000 + i),
                        map = i % 2 ? "1501" : "1502";
      seed += "15 " + device + " name=extra-" + n + " status=1\n";
      seed += "74 " + std::to_string(70000 + i) + " name=extra mapID=" + map + " type=0 itemType=0 itemID=" + device +
              " itemX=" + std::to_string(100 + i) + " itemY=700\n";
      seed += "31 " + link + " name=extra-" + n + " masterDevice=" + device + "\n";
      seed += "74 " + std::to_string(90000 + i) + " name=link mapID=" + map + " type=1 linkFrom=" +
              std::to_string(70000 + i) + " linkTo=" + std::to_string(70000 + (i + 2) % items) + " linkID=" + link +
              "\n";
    }
    std::string why;
    EXPECT_TRUE(w.services.loadSeedText(seed, "extra", &why)) << why;
    for (uint32_t list : {15u, 16u, 17u, 10u, kElements}) w.subscribe({103, list}, list);
    auto reads = [&store] {
      size_t total = 0;
      for (const auto& [path, list] : store.lists()) total += list.reads;
      return total;
    };
    std::vector<Work> work;
    for (const Step& s : steps) {
      const Work before{reads(), w.services.lists.labelsExpanded(), 0};
      EXPECT_EQ(w.control(s.line).rfind("ok", 0), 0u) << s.line;
      work.push_back({reads() - before.reads, w.services.lists.labelsExpanded() - before.expanded, w.pushes().size()});
    }
    return work;
  };
  const std::vector<Work> few = run(10), many = run(2000);
  ASSERT_EQ(many.size(), std::size(steps));
  for (size_t i = 0; i < many.size(); ++i) {
    const Step& s = steps[i];
    EXPECT_EQ(few[i].reads, many[i].reads) << s.line;
    EXPECT_EQ(many[i].reads, s.reads) << s.line;
    EXPECT_EQ(many[i].expanded, s.expanded) << s.line;
    EXPECT_EQ(many[i].pushes, s.pushes) << s.line;
  }
}

TEST(PeerLabels, TheRefreshIntervalIsTheConfigurations) {
  World w("@demo");
  EXPECT_EQ(w.services.lists.labelRefreshInterval(), 10u);
  ASSERT_EQ(w.control("set 3 100 mapLabelRefreshInterval=3"), "ok 100");
  EXPECT_EQ(w.services.lists.labelRefreshInterval(), 3u);
  ASSERT_EQ(w.control("set 3 100 mapLabelRefreshInterval=0"), "ok 100");
  EXPECT_EQ(w.services.lists.labelRefreshInterval(), 1u);
  World bare("list 3\n3 1 name=c\n");
  EXPECT_EQ(bare.services.lists.labelRefreshInterval(), 10u);
}

}  // namespace
