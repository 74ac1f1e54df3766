// The read-only windows of the SNMP rows.
#include "client/windows/snmp/snmp_row_windows.h"
#include "base/format.h"
#include "client/panes/rows/snmp_value_tables.h"
#include "client/session/session.h"
#include "client/tools/device_address_field.h"
#include "client/widgets/session_view_factories.h"
#include "gui/form.h"
#include "gui/view_factories.h"
#include "model/address_convertors.h"
#include "model/collection.h"
#include "model/number_convertors.h"
#include "model/snmp/snmp_types.h"
#include "model/template.h"
#include "model/types/connection_lookups.h"

namespace {

// Plain decimal over the whole range of a uint32_t. Each call makes a new convertor, which addPair
// then holds.
IConvertor* number() { return newIntegerConvertor(10, 0, 0xFFFFFFFFu, 0); }

}  // namespace

// A pair row takes the object and two member offsets instead of two addresses. The class named
// here must be the type of the window's working copy, or the row reads the wrong bytes.
#define OFFSET(Class, member) ZELK_FIELD_OFFSET(Class, member)

// Looks up the interfaces once, by the row's agent and address, before the derived constructor's
// body adds its rows. If the working copy is null or not an SnmpObject, the collection stays null,
// and the code that uses it passes it through orEmpty.
SnmpRowWindow::SnmpRowWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects, bool tabbed)
    : ObjectWindow(parent, session, mirror, objects, tabbed, false, false, false) {
  SnmpObject* row = dynamic_cast<SnmpObject*>(getWorkingCopy());
  if (row) interfaces = snmpInterfaceChoicesAt(session, row->agentID, row->addr);
}

// Closes here and not only in the base class: the interfaces are a member of this class and are
// destroyed before the base destructor runs.
SnmpRowWindow::~SnmpRowWindow() { close(); }

// Needs a working copy and a form. The server's configuration is passed as the clock only while
// the session's status is 2; with another status, or without a session, the row gets a null clock.
void SnmpRowWindow::addUpdatedBefore() {
  Session* s = getSession();
  SnmpObject* row = static_cast<SnmpObject*>(getWorkingCopy());
  IServerConfig* clock = s && s->getStatus() == 2 ? s->getConfig() : nullptr;
  getForm()->addView(newAgeInfoView("Updated Before", &row->updateTime, clock));
}

// Binds the row to the index itself; the name is found through the collection the constructor
// looked up. The pointer must lie in the working copy, which lives with the window.
void SnmpRowWindow::addInterface(const string& caption, uint32_t* index) {
  getForm()->addView(newNamedNumberInfoView(caption, index, orEmpty(interfaces)));
}

// The same convertor formats both members, so both must have the type it reads. Callers pass the
// sent member first: with 12 packets sent and 7 received, the row shows 12, the " rx:" mark, then
// 7.
void SnmpRowWindow::addPair(const string& caption, uint32_t first, uint32_t second, IConvertor* convertor) {
  // The convertor is handed over twice below; this reference keeps it alive until the call is
  // over.
  Ptr<IConvertor> hold(convertor);
  getForm()->addView(newPairInfoView(caption, getWorkingCopy(), first, convertor, second, convertor, " rx:"));
}

// The rows appear in the order in which they are added here. The base constructor has already
// looked up the interfaces, which addInterface needs.
SnmpRegistrationTableEntryWindow::SnmpRegistrationTableEntryWindow(IWindow* parent, Session* s, AMirror* m,
                                                                   ObjectArray* o)
    : SnmpRowWindow(parent, s, m, o, false) {
  typedef SnmpRegistrationTableEntry Row;
  Row* row = static_cast<Row*>(getWorkingCopy());
  Form* form = getForm();
  addUpdatedBefore();
  form->addView(newMacInfoView("MAC", &row->mac));
  addInterface("Interface", &row->iface);
  // Reads the stored bits as a signed number: 0xFFFFFFC4 shows as -60 and not as 4294967236.
  form->addView(newSignedInfoView("Signal Strength", reinterpret_cast<int32_t*>(&row->strength)));
  addPair("Bytes tx", OFFSET(Row, txBytes), OFFSET(Row, rxBytes), newBytesConvertor());
  addPair("Packets tx", OFFSET(Row, txPackets), OFFSET(Row, rxPackets), number());
  addPair("Rate tx", OFFSET(Row, txRate), OFFSET(Row, rxRate), newBitrateConvertor());
  form->load();
}

