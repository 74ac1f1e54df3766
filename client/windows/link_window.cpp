// The link's property window.
#include "client/windows/link_window.h"
#include "base/member_listener.h"
#include "base/none.h"
#include "client/charts/chart_frame.h"
#include "client/charts/series_binders.h"
#include "client/session/session.h"
#include "client/widgets/session_view_factories.h"
#include "client/windows/link_end_interfaces.h"
#include "common/typed_mirrors.h"
#include "gui/choiceviews.h"
#include "gui/form.h"
#include "gui/toplevel.h"
#include "gui/view_factories.h"
#include "gui/window.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/connection_lookups.h"
#include "model/types/device.h"
#include "model/types/netmap.h"

namespace {

// The two item kinds that endCondition can turn into devices; an element of another kind puts no
// condition on the choice.
const uint32_t ITEM_DEVICE = 0;
const uint32_t ITEM_SUBMAP = 2;

}  // namespace

// A null end, or an object that is not a map element, fails the cast and gives null, so
// deviceCondition can pass on the result of its lookup unchecked. The item's kind decides what
// itemID means: with itemID 7, a device item matches the device whose id is 7, while a submap item
// matches the devices whose netMapIDs contain 7.
ICondition* LinkWindow::endCondition(BaseObject* end) {
  NetworkMapElement* e = dynamic_cast<NetworkMapElement*>(end);
  if (!e) return nullptr;
  switch (e->itemType) {
    case ITEM_DEVICE: return fieldEquals(ZELK_FIELD_OFFSET(BaseObject, id), e->itemID);
    case ITEM_SUBMAP: return listContains(ZELK_FIELD_OFFSET(Device, netMapIDs), e->itemID);
    default: return nullptr;
  }
}

// Works from the link element to the two elements it joins and asks endCondition about each.
// Without a session, an element id, or the element itself it returns null, which offers every
// device.
ICondition* LinkWindow::deviceCondition(Session* session, uint32_t elementId) {
  AMirror* elements = session && elementId != NONE ? session->mirrorOf<NetworkMapElement>() : nullptr;
  NetworkMapElement* element = dynamic_cast<NetworkMapElement*>(elements ? elements->find(elementId) : nullptr);
  if (!element) return nullptr;
  // Not held here: a cached condition goes with its last holder, and the caller is the
  // first one.
  ICondition* from = endCondition(element->linkFrom == NONE ? nullptr : elements->find(element->linkFrom));
  ICondition* to = endCondition(element->linkTo == NONE ? nullptr : elements->find(element->linkTo));
  // With a device item 7 at one end and a submap 3 at the other, device 7 and all devices on map 3
  // are offered. If only one end gives a condition, that end alone limits the choice; if neither
  // does, the result is null.
  if (from && to) return orCondition(from, to);
  return from ? from : to;
}

