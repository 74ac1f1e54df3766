// The property windows of the router rows.
#include "client/windows/routers/router_row_windows.h"
#include "base/member_listener.h"
#include "client/tools/device_address_field.h"
#include "client/tools/tool_launcher.h"
#include "client/widgets/enum_menu.h"
#include "gui/buttonbar.h"
#include "gui/menu.h"
#include "model/types/connection_lookups.h"
#include "model/types/device.h"
#include "client/panes/routers/core/router_value_tables.h"
#include "client/session/session.h"
#include "client/windows/object_window_opener.h"
#include "client/windows/routers/signal_strengths_view.h"
#include "common/mirror.h"
#include "common/typed_mirrors.h"
#include "gui/form.h"
#include "gui/view_factories.h"
#include "model/address_convertors.h"
#include "model/collection.h"
#include "model/enum.h"
#include "model/number_convertors.h"
#include "model/router/zib_types.h"
#include "model/text_convertors.h"
#include "model/valuetype.h"

// Builds the property windows for the rows of a router's tables, each a form whose views are bound
// straight to fields of the window's working copy. The base constructor works out the router
// first, because the derived constructors that follow may ask for that router's interfaces while
// they add their views. A window's form is loaded once all its views are in. The neighbour window
// alone adds a button of its own, which leads from press to popup menu to chosen tool. The
// factories at the end are registered under type names, so that the opener can make the window
// that fits a row.
#define OFFSET(Class, member) ZELK_FIELD_OFFSET(Class, member)

namespace {

// All bits set, the value the header calls -1. interfaceChoices() tests for it before making a
// mirror, so a window without a router never asks for the interfaces of router 4294967295.
const uint32_t NO_ROUTER = 0xFFFFFFFFu;

// Makes a new convertor at each call and keeps no hold on it, so the caller must take it into a
// Ptr. The range is that of an unsigned 32-bit counter.
IConvertor* number() { return newIntegerConvertor(10, 0, 0xFFFFFFFFu, 0); }

// Shared body of the factories below. It passes just the four common arguments, so a window class
// whose constructor needs more cannot be made through it.
template <class W>
ObjectWindow* make(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  return new W(parent, session, mirror, objects);
}

}  // namespace

// The path wins over the row: with [103, 78, 12, 5] the router is 12 whatever the row holds. A
// shorter path, another start such as [103, 79], or no mirror at all falls back to the working
// copy's deviceID. If that copy is no ZibObject, routerId stays NO_ROUTER.
ZibRowWindow::ZibRowWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects, bool tabbed)
    : ObjectWindow(parent, session, mirror, objects, tabbed, false, false, false), routerId(NO_ROUTER) {
  const vector<uint32_t>* path = mirror ? &mirror->getPath() : nullptr;
  // The size is tested before the elements, since the path may hold fewer than the three read
  // here.
  if (path && path->size() >= 3 && (*path)[0] == 103 && (*path)[1] == 78) {
    routerId = (*path)[2];
  } else if (ZibObject* row = dynamic_cast<ZibObject*>(getWorkingCopy())) {
    routerId = row->deviceID;
  }
}

// Closes the window while the interface mirror is still held, because views of the form may have
// it as their list of choices. Derived destructors have run by this point, so close() can no
// longer reach their members or overrides.
ZibRowWindow::~ZibRowWindow() {
  close();
  interfaces = nullptr;
}

// Makes the mirror on first use and keeps it, so later calls share one list. The caller does not
// own the result, which lives as long as the window holds it. Without a session or a known router
// the choices are an empty list.
IEnum* ZibRowWindow::interfaceChoices() {
  Session* s = getSession();
  if (!interfaces && s && routerId != NO_ROUTER) interfaces = newZibInterfaceMirror(s->getMessenger(), routerId);
  return orEmpty(interfaces);
}

