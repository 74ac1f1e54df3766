// The list panes of the SNMP tables.
#include "client/panes/snmp/snmp_table_panes.h"
#include "client/panes/connection_columns.h"
#include "client/panes/rows/snmp_value_tables.h"
#include "client/session/session.h"
#include "gui/table_columns.h"
#include "model/collection.h"
#include "model/number_convertors.h"
#include "model/snmp/snmp_types.h"
#include "model/template.h"
#include "model/types/connection_lookups.h"
#include "model/types/mib.h"

namespace {

// Sets up the list panes of the SNMP tables, each a set of columns and filters over one mirror of
// the session. A pane's constructor picks its mirror by row type through tableOf and passes it
// with the device id to SnmpTablePane, which hands both to the polled list and builds the
// commands; only then are the columns added. Fields are named by offset, so the column kind chosen
// must fit the member's type. Panes whose rows refer to an interface share one lazily made list of
// choices between their filter and their column.
template <class T>
AMirror* tableOf(Session* session) {
  return session ? session->mirrorOf<T>() : nullptr;
}

// "infinite" for a lease that never ends, else the interval.
class LeaseTimeCell : public TextCell {
public:
  // The offset must be that of a uint32_t member, since value reads it through an unchecked cast.
  explicit LeaseTimeCell(int32_t offset) : TextCell(false), offset(offset) {}
  string text(BaseObject* object) override { return object ? leaseTimeText(value(object)) : string(); }
  // Compares the stored numbers rather than the texts, so the order follows the length of the time
  // and not its spelling.
  bool less(BaseObject* a, BaseObject* b) override { return value(a) < value(b); }
  // The same number that less compares, so both ways of sorting agree; a null object counts as 0.
  bool sortKey(BaseObject* object, uint64_t& key) override {
    key = value(object);
    return true;
  }
  EventSource* changeSource() override { return nullDependee(); }
  int32_t fieldOffset() override { return offset; }

private:
  uint32_t value(BaseObject* object) {
    return object ? *reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(object) + offset) : 0;
  }
  int32_t offset;
};

// Column for a number that is shown by its name in a fixed table of choices.
TableCell* named(int32_t offset, const MapEntry* table) { return newNamedNumberColumn(offset, getArrayEnum(table)); }

}  // namespace

#define OFFSET(Class, member) ZELK_FIELD_OFFSET(Class, member)

SnmpTablePane::SnmpTablePane(Session* session, IBase* parent, AMirror* mirror, uint32_t deviceId, const char* t)
    : PolledListPane(parent, session, mirror, deviceId), title(t) {
  // Done once here for the derived panes. At this point the object is still only a SnmpTablePane,
  // so a virtual call made from here does not reach an override in a derived pane.
  buildCommands();
}

// Makes the choices on first use and keeps them, so the filter and the column of a pane work on
// the same object. It needs the session and device id, which the base constructor has stored by
// the time a derived constructor's body calls this.
IEnum* SnmpTablePane::interfaceChoices() {
  // A null result is not remembered as a failure: the next call asks again.
  if (!interfaces) interfaces = snmpInterfaceChoices(getSession(), getDeviceId());
  return orEmpty(interfaces);
}

SnmpInterfacesPane::SnmpInterfacesPane(Session* s, IBase* parent, uint32_t device)
    : SnmpTablePane(s, parent, tableOf<SnmpInterface>(s), device, "Snmp Interfaces") {
  addColumn(newStringColumn(OFFSET(SnmpInterface, name)), "Name", 95, true, false);
  addColumn(named(OFFSET(SnmpInterface, type), interfaceTypeChoices), "Type", 85, true, false);
  addColumn(newUIntColumn(OFFSET(SnmpInterface, mtu), 10), "MTU", 50, true, false);
  // The directions are the device's own: what goes out of the interface is Tx and what comes in is
  // Rx.
  addColumn(newBitrate64Column(OFFSET(SnmpInterface, outOctetsRate)), "Tx Rate", 70, true, false);
  addColumn(newBitrate64Column(OFFSET(SnmpInterface, inOctetsRate)), "Rx Rate", 70, true, false);
}