LinkWindow::LinkWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects)
    : ObjectWindow(parent, session, mirror, objects, true, false, true, true),
      interfaces(new LinkEndInterfaces) {
  Link* link = static_cast<Link*>(getWorkingCopy());
  Form* form = getForm();
  // Leaving here keeps the view, chart and deviceChoices pointers null; the interface lists exist
  // already, so their getters still work.
  if (!form || !session) return;
  if (IWindow* w = getWindow())
    destroySubscription = subscribe(w->getDestroyEvent(), makeMemberListener(this, &LinkWindow::onFrameDestroyed));
  AMirror* devices = session->mirrorOf<Device>();
  AMirror* linkTypes = session->mirrorOf<LinkType>();
  // Made once and handed to the "Device" row, so that fillDeviceChoices can later change what the
  // row offers by switching the source, without building the row again.
  deviceChoices = new SwitchableEnum;
  fillDeviceChoices();
  // The map elements may still be loading: the ends are looked up again once they are in.
  AMirror* elements = link->netMapElementID != NONE ? session->mirrorOf<NetworkMapElement>() : nullptr;
  if (elements && !elements->isSynced())
    elementsReady = elements->whenReady(function<void()>(this, &LinkWindow::fillDeviceChoices));

  form->addTabPage("General", 1);
  deviceView = newListEditView("Device", &link->masterDevice, session, devices, deviceChoices);
  form->addView(deviceView);
  Ptr<RadioView> mastering(newRadioView("Mastering Type", &link->masteringType, getArrayEnum(masteringTypeChoices), 1));
  form->addView(mastering);
  // The section shows the views of the mastering type chosen. Case 0 gets none, so a "simple" link
  // has no "Interface" row. The rows of cases 1 and 2 edit the same field, masterInterface, but
  // each reads it against its own list.
  FormSection* section = form->addSection(mastering);
  if (section) {
    section->addCase(0);
    section->addCase(1);
    snmpInterfaceView = newChoiceView("Interface", &link->masterInterface, interfaces->snmpChoices(), true);
    section->addView(snmpInterfaceView);
    section->addCase(2);
    zibInterfaceView = newChoiceView("Interface", &link->masterInterface, interfaces->zibChoices(), true);
    section->addView(zibInterfaceView);
  }
  form->addView(newCheckedU64View("Speed", &link->speed), "bps");
  Ptr<IEnum> types(linkTypes ? withExtraEntry(linkTypes, NONE, "unknown") : nullptr);
  form->addView(newListEditView("Type", &link->typeID, session, linkTypes, types));

  form->addTabPage("History", 1);
  form->addView(newCheckView("Graph Bit Rate", &link->history));
  // The bit rates the server records for the link: transmitted, then received.
  chartDrawer = new ChartDrawer(session);
  if (form->getLayout()) {
    chartFrame = new ChartFrame(form->getLayout(), chartDrawer, ChartFrame::SettingsCallback());
    form->addWideWidget(chartFrame.get());
  }
  // The binder is given the drawer that the frame shows, so the series it adds appear in that
  // chart.
  chartBinder = new SingleSeriesBinder(session, chartDrawer);
  chartBinder->addSource(link->txDataSourceID);
  chartBinder->addSource(link->rxDataSourceID);

  // The "Interface" lists are those of the device the row shows, which Apply saves: the first
  // device offered while the stored one is not among them (-1 on a link made elsewhere).
  interfaces->followRow(session, dynamic_cast<ChoiceView*>(deviceView->getInner()), snmpInterfaceView,
                        zibInterfaceView);
  // Must come after followRow: the lists follow the "Device" row only from its next load on, and
  // this is that load.
  form->load();
}

// The binder and the frame were both built on the drawer, so they are released before it. The
// interface lists are dropped here too, for a window that goes without detach having run.
LinkWindow::~LinkWindow() {
  chartBinder = nullptr;
  chartFrame = nullptr;
  chartDrawer = nullptr;
  elementsReady = nullptr;
  destroySubscription = nullptr;
  deviceView = nullptr;
  snmpInterfaceView = nullptr;
  zibInterfaceView = nullptr;
  deviceChoices = nullptr;
  interfaces->drop();
}

// The lists are dropped before the base class detaches, because they need the session for as long
// as they follow a device.
void LinkWindow::detach() {
  interfaces->drop();
  ObjectWindow::detach();
}

// Runs once from the constructor and, if the map elements were still loading then, again when they
// are in. Releasing elementsReady first ends that one-time wait; on the first run it is still
// null.
void LinkWindow::fillDeviceChoices() {
  elementsReady = nullptr;
  Session* session = getSession();
  AMirror* devices = session ? session->mirrorOf<Device>() : nullptr;
  if (!devices) return;
  // The condition comes back with no holder, so this Ptr becomes its first. A null condition
  // leaves the device list unfiltered.
  Ptr<ICondition> condition(deviceCondition(session, static_cast<Link*>(getWorkingCopy())->netMapElementID));
  Ptr<IEnum> choices(filterEnum(devices, condition));
  deviceChoices->setSource(choices);
}

IEnum* LinkWindow::getDeviceChoices() const { return deviceChoices; }

uint32_t LinkWindow::getInterfacesDevice() const { return interfaces->device(); }

IEnum* LinkWindow::getSnmpInterfaces() const { return interfaces->snmpChoices(); }
IEnum* LinkWindow::getZibInterfaces() const { return interfaces->zibChoices(); }

// Releasing elementsReady along with the views keeps a late arrival of the map elements from
// refilling the choices of a window whose frame is gone.
void LinkWindow::onFrameDestroyed(IEvent*) {
  elementsReady = nullptr;
  deviceView = nullptr;
  snmpInterfaceView = nullptr;
  zibInterfaceView = nullptr;
}

ObjectWindow* newLinkWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  return new LinkWindow(parent, session, mirror, objects);
}