// The cast of the working copy is unchecked, so the objects must be of the type this window's
// factory is registered for. The same holds for the other windows here.
ZibInterfaceWindow::ZibInterfaceWindow(IWindow* parent, Session* s, AMirror* m, ObjectArray* o)
    : ZibRowWindow(parent, s, m, o, false) {
  ZibInterface* row = static_cast<ZibInterface*>(getWorkingCopy());
  Form* form = getForm();
  form->addView(newTextView("Name", &row->name, 0, NO_LIMIT));
  form->addView(newNamedNumberInfoView("Type", &row->type, getArrayEnum(zibInterfaceTypeChoices)));
  form->addView(newNumberView("MTU", &row->mtu, 10, 64, 65535));
  form->load();
}

// The dynamic flag is read once, here, and decides which kind of views the form gets. Nothing in
// this class swaps them if the flag changes while the window is open.
ZibIpWindow::ZibIpWindow(IWindow* parent, Session* s, AMirror* m, ObjectArray* o) : ZibRowWindow(parent, s, m, o, false) {
  ZibIp* row = static_cast<ZibIp*>(getWorkingCopy());
  Form* form = getForm();
  if (row->dynamic) {
    form->addView(newNetworkInfoView("Address", &row->address));
    form->addView(newIpInfoView("Network", &row->prefix));
    form->addView(newIpInfoView("Broadcast", &row->broad));
    // The read-only row needs the interface list too, to show a name for the number in
    // configuredDevice.
    form->addView(newNamedNumberInfoView("Interface", &row->configuredDevice, interfaceChoices()));
  } else {
    form->addView(newNetworkView("Address", &row->address, false, false));
    form->addView(newCheckedAddressView("Network", &row->prefix, false));
    form->addView(newCheckedAddressView("Broadcast", &row->broad, false));
    form->addView(newChoiceView("Interface", &row->configuredDevice, interfaceChoices(), true));
  }
  form->load();
}

// Splits on the entry's own dynamic flag as ZibIpWindow does. Both variants of the IP row take the
// session, which the address field's tools and device actions work through.
ZibArpWindow::ZibArpWindow(IWindow* parent, Session* s, AMirror* m, ObjectArray* o)
    : ZibRowWindow(parent, s, m, o, false) {
  ZibArp* row = static_cast<ZibArp*>(getWorkingCopy());
  Form* form = getForm();
  if (row->dynamic) {
    form->addView(newDeviceAddressInfoField("IP", &row->ip, s));
    form->addView(newMacAddressInfoView("MAC", &row->mac));
    form->addView(newNamedNumberInfoView("Interface", &row->dev, interfaceChoices()));
  } else {
    form->addView(newDeviceAddressField("IP", &row->ip, s, false));
    form->addView(newMacView("MAC", &row->mac));
    form->addView(newChoiceView("Interface", &row->dev, interfaceChoices(), true));
  }
  form->load();
}

ZibFileWindow::ZibFileWindow(IWindow* parent, Session* s, AMirror* m, ObjectArray* o)
    : ZibRowWindow(parent, s, m, o, false) {
  ZibFile* row = static_cast<ZibFile*>(getWorkingCopy());
  Form* form = getForm();
  // The configuration is handed on only in session status 2; in another status, or with no
  // session, the date view gets null.
  IServerConfig* config = s && s->getStatus() == 2 ? s->getConfig() : nullptr;
  form->addView(newTextInfoView("Name", &row->name));
  form->addView(newNamedNumberInfoView("Type", &row->type, getArrayEnum(zibFileTypeChoices)));
  form->addView(newNumberInfoView("Size", &row->size, 10), string("b"));
  form->addView(newDateInfoView("Creation Time", &row->time, config));
  form->load();
}

ZibNeighborWindow::ZibNeighborWindow(IWindow* parent, Session* s, AMirror* m, ObjectArray* o)
    : ZibRowWindow(parent, s, m, o, false) {
  ZibNeighbor* row = static_cast<ZibNeighbor*>(getWorkingCopy());
  Form* form = getForm();
  form->addView(newIpInfoView("IP", &row->ip));
  form->addView(newMacAddressInfoView("MAC", &row->mac));
  form->addView(newTextInfoView("Identity", &row->identity));
  form->addView(newTextInfoView("Version", &row->version));
  form->addView(newTextInfoView("Platform", &row->platform));
  form->addView(newNamedNumberInfoView("Interface", &row->dev, interfaceChoices()));
  form->load();
  // The form is already complete here, so a window without a button bar still shows the neighbour
  // and merely lacks the tools.
  if (ButtonBar* bar = getButtons()) {
    bar->addSeparator(BUTTON_TOOLS_GAP);
    bar->addItem(BUTTON_TOOLS, "Tools", nullptr, nullptr, string());
    bar->setItemArrow(BUTTON_TOOLS, true);
    toolsPressed = subscribe(bar->getItemEvents(BUTTON_TOOLS), makeMemberListener(this, &ZibNeighborWindow::onToolsButton));
  }
}

