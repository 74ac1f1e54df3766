// A device that looks its names up ("lookup" 2, "name to address") gets the addresses of its
// DNS names when it is added and when a change brings its names or its lookup: the test
// server knows the names of its own hosts (the demo's "dns" lines). A name it does not know
// leaves the device's addresses as they are: none for a new device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "suite/test_world.h"

using namespace peer;
using peertest::World;
using peertest::isError;
using peertest::objectRequest;

namespace {

// "10.1.0.1, 10.2.0.10": a device's addresses; "none" without the field.
std::string addresses(const Msg& device) {
  const uint32_t kAddresses = keyOf("Device", "addresses");
  if (!device.has(kAddresses)) return "none";
  std::string out;
  for (uint32_t a : device.getU32Array(kAddresses)) out += (out.empty() ? "" : ", ") + ipv4Text(a);
  return out;
}

// The addresses of the device as stored, and as its last push said.
struct Seen {
  std::string stored, pushed;
  bool operator==(const Seen& o) const { return stored == o.stored && pushed == o.pushed; }
};
void PrintTo(const Seen& s, std::ostream* os) { *os << "stored " << s.stored << ", pushed " << s.pushed; }

Seen seen(World& w, uint32_t device) {
  Seen s{addresses(w.services.store.recordOf(15, device)), "(no push)"};
  for (const Msg& p : w.pushes()) {
    std::vector<Msg> objs;
    p.getMessageArray(STD_OBJS, objs);
    for (const Msg& o : objs)
      if (o.getU32(STD_ID) == device) s.pushed = addresses(o);
  }
  return s;
}

// The device as the add device wizard adds one for a DNS name.
const char* kWizardsDevice = "lookup=2 probeInterval=0 probeTimeout=0 probeDownCount=0 name=";

}  // namespace

TEST(PeerDeviceNames, ADemoHostsNameGivesItsAddressOnAddAndOnChange) {
  World w("@demo");
  w.subscribe({103, 15}, 15);
  uint32_t device = kNone;
  struct Step {
    const char* what;
    uint32_t cmd;
    std::string fields;
    std::string addresses;
  } steps[] = {
      {"added with a demo host's name", CMD_ADDOBJ,
       std::string(kWizardsDevice) + "core-router.example.net dnsNames=core-router.example.net", "10.1.0.1"},
      {"its name changed, in capitals", CMD_SETOBJ, "dnsNames=WWW.Example.NET", "10.2.0.10"},
      {"two names", CMD_SETOBJ, "dnsNames=core-router.example.net,server-01.example.net,www.example.net",
       "10.1.0.1, 10.2.0.10"},
      {"a device that looks up addresses keeps its own", CMD_ADDOBJ,
       "name=other lookup=1 addresses=10.9.9.9 dnsNames=core-router.example.net", "10.9.9.9"},
      {"changed to look up its names", CMD_SETOBJ, "lookup=2", "10.1.0.1"},
  };
  for (const Step& s : steps) {
    const Msg reply = w.ask(objectRequest(15, s.cmd, s.cmd == CMD_ADDOBJ ? kNone : device, s.fields));
    ASSERT_FALSE(isError(reply)) << s.what;
    if (s.cmd == CMD_ADDOBJ) device = reply.getU32(STD_ID);
    EXPECT_EQ(seen(w, device), (Seen{s.addresses, s.addresses})) << s.what;
  }
}

TEST(PeerDeviceNames, AnUnknownNameLeavesTheDeviceWithoutAnAddress) {
  World w("@demo");
  w.subscribe({103, 15}, 15);
  Msg reply = w.ask(objectRequest(15, CMD_ADDOBJ, kNone,
                                  std::string(kWizardsDevice) + "nowhere.example.org dnsNames=nowhere.example.org"));
  ASSERT_FALSE(isError(reply));
  EXPECT_EQ(seen(w, reply.getU32(STD_ID)), (Seen{"none", "none"}));
  // A device whose name gave it an address keeps it when its name turns unknown.
  reply = w.ask(
      objectRequest(15, CMD_ADDOBJ, kNone, std::string(kWizardsDevice) + "www.example.net dnsNames=www.example.net"));
  ASSERT_FALSE(isError(reply));
  const uint32_t device = reply.getU32(STD_ID);
  EXPECT_EQ(seen(w, device), (Seen{"10.2.0.10", "10.2.0.10"}));
  ASSERT_FALSE(isError(w.ask(objectRequest(15, CMD_SETOBJ, device, "dnsNames=gone.example.org"))));
  EXPECT_EQ(seen(w, device), (Seen{"10.2.0.10", "10.2.0.10"}));
}