SnmpIpsPane::SnmpIpsPane(Session* s, IBase* parent, uint32_t device)
    : SnmpTablePane(s, parent, tableOf<SnmpIp>(s), device, "Snmp Ips") {
  addFieldFilter("Interface", OFFSET(SnmpIp, ifIndex), interfaceChoices(), false);
  addColumn(newNetworkAddressColumn(OFFSET(SnmpIp, address), s), "Address", 105, true, false);
  // The row holds just an interface index; the choices turn it into the interface's name for this
  // device.
  addColumn(newNamedNumberColumn(OFFSET(SnmpIp, ifIndex), interfaceChoices()), "Interface", 60, true, false);
  addColumn(newIpAddressColumn(OFFSET(SnmpIp, netmask), s), "Netmask", 95, true, false);
  // A plain number and not an address: SNMP's IP address table reports only the lowest bit of the
  // broadcast address, which is 1 for the usual all-ones form.
  addColumn(newUIntColumn(OFFSET(SnmpIp, broadcast), 10), "Broadcast", 80, false, false);
  addColumn(newUIntColumn(OFFSET(SnmpIp, reasmMaxSize), 10), "Reasm Max Size", 80, false, false);
  addAddressKey(OFFSET(SnmpIp, address));
}

SnmpRoutesPane::SnmpRoutesPane(Session* s, IBase* parent, uint32_t device)
    : SnmpTablePane(s, parent, tableOf<SnmpRoute>(s), device, "Snmp Routes") {
  addFieldFilter("Interface", OFFSET(SnmpRoute, ifIndex), interfaceChoices(), false);
  // The default route reads 0.0.0.0/0.
  addColumn(newNetworkColumn(OFFSET(SnmpRoute, dest)), "Destination", 110, true, false);
  addColumn(newIpAddressColumn(OFFSET(SnmpRoute, nextHop), s), "Next Hop", 80, true, false);
  addColumn(newNamedNumberColumn(OFFSET(SnmpRoute, ifIndex), interfaceChoices()), "Interface", 90, true, false);
  // The key is the next hop, which is the address of one host, and not the destination, which is a
  // network.
  addAddressKey(OFFSET(SnmpRoute, nextHop));
}

SnmpArpsPane::SnmpArpsPane(Session* s, IBase* parent, uint32_t device)
    : SnmpTablePane(s, parent, tableOf<SnmpArp>(s), device, "Snmp Arps") {
  addFieldFilter("Interface", OFFSET(SnmpArp, ifIndex), interfaceChoices(), false);
  addColumn(newIpAddressColumn(OFFSET(SnmpArp, address), s), "IP", 95, true, false);
  addColumn(newMacAddressColumn(OFFSET(SnmpArp, physAddress), s), "MAC", 100, true, false);
  addColumn(newNamedNumberColumn(OFFSET(SnmpArp, ifIndex), interfaceChoices()), "Interface", 80, true, false);
  addColumn(named(OFFSET(SnmpArp, type), arpTypeChoices), "Type", 80, true, false);
  // Rows are keyed by the IP address; the MAC address has only its column.
  addAddressKey(OFFSET(SnmpArp, address));
}

SnmpBridgesPane::SnmpBridgesPane(Session* s, IBase* parent, uint32_t device)
    : SnmpTablePane(s, parent, tableOf<SnmpBridgeFdbEntry>(s), device, "Snmp Bridges") {
  // The port is looked up among the interfaces, so a name is found only where the field holds an
  // interface index.
  addFieldFilter("Port", OFFSET(SnmpBridgeFdbEntry, port), interfaceChoices(), false);
  addColumn(newMacAddressColumn(OFFSET(SnmpBridgeFdbEntry, address), s), "MAC", 100, true, false);
  addColumn(newNamedNumberColumn(OFFSET(SnmpBridgeFdbEntry, port), interfaceChoices()), "Port", 80, true, false);
  addColumn(named(OFFSET(SnmpBridgeFdbEntry, status), bridgeStatusChoices), "Status", 80, true, false);
}

