/*
 * Builds the start and stop requests of a torch and turns its entries into labelled totals for
 * charts. torchBreakdowns lists the tabs for the set flags, and sumTorchGroups then uses one of
 * them to take a key from each entry, add up the counters and label the result. The column
 * switches and the two tables of names have to agree with TorchColumn and with the fields of
 * ZibTorch.
 */
#include "client/tools/core/torch.h"
#include "base/enum.h"
#include "base/format.h"
#include "base/ipv4text.h"
#include "base/map.h"
#include "message/vocabulary.h"
#include "model/router/zib_types.h"

const MapEntry ipProtocolNames[] = {
    {1, "icmp"},      {2, "igmp"},      {3, "ggp"},        {4, "ipencap"},    {5, "st"},        {6, "tcp"},
    {8, "egp"},       {12, "pup"},      {17, "udp"},       {20, "hmp"},       {22, "xns-idp"},  {27, "rdp"},
    {29, "iso-tp4"},  {36, "xtp"},      {37, "ddp"},       {39, "idpr-cmtp"}, {47, "gre"},      {50, "ipsec-esp"},
    {51, "ipsec-ah"}, {73, "rspf"},     {81, "vmtp"},      {89, "ospf"},      {94, "ipip"},     {98, "encap"},
    {0, nullptr}};

// The null name ends the table, not the number 0: the row {0, "ip"} is a real entry, so type 0 is
// shown as "ip".
const MapEntry ethernetProtocolNames[] = {{4, "802.2"},     {96, "loop"},  {2048, "ip"},  {2054, "arp"},
                                          {33024, "rarp"}, {33079, "ipx"}, {34525, "ipv6"}, {0, "ip"},
                                          {0, nullptr}};

namespace {

const char* lookUp(const MapEntry* table, uint32_t n) {
  for (const MapEntry* e = table; e->name; ++e)
    if (e->id == n) return e->name;
  return nullptr;
}

// The eight flags: keys of the start and stop requests, in column order.
const uint32_t FLAG_KEYS[TORCH_COLUMNS] = {107, 102, 104, 100, 101, 103, 108, 109};

// The settings' fields under their keys: the interface, the breakdown flags, the filter and
// the averaging time in milliseconds.
void putTorchSettings(nv::message& m, const TorchSettings& s) {
  m.setU32(1, s.interfaceId);
  // FLAG_KEYS is indexed by TorchColumn, so a column added or moved in the enum needs its key at
  // the same place.
  for (uint32_t i = 0; i < TORCH_COLUMNS; ++i) m.setBool(FLAG_KEYS[i], s.breakdown[i]);
  m.setU32(8, s.ethProtocol);
  m.setU32(9, s.ipProtocol);
  m.setU32(12, s.vlan);
  m.setU32(2, s.srcNetwork[0]);
  m.setU32(3, s.srcNetwork[1]);
  m.setU32(5, s.dstNetwork[0]);
  m.setU32(6, s.dstNetwork[1]);
  m.setU32(10, s.port);
  m.setU32(22, s.dscp);
  m.setU32(23, s.cpu);
  m.setU32(nv::STD_INTERVAL, s.average * 1000u);
}

nv::message toTorch(uint32_t deviceId, TorchCommand command) {
  nv::message m;
  m.setU32Array(nv::SYS_TO, torchPath(deviceId));
  m.setU32(nv::SYS_CMD, command);
  return m;
}

}  // namespace

TorchSettings::TorchSettings() {
  // Columns up to TORCH_BY_PORT start switched on, while Dscp and Cpu start off.
  for (uint32_t i = 0; i < TORCH_COLUMNS; ++i) breakdown[i] = i <= TORCH_BY_PORT;
}

vector<uint32_t> torchPath(uint32_t deviceId) { return makeDevicePath(deviceId, TORCH_HANDLER, TORCH_SUB); }

nv::message makeTorchStart(const TorchSettings& s) {
  nv::message m = toTorch(s.deviceId, TORCH_START);
  putTorchSettings(m, s);
  return m;
}

nv::message makeTorchStop(const TorchSettings& s, uint32_t torchId) {
  nv::message m = toTorch(s.deviceId, TORCH_STOP);
  m.setU32(nv::STD_ID, torchId);
  putTorchSettings(m, s);
  return m;
}

string ipProtocolText(uint32_t n) {
  const char* name = lookUp(ipProtocolNames, n);
  return name ? string(name) : formatString("%u", n);
}

string ethernetProtocolText(uint32_t n) {
  const char* name = lookUp(ethernetProtocolNames, n);
  // A type missing from the table is shown in hex: 35020 becomes "0x88cc".
  return name ? string(name) : formatString("0x%04x", n);
}

