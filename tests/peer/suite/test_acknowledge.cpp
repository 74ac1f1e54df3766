// "Ack" and "Unack" (commands 4 and 5 of the device and service lists), sent as the client's
// lists, windows and map send them: an acknowledged service and its device turn "acked", the
// maps that show the device count it so, and the labels of its elements and of the submaps
// that count it follow; Unack puts back what the probes say. Each record that changed is
// notified, nothing else.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "suite/test_world.h"

using namespace peer;
using peertest::World;
using peertest::isError;
using peertest::request;

namespace {

// The records notified since the last call, by the handler of the subscription (the list id
// here) and record id, the last of each; taken out of what was sent.
std::map<uint32_t, std::map<uint32_t, Msg>> pushed(World& w) {
  std::map<uint32_t, std::map<uint32_t, Msg>> out;
  for (const Msg& p : w.pushes()) {
    if (p.getU32(SYS_CMD) != CMD_NOTIFY) continue;
    std::vector<Msg> objs;
    EXPECT_TRUE(p.getMessageArray(STD_OBJS, objs));
    for (const Msg& o : objs) out[p.getU32Array(SYS_TO).at(0)][o.getU32(STD_ID)] = o;
  }
  return out;
}

// The command as the client's mirror sends it: the object's user fields (its id among them)
// and the flag 0x1003EA; a service carries the status and "acked" the client last saw.
Msg command(uint32_t cmd, World& w, uint32_t list, uint32_t id) {
  Msg m = request({103, list}, cmd);
  m.setBool(K_FLAG, true);
  const List* l = w.services.store.find({103, list});
  const Msg record = l->message(id);
  for (const auto& [k, v] : record.fields())
    if (!l->statusKeys.count(k)) m.setValue(k, v);
  return m;
}

struct Field {
  uint32_t list, id;
  const char* type;
  const char* name;
  uint32_t value;
};

TEST(PeerAcknowledge, AckAndUnackOfDevicesAndServices) {
  World w("@demo");
  for (uint32_t list : {15, 17, 10, 74}) w.subscribe({103, list}, list);
  ASSERT_EQ(w.control("set 17 3001 status=2"), "ok 3001");  // the edge router's ping is down
  pushed(w);
  struct Step {
    const char* what;
    uint32_t cmd, list, id;
    std::map<uint32_t, std::set<uint32_t>> notified;  // list -> the records notified
    std::vector<Field> fields;
    std::map<uint32_t, std::string> labels;  // element -> its new label
  };
  const std::vector<Step> steps = {
      {"Ack of a device that is down",
       CMD_ACK, 15, 2007,
       {{17, {3007}}, {15, {2007}}, {10, {1500}}, {74, {4007, 4052, 4056}}},
       {{17, 3007, "Service", "status", 3}, {17, 3007, "Service", "acked", 1},
        {15, 2007, "Device", "status", 4}, {15, 2007, "Device", "servicesDown", 0}, {15, 2007, "Device", "servicesAcked", 1},
        {10, 1500, "Network Map", "devicesDown", 0}, {10, 1500, "Network Map", "devicesAcked", 1},
        {10, 1500, "Network Map", "status", 2}},
       {{4007, "switch-floor5\r\n"}, {4052, "Headquarters\r\n20 / 1 / 0"}, {4056, "Headquarters\r\n20 / 1 / 0"}}},
      {"Ack of the service that is down on a partially down device",
       CMD_ACK, 17, 3014,
       {{17, {3014}}, {15, {2011}}, {10, {1500}}, {74, {4011, 4052, 4056}}},
       {{17, 3014, "Service", "status", 3}, {15, 2011, "Device", "status", 4}, {15, 2011, "Device", "servicesUp", 1},
        {15, 2011, "Device", "servicesAcked", 1}, {10, 1500, "Network Map", "devicesPartiallyDown", 0},
        {10, 1500, "Network Map", "devicesAcked", 2}, {10, 1500, "Network Map", "status", 4}},
       {{4011, "server-03\r\n"}, {4052, "Headquarters\r\n20 / 0 / 0"}, {4056, "Headquarters\r\n20 / 0 / 0"}}},
      {"Unack of that service: down again",
       CMD_UNACK, 17, 3014,
       {{17, {3014}}, {15, {2011}}, {10, {1500}}, {74, {4011, 4052, 4056}}},
       {{17, 3014, "Service", "status", 2}, {17, 3014, "Service", "acked", 0}, {15, 2011, "Device", "status", 2},
        {10, 1500, "Network Map", "devicesPartiallyDown", 1}, {10, 1500, "Network Map", "devicesAcked", 1},
        {10, 1500, "Network Map", "status", 2}},
       {{4011, "server-03\r\nhttp"}, {4052, "Headquarters\r\n20 / 1 / 0"}, {4056, "Headquarters\r\n20 / 1 / 0"}}},
      {"Unack of the device",
       CMD_UNACK, 15, 2007,
       {{17, {3007}}, {15, {2007}}, {10, {1500}}, {74, {4007, 4052, 4056}}},
       {{17, 3007, "Service", "status", 2}, {15, 2007, "Device", "status", 3}, {15, 2007, "Device", "servicesDown", 1},
        {15, 2007, "Device", "servicesAcked", 0}, {10, 1500, "Network Map", "devicesDown", 1},
        {10, 1500, "Network Map", "devicesAcked", 0}},
       {{4007, "switch-floor5\r\nping"}, {4052, "Headquarters\r\n20 / 1 / 1"}, {4056, "Headquarters\r\n20 / 1 / 1"}}},
      {"Ack of a device on two maps: both count it; their submaps' labels show no acked count",
       CMD_ACK, 15, 2001,
       {{17, {3001}}, {15, {2001}}, {10, {1500, 1501}}, {74, {4001, 4050}}},
       {{15, 2001, "Device", "status", 4}, {10, 1500, "Network Map", "devicesUp", 17},
        {10, 1500, "Network Map", "devicesAcked", 1}, {10, 1501, "Network Map", "devicesUp", 5},
        {10, 1501, "Network Map", "devicesAcked", 1}, {10, 1501, "Network Map", "status", 4}},
       {{4001, "edge-router\r\n"}, {4050, "edge-router\r\n"}}},
      {"Ack of a device that is up: nothing", CMD_ACK, 15, 2000, {}, {}, {}},
      {"Unack of a service that is up: nothing", CMD_UNACK, 17, 3000, {}, {}, {}},
  };
  for (const Step& s : steps) {
    EXPECT_FALSE(isError(w.ask(command(s.cmd, w, s.list, s.id)))) << s.what;
    const auto records = pushed(w);
    std::map<uint32_t, std::set<uint32_t>> ids;
    for (const auto& [list, byId] : records)
      for (const auto& [id, m] : byId) ids[list].insert(id);
    EXPECT_EQ(ids, s.notified) << s.what;
    for (const Field& f : s.fields) {
      auto list = records.find(f.list);
      ASSERT_TRUE(list != records.end() && list->second.count(f.id)) << s.what << ": " << f.id;
      const Msg& m = list->second.at(f.id);
      const uint32_t k = keyOf(f.type, f.name);
      ASSERT_NE(k, 0u) << "no field " << f.type << "." << f.name;
      EXPECT_EQ(Msg::typeOf(k) == T_BOOL ? uint32_t(m.getBool(k)) : m.getU32(k), f.value) << s.what << ": " << f.id << " " << f.name;
    }
    for (const auto& [element, label] : s.labels)
      if (records.count(74) && records.at(74).count(element))
        EXPECT_EQ(records.at(74).at(element).getString(keyOf("Network Map Element", "label")), label) << s.what;
  }
  // The request the server answered, as recorded.
  const std::string last = w.control("last-command 4");
  EXPECT_EQ(last.rfind("ok [103,15] ", 0), 0u) << last;
  EXPECT_NE(last.find("STD_ID=2000"), std::string::npos) << last;
}

TEST(PeerAcknowledge, Faults) {
  World w("@demo");
  struct Case {
    std::vector<uint32_t> path;
    uint32_t cmd;
    uint32_t id;  // kNone: no STD_ID
    uint32_t error;
  } cases[] = {
      {{103, 15}, CMD_ACK, kNone, ERROR_MISSING},
      {{103, 17}, CMD_UNACK, 999999, ERROR_UNKNOWNID},
      {{103, 15}, CMD_UNACK, 3000, ERROR_UNKNOWNID},  // a service's id on the device list
      {{103, 16}, CMD_ACK, 1400, ERROR_NOTIMP},       // a network has nothing to acknowledge
  };
  for (const Case& c : cases) {
    Msg m = request(c.path, c.cmd);
    m.setBool(K_FLAG, true);
    if (c.id != kNone) m.setU32(STD_ID, c.id);
    EXPECT_EQ(w.ask(m).getU32(SYS_ERRNO), c.error) << pathText(c.path) << " " << c.cmd << " " << c.id;
  }
  EXPECT_EQ(w.control("get 17 3007").find("status=3"), std::string::npos) << "nothing acknowledged";
}

}  // namespace
