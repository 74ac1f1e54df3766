/*
 * Collects a name and subnets on one page, then creates the Network and its map element one after
 * the other. Each answer provides an id the next request depends on, so the requests can't be sent
 * together or reordered. The last step writes the element's id back into the Network, which closes
 * the circle between the two objects.
 */
#include "client/windows/wizards/add_network_wizard.h"
#include "base/none.h"
#include "client/session/session.h"
#include "client/windows/wizards/core/wizard_objects.h"
#include "common/mirror.h"
#include "gui/form.h"
#include "gui/persist_manager.h"
#include "gui/view_factories.h"
#include "model/address_convertors.h"
#include "model/types/device.h"
#include "model/types/netmap.h"
#include "model/valuetype.h"

namespace {

// Upper bound handed to the "Subnets" editor.
const uint32_t MAX_SUBNETS = 10;
const char* const NETWORK_WIZARD_KIND = "add network wizard";

}  // namespace

AddNetworkWizard::AddNetworkWizard(Session* s, AMirror* elementMirror, NetworkMap* onMap, uint32_t px, uint32_t py)
    : MapWizard(s, "Add Network", 3), elements(elementMirror), map(onMap), x(px), y(py) {
  networks = s ? s->mirrorOf<Network>() : nullptr;
  if (!elements && s) elements = s->mirrorOf<NetworkMapElement>();
  setSlotMirror(SLOT_NETWORK, networks);
  setSlotMirror(SLOT_ELEMENT, elements);
  network = networks ? static_cast<Network*>(networks->create()) : new Network;
  element = elements ? static_cast<NetworkMapElement*>(elements->create()) : new NetworkMapElement;

  Form* form = addPage(network, string());
  form->addView(newCaptionView(
      "Subnet info can be extracted from managed links connected to this subnet automatically when discovering"));
  form->addView(newTextView("Name", &network->name, 0, NONE));
  // The editor works on network->subnets itself, as pairs of 32-bit values shown through the
  // address convertor, so nothing has to be copied before the add.
  form->addView(newEditMultiView("Subnets", &network->subnets, newU32PairValueType(),
                                 newNetworkAddressConvertor(true, true), 0, MAX_SUBNETS));
  showPage(0, false);
}

AddNetworkWizard::~AddNetworkWizard() {}

void AddNetworkWizard::onPageChanged() {
  int32_t page = getCurrentPage();
  if (page == pageCount()) {
    chainState().finishing();
    // Goes with the add. The element's id can't go with it, as the element doesn't exist yet; that
    // is why a separate change follows.
    network->netMapID = map ? map->getId() : NONE;
    sendAdd(SLOT_NETWORK, network, false);
  } else if (page == -1) {
    abandon();
  }
}

void AddNetworkWizard::onAnswer(int32_t slot, uint32_t id, nv::message& reply) {
  // The Network's own id is stored first because the later change is sent for this same object.
  // With answers 12 and 30, the element gets itemID 12 and the Network netMapElementID 30.
  if (slot == SLOT_NETWORK) {
    network->id = (int32_t)id;
    if (map) fillNetworkElement(element, *map, id, x, y);
    sendAdd(SLOT_ELEMENT, element, true);
  } else if (slot == SLOT_ELEMENT) {
    element->id = (int32_t)id;
    network->netMapElementID = id;
    sendChange(SLOT_TIE, networks, network, false);
  } else {
    // The remaining slot is the tie, whose answer leaves nothing more to send.
    done();
  }
}

IBase* newAddNetworkWizard(Session* session, AMirror* elements, NetworkMap* map, uint32_t x, uint32_t y) {
  return new AddNetworkWizard(session, elements, map, x, y);
}

IBase* openAddNetworkWizard(Session* session, AMirror* elements, NetworkMap* map, uint32_t x, uint32_t y) {
  WindowManager* manager = session ? session->windowManager() : nullptr;
  // Key 0: one name for every map; each add opens a wizard of its own all the same.
  const int32_t key = 0;
  // Checked before the wizard is made, so a call without a window manager leaves nothing behind.
  if (!manager) return nullptr;
  Ptr<IBase> wizard(newAddNetworkWizard(session, elements, map, x, y));
  manager->open(wizard, NETWORK_WIZARD_KIND, key, static_cast<IBase*>(wizard.get()));
  return wizard.get();
}