// Has the same rows as the registration table window, but for another class. The offsets must come
// from this class's own Row, so a change to one window does not reach the other.
SnmpWifiRegistrationTableEntryWindow::SnmpWifiRegistrationTableEntryWindow(IWindow* parent, Session* s, AMirror* m,
                                                                           ObjectArray* o)
    : SnmpRowWindow(parent, s, m, o, false) {
  typedef SnmpWifiRegistrationTableEntry Row;
  Row* row = static_cast<Row*>(getWorkingCopy());
  Form* form = getForm();
  addUpdatedBefore();
  form->addView(newMacInfoView("MAC", &row->mac));
  addInterface("Interface", &row->iface);
  form->addView(newSignedInfoView("Signal Strength", reinterpret_cast<int32_t*>(&row->strength)));
  addPair("Bytes tx", OFFSET(Row, txBytes), OFFSET(Row, rxBytes), newBytesConvertor());
  addPair("Packets tx", OFFSET(Row, txPackets), OFFSET(Row, rxPackets), number());
  addPair("Rate tx", OFFSET(Row, txRate), OFFSET(Row, rxRate), newBitrateConvertor());
  form->load();
}

// Here the interface index is the member idx, and the traffic is shown as rates only, without byte
// or packet counts.
SnmpWirelessStationWindow::SnmpWirelessStationWindow(IWindow* parent, Session* s, AMirror* m, ObjectArray* o)
    : SnmpRowWindow(parent, s, m, o, false) {
  typedef SnmpWirelessStation Row;
  Row* row = static_cast<Row*>(getWorkingCopy());
  Form* form = getForm();
  addUpdatedBefore();
  addInterface("Interface", &row->idx);
  addPair("Rate tx", OFFSET(Row, txRate), OFFSET(Row, rxRate), newBitrateConvertor());
  form->addView(newSignedInfoView("Signal Strength", reinterpret_cast<int32_t*>(&row->strength)));
  form->addView(newTextInfoView("SSID", &row->ssid));
  form->addView(newMacInfoView("BSSID", &row->bssid));
  // A number in this type, while the wifi station below keeps its frequency as text; the two need
  // different views.
  form->addView(newNumberInfoView("Frequency", &row->freq, 10));
  form->load();
}

// The one row window here without "Updated Before"; it starts with the interface.
SnmpWifiStationWindow::SnmpWifiStationWindow(IWindow* parent, Session* s, AMirror* m, ObjectArray* o)
    : SnmpRowWindow(parent, s, m, o, false) {
  SnmpWifiStation* row = static_cast<SnmpWifiStation*>(getWorkingCopy());
  Form* form = getForm();
  addInterface("Interface", &row->idx);
  form->addView(newTextInfoView("Name", &row->stationName));
  form->addView(newTextInfoView("SSID", &row->ssid));
  form->addView(newTextInfoView("Frequency", &row->freq));
  form->load();
}

