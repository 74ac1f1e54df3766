// The server configuration: its defaults and the server clock.
#include "model/types/config.h"
#include "base/diag.h"
#include "message/message.h"

const char* const defaultMapDeviceLabel =
    "[Device.Name]\r\n"
    "[device_performance()][Device.ServicesDown]";
const char* const defaultMapDeviceTooltip =
    "Device [Device.Name] ([Device.Type])\r\n"
    "IP: [Device.AddressesCommaList]\r\n"
    "MAC: [Device.MacAddressesCommaList]\r\n"
    "[services_info()][snmp_name()][snmp_description()][snmp_uptime()][snmp_contact()][snmp_location()][zib_info()]Notes:\r\n"
    "[Device.NotesColumn]";
const char* const defaultMapNetworkTooltip =
    "Network [Network.Name]\r\n"
    "Subnets: [Network.SubnetsCommaList]\r\n"
    "Notes:\r\n"
    "[Network.NotesColumn]";
const char* const defaultMapSubmapLabel =
    "[NetMap.Name]\r\n"
    "[NetMap.DevicesCount] / [NetMap.DevicesPartiallyDownCount] / [NetMap.DevicesDownCount]";
const char* const defaultMapSubmapTooltip =
    "Network Map [NetMap.Name]\r\n"
    "Up: [NetMap.DevicesUp]\r\n"
    "Partially down: [NetMap.DevicesPartiallyDown]\r\n"
    "Down: [NetMap.DevicesDown]\r\n"
    "Acked: [NetMap.DevicesAcked]\r\n"
    "Unknown: [NetMap.DevicesUnknown]\r\n"
    "Notes:\r\n"
    "[NetMap.NotesColumn]";
const char* const defaultMapLinkLabel =
    "[snmp_wireless_link_info()]Rx: [Interface.InBitRate][snmp_wireless_link_rx_rate()]\r\n"
    "Tx: [Interface.OutBitRate][snmp_wireless_link_tx_rate()]";
const char* const defaultMapLinkTooltip =
    "Interface [Interface.Name]\r\n"
    "Type: [Interface.Type]\r\n"
    "Mtu: [Interface.Mtu]\r\n"
    "Speed: [Interface.Speed]\r\n"
    "MAC: [Interface.PhysAddress]\r\n"
    "Status: [Interface.AdminStatus] (operational: [Interface.OperStatus])";

vector<uint32_t> defaultChartLineColors() {
  return vector<uint32_t>{0xFF0000, 0x0000FF, 0x00FF00, 0x00C0C0, 0xC0C000, 0xC000C0};
}

ZELK_DEFINE_OBJECT_TYPE(Config, BaseObject, 3, "Server Configuration", CONFIG_FIELDS)

uint32_t (*Config::tickSource)() = &tickCount;

void Config::getFields(const nv::message& msg, uint32_t mask) {
  BaseObject::getFields(msg, mask);
  if (mask & FIELD_STATUS) statusTick = tickSource();
}

int64_t Config::serverTime() const {
  uint32_t elapsed = tickSource() + currentMSeconds - statusTick;
  return (uint32_t)(elapsed / 1000 + currentSeconds);
}

namespace {

// The offset of the newest pair (start, offset) whose start lies before the time the
// given function computes from the pair; the oldest pair's when none does. False when
// the history holds no complete pair.
template <class Fn>
bool historyOffset(const vector<uint32_t>& history, Fn before, uint32_t& offset) {
  uint32_t pairs = history.size() / 2;
  if (pairs == 0) return false;
  for (uint32_t i = pairs; i-- > 0;) {
    if (before(history[2 * i], history[2 * i + 1])) {
      offset = history[2 * i + 1];
      return true;
    }
  }
  offset = history[1];
  return true;
}

}  // namespace

int64_t Config::serverLocalTime() const {
  uint32_t now = (uint32_t)serverTime();
  uint32_t pairs = timeZoneHistory.size() / 2;
  if (pairs == 0) return now;
  return (uint32_t)(now + timeZoneHistory[2 * pairs - 1]);
}

int64_t Config::toServerLocal(int64_t utc) const {
  uint32_t t = (uint32_t)utc, offset;
  if (!historyOffset(timeZoneHistory, [t](uint32_t start, uint32_t) { return start < t; }, offset)) return t;
  return (uint32_t)(t + offset);
}

int64_t Config::fromServerLocal(int64_t local) const {
  // The offsets are signed; l minus an offset is compared without wrapping, so that a local
  // time shortly after 1970 does not pass for one at the end of the u32 range.
  uint32_t l = (uint32_t)local, offset;
  auto startsBefore = [l](uint32_t start, uint32_t off) { return (int64_t)start < (int64_t)l - (int32_t)off; };
  if (!historyOffset(timeZoneHistory, startsBefore, offset)) return l;
  return (uint32_t)(l - offset);
}
