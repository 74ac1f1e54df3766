// SNMP queries over profiles, the walk step, DNS names and address names, directly and
// through a device.
#include <gtest/gtest.h>

#include "suite/test_world.h"

using namespace peer;
using peertest::World;
using peertest::request;
using peertest::isError;

namespace {

// Device 50 is there so that a path through 103,78,50 can carry a query. The public lines stand
// out of OID order (5.0 before 3.0), so a walk that merely followed seed order would show up in
// WalkStep. One address holds two profiles, told apart by community and version.
const char* kSeed = R"(
list 15
15 50 name=agent
snmp 10.0.0.1 public 1.3.6.1.2.1.1.5.0 s:core-router
snmp 10.0.0.1 public 1.3.6.1.2.1.1.3.0 t:123456
snmp 10.0.0.1 public 1.3.6.1.2.1.2.1.0 i:4
snmp 10.0.0.1 v3user 1.3.6.1.2.1.1.5.0 s:core-router-v3 version=3
snmp-error 10.0.0.2 broken 0xfe0006
dns 10.0.0.1 core.example.net core-alias.example.net
hostname 10.0.0.1 core-router
)";

// A walk request carries command 2; a plain query carries no command at all, so the 0 given to
// request is taken out again. A version of 0 leaves the version field out, and each OID becomes a
// varbind holding only VB_OID, in the order given.
Msg query(const std::vector<uint32_t>& to, const std::string& target, const std::string& community,
          const std::vector<std::string>& oids, uint32_t version = 0, bool walk = false, bool next = false) {
  Msg m = request(to, walk ? 2 : 0);
  if (!walk) m.remove(SYS_CMD);
  uint32_t ip;
  parseIpv4(target, ip);
  m.setU32(SNMP_TARGET, ip);
  m.setString(SNMP_COMMUNITY, community);
  if (version) m.setU32(SNMP_VERSION, version);
  if (next) m.setBool(SNMP_NEXT, true);
  std::vector<Msg> vbs;
  for (const auto& o : oids) {
    std::vector<uint32_t> oid;
    parseOid(o, oid);
    Msg vb;
    vb.setU32Array(VB_OID, oid);
    vbs.push_back(vb);
  }
  m.setMessageArray(SNMP_VARBINDS, vbs);
  return m;
}

}  // namespace

TEST(PeerLookups, SnmpQueryPerProfile) {
  World w(kSeed);
  // The profile whose community the agent knows answers; the varbind also comes flat in raw 104.
  Msg r = w.ask(query({34, 2}, "10.0.0.1", "public", {"1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.3.0", "1.3.6.1.9"}));
  ASSERT_FALSE(isError(r));
  std::vector<Msg> vbs;
  ASSERT_TRUE(r.getMessageArray(SNMP_VARBINDS, vbs));
  // There is one varbind per asked OID, in the same order: the unknown 1.3.6.1.9 keeps its place
  // as the third and does not fail the other two.
  ASSERT_EQ(vbs.size(), 3u);
  EXPECT_EQ(vbs[0].getU32(VB_TYPE), 4u);
  EXPECT_EQ(vbs[0].getString(VB_STRING), "core-router");
  EXPECT_EQ(vbs[1].getU32(VB_TYPE), 67u);
  EXPECT_EQ(vbs[1].getU32(VB_U32), 123456u);
  EXPECT_EQ(vbs[2].getU32(VB_TYPE), 128u);  // no such object
  const Value* raw = r.find(SNMP_ANSWER);
  ASSERT_NE(raw, nullptr);
  Msg flat;
  ASSERT_TRUE(flat.parse(reinterpret_cast<const uint8_t*>(raw->bytes.data()), raw->bytes.size()));
  EXPECT_EQ(flat.getString(VB_STRING), "core-router");
  // Another community, or the wrong version: no answer at all (the client times out).
  EXPECT_TRUE(w.ask(query({34, 2}, "10.0.0.1", "private", {"1.3.6.1.2.1.1.5.0"})).empty());
  EXPECT_TRUE(w.ask(query({34, 2}, "10.0.0.1", "v3user", {"1.3.6.1.2.1.1.5.0"}, 1)).empty());
  EXPECT_TRUE(w.ask(query({34, 2}, "10.9.9.9", "public", {"1.3.6.1.2.1.1.5.0"})).empty());
  // The count takes in queries that got no answer: the first, answered one and the three silent
  // ones make 4.
  EXPECT_EQ(w.control("snmp-queries"), "ok 4");
  r = w.ask(query({34, 2}, "10.0.0.1", "v3user", {"1.3.6.1.2.1.1.5.0"}, 3));
  ASSERT_TRUE(r.getMessageArray(SNMP_VARBINDS, vbs));
  EXPECT_EQ(vbs[0].getString(VB_STRING), "core-router-v3");
  // A profile that gets an error.
  EXPECT_EQ(w.ask(query({34, 2}, "10.0.0.2", "broken", {"1.3.6.1.2.1.1.5.0"})).getU32(SYS_ERRNO), ERROR_FAILED);
  // Through an agent device, and not through a device the server does not have.
  r = w.ask(query({103, 78, 50, 34, 2}, "10.0.0.1", "public", {"1.3.6.1.2.1.1.5.0"}));
  EXPECT_FALSE(isError(r));
  EXPECT_EQ(w.ask(query({103, 78, 51, 34, 2}, "10.0.0.1", "public", {"1.3"})).getU32(SYS_ERRNO), ERROR_BRKPATH);
}