// Size and used space are shown as stored, not multiplied by the allocation units: with units of
// 4096 and a size of 1000 the rows show 4096 and 1000, not 4096000.
SnmpStorageWindow::SnmpStorageWindow(IWindow* parent, Session* s, AMirror* m, ObjectArray* o)
    : SnmpRowWindow(parent, s, m, o, false) {
  SnmpStorage* row = static_cast<SnmpStorage*>(getWorkingCopy());
  Form* form = getForm();
  addUpdatedBefore();
  form->addView(newNumberInfoView("Index", &row->idx, 10));
  form->addView(newOidInfoView("Type", &row->type, s));
  form->addView(newTextInfoView("Description", &row->name));
  form->addView(newNumberInfoView("Allocation Units", &row->allocationUnits, 10));
  form->addView(newNumberInfoView("Size", &row->size, 10));
  form->addView(newNumberInfoView("Used", &row->used, 10));
  form->addView(newNumberInfoView("Allocation Failures", &row->allocationFailures, 10));
  form->load();
}

SnmpQueueWindow::SnmpQueueWindow(IWindow* parent, Session* s, AMirror* m, ObjectArray* o)
    : SnmpRowWindow(parent, s, m, o, false) {
  typedef SnmpQueue Row;
  Row* row = static_cast<Row*>(getWorkingCopy());
  Form* form = getForm();
  addUpdatedBefore();
  form->addView(newNetworkInfoView("Target Address", &row->src));
  form->addView(newNetworkInfoView("Destination", &row->dst));
  // The index 0 stands for every interface.
  Ptr<IEnum> names(withExtraEntry(orEmpty(interfaces), 0, "all"));
  // Does not go through addInterface, which looks only among the interfaces and so has no entry
  // for index 0.
  form->addView(newNamedNumberInfoView("Interface", &row->iface, names));
  // This type names its counters out and in; out is the sent side and goes first, as the caption
  // says.
  addPair("Bytes tx", OFFSET(Row, bytesOut), OFFSET(Row, bytesIn), newBytesConvertor());
  addPair("Packets tx", OFFSET(Row, packetsOut), OFFSET(Row, packetsIn), number());
  form->load();
}

// The next hop and the info row also take the session, unlike the plain number rows.
SnmpRouteWindow::SnmpRouteWindow(IWindow* parent, Session* s, AMirror* m, ObjectArray* o)
    : SnmpRowWindow(parent, s, m, o, false) {
  SnmpRoute* row = static_cast<SnmpRoute*>(getWorkingCopy());
  Form* form = getForm();
  addUpdatedBefore();
  form->addView(newNetworkInfoView("Destination", &row->dest));
  form->addView(newDeviceAddressInfoField("Next Hop", &row->nextHop, s));
  addInterface("Interface", &row->ifIndex);
  form->addView(newNamedNumberInfoView("Type", &row->type, getArrayEnum(routeTypeChoices)));
  form->addView(newNumberInfoView("Proto", &row->proto, 10));
  form->addView(newNumberInfoView("Age", &row->age, 10));
  // Gathers the five separate members so that one loop can add them; index 0 gives "Metric 1" and
  // index 4 gives "Metric 5". The bound of the loop must match the length of this array.
  uint32_t* metrics[] = {&row->metric1, &row->metric2, &row->metric3, &row->metric4, &row->metric5};
  for (uint32_t i = 0; i < 5; ++i) form->addView(newNumberInfoView("Metric " + decimalText(i + 1), metrics[i], 10));
  form->addView(newOidInfoView("Info", &row->info, s));
  form->load();
}

