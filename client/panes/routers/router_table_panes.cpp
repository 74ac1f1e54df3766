// The list panes of one router's tables.
#include "client/panes/routers/router_table_panes.h"
#include "base/member_listener.h"
#include "client/panes/connection_columns.h"
#include "client/panes/routers/core/router_value_tables.h"
#include "client/panes/routers/core/table_refresh.h"
#include "client/session/session.h"
#include "common/typed_mirrors.h"
#include "gui/buttonbar.h"
#include "gui/table.h"
#include "gui/table_columns.h"
#include "gui/window.h"
#include "message/vocabulary.h"
#include "model/collection.h"
#include "model/enum.h"
#include "model/number_convertors.h"
#include "model/router/zib_types.h"
#include "model/types/device.h"

// Shows router tables as lists, each over its own started mirror. A pane's constructor turns the
// router id into a path with tablePath and hands it to ZibTablePane, which obtains the mirror
// through tableMirror and builds the commands. The derived constructor then adds filters, columns
// and address keys, and for tables that change often a timed refresh. Filter and column of a pane
// share one interface mirror, made on first use. Showing or hiding the tab, and the end of the
// container window, switch the refresh on and off.
#define OFFSET(Class, member) ZELK_FIELD_OFFSET(Class, member)

namespace {

// Compared with the device id in three roles: tablePath picks 79 over 78, interfaceChoices makes
// no mirror, and the registration and queue panes show a Device column in place of Interface.
const uint32_t ALL_ROUTERS = 0xFFFFFFFFu;
const uint32_t END = 0xFFFFFFFFu;

// A started private mirror of the table (count 0), or null without a session.
AMirror* tableMirror(Session* session, const char* typeName, const vector<uint32_t>& path) {
  ZibMsng* messenger = session ? session->getMessenger() : nullptr;
  AMirror* mirror = nullptr;
  const MirrorInstance* rows = mirrorInstances();
  // Matches the type name by its text, not its pointer, and stops at the first maker that returns
  // a mirror.
  for (uint32_t i = 0; i < mirrorInstanceCount() && !mirror; ++i)
    if (strview(rows[i].typeName) == strview(typeName)) mirror = rows[i].make(messenger);
  // Type names without a maker in the list fall back to the generic interface mirror, which is
  // looked up by name.
  if (!mirror) mirror = newInterfaceMirror(string(typeName), messenger);
  if (mirror) mirror->start(path, false, -1);
  return mirror;
}

TableCell* named(int32_t offset, const MapEntry* table) { return newNamedNumberColumn(offset, getArrayEnum(table)); }
// The convertor must fit the width of the member at the offset: the file size goes through this
// one, the queues' byte counters through bytes64.
TableCell* bytes32(int32_t offset) { return newColumn(offset, newBytesConvertor(), nullptr, false); }
TableCell* bytes64(int32_t offset) { return newColumn(offset, newBytes64Convertor(), nullptr, false); }

}  // namespace

// Router 2000 with {20, 0} gives [103, 78, 2000, 20, 0]. ALL_ROUTERS with {88, 1} gives [103, 79,
// 88, 1]: no id is pushed, so the rest moves one place forward.
vector<uint32_t> ZibTablePane::tablePath(uint32_t deviceId, std::initializer_list<uint32_t> rest) {
  vector<uint32_t> path;
  path.push_back(103);
  if (deviceId == ALL_ROUTERS) {
    path.push_back(79);
  } else {
    path.push_back(78);
    path.push_back(deviceId);
  }
  for (uint32_t v : rest) path.push_back(v);
  return path;
}