vector<TorchBreakdown> torchBreakdowns(const TorchSettings& s) {
  // This is the tab order, which differs from the enum: each port follows its address.
  // TORCH_BY_PORT appears twice, so the six default flags give seven tabs.
  static const TorchBreakdown ALL[] = {
      {TORCH_BY_ETH_PROTOCOL, false, "Eth Protocol"}, {TORCH_BY_IP_PROTOCOL, false, "Ip Protocol"},
      {TORCH_BY_VLAN, false, "Vlan ID"},              {TORCH_BY_SRC_ADDRESS, false, "Src Address"},
      {TORCH_BY_PORT, true, "Src Port"},              {TORCH_BY_DST_ADDRESS, false, "Dst Address"},
      {TORCH_BY_PORT, false, "Dst Port"},             {TORCH_BY_DSCP, false, "Dscp"},
      {TORCH_BY_CPU, false, "Cpu"}};
  vector<TorchBreakdown> out;
  for (const TorchBreakdown& b : ALL)
    if (s.breakdown[b.column]) out.push_back(b);
  return out;
}

// Has to name the same field that torchBreakdownKey reads for each column, so change the two
// together.
const char* torchKeyField(const TorchBreakdown& b) {
  switch (b.column) {
    case TORCH_BY_ETH_PROTOCOL: return "ethProto";
    case TORCH_BY_IP_PROTOCOL: return "ipProto";
    case TORCH_BY_VLAN: return "vlan";
    case TORCH_BY_SRC_ADDRESS: return "src";
    case TORCH_BY_DST_ADDRESS: return "dst";
    case TORCH_BY_PORT: return b.source ? "sport" : "dport";
    case TORCH_BY_DSCP: return "dscp";
    default: return "cpu";
  }
}

uint32_t torchBreakdownKey(const TorchBreakdown& b, const ZibTorch& e) {
  switch (b.column) {
    case TORCH_BY_ETH_PROTOCOL: return e.ethProto;
    case TORCH_BY_IP_PROTOCOL: return e.ipProto;
    case TORCH_BY_VLAN: return e.vlan;
    case TORCH_BY_SRC_ADDRESS: return e.src;
    case TORCH_BY_DST_ADDRESS: return e.dst;
    case TORCH_BY_PORT: return b.source ? e.sport : e.dport;
    case TORCH_BY_DSCP: return e.dscp;
    default: return e.cpu;
  }
}

string torchBreakdownLabel(const TorchBreakdown& b, uint32_t key) {
  switch (b.column) {
    case TORCH_BY_ETH_PROTOCOL: return ethernetProtocolText(key);
    case TORCH_BY_IP_PROTOCOL: return ipProtocolText(key);
    case TORCH_BY_SRC_ADDRESS:
    case TORCH_BY_DST_ADDRESS: {
      string text;
      formatIpv4(key, text);
      return text;
    }
    default: return formatString("%u", key);
  }
}

// Entries must be non-null pointers. With keys 6, 17, 6 and total bytes 100, 30, 50, the index
// holds 6 -> 0 and 17 -> 1, and the result is two groups with 150 and 30 bytes. A count of 0 gives
// an empty list.
vector<TorchGroup> sumTorchGroups(const TorchBreakdown& b, ZibTorch* const* entries, uint32_t count) {
  map<uint32_t, uint32_t> index;  // key -> position in out
  vector<TorchGroup> out;
  for (uint32_t i = 0; i < count; ++i) {
    const ZibTorch& e = *entries[i];
    uint32_t key = torchBreakdownKey(b, e);
    // The current size is the position a new group will get. If the key is already there, insert
    // keeps the old position and found.second is false.
    auto found = index.insert(key, out.size());
    if (found.second) {
      TorchGroup g;
      g.key = key;
      for (uint32_t v = 0; v < 6; ++v) g.values[v] = 0;
      out.push_back(g);
    }
    // Taken after the push_back above, since growing the vector may move its elements.
    TorchGroup& g = out[found.first->value];
    // Same order as TorchValue, which callers use to index values.
    const uint32_t values[6] = {e.totalBytes, e.rxBytes, e.txBytes, e.totalPackets, e.rxPackets, e.txPackets};
    // Compares with the room left before adding, so the test itself cannot overflow: 0xFFFFFFF0
    // plus 0x20 stays at 0xFFFFFFFF.
    for (uint32_t v = 0; v < 6; ++v) g.values[v] = values[v] > 0xFFFFFFFFu - g.values[v] ? 0xFFFFFFFFu : g.values[v] + values[v];
  }
  vector<TorchGroup> sorted;
  // out is in order of first appearance; walking the map puts the groups in key order, and the
  // label is made here once per group instead of once per entry.
  for (auto it = index.begin(); it != index.end(); ++it) {
    sorted.push_back(out[it->value]);
    sorted[sorted.size() - 1].label = torchBreakdownLabel(b, it->key);
  }
  return sorted;
}
