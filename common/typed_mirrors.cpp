// The 66 typed mirror instances.
#include "common/typed_mirrors.h"
#include "base/none.h"
#include "message/vocabulary.h"
#include "model/objectinterface.h"
#include "model/router/zib_rows.h"
#include "model/router/zib_types.h"
#include "model/snmp/snmp_types.h"
#include "model/types/types.h"
#include <cstring>

namespace {

// The class name is used twice: stringized into className, which newSharedMirror later tests for
// the "Client" prefix, and as the template argument whose factory address fills make. Only the
// address is stored, so building the table creates no mirror. A null modelClass marks a row whose
// own class is made.
#define ROW(typeName, typeId, Class, shared) {typeName, typeId, #Class, nullptr, shared, &newTypedMirror<Class>}
// A client class that does not exist yet: its model class stands in.
#define STAND_IN(typeName, typeId, ClientName, Model, shared) {typeName, typeId, ClientName, #Model, shared, &newTypedMirror<Model>}

// A type id may occur twice, as 15 does for ClientDevice and Device, and newSharedMirror settles
// which row wins. Rows with NONE are all unshared, since they have no list id to be looked up by.
// In a STAND_IN row className is the client name, while make builds objects of the model class: id
// 30 reads "ClientSnmpArp" but yields SnmpArpRow objects.
const MirrorInstance INSTANCES[] = {
    ROW("", NONE, BaseObject, false),
    ROW("Data Source", 41, DataSource, true),
    ROW("Device Type", 14, DeviceType, true),
    ROW("Device", 15, ClientDevice, true),
    ROW("Mac Mapping", 62, MacMapping, true),
    ROW("Object List", 1, ObjectList, true),
    STAND_IN("Pallix Arp", NONE, "ClientZibArp", ZibArpRow, false),
    ROW("Pallix Package", NONE, ZibPackage, false),
    ROW("Syslog Rule", 67, SyslogRule, true),
    ROW("Device Group", 49, DeviceGroup, true),
    ROW("Pallix Neighbor", NONE, ZibNeighbor, false),
    ROW("Service", 17, ClientService, true),
    STAND_IN("Snmp Arp", 30, "ClientSnmpArp", SnmpArpRow, true),
    ROW("Snmp Profile", 58, SnmpProfile, true),
    ROW("Snmp Storage", 35, SnmpStorage, true),
    ROW("Snmp Wifi Registration Table Entry", 44, SnmpWifiRegistrationTableEntry, true),
    ROW("Snmp Wifi Station", 43, SnmpWifiStation, true),
    ROW("Discover Info", 11, DiscoverInfo, true),
    ROW("Function", 57, ClientFunction, true),
    ROW("Panel Element", 77, PanelElement, true),
    ROW("Remote Action", 19, RemoteAction, true),
    ROW("Pallix Interface", NONE, ZibInterface, false),
    STAND_IN("Pallix Route", NONE, "ClientZibRoute", ZibRouteRow, false),
    ROW("Snmp Trap Rule", 68, SnmpTrapRule, true),
    ROW("Network Map Element", 74, NetworkMapElement, true),
    ROW("Snmp Bridge Fdb Entry", 32, SnmpBridgeFdbEntry, true),
    ROW("Snmp Dhcp Lease", 63, SnmpDhcpLease, true),
    ROW("Snmp Interface", 27, SnmpInterface, true),
    STAND_IN("Snmp Route", 29, "ClientSnmpRoute", SnmpRouteRow, true),
    ROW("Pallix Wireless Registration", NONE, ZibWirelessRegistration, false),
    ROW("Snmp Registration Table Entry", 38, SnmpRegistrationTableEntry, true),
    ROW("Snmp Wireless Station", 37, SnmpWirelessStation, true),
    ROW("Discover Info", 11, ClientDiscoverInfo, true),
    STAND_IN("Pallix Dhcp Lease", NONE, "ClientZibDhcpLease", ZibDhcpLeaseRow, false),
    STAND_IN("Pallix Interface", NONE, "ClientZibInterface", ZibInterfaceRow, false),
    STAND_IN("History Action", 2, "ClientHistoryAction", HistoryActionRow, true),
    STAND_IN("Pallix Simple Queue", NONE, "ClientZibSimpleQueue", ZibSimpleQueueRow, false),
    ROW("File", 5, File, true),
    ROW("Link", 31, Link, true),
    ROW("Note", 9, Note, true),
    ROW("Tool", 4, Tool, true),
    ROW("Chart", 42, Chart, true),
    ROW("Panel", 59, Panel, true),
    ROW("Probe", 13, Probe, true),
    ROW("Server Configuration", 3, Config, true),
    ROW("Device", 15, Device, true),
    ROW("Network Map", 10, NetworkMap, true),
    ROW("Notification", 24, Notification, true),
    ROW("Snmp Ip", 28, SnmpIp, true),
    ROW("Mib Node", 53, MibNode, true),
    ROW("Network", 16, Network, true),
    ROW("Pallix File", NONE, ZibFile, false),
    ROW("Service", 17, Service, true),
    ROW("Snmp Cpu", 36, SnmpCpu, true),
    ROW("Version", 6, Version, true),
    ROW("File", 5, ClientFile, true),
    ROW("Function", 57, Function, true),
    ROW("Link Type", 34, LinkType, true),
    ROW("Log Entry", 73, LogEntry, true),
    ROW("Network Map", 10, ClientNetworkMap, true),
    ROW("Pallix Torch", NONE, ZibTorch, false),
    ROW("Tool", 4, ClientTool, true),
    ROW("Chart Line", 75, ChartLine, true),
    ROW("Mib Module", 54, MibModule, true),
    STAND_IN("Pallix Ip", NONE, "ClientZibIp", ZibIpRow, false),
    ROW("Snmp Queue", 39, SnmpQueue, true),
};

#undef ROW
#undef STAND_IN

const uint32_t INSTANCE_COUNT = sizeof INSTANCES / sizeof INSTANCES[0];
// Adding or removing a row stops the build until this number is changed with it.
static_assert(sizeof INSTANCES / sizeof INSTANCES[0] == 66, "one row per typed mirror instance");

// A mirror whose objects come from a registered type's factory.
class InterfaceMirror : public AMirror {
public:
  // The interface is dereferenced at once, so it must not be null; newInterfaceMirror checks that
  // first.
  InterfaceMirror(ObjectInterface* i, ZibMsng* m) : iface(i) {
    messenger = m;
    name = i->name;
    type = i->name;
    // The prototype stands for what the factory makes. AMirror casts objects to OrderedObject
    // without a check once ordered is set, so this must be true only when they really derive from
    // it. Without a prototype the answer is false, and start falls back to id order.
    orderable = i->prototype && dynamic_cast<OrderedObject*>(i->prototype.get());
  }
  // On a null result applyRecord drops the new record without adding anything.
  BaseObject* create() override { return iface->factory ? iface->factory() : nullptr; }
  bool canOrder() const override { return orderable; }

private:
  // A plain pointer that holds no reference: the interface must outlive the mirror.
  ObjectInterface* iface;
  bool orderable;
};

}  // namespace