// The mirror is made and started while the base is being initialised, so ZibListPane receives it
// already running. The title is kept as a bare pointer and read again by getTitle, so it must
// outlive the pane; the panes here pass string literals.
ZibTablePane::ZibTablePane(Session* s, IBase* parent, uint32_t deviceId, const char* typeName,
                           const vector<uint32_t>& path, uint32_t f, const char* t)
    : ZibListPane(parent, s, tableMirror(s, typeName, path), deviceId), flags(f), title(t) {
  // Virtual calls made during this constructor reach no further down than ZibTablePane, because
  // the derived part does not exist yet. That is why ZibPackagesPane adds its buttons and updates
  // them in its own constructor.
  buildCommands();
}

ZibTablePane::~ZibTablePane() {
  // The subscription is released ahead of the refresh because its handler, onContainerGone, works
  // on that refresh.
  containerGone = nullptr;
  // The timer first: nothing refreshes the mirror once the pane goes.
  refresh = nullptr;
  interfaces = nullptr;
}

void ZibTablePane::setActive(bool active) {
  ZibListPane::setActive(active);
  // Null for tables that never called refreshEvery, such as routes or files; those take only the
  // base's handling.
  if (refresh) refresh->setShown(active);
}

// Called at the end of a derived constructor. Without a mirror there is nothing to refresh and the
// member stays null, which setActive and onContainerGone allow for.
void ZibTablePane::refreshEvery(uint32_t periodMs, bool refreshFirst) {
  if (!getMirror()) return;
  // The interfaces pass true and get REFRESH_FIRST with 1000 ms; registrations and queues pass
  // false and get ARM_FIRST with 10000 ms.
  refresh = new TableRefresh(getMirror(), periodMs, refreshFirst ? TableRefresh::REFRESH_FIRST : TableRefresh::ARM_FIRST);
  // A page or window around the tab may hide it while it stays the shown tab.
  refresh->setVisibility([this]() {
    // Looked up anew at each call, since the answer can change while the tab stays active; no
    // table or no window counts as hidden. The lambda holds a bare this, so the refresh must not
    // call it after the pane is gone.
    Table* table = getTable();
    IWindow* window = table ? table->getWindow() : nullptr;
    return window && window->isVisible();
  });
  // With no container window there is no subscription, and the refresh is then ended by setActive
  // or the destructor alone.
  if (IWindow* w = getContainerWindow())
    containerGone = subscribe(w->getDestroyEvent(), makeMemberListener(this, &ZibTablePane::onContainerGone));
}

void ZibTablePane::onContainerGone(IEvent*) {
  // Only marks the table as hidden; the refresh object itself is kept until the destructor
  // releases it.
  if (refresh) refresh->setShown(false);
}

// The first call makes the mirror and later calls return the same one, so a filter and a column in
// one pane do not each load the list. With no session, or for ALL_ROUTERS, the member stays null
// and orEmpty supplies the result, so callers need no check of their own.
IEnum* ZibTablePane::interfaceChoices() {
  Session* s = getSession();
  if (!interfaces && s && getDeviceId() != ALL_ROUTERS) interfaces = newZibInterfaceMirror(s->getMessenger(), getDeviceId());
  return orEmpty(interfaces);
}

ZibInterfacesPane::ZibInterfacesPane(Session* s, IBase* parent, uint32_t device)
    : ZibTablePane(s, parent, device, "Pallix Interface", tablePath(device, {20, 0}), 0x424, "Zib Interfaces") {
  addColumn(newStringColumn(OFFSET(ZibInterface, name)), "Name", 95, true, false);
  addColumn(named(OFFSET(ZibInterface, type), zibInterfaceTypeChoices), "Type", 95, true, false);
  addColumn(newUIntColumn(OFFSET(ZibInterface, mtu), 10), "MTU", 95, true, false);
  // Bit rates use the 64-bit column while the packet rates below use the plain unsigned one; each
  // factory has to suit the type of its member.
  addColumn(newBitrate64Column(OFFSET(ZibInterface, answTxB)), "Tx Bps", 60, true, false);
  addColumn(newBitrate64Column(OFFSET(ZibInterface, answRxB)), "Rx Bps", 60, true, false);
  addColumn(newUIntColumn(OFFSET(ZibInterface, answTxP), 10), "Tx Pps", 60, true, false);
  addColumn(newUIntColumn(OFFSET(ZibInterface, answRxP), 10), "Rx Pps", 60, true, false);
  refreshEvery(1000, true);
}

