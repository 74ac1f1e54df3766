// The torch's start and stop requests, its breakdown tabs and the labels of their keys.
#include "client/tools/core/torch.h"
#include "message/vocabulary.h"
#include "model/objectinterface.h"
#include "model/router/zib_types.h"
#include "tests/client/client_test_util.h"
#include <gtest/gtest.h>

namespace torch_test {

using namespace clienttest;

// Checks the torch helpers on values built in memory. A TorchSettings becomes a start or stop
// message, whose fields are read back by number. The breakdown flags of the same settings decide
// which tabs torchBreakdowns returns, and each tab then selects one field of a ZibTorch entry as
// its key. That key is turned into a label, and sumTorchGroups uses it to add up the entries that
// share it.
TEST(Torch, StartRequestOfTheDefaults) {
  TorchSettings s;
  s.deviceId = 9;
  s.interfaceId = 3;
  nv::message m = makeTorchStart(s);
  EXPECT_EQ(m.getU32Array(nv::SYS_TO), path({103, 78, 9, 45, 5}));
  EXPECT_EQ(m.getU32(nv::SYS_CMD), 1u);
  EXPECT_EQ(m.getU32(1), 3u);
  // hasBool tells a flag sent as false from one left out: 108 and 109 must be in the message
  // although they are off.
  struct {
    uint32_t key;
    bool on;
  } flags[] = {{107, true}, {102, true}, {104, true}, {100, true}, {101, true}, {103, true}, {108, false}, {109, false}};
  for (auto& f : flags) {
    EXPECT_TRUE(m.hasBool(f.key)) << f.key;
    EXPECT_EQ(m.getBool(f.key), f.on) << f.key;
  }
  EXPECT_EQ(m.getU32(8), 3u);
  EXPECT_EQ(m.getU32(9), 256u);
  EXPECT_EQ(m.getU32(12), 0xFFFFu);
  EXPECT_EQ(m.getU32(2), 0u);
  EXPECT_EQ(m.getU32(3), 0u);
  EXPECT_EQ(m.getU32(5), 0u);
  EXPECT_EQ(m.getU32(6), 0u);
  EXPECT_EQ(m.getU32(10), 0u);
  EXPECT_EQ(m.getU32(22), 255u);
  EXPECT_EQ(m.getU32(23), 0xFFFFFFFFu);
  EXPECT_EQ(m.getU32(nv::STD_INTERVAL), 10000u);  // 10 s averaging
}

// The stop names the torch and carries every field of the settings, as the start has them:
// of the defaults and of settings that differ from them in every field.
TEST(Torch, TheStopNamesTheTorchAndCarriesTheSettings) {
  TorchSettings changed;
  changed.deviceId = 4;
  changed.interfaceId = 12;
  // Even columns are on and odd ones off, so flags swapped between neighbours show up: below, 107
  // must be on and 102 off.
  for (uint32_t i = 0; i < TORCH_COLUMNS; ++i) changed.breakdown[i] = i % 2 == 0;
  changed.ethProtocol = 2054;
  changed.ipProtocol = 17;
  changed.vlan = 100;
  changed.srcNetwork[0] = 0x0000000A;
  changed.srcNetwork[1] = 0x000000FF;
  changed.dstNetwork[0] = 0x0001A8C0;
  changed.dstNetwork[1] = 0x00FFFFFF;
  changed.port = 443;
  changed.dscp = 46;
  changed.cpu = 2;
  changed.average = 30;
  TorchSettings defaults;
  defaults.deviceId = 9;
  defaults.interfaceId = 3;
  for (const TorchSettings* s : {&defaults, &changed}) {
    SCOPED_TRACE(::testing::Message() << "device " << s->deviceId);
    nv::message start = makeTorchStart(*s);
    nv::message stop = makeTorchStop(*s, 77);
    EXPECT_EQ(stop.getU32Array(nv::SYS_TO), path({103, 78, s->deviceId, 45, 5}));
    EXPECT_EQ(stop.getU32(nv::SYS_CMD), 2u);
    EXPECT_EQ(stop.getU32(nv::STD_ID), 77u);
    EXPECT_EQ(stop.fieldCount(), start.fieldCount() + 1);  // the id besides the start's fields
    // The command is the one field that differs by design (1 against 2), so it goes before the
    // comparison, but only after the count above, which includes it on both sides. Count and
    // containment together prove that the stop adds nothing except the id.
    start.remove(nv::SYS_CMD);
    EXPECT_TRUE(stop.contains(start));
  }
  // Comparing stop with start cannot reveal a field that is wrong in both, so some fields are also
  // checked against literal values. The average of 30 seconds goes out as 30000.
  nv::message stop = makeTorchStop(changed, 5);
  EXPECT_EQ(stop.getU32(1), 12u);
  EXPECT_TRUE(stop.getBool(107));
  EXPECT_FALSE(stop.getBool(102));
  EXPECT_EQ(stop.getU32(8), 2054u);
  EXPECT_EQ(stop.getU32(9), 17u);
  EXPECT_EQ(stop.getU32(3), 0xFFu);
  EXPECT_EQ(stop.getU32(5), 0x0001A8C0u);
  EXPECT_EQ(stop.getU32(23), 2u);
  EXPECT_EQ(stop.getU32(nv::STD_INTERVAL), 30000u);
}

TEST(Torch, BreakdownTabsFollowTheFlagsAndThePortGivesBoth) {
  TorchSettings s;
  std::vector<std::string> names;
  for (const TorchBreakdown& b : torchBreakdowns(s)) names.push_back(b.name);
  // Six flags are on by default but give seven tabs, since the port flag yields a source and a
  // destination tab, each placed after its address.
  EXPECT_EQ(names, (std::vector<std::string>{"Eth Protocol", "Ip Protocol", "Vlan ID", "Src Address", "Src Port",
                                             "Dst Address", "Dst Port"}));
  for (uint32_t i = 0; i < TORCH_COLUMNS; ++i) s.breakdown[i] = false;
  // With every flag off the list is empty; no default tab takes its place.
  EXPECT_EQ(torchBreakdowns(s).size(), 0u);
  s.breakdown[TORCH_BY_PORT] = true;
  s.breakdown[TORCH_BY_CPU] = true;
  names.clear();
  for (const TorchBreakdown& b : torchBreakdowns(s)) names.push_back(b.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Src Port", "Dst Port", "Cpu"}));
}

TEST(Torch, KeysAndLabels) {
  Ptr<ZibTorch> e(new ZibTorch);
  e->ethProto = 2048;
  e->ipProto = 6;
  e->src = 0x0100000A;  // network order
  e->dst = 0x0101A8C0;
  e->sport = 22;
  e->dport = 40000;
  TorchSettings s;
  vector<TorchBreakdown> tabs = torchBreakdowns(s);
  std::vector<std::string> labels;
  for (const TorchBreakdown& b : tabs) labels.push_back(text(torchBreakdownLabel(b, torchBreakdownKey(b, *e))));
  // The vlan was left unset and is labelled "0". The addresses read from the lowest byte up, so
  // 0x0100000A gives 10.0.0.1.
  EXPECT_EQ(labels, (std::vector<std::string>{"ip", "tcp", "0", "10.0.0.1", "22", "192.168.1.1", "40000"}));
  // An Ethernet protocol without a name is shown in hex and an IP protocol without one in decimal;
  // Ethernet protocol 0 reads "ip", just as 2048 does.
  EXPECT_EQ(text(ethernetProtocolText(0x88cc)), "0x88cc");
  EXPECT_EQ(text(ethernetProtocolText(0)), "ip");
  EXPECT_EQ(text(ipProtocolText(200)), "200");
  EXPECT_EQ(text(ipProtocolText(98)), "encap");
}

TEST(Torch, EntriesSummedByBreakdown) {
  vector<Ptr<ZibTorch>> rows;
  // sumTorchGroups takes an array of bare pointers, so rows has to keep the entries alive while
  // plain is in use.
  vector<ZibTorch*> plain;
  const uint32_t protos[] = {6, 17, 6, 1};
  for (uint32_t i = 0; i < 4; ++i) {
    rows.push_back(new ZibTorch);
    rows[i]->ipProto = protos[i];
    rows[i]->rxBytes = 100 * (i + 1);
    rows[i]->txBytes = 10;
    rows[i]->totalBytes = rows[i]->rxBytes + rows[i]->txBytes;
    // Two such rows share protocol 6; a plain 32-bit sum would wrap to 0xFFFFFFE0, whereas the
    // group must stay at 0xFFFFFFFF.
    rows[i]->rxPackets = 0xFFFFFFF0u;  // sums saturate
    plain.push_back(rows[i]);
  }
  TorchBreakdown byIp{TORCH_BY_IP_PROTOCOL, false, "Ip Protocol"};
  vector<TorchGroup> g = sumTorchGroups(byIp, plain.data(), plain.size());
  // Four rows make three groups, and their order is not that of arrival, which would put tcp
  // first. The tcp group joins rows 0 and 2: 100 + 300 = 400 bytes received, and 110 + 310 = 420
  // in total.
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(text(g[0].label), "icmp");
  EXPECT_EQ(text(g[1].label), "tcp");
  EXPECT_EQ(g[1].values[TORCH_RX_BYTES], 400u);
  EXPECT_EQ(g[1].values[TORCH_TOTAL_BYTES], 420u);
  EXPECT_EQ(g[1].values[TORCH_RX_PACKETS], 0xFFFFFFFFu);
  EXPECT_EQ(text(g[2].label), "udp");
  EXPECT_EQ(g[2].values[TORCH_TX_BYTES], 10u);
}

TEST(Torch, EachBreakdownIsKeyedByTheEntryFieldItReads) {
  Ptr<ZibTorch> e(new ZibTorch);
  // Every field gets a different value, so a key read from the wrong field cannot match by chance.
  e->ethProto = 1;
  e->ipProto = 2;
  e->vlan = 3;
  e->src = 4;
  e->dst = 5;
  e->sport = 6;
  e->dport = 7;
  e->dscp = 8;
  e->cpu = 9;
  TorchSettings s;
  for (bool& on : s.breakdown) on = true;
  std::vector<std::string> fields;
  for (const TorchBreakdown& b : torchBreakdowns(s)) {
    ObjectProperty* field = ZibTorch::typeInterface()->findProperty(torchKeyField(b));
    ASSERT_NE(field, nullptr) << b.name;
    // The property gives the address of the named field inside the entry, read here as a uint32_t;
    // it must hold the very value that torchBreakdownKey returns.
    EXPECT_EQ(*static_cast<const uint32_t*>(field->member(e.get())), torchBreakdownKey(b, *e)) << b.name;
    fields.push_back(torchKeyField(b));
  }
  EXPECT_EQ(fields, (std::vector<std::string>{"ethProto", "ipProto", "vlan", "src", "sport", "dst", "dport", "dscp",
                                              "cpu"}));
}

}  // namespace torch_test