// Drops the press subscription first, so that no new popup can start, then the popup, then the
// menu it shows. The base destructor closes the window after this.
ZibNeighborWindow::~ZibNeighborWindow() {
  toolsPressed = nullptr;
  toolsPopup = nullptr;
  toolsMenu = nullptr;
}

// Asks for the tools at each press, so the menu follows the current list. toolsMenu has to be set
// before the popup is shown, because onToolChoice() checks the choice against it.
void ZibNeighborWindow::onToolsButton(IEvent* event) {
  ButtonBarEvent* press = dynamic_cast<ButtonBarEvent*>(event);
  Session* s = getSession();
  if (!press || !s) return;
  Ptr<IEnum> offered(toolsForDevice(s, nullptr));
  toolsMenu = createEnumMenu(orEmpty(offered));
  if (!toolsMenu) return;
  Point at = press->getPoint();
  toolsPopup = showPopupMenu(toolsMenu, makeMemberListener(this, &ZibNeighborWindow::onToolChoice), &at, 0);
}

// Acts only on a choice that belongs to the menu now held: an item id of 0, or a command which
// that menu does not have, is ignored. The item id is the tool's id.
void ZibNeighborWindow::onToolChoice(IEvent* event) {
  MenuChoiceEvent* choice = dynamic_cast<MenuChoiceEvent*>(event);
  Ptr<IMenu> menu(toolsMenu);
  if (!choice || !choice->itemId() || !menu || !menu->hasCommand(choice->commandId())) return;
  // Running a tool may lead to the window being released; this reference keeps the object alive
  // until the call has returned.
  Ptr<ZibNeighborWindow> self(this);
  runChosenTool((uint32_t)choice->itemId());
}

// Looks the id up in a freshly read list, so a tool that has gone since the menu was opened is
// refused. True means the tool was handed to runTool(), not that it succeeded.
bool ZibNeighborWindow::runChosenTool(uint32_t toolId) {
  Session* s = getSession();
  if (!s || isClosed()) return false;
  // Only a tool the drop-down offers: one bound to no device.
  Ptr<IEnum> offered(toolsForDevice(s, nullptr));
  bool known = false;
  // Passing null to next() gives the first entry and passing an entry gives the one after it. The
  // walk ends at the first match or at the end of the list.
  for (BaseObject* o = offered ? offered->next(nullptr) : nullptr; o && !known; o = offered->next(o))
    known = (uint32_t)o->getId() == toolId;
  if (!known) return false;
  ZibNeighbor* row = static_cast<ZibNeighbor*>(getWorkingCopy());
  // The address is taken from the working copy at the moment of the choice, not when the menu was
  // opened.
  Ptr<Device> device(deviceForAddress(s, row->ip));
  if (!device) return false;
  runTool(s, device, toolId);
  return true;
}

