// The torch of a router interface, without a window: the start request to the router's
// torch handler ([103, 78, device, 45, 5] command 1) with the breakdown columns and the
// filter, the stop request (the torch id and the same settings), the names of Ethernet and
// IP protocols and the breakdowns whose pie and bar tabs the window makes. The entries themselves are ZibTorch objects
// (model/router/zib_types.h) mirrored from the same path.
//
//   TorchSettings s;  s.deviceId = router; s.interfaceId = ether1;
//   nv::message start = makeTorchStart(s);            ... reply: STD_ID the torch id
//   vector<TorchBreakdown> tabs = torchBreakdowns(s); // "Eth Protocol", "Ip Protocol", ...
//   string label = torchBreakdownLabel(TORCH_BY_IP_PROTOCOL, entry);   // "tcp"
//
// No Win32 here.
#pragma once
#include "base/string.h"
#include "base/vector.h"
#include "message/message.h"
#include "model/baseobject.h"
#include <cstdint>

struct MapEntry;
class ZibTorch;

const uint32_t TORCH_HANDLER = 45;
const uint32_t TORCH_SUB = 5;
enum TorchCommand : uint32_t { TORCH_START = 1, TORCH_STOP = 2 };

// The breakdown columns, in the order of their flags and tabs.
enum TorchColumn : uint32_t {
  TORCH_BY_ETH_PROTOCOL = 0,
  TORCH_BY_IP_PROTOCOL,
  TORCH_BY_VLAN,
  TORCH_BY_SRC_ADDRESS,
  TORCH_BY_DST_ADDRESS,
  TORCH_BY_PORT,
  TORCH_BY_DSCP,
  TORCH_BY_CPU,
  TORCH_COLUMNS
};

// What the two forms edit.
class TorchSettings : public BaseObject {
public:
  TorchSettings();
  uint32_t deviceId = 0xFFFFFFFFu;
  uint32_t interfaceId = 0xFFFFFFFFu;
  bool breakdown[TORCH_COLUMNS];
  uint32_t ethProtocol = 3;  // "any"
  uint32_t ipProtocol = 256;
  uint32_t vlan = 0xFFFF;
  uint32_t srcNetwork[2] = {0, 0};  // address, mask
  uint32_t dstNetwork[2] = {0, 0};
  uint32_t port = 0;
  uint32_t dscp = 255;
  uint32_t cpu = 0xFFFFFFFFu;
  uint32_t average = 10;  // seconds
};

// The router's path of the torch: [103, 78, device, 45, 5].
vector<uint32_t> torchPath(uint32_t deviceId);
nv::message makeTorchStart(const TorchSettings& s);
// The stop names the torch and carries the settings' fields as the start does.
nv::message makeTorchStop(const TorchSettings& s, uint32_t torchId);

// {number, name} rows ending with a null name.
extern const MapEntry ipProtocolNames[];
extern const MapEntry ethernetProtocolNames[];
// The name of the number, or the number: in decimal for IP, "0x%04x" for Ethernet types.
string ipProtocolText(uint32_t n);
string ethernetProtocolText(uint32_t n);

// One chart tab of a breakdown.
struct TorchBreakdown {
  uint32_t column;  // TorchColumn
  bool source;      // for the port: the source port (else the destination port)
  const char* name;
};
// The tabs of the set flags: "Eth Protocol", "Ip Protocol", "Vlan ID", "Src Address",
// "Src Port", "Dst Address", "Dst Port", "Dscp", "Cpu" (the port flag gives both ports).
vector<TorchBreakdown> torchBreakdowns(const TorchSettings& s);
// The totals of one breakdown value: total, rx and tx bytes, total, rx and tx packets
// (sums saturate at 0xFFFFFFFF).
struct TorchGroup {
  uint32_t key;
  string label;
  uint32_t values[6];
};
enum TorchValue : uint32_t { TORCH_TOTAL_BYTES, TORCH_RX_BYTES, TORCH_TX_BYTES, TORCH_TOTAL_PACKETS, TORCH_RX_PACKETS,
                             TORCH_TX_PACKETS };
// The entries summed by the breakdown's key, in key order, each group labelled once (a
// torch of 10,000 flows has as many groups as distinct keys, not a search per entry).
vector<TorchGroup> sumTorchGroups(const TorchBreakdown& b, ZibTorch* const* entries, uint32_t count);

// The name of the entry field that keys a breakdown ("ethProto", ..., "sport", "dport", ...).
const char* torchKeyField(const TorchBreakdown& b);
// The key of an entry by a breakdown, and its label in the charts.
uint32_t torchBreakdownKey(const TorchBreakdown& b, const ZibTorch& e);
string torchBreakdownLabel(const TorchBreakdown& b, uint32_t key);