// The table has no end marker, so walk it with mirrorInstanceCount.
const MirrorInstance* mirrorInstances() { return INSTANCES; }
uint32_t mirrorInstanceCount() { return INSTANCE_COUNT; }

AMirror* newSharedMirror(uint32_t typeId, ZibMsng* messenger) {
  if (typeId == NONE) return nullptr;
  const MirrorInstance* chosen = nullptr;
  for (uint32_t i = 0; i < INSTANCE_COUNT; ++i) {
    const MirrorInstance& row = INSTANCES[i];
    // Unshared rows are passed over even when their type name matches a shared one.
    if (!row.shared || row.typeId != typeId) continue;
    // The client flavour wins over the model flavour.
    if (!chosen || strncmp(row.className, "Client", 6) == 0) chosen = &row;
  }
  // For id 11 DiscoverInfo is taken first and ClientDiscoverInfo then replaces it; for id 15
  // ClientDevice comes first and the later Device row leaves it in place. An id with no shared row
  // gives null.
  return chosen ? chosen->make(messenger) : nullptr;
}

AMirror* newInterfaceMirror(const string& typeName, ZibMsng* messenger) {
  ObjectInterface* i = ObjectInterface::byName(typeName);
  // A registered type without a factory also gives null, as its mirror could make no objects.
  if (!i || !i->factory) return nullptr;
  return new InterfaceMirror(i, messenger);
}

AMirror* newZibInterfaceMirror(ZibMsng* messenger, uint32_t deviceId) {
  // Count 0 for the caller: starting calls nothing back.
  AMirror* m = new TypedMirror<ZibInterface>(messenger);
  // The closing 0xFFFFFFFF ends the path and is not an element of it, so the mirror's id becomes
  // 0, the last real element. The objectId of -1 keeps STD_ID out of the page requests.
  m->start(nv::makePath(103, 78, deviceId, 20, 0, 0xFFFFFFFFu), false, -1);
  return m;
}