ZibIpsPane::ZibIpsPane(Session* s, IBase* parent, uint32_t device)
    : ZibTablePane(s, parent, device, "Pallix Ip", tablePath(device, {20, 1}), 0x42E, "Zib Ips") {
  // The filter tests the same member that the Interface column shows, and both take their names
  // from the same enum.
  addFieldFilter("Interface", OFFSET(ZibIp, configuredDevice), interfaceChoices(), false);
  addColumn(newNetworkAddressColumn(OFFSET(ZibIp, address), s), "Address", 100, true, false);
  // The prefix member goes through the address column, so it appears as an address and not as a
  // length.
  addColumn(newIpAddressColumn(OFFSET(ZibIp, prefix), s), "Network", 95, true, false);
  addColumn(newIpAddressColumn(OFFSET(ZibIp, broad), s), "Broadcast", 95, true, false);
  addColumn(newNamedNumberColumn(OFFSET(ZibIp, configuredDevice), interfaceChoices()), "Interface", 95, true, false);
  addAddressKey(OFFSET(ZibIp, address));
}

// Adds no columns, filter, address key or refresh; everything shown comes from the base panes.
ZibRoutesPane::ZibRoutesPane(Session* s, IBase* parent, uint32_t device)
    : ZibTablePane(s, parent, device, "Pallix Route", tablePath(device, {44, 21}), 0x4A8, "Zib Routes") {}

ZibArpsPane::ZibArpsPane(Session* s, IBase* parent, uint32_t device)
    : ZibTablePane(s, parent, device, "Pallix Arp", tablePath(device, {20, 8}), 0x4AE, "Zib Arps") {
  addFieldFilter("Interface", OFFSET(ZibArp, dev), interfaceChoices(), false);
  addColumn(newIpAddressColumn(OFFSET(ZibArp, ip), s), "IP", 95, true, false);
  addColumn(newMacManufacturerColumn(OFFSET(ZibArp, mac), s), "MAC", 100, true, false);
  addColumn(newNamedNumberColumn(OFFSET(ZibArp, dev), interfaceChoices()), "Interface", 80, true, false);
}

ZibPackagesPane::ZibPackagesPane(Session* s, IBase* parent, uint32_t device)
    : ZibTablePane(s, parent, device, "Pallix Package", tablePath(device, {24, 23}), 0x404, "Zib Packages") {
  addColumn(newStringColumn(OFFSET(ZibPackage, name)), "Name", 95, true, false);
  addColumn(newStringColumn(OFFSET(ZibPackage, version)), "Version", 50, true, false);
  addColumn(newDateColumn(OFFSET(ZibPackage, build), s), "Build Time", 120, true, false);
  addColumn(named(OFFSET(ZibPackage, scheduled), zibPackageScheduleChoices), "Scheduled", 180, true, false);
  // The buttons must exist before updateCommands sets their state. The explicit call gives them
  // the right state from the start, before any selection change.
  addPackageButtons();
  updateCommands();
}

void ZibPackagesPane::addPackageButtons() {
  if (ButtonBar* bar = getToolbar()) {
    bar->addSeparator(ITEM_GAP);
    bar->addItem(ITEM_ENABLE, "Enable", nullptr, nullptr, string());
    bar->addItem(ITEM_DISABLE, "Disable", nullptr, nullptr, string());
    bar->addItem(ITEM_UNINSTALL, "Uninstall", nullptr, nullptr, string());
    bar->addItem(ITEM_UNSCHEDULE, "Unschedule", nullptr, nullptr, string());
  }
  // The bindings are made even when there is no tool bar. The ids come from different enums, as
  // Enable and Disable are not declared in this class, and a braced list needs one element type,
  // hence the casts.
  for (int32_t id : {(int32_t)ITEM_ENABLE, (int32_t)ITEM_DISABLE, (int32_t)ITEM_UNINSTALL, (int32_t)ITEM_UNSCHEDULE})
    bindCommand(id, nullptr);
}