TEST(PeerLookups, WalkStep) {
  World w(kSeed);
  std::vector<std::string> seen;
  // 0.0 sorts before the seeded OIDs, so the first step lands on the lowest of them.
  std::vector<uint32_t> oid = {0, 0};
  // The OID of each reply is the start of the next request. Three public objects and the end
  // marker take four steps; the bound of 10 stops a walk that never reaches type 130, and the
  // comparison of seen then fails.
  for (int i = 0; i < 10; ++i) {
    const Msg r = w.ask(query({34}, "10.0.0.1", "public", {oidText(oid)}, 0, true, true));
    std::vector<Msg> vbs;
    ASSERT_TRUE(r.getMessageArray(SNMP_VARBINDS, vbs));
    ASSERT_EQ(vbs.size(), 1u);
    if (vbs[0].getU32(VB_TYPE) == 130) break;  // end of the MIB view
    oid = vbs[0].getU32Array(VB_OID);
    seen.push_back(oidText(oid));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1.3.6.1.2.1.1.3.0", "1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.2.1.0"}));
  // Without SNMP_NEXT the same command reads the named OID itself instead of its successor.
  const Msg get = w.ask(query({34}, "10.0.0.1", "public", {"1.3.6.1.2.1.2.1.0"}, 0, true));
  std::vector<Msg> vbs;
  ASSERT_TRUE(get.getMessageArray(SNMP_VARBINDS, vbs));
  EXPECT_EQ(vbs[0].getU32(VB_U32), 4u);
  EXPECT_EQ(w.ask({34}, 5).getU32(SYS_ERRNO), ERROR_NOTIMP);
}

TEST(PeerLookups, Names) {
  World w(kSeed);
  uint32_t ip;
  parseIpv4("10.0.0.1", ip);
  Msg dns = request({14}, 4);
  dns.setU32(DNS_ADDRESS, ip);
  Msg r = w.ask(dns);
  EXPECT_EQ(r.getStringArray(DNS_NAMES), (std::vector<std::string>{"core.example.net", "core-alias.example.net"}));
  EXPECT_EQ(r.getU32Array(DNS_ADDRESSES), std::vector<uint32_t>{ip});
  // No seed line has this address. The DNS lookup answers it with an empty name list, while the
  // address name query further down answers an unknown address with an error.
  dns.setU32(DNS_ADDRESS, ip + 1);
  EXPECT_TRUE(w.ask(dns).getStringArray(DNS_NAMES).empty());
  // The same message is readdressed to go through device 50, where the lookup must find both names
  // again.
  dns.setU32Array(SYS_TO, {103, 78, 50, 14});
  dns.setU32(DNS_ADDRESS, ip);
  EXPECT_EQ(w.ask(dns).getStringArray(DNS_NAMES).size(), 2u);
  Msg name = request({104}, 3);
  name.setU32(NAME_ADDRESS, ip);
  EXPECT_EQ(w.ask(name).getString(STD_NAME), "core-router");
  name.setU32(NAME_ADDRESS, ip + 1);
  r = w.ask(name);
  EXPECT_EQ(r.getU32(SYS_ERRNO), ERROR_FAILED);
  EXPECT_EQ(r.getString(SYS_ERRSTR), "no name for 11.0.0.1");  // the low byte of the u32 is the first number
}