SnmpStoragesPane::SnmpStoragesPane(Session* s, IBase* parent, uint32_t device)
    : SnmpTablePane(s, parent, tableOf<SnmpStorage>(s), device, "Snmp Storages") {
  addColumn(newStringColumn(OFFSET(SnmpStorage, name)), "Description", 95, true, false);
  // Sizes are 64-bit byte counts, so they need the 64-bit convertor; a disk of 4 GiB or more would
  // not fit in 32 bits.
  addColumn(newColumn(OFFSET(SnmpStorage, sizeBytes), newBytes64Convertor(), nullptr, false), "Size", 90, true, false);
  addColumn(newColumn(OFFSET(SnmpStorage, usedBytes), newBytes64Convertor(), nullptr, false), "Used", 90, true, false);
}

SnmpCpusPane::SnmpCpusPane(Session* s, IBase* parent, uint32_t device)
    : SnmpTablePane(s, parent, tableOf<SnmpCpu>(s), device, "Snmp Cpus") {
  // The type is an object identifier and not a small number, so its name comes from the session's
  // MIB nodes and not from a fixed table. Without a session there are no nodes, and orEmpty takes
  // the null.
  addColumn(newSnmpOidColumn(OFFSET(SnmpCpu, type), orEmpty(s ? s->mirrorOf<MibNode>() : nullptr)), "Type", 95, true,
            false);
  // The caption says "Used", but the value is the processor load.
  addColumn(newUIntColumn(OFFSET(SnmpCpu, load), 10), "Used", 90, true, false);
}

SnmpWirelessStationsPane::SnmpWirelessStationsPane(Session* s, IBase* parent, uint32_t device)
    : SnmpTablePane(s, parent, tableOf<SnmpWirelessStation>(s), device, "Snmp Wireless Stations") {
  // Here the index field itself names the interface, so it goes through the same choices as an
  // ifIndex elsewhere.
  addColumn(newNamedNumberColumn(OFFSET(SnmpWirelessStation, idx), interfaceChoices()), "Interface", 80, true, false);
  // Signed, because radio signal levels are usually below zero, for example -65.
  addColumn(newIntColumn(OFFSET(SnmpWirelessStation, strength)), "Strength", 50, true, false);
  addColumn(newStringColumn(OFFSET(SnmpWirelessStation, ssid)), "SSID", 70, true, false);
  addColumn(newUIntColumn(OFFSET(SnmpWirelessStation, freq), 10), "Frequency", 60, true, false);
}

namespace {

// The columns of both registration tables (their fields stand at the same names).
template <class Row>
void addRegistrationColumns(SnmpTablePane* pane, Session* s, IEnum* interfaces) {
  // The offsets are worked out separately for each Row, so the two row types may lay out their
  // members differently. What they must share are the names iface, mac and strength, with types
  // that fit these columns. The filter and the column get the same interfaces object from the
  // caller.
  pane->addFieldFilter("Interface", OFFSET(Row, iface), interfaces, false);
  pane->addColumn(newMacAddressColumn(OFFSET(Row, mac), s), "MAC", 110, true, false);
  pane->addColumn(newNamedNumberColumn(OFFSET(Row, iface), interfaces), "Interface", 80, true, false);
  pane->addColumn(newIntColumn(OFFSET(Row, strength)), "Signal Strength", 50, true, false);
}

}  // namespace

SnmpRegistrationsPane::SnmpRegistrationsPane(Session* s, IBase* parent, uint32_t device)
    : SnmpTablePane(s, parent, tableOf<SnmpRegistrationTableEntry>(s), device, "Snmp Wireless Registration Table") {
  // interfaceChoices is called here and its result passed in, so the shared function needs no
  // access to how a pane makes its choices.
  addRegistrationColumns<SnmpRegistrationTableEntry>(this, s, interfaceChoices());
}