void ZibPackagesPane::updateCommands() {
  ButtonBar* bar = getToolbar();
  if (!bar) return;
  // One selected package is enough to enable all four; the state of the package itself, such as
  // what is already scheduled, is not looked at.
  bool any = !selectedIds().empty();
  for (int32_t id : {(int32_t)ITEM_ENABLE, (int32_t)ITEM_DISABLE, (int32_t)ITEM_UNINSTALL, (int32_t)ITEM_UNSCHEDULE})
    bar->setItemEnabled(id, any);
}

void ZibPackagesPane::runCommand(int32_t id) {
  switch (id) {
    // Enable and Disable are caught here before the base sees them, so on packages they send
    // commands 4 and 3 to the router's package table. Ids not listed go on to the base.
    case ITEM_ENABLE: sendToSelected(CMD_ENABLE); return;
    case ITEM_DISABLE: sendToSelected(CMD_DISABLE); return;
    case ITEM_UNINSTALL: sendToSelected(CMD_UNINSTALL); return;
    case ITEM_UNSCHEDULE: sendToSelected(CMD_UNSCHEDULE); return;
    default: ZibTablePane::runCommand(id);
  }
}

// The result counts messages handed to the messenger, not successes: no reply is examined. Without
// a session, messenger or mirror it is 0 and nothing goes out.
uint32_t ZibPackagesPane::sendToSelected(uint32_t command) {
  Session* s = getSession();
  AMirror* mirror = getMirror();
  ZibMsng* messenger = s ? s->getMessenger() : nullptr;
  if (!messenger || !mirror) return 0;
  uint32_t sent = 0;
  for (uint32_t id : selectedIds()) {
    nv::message msg;
    msg.setU32(nv::SYS_CMD, command);
    // The mirror's own path is the address, for router 2000 [103, 78, 2000, 24, 23], so the
    // commands go to the table the rows came from.
    msg.setU32Array(nv::SYS_TO, mirror->getPath());
    msg.setU32(nv::STD_ID, id);
    // The callback is empty, and the Ptr lets go of the returned request at the end of each pass.
    Ptr<PendingRequest> none(messenger->send(msg, PendingRequest::Callback(), 0));
    ++sent;
  }
  return sent;
}

// The one table here whose path has a single element after the router: [103, 78, router, 72].
ZibFilesPane::ZibFilesPane(Session* s, IBase* parent, uint32_t device)
    : ZibTablePane(s, parent, device, "Pallix File", tablePath(device, {72}), 0x408, "Zib Files") {
  addColumn(newStringColumn(OFFSET(ZibFile, name)), "Name", 95, true, false);
  addColumn(named(OFFSET(ZibFile, type), zibFileTypeChoices), "Type", 60, true, false);
  addColumn(bytes32(OFFSET(ZibFile, size)), "Size", 60, true, false);
  addColumn(newDateColumn(OFFSET(ZibFile, time), s), "Creation Time", 120, true, false);
}

ZibNeighborsPane::ZibNeighborsPane(Session* s, IBase* parent, uint32_t device)
    : ZibTablePane(s, parent, device, "Pallix Neighbor", tablePath(device, {10, 1}), 0x404, "Zib Neighbors") {
  addFieldFilter("Interface", OFFSET(ZibNeighbor, dev), interfaceChoices(), false);
  addColumn(newNamedNumberColumn(OFFSET(ZibNeighbor, dev), interfaceChoices()), "Interface", 70, true, false);
  addColumn(newIpAddressColumn(OFFSET(ZibNeighbor, ip), s), "IP", 100, true, false);
  addColumn(newMacManufacturerColumn(OFFSET(ZibNeighbor, mac), s), "MAC", 105, true, false);
  addColumn(newStringColumn(OFFSET(ZibNeighbor, identity)), "Identity", 60, true, false);
  addColumn(newStringColumn(OFFSET(ZibNeighbor, version)), "Version", 60, true, false);
  addAddressKey(OFFSET(ZibNeighbor, ip));
}

