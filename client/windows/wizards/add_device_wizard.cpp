/*
 * Turns page changes and server answers into a device followed by its map element. Going from page
 * 0 to page 1 sends the device, and its answer supplies the id that both the services pane and the
 * element need. Going back undoes that add, and moving past the last page sends the element or
 * ends the wizard when there is no map. The input rows write straight into the device or into the
 * address, name and map fields, which are read only when a step is sent.
 */
#include "client/windows/wizards/add_device_wizard.h"
#include "base/ostream.h"
#include "client/panes/services/services_pane.h"
#include "client/session/session.h"
#include "client/tools/device_address_field.h"
#include "client/windows/wizards/core/wizard_objects.h"
#include "common/mirror.h"
#include "gui/edit.h"
#include "gui/form.h"
#include "gui/textviews.h"
#include "gui/persist_manager.h"
#include "gui/view_factories.h"
#include "model/collection.h"
#include "model/types/device.h"
#include "model/types/netmap.h"

namespace {

const char* const WIZARD_KIND = "add device wizard";

}  // namespace

AddDeviceWizard::AddDeviceWizard(Session* s, AMirror* elementMirror, NetworkMap* onMap, uint32_t px, uint32_t py,
                                 uint32_t firstAddress)
    : MapWizard(s, "Add Device", 2), elements(elementMirror), map(onMap), x(px), y(py), chosenMap(0),
      address(firstAddress), shownBefore(0) {
  // A null session is tolerated: the mirrors stay null and the objects below are plain local ones,
  // so the pages can still be built.
  devices = s ? s->mirrorOf<Device>() : nullptr;
  if (!elements && s) elements = s->mirrorOf<NetworkMapElement>();
  // sendAdd is given just a slot and an object, so each slot gets its mirror here, before a page
  // exists.
  setSlotMirror(SLOT_DEVICE, devices);
  setSlotMirror(SLOT_ELEMENT, elements);
  device = devices ? static_cast<Device*>(devices->create()) : new ClientDevice;
  if (s && s->getLogin()) device->user = s->getLogin()->user;
  element = elements ? static_cast<NetworkMapElement*>(elements->create()) : new NetworkMapElement;
  if (address) device->addresses.push_back(address);

  Form* first = addPage(device, string());
  first->addView(newCaptionView("Enter IP address or DNS name"));
  if (!map) {
    IEnum* maps = s ? s->mirrorOf<NetworkMap>() : nullptr;
    // The extra entry has the value 0, which is also the start value of chosenMap, and addElement
    // takes 0 as no map.
    Ptr<IEnum> choices(withExtraEntry(maps ? maps : emptyEnum(), 0, ""));
    first->addView(newChoiceView("Map", &chosenMap, choices, true));
  }
  // One field for both: an address goes to the device's addresses, a DNS name to its names.
  first->addView(newDeviceAddressOrNameField("Address", &address, &dnsName, s));
  first->addView(newCaptionView("Login for fast access to device with Telnet/Jandor"));
  first->addView(newTextView("User Name", &device->user, 0, NO_LIMIT));
  first->addView(newPasswordView("Password", &device->passwordCopy));
  first->addView(newCheckView("Secure Mode", &device->secureMode));
  first->addView(newCheckView("Pallix", &device->pallix));

  Form* second = addPage(device, string());
  second->addView(newCaptionView("Add services you want to monitor on this host"));
  // The pane is built before the device has an id; onAnswer filters it once the server has given
  // one.
  services = new ServicesPane(s, second->getLayout(), nullptr, true);
  second->addWideWidget(services.get());
  showPage(0, false);
}

AddDeviceWizard::~AddDeviceWizard() { services = nullptr; }

void AddDeviceWizard::onPageChanged() {
  int32_t page = getCurrentPage();
  int32_t before = shownBefore;
  shownBefore = page;
  // Both the old and the new page count: 0 to 1 adds, 1 to 0 removes. Page 0 with shownBefore
  // still 0 matches no branch, so showing the first page sends nothing.
  if (page == 1 && before == 0) {
    addDevice();
  } else if (page == 0 && before == 1) {
    stepBack(SLOT_DEVICE);
  } else if (page == pageCount()) {
    addElement();
  } else if (page == -1) {
    abandon();
  }
}

void AddDeviceWizard::addDevice() {
  // Both lists are rebuilt on each pass. The constructor may already have stored the address, and
  // Back followed by Next comes here again; without the clearing, one typed address would be
  // listed twice.
  device->addresses.clear();
  device->dnsNames.clear();
  if (address) device->addresses.push_back(address);
  if (!dnsName.empty()) device->dnsNames.push_back(dnsName);
  // Must follow the filling of the lists, since name and look-up come from their first entries.
  completeNewDevice(device);
  sendAdd(SLOT_DEVICE, device, false);
}

void AddDeviceWizard::addElement() {
  // Comes before the map look-up, so that closing the window no longer takes the device back, even
  // when no element follows.
  chainState().finishing();
  NetworkMap* target = map.get();
  if (!target) {
    AMirror* maps = getSession() ? getSession()->mirrorOf<NetworkMap>() : nullptr;
    target = maps && chosenMap ? static_cast<NetworkMap*>(maps->find(chosenMap)) : nullptr;
  }
  if (!target || !isDeviceAdded()) {
    // No map chosen: the device stays without an element.
    done();
    return;
  }
  fillDeviceElement(element, *target, device->getId(), x, y);
  sendAdd(SLOT_ELEMENT, element, true);
}

void AddDeviceWizard::onAnswer(int32_t slot, uint32_t id, nv::message& reply) {
  if (slot == SLOT_DEVICE) {
    // addElement passes this id to the element, so it has to be stored before the second add.
    device->id = (int32_t)id;
    if (services) services->filterByDevice(id);
  } else if (slot == SLOT_ELEMENT) {
    element->id = (int32_t)id;
    done();
  }
}

IBase* newAddDeviceWizard(Session* session, uint32_t address) {
  return new AddDeviceWizard(session, nullptr, nullptr, 0, 0, address);
}

IBase* newAddDeviceWizardOnMap(Session* session, AMirror* elements, NetworkMap* map, uint32_t x, uint32_t y) {
  return new AddDeviceWizard(session, elements, map, x, y, 0);
}

IBase* openAddDeviceWizardOnMap(Session* session, AMirror* elements, NetworkMap* map, uint32_t x, uint32_t y) {
  WindowManager* manager = session ? session->windowManager() : nullptr;
  // Key 0: one name for every map; each add opens a wizard of its own all the same.
  const int32_t key = 0;
  if (!manager) return nullptr;
  // The local Ptr holds the wizard while it is opened; the raw pointer returned carries no hold of
  // its own.
  Ptr<IBase> wizard(newAddDeviceWizardOnMap(session, elements, map, x, y));
  manager->open(wizard, WIZARD_KIND, key, static_cast<IBase*>(wizard.get()));
  return wizard.get();
}
