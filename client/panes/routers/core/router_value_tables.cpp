// The value tables of the router lists and windows.
#include "client/panes/routers/core/router_value_tables.h"
#include "base/format.h"
#include "model/enum.h"

// Maps the numeric codes of router rows to display names, and turns raw signal lists and rate
// codes into rows and text. Each table ends at the entry whose name is null, so a reader must test
// the name and not the id. Entries are found by comparing ids, never by position, because ids have
// gaps and are not always in order.
const MapEntry zibInterfaceTypeChoices[] = {
    {1, "ethernet"}, {10, "pptp in"}, {11, "pptp out"}, {12, "bridge"},  {16, "pppoe in"}, {17, "eoip"},
    {18, "pppoe out"}, {19, "ppp in"}, {20, "ppp out"}, {21, "ipip"},    {30, "vlan"},     {33, "l2tp in"},
    {34, "l2tp out"}, {35, "wireless"}, {36, "wds"},     {38, "dap"},     {40, "bonding"},  {0, nullptr}};
const MapEntry zibFileTypeChoices[] = {{0, " "},   {1, "package"}, {2, "backup"}, {3, "script"}, {4, "rif"},
                                       {5, "dir"}, {6, "ssh"},     {7, "fwf"},    {0, nullptr}};
// Id 0 occurs twice: first as a real code shown as a blank, then as the end mark.
const MapEntry zibPackageScheduleChoices[] = {{0, " "},
                                              {1, "scheduled for uninstall"},
                                              {2, "scheduled for disable"},
                                              {3, "scheduled for enable"},
                                              {0, nullptr}};
const MapEntry zibQueueDirectionChoices[] = {{0, "both"}, {1, "upload"}, {2, "download"}, {0, nullptr}};
const MapEntry zibLeaseStateChoices[] = {{0, "waiting"}, {1, "testing"}, {6, "conflict"}, {2, "declined"},
                                         {3, "offered"}, {4, "bound"},   {5, "authing"},  {0, nullptr}};
const MapEntry zibCheckGatewayChoices[] = {{1, "arp"}, {2, "ping"}, {0, nullptr}};
const MapEntry zibFramingModeChoices[] = {{0, "none"}, {2, "best fit"}, {3, "exact size"}, {4, "dynamic size"},
                                          {0, nullptr}};
// The codes jump from 3 to 8, so code 8 ("6Mbps") sits at index 4.
const MapEntry zibRateCodeChoices[] = {{0, "1Mbps"},   {1, "2Mbps"},   {2, "5.5Mbps"}, {3, "11Mbps"},
                                       {8, "6Mbps"},   {9, "9Mbps"},   {10, "12Mbps"}, {11, "18Mbps"},
                                       {12, "24Mbps"}, {13, "36Mbps"}, {14, "48Mbps"}, {15, "54Mbps"},
                                       {0, nullptr}};

// Testing i + 1 instead of size() - 1 keeps an empty list from wrapping around. With four values,
// i = 0 makes a row and i = 3 fails (4 < 4). The casts bring back negative strengths: 0xFFFFFFC4
// becomes -60.
vector<SignalStrength> signalStrengthRows(const vector<uint32_t>& list) {
  vector<SignalStrength> rows;
  for (uint32_t i = 0; i + 1 < list.size(); i += 3) rows.push_back(SignalStrength{(int32_t)list[i + 1], (int32_t)list[i]});
  return rows;
}

string rateCodeText(int32_t code) {
  for (const MapEntry* e = zibRateCodeChoices; e->name; ++e)
    if ((int32_t)e->id == code) return string(e->name);
  return formatString("code %d", code);
}