ZibRegistrationsPane::ZibRegistrationsPane(Session* s, IBase* parent, uint32_t device)
    : ZibTablePane(s, parent, device, "Pallix Wireless Registration", tablePath(device, {88, 1}), 0x404,
                   "Zib Registrations") {
  typedef ZibWirelessRegistration R;
  // Rows of several routers need their router named, while interface names exist only for a single
  // one: interfaceChoices makes no mirror for ALL_ROUTERS. The Device column therefore takes the
  // place of Interface.
  if (device == ALL_ROUTERS) {
    addColumn(newDeviceRefColumn(OFFSET(R, deviceID), s), "Device", 60, true, false);
    addDeviceKey(OFFSET(R, deviceID));
  } else {
    addColumn(newNamedNumberColumn(OFFSET(R, iface), interfaceChoices()), "Interface", 70, true, false);
  }
  addColumn(newStringColumn(OFFSET(R, radioName)), "Radio Name", 60, true, false);
  addColumn(newMacManufacturerColumn(OFFSET(R, addr), s), "MAC", 105, true, false);
  addColumn(newYesNoColumn(OFFSET(R, ap)), "AP", 30, true, false);
  addColumn(newYesNoColumn(OFFSET(R, wds)), "WDS", 30, true, false);
  addColumn(newPairCell(newStringColumn(OFFSET(R, txRate)), newStringColumn(OFFSET(R, rxRate)), string("/")), "Tx/Rx Rate",
            65, true, false);
  // The member named plain signal is the receive half of the pair; the transmit half comes first,
  // as in the heading.
  addColumn(newPairCell(newIntColumn(OFFSET(R, txSignal)), newIntColumn(OFFSET(R, signal)), string("/")), "Tx/Rx Signal",
            65, true, false);
  addColumn(newStringColumn(OFFSET(R, comment)), "Comment", 100, true, false);
  addColumn(newIpAddressColumn(OFFSET(R, lastIP), s), "Last IP", 100, true, false);
  addAddressKey(OFFSET(R, lastIP));
  refreshEvery(10000, false);
}