// Passes true for tabbed because the form is split into pages; a view goes to the page added last
// before it.
ZibSimpleQueueWindow::ZibSimpleQueueWindow(IWindow* parent, Session* s, AMirror* m, ObjectArray* o)
    : ZibRowWindow(parent, s, m, o, true) {
  ZibSimpleQueue* row = static_cast<ZibSimpleQueue*>(getWorkingCopy());
  Form* form = getForm();
  form->addTabPage("General", 1);
  form->addView(newTextView("Name", &row->name, 0, NO_LIMIT));
  form->addView(newTextView("Comment", &row->comment, 0, NO_LIMIT));
  // The addresses as the pane shows them; 0.0.0.0 (any) is a target the router may hold.
  form->addView(newU32MultiView("Target", &row->srcs, newIpAddressConvertor(true), 0, 30));
  // The bounds of these rows span the whole unsigned 32-bit range, so no limit that the field can
  // store is turned down.
  form->addView(newCheckedNumberView("Rx Limit Max", &row->limitOutMax, 10, 0, 0xFFFFFFFFu));
  form->addView(newCheckedNumberView("Tx Limit Max", &row->limitInMax, 10, 0, 0xFFFFFFFFu));
  form->addView(newCheckedNumberView("Total Limit Max", &row->limitTotalMax, 10, 0, 0xFFFFFFFFu));
  form->addView(newCheckedNumberView("Rx Limit", &row->limitOut, 10, 0, 0xFFFFFFFFu));
  form->addView(newCheckedNumberView("Tx Limit", &row->limitIn, 10, 0, 0xFFFFFFFFu));
  form->addView(newCheckedNumberView("Total Limit", &row->limitTotal, 10, 0, 0xFFFFFFFFu));
  form->addTabPage("Advanced", 1);
  // The marks are strings, so this list is given a string value type as well as a convertor for
  // its entries.
  form->addView(newEditMultiView("Packet Marks", &row->flows, newStringValueType(), newTextConvertor(0, NO_LIMIT), 0, 30));
  form->addView(newChoiceView("Direction", &row->direction, getArrayEnum(zibQueueDirectionChoices), false));
  form->addView(newNumberView("Priority", &row->priority, 10, 0, 0xFFFFFFFFu));
  form->addView(newNetworkView("Destination", &row->dst, true, false));
  form->load();
}

ZibWirelessRegistrationWindow::ZibWirelessRegistrationWindow(IWindow* parent, Session* s, AMirror* m, ObjectArray* o)
    : ZibRowWindow(parent, s, m, o, true) {
  typedef ZibWirelessRegistration R;
  R* row = static_cast<R*>(getWorkingCopy());
  Form* form = getForm();
  // The offsets below count from the start of R, so this must be the R pointer itself and not one
  // to a base class.
  void* object = row;
  // Adds a row of two values joined by "/", so 12 sent and 7 received read "12/7". The convertor
  // arrives without an owner and is passed twice; hold keeps it alive until the view has been
  // added.
  auto pair = [&](const char* caption, uint32_t first, uint32_t second, IConvertor* c) {
    Ptr<IConvertor> hold(c);
    form->addView(newPairInfoView(caption, object, first, c, second, c, "/"));
  };
  form->addTabPage("General", 1);
  form->addView(newTextInfoView("Radio Name", &row->radioName));
  form->addView(newTextInfoView("Comment", &row->comment));
  form->addView(newMacAddressInfoView("MAC Address", &row->addr));
  form->addView(newNamedNumberInfoView("Interface", &row->iface, interfaceChoices()));
  form->addView(newIntervalInfoView("Uptime", &row->uptime, 0));
  form->addView(newNumberInfoView("Ack. Timeout", &row->ackTimeout, 10), string("us"));
  form->addView(newTextInfoView("Pallix Version", &row->pallixVersion));
  form->addSeparator();
  form->addView(newNumberInfoView("AP Tx Limit", &row->rxLimit, 10));
  form->addView(newNumberInfoView("Client Tx Limit", &row->txLimit, 10));
  form->addSeparator();
  form->addView(newDeviceAddressInfoField("Last IP", &row->lastIP, s));
  form->addSeparator();
  form->addView(newInfoView("AP", &row->ap, newBoolConvertor("yes", "no"), 0, 1));
  form->addView(newInfoView("WDS", &row->wds, newBoolConvertor("yes", "no"), 0, 1));

  form->addTabPage("Signal", 1);
  // The scale is 1000, so a stored 2500 stands for 2.5 s.
  form->addView(newFixedPointInfoView("Last Activity", &row->lastActivity, 1000), string("s"));
  // The cast makes the view read the field's 32 bits as signed: 0xFFFFFFC4 is shown as -60. Read
  // as unsigned, it would be 4294967236.
  form->addView(newSignedInfoView("Signal Strength", reinterpret_cast<int32_t*>(&row->signal)), string("dBm"));
  form->addView(newSignedInfoView("Tx Signal Strength", reinterpret_cast<int32_t*>(&row->txSignal)), string("dBm"));
  form->addView(newSignedInfoView("Signal To Noise", reinterpret_cast<int32_t*>(&row->signalToNoise)), string("dB"));
  {
    // Written out instead of using pair(), which has no way to pass the "%" unit.
    Ptr<IConvertor> c(number());
    form->addView(newPairInfoView("Tx/Rx CCQ", object, OFFSET(R, txCCQ), c, OFFSET(R, rxCCQ), c, "/"), string("%"));
  }
  // The view keeps a pointer to the row's list rather than a copy, so the working copy must
  // outlive it.
  form->addView(new SignalStrengthsView("Signal Strengths", &row->signalStrengths), string());

  form->addTabPage("Streamlink", 1);
  form->addView(newNamedNumberInfoView("Framing Mode", &row->framingMode, getArrayEnum(zibFramingModeChoices)));
  form->addView(newNumberInfoView("Framing Limit", &row->framingLimit, 10));
  form->addView(newNumberInfoView("Framing Current Size", &row->frameSize, 10));
  form->addView(newInfoView("Streamlink", &row->streamlink, newBoolConvertor("yes", "no"), 0, 1));

  form->addTabPage("Statistics", 1);
  {
    // The two rates are held as text, so they need a text convertor where the counters below use
    // number().
    Ptr<IConvertor> t(newTextConvertor(0, -1));
    form->addView(newPairInfoView("Tx/Rx Rate", object, OFFSET(R, txRate), t, OFFSET(R, rxRate), t, "/"));
  }
  pair("Tx/Rx Packets", OFFSET(R, txPackets), OFFSET(R, rxPackets), number());
  pair("Tx/Rx Bytes", OFFSET(R, txBytes), OFFSET(R, rxBytes), number());
  form->addSeparator();
  pair("Tx/Rx Frames", OFFSET(R, txFrames), OFFSET(R, rxFrames), number());
  pair("Tx/Rx Frame Bytes", OFFSET(R, txFrameBytes), OFFSET(R, rxFrameBytes), number());
  form->addSeparator();
  pair("Tx/Rx Hw Frames", OFFSET(R, txHwFrames), OFFSET(R, rxHwFrames), number());
  pair("Tx/Rx Hw. Frame Bytes", OFFSET(R, txHwFrameBytes), OFFSET(R, rxHwFrameBytes), number());
  form->load();
}