SnmpWifiStationsPane::SnmpWifiStationsPane(Session* s, IBase* parent, uint32_t device)
    : SnmpTablePane(s, parent, tableOf<SnmpWifiStation>(s), device, "Snmp Wifi Stations") {
  addColumn(newNamedNumberColumn(OFFSET(SnmpWifiStation, idx), interfaceChoices()), "Interface", 80, true, false);
  addColumn(newStringColumn(OFFSET(SnmpWifiStation, stationName)), "Name", 80, true, false);
  addColumn(newStringColumn(OFFSET(SnmpWifiStation, ssid)), "SSID", 70, true, false);
  // A text in this table, while the frequency of SnmpWirelessStation is a number. The offset
  // carries no type, so a number column put here would read the string object's bytes.
  addColumn(newStringColumn(OFFSET(SnmpWifiStation, freq)), "Frequency", 60, true, false);
}

SnmpWifiRegistrationsPane::SnmpWifiRegistrationsPane(Session* s, IBase* parent, uint32_t device)
    : SnmpTablePane(s, parent, tableOf<SnmpWifiRegistrationTableEntry>(s), device, "Snmp Wifi Registration Table") {
  addRegistrationColumns<SnmpWifiRegistrationTableEntry>(this, s, interfaceChoices());
}

SnmpQueuesPane::SnmpQueuesPane(Session* s, IBase* parent, uint32_t device)
    : SnmpTablePane(s, parent, tableOf<SnmpQueue>(s), device, "Snmp Queues") {
  addColumn(newStringColumn(OFFSET(SnmpQueue, name)), "Name", 95, true, false);
  // The queue's source is what the caption calls "Target"; both ends are networks and so get a
  // network column.
  addColumn(newNetworkColumn(OFFSET(SnmpQueue, src)), "Target", 105, true, false);
  addColumn(newNetworkColumn(OFFSET(SnmpQueue, dst)), "Destination", 105, true, false);
}

SnmpDhcpLeasesPane::SnmpDhcpLeasesPane(Session* s, IBase* parent, uint32_t device)
    : SnmpTablePane(s, parent, tableOf<SnmpDhcpLease>(s), device, "Snmp Dhcp Leases") {
  addColumn(newIpAddressColumn(OFFSET(SnmpDhcpLease, address), s), "Address", 105, true, false);
  // The subnet, the range and the allowed protocol are added with false for visible, so they start
  // hidden, like the broadcast column of the IP table.
  addColumn(newIpAddressColumn(OFFSET(SnmpDhcpLease, subnet), s), "Subnet", 105, false, false);
  addColumn(newIpAddressColumn(OFFSET(SnmpDhcpLease, range), s), "Range", 105, false, false);
  addColumn(named(OFFSET(SnmpDhcpLease, type), leaseTypeChoices), "Type", 60, true, false);
  // Uses its own cell because a lease may have no end, which a plain interval column has no word
  // for.
  addColumn(new LeaseTimeCell(OFFSET(SnmpDhcpLease, timeRemaining)), "Time Remaining", 80, true, false);
  addColumn(named(OFFSET(SnmpDhcpLease, allowedProtocol), leaseProtocolChoices), "Allowed Protocol", 60, false, false);
  // Allowed and served protocol share one table of names, so an entry changed there changes both
  // columns.
  addColumn(named(OFFSET(SnmpDhcpLease, servedProtocol), leaseProtocolChoices), "Served Protocol", 60, true, false);
  addColumn(newMacAddressColumn(OFFSET(SnmpDhcpLease, physicalAddress), s), "MAC", 100, true, false);
  addColumn(newStringColumn(OFFSET(SnmpDhcpLease, clientID)), "Client", 95, true, false);
  addColumn(newStringColumn(OFFSET(SnmpDhcpLease, hostName)), "Host Name", 95, true, false);
  addColumn(newStringColumn(OFFSET(SnmpDhcpLease, domainName)), "Domain Name", 95, true, false);
}