ZibSimpleQueuePane::ZibSimpleQueuePane(Session* s, IBase* parent, uint32_t device)
    : ZibTablePane(s, parent, device, "Pallix Simple Queue", tablePath(device, {20, 9}), 0x4AE, "Zib Simple Queue") {
  typedef ZibSimpleQueue Q;
  // Same choice as for the registrations: router names for the combined list, interface names for
  // one router.
  if (device == ALL_ROUTERS) {
    addColumn(newDeviceRefColumn(OFFSET(Q, deviceID), s), "Device", 60, true, false);
    addDeviceKey(OFFSET(Q, deviceID));
  } else {
    addColumn(newNamedNumberColumn(OFFSET(Q, dev), interfaceChoices()), "Interface", 70, true, false);
  }
  addColumn(newStringColumn(OFFSET(Q, name)), "Name", 60, true, false);
  addColumn(newStringColumn(OFFSET(Q, comment)), "Comment", 100, true, false);
  addColumn(newTextListColumn(OFFSET(Q, flows)), "Packet Marks", 100, false, false);
  addColumn(named(OFFSET(Q, direction), zibQueueDirectionChoices), "Direction", 100, false, false);
  addColumn(newUIntColumn(OFFSET(Q, priority), 10), "Priority", 100, false, false);
  addColumn(newNetworkColumn(OFFSET(Q, dst)), "Destination", 100, true, false);
  addColumn(newIpListColumn(OFFSET(Q, srcs), s), "Target", 100, true, false);
  // From here on the Rx headings read the members ending in Out and the Tx headings those ending
  // in In, for limits, bytes, packets and rates alike. Keep the crossing the same in every pair,
  // or columns of one direction would disagree with each other.
  addColumn(newBitrateColumn(OFFSET(Q, limitOut)), "Rx Limit", 80, false, false);
  addColumn(newBitrateColumn(OFFSET(Q, limitOutMax)), "Rx Limit Max", 80, true, false);
  addColumn(newBitrateColumn(OFFSET(Q, limitIn)), "Tx Limit", 80, false, false);
  addColumn(newBitrateColumn(OFFSET(Q, limitInMax)), "Tx Limit Max", 80, true, false);
  addColumn(newBitrateColumn(OFFSET(Q, limitTotal)), "Total Limit", 80, false, false);
  addColumn(newBitrateColumn(OFFSET(Q, limitTotalMax)), "Total Limit Max", 80, false, false);
  // Byte counters are 64-bit and use bytes64, whereas the packet counters below are plain unsigned
  // columns.
  addColumn(bytes64(OFFSET(Q, bytesOut)), "Rx Bytes", 60, true, false);
  addColumn(bytes64(OFFSET(Q, bytesIn)), "Tx Bytes", 60, true, false);
  addColumn(bytes64(OFFSET(Q, bytesTotal)), "Total Bytes", 60, false, false);
  addColumn(newUIntColumn(OFFSET(Q, packetsOut), 10), "Rx Packets", 80, true, false);
  addColumn(newUIntColumn(OFFSET(Q, packetsIn), 10), "Tx Packets", 80, true, false);
  addColumn(newUIntColumn(OFFSET(Q, packetsTotal), 10), "Total Packets", 80, false, false);
  addColumn(newBitrateColumn(OFFSET(Q, bpsOut)), "Rx Avg. Rate", 80, true, false);
  addColumn(newBitrateColumn(OFFSET(Q, bpsIn)), "Tx Avg. Rate", 80, true, false);
  addColumn(newBitrateColumn(OFFSET(Q, bpsTotal)), "Total Avg. Rate", 80, false, false);
  addColumn(newBitrateColumn(OFFSET(Q, ppsOut)), "Rx Avg. Packet Rate", 80, false, false);
  addColumn(newBitrateColumn(OFFSET(Q, ppsIn)), "Tx Avg. Packet Rate", 80, false, false);
  addColumn(newBitrateColumn(OFFSET(Q, ppsTotal)), "Total Avg. Packet Rate", 80, false, false);
  addAddressKey(OFFSET(Q, dst));
  refreshEvery(10000, false);
}

ZibDhcpLeasesPane::ZibDhcpLeasesPane(Session* s, IBase* parent, uint32_t device)
    : ZibTablePane(s, parent, device, "Pallix Dhcp Lease", tablePath(device, {23, 1}), 0x4A8, "Zib Dhcp Leases") {
  typedef ZibDhcpLease L;
  addColumn(newStringColumn(OFFSET(L, comment)), "Comment", 95, true, false);
  addColumn(newMacManufacturerColumn(OFFSET(L, hwaddr), s), "MAC Address", 95, true, false);
  addColumn(newIpAddressColumn(OFFSET(L, ip), s), "Address", 95, true, false);
  addColumn(named(OFFSET(L, state), zibLeaseStateChoices), "Status", 95, true, false);
  addColumn(newIpAddressColumn(OFFSET(L, activeIp), s), "Active Address", 95, true, false);
  addColumn(newMacManufacturerColumn(OFFSET(L, activeHwaddr), s), "Active MAC Address", 95, true, false);
  addColumn(newStringColumn(OFFSET(L, activeHostName)), "Active Host Name", 95, true, false);
  // A lease carries two addresses, its own and the active one, and each is registered as a key,
  // matching the two address columns.
  addAddressKey(OFFSET(L, ip));
  addAddressKey(OFFSET(L, activeIp));
}