// The only row window that passes true for tabbed. Rows go to the page added last, so the order of
// the addTabPage calls and the rows decides what stands where.
SnmpInterfaceWindow::SnmpInterfaceWindow(IWindow* parent, Session* s, AMirror* m, ObjectArray* o)
    : SnmpRowWindow(parent, s, m, o, true) {
  typedef SnmpInterface Row;
  Row* row = static_cast<Row*>(getWorkingCopy());
  Form* form = getForm();
  form->addTabPage("General", 1);
  addUpdatedBefore();
  form->addView(newTextInfoView("Name", &row->name));
  form->addView(newNumberInfoView("Index", &row->ifIndex, 10));
  form->addView(newNamedNumberInfoView("Type", &row->type, getArrayEnum(interfaceTypeChoices)));
  form->addView(newNumberInfoView("MTU", &row->mtu, 10));
  // Needs the 64-bit view; the number rows around it are made for 32-bit members.
  form->addView(newU64InfoView("Speed", &row->speed));
  form->addView(newMacInfoView("Phys Address", &row->physAddress));
  form->addView(newNamedNumberInfoView("Admin Status", &row->adminStatus, getArrayEnum(interfaceStatusChoices)));
  form->addView(newNamedNumberInfoView("Oper Status", &row->operStatus, getArrayEnum(interfaceStatusChoices)));
  form->addView(newTimeticksInfoView("Last Change", &row->lastChange));
  form->addView(newOidInfoView("Media Oid", &row->mediaOid, s));

  form->addTabPage("Stats", 1);
  // The out member is passed first in each pair of this page and the next, since the captions name
  // the sent side.
  addPair("Octets tx", OFFSET(Row, outOctets), OFFSET(Row, inOctets), newBytesConvertor());
  addPair("Unicast Packets tx", OFFSET(Row, outUnicastPackets), OFFSET(Row, inUnicastPackets), number());
  addPair("Non Unicast Packets tx", OFFSET(Row, outNonUnicastPackets), OFFSET(Row, inNonUnicastPackets), number());
  addPair("Discards tx", OFFSET(Row, outDiscards), OFFSET(Row, inDiscards), number());
  addPair("Errors tx", OFFSET(Row, outErrors), OFFSET(Row, inErrors), number());
  form->addView(newNumberInfoView("Rx Unknown Protos", &row->inUnknownProtos, 10));
  form->addView(newNumberInfoView("Tx Queue Len", &row->outQueueLen, 10));

  form->addTabPage("Rates", 1);
  // Uses the 64-bit bitrate convertor, unlike the rates of the other row windows. Convertors read
  // members through an untyped pointer, so the compiler does not notice one of the wrong width.
  addPair("Rate tx", OFFSET(Row, outOctetsRate), OFFSET(Row, inOctetsRate), newBitrate64Convertor());
  addPair("Unicast Packets tx", OFFSET(Row, outUnicastPacketsRate), OFFSET(Row, inUnicastPacketsRate), number());
  addPair("Non Unicast Packets tx", OFFSET(Row, outNonUnicastPacketsRate), OFFSET(Row, inNonUnicastPacketsRate),
          number());
  addPair("Discards tx", OFFSET(Row, outDiscardsRate), OFFSET(Row, inDiscardsRate), number());
  addPair("Errors tx", OFFSET(Row, outErrorsRate), OFFSET(Row, inErrorsRate), number());
  // The unknown protocols have only a received side, so they get a single row and no pair.
  form->addView(newNumberInfoView("Rx Unknown Protos", &row->inUnknownProtosRate, 10));
  form->load();
}

// Defines the factory the header declares for a window class: the name is "new" followed by the
// class name, so SnmpQueueWindow gives newSnmpQueueWindow.
#define ZELK_SNMP_ROW_FACTORY(Name)                                                                \
  ObjectWindow* new##Name(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) { \
    return new Name(parent, session, mirror, objects);                                             \
  }
// A window class added to the header's list needs a line here too, or its factory is declared but
// not defined and linking fails where it is used.
ZELK_SNMP_ROW_FACTORY(SnmpRegistrationTableEntryWindow)
ZELK_SNMP_ROW_FACTORY(SnmpWifiRegistrationTableEntryWindow)
ZELK_SNMP_ROW_FACTORY(SnmpWirelessStationWindow)
ZELK_SNMP_ROW_FACTORY(SnmpWifiStationWindow)
ZELK_SNMP_ROW_FACTORY(SnmpStorageWindow)
ZELK_SNMP_ROW_FACTORY(SnmpQueueWindow)
ZELK_SNMP_ROW_FACTORY(SnmpRouteWindow)
ZELK_SNMP_ROW_FACTORY(SnmpInterfaceWindow)