// Defines the plain functions that the header declares, with the signature the opener's
// registration takes. A new window needs its declaration in the header, a line here and a line in
// registerRouterWindows().
#define ZELK_ZIB_FACTORY(Name) \
  ObjectWindow* new##Name(IWindow* parent, Session* s, AMirror* m, ObjectArray* o) { return make<Name>(parent, s, m, o); }
ZELK_ZIB_FACTORY(ZibInterfaceWindow)
ZELK_ZIB_FACTORY(ZibIpWindow)
ZELK_ZIB_FACTORY(ZibArpWindow)
ZELK_ZIB_FACTORY(ZibFileWindow)
ZELK_ZIB_FACTORY(ZibNeighborWindow)
ZELK_ZIB_FACTORY(ZibSimpleQueueWindow)
ZELK_ZIB_FACTORY(ZibWirelessRegistrationWindow)
#undef ZELK_ZIB_FACTORY

void registerRouterWindows() {
  // The string is the key the factory is found by, so it must match the type name of the rows
  // exactly.
  setObjectWindowFactory("Pallix Interface", &newZibInterfaceWindow);
  setObjectWindowFactory("Pallix Ip", &newZibIpWindow);
  setObjectWindowFactory("Pallix Arp", &newZibArpWindow);
  setObjectWindowFactory("Pallix File", &newZibFileWindow);
  setObjectWindowFactory("Pallix Neighbor", &newZibNeighborWindow);
  setObjectWindowFactory("Pallix Simple Queue", &newZibSimpleQueueWindow);
  setObjectWindowFactory("Pallix Wireless Registration", &newZibWirelessRegistrationWindow);
}
