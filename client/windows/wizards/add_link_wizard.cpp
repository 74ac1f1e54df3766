/*
 * Creates a link in three requests, each started by the answer to the one before: the Link, the
 * element that draws it, and a change that ties the Link to the element. The order is forced by
 * the ids, because the element needs the Link's id and the tie needs the element's. The form edits
 * the Link directly, while the device list is narrowed by the two ends and the interface lists
 * follow the device row. Closing the page early goes to abandon instead.
 */
#include "client/windows/wizards/add_link_wizard.h"
#include "base/none.h"
#include "client/session/session.h"
#include "client/widgets/session_view_factories.h"
#include "client/windows/link_end_interfaces.h"
#include "client/windows/link_window.h"
#include "client/windows/wizards/core/wizard_objects.h"
#include "common/typed_mirrors.h"
#include "gui/choiceviews.h"
#include "gui/form.h"
#include "gui/persist_manager.h"
#include "gui/view_factories.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/connection_lookups.h"
#include "model/types/device.h"
#include "model/types/netmap.h"

namespace {

const char* const LINK_WIZARD_KIND = "add link wizard";

}  // namespace

AddLinkWizard::AddLinkWizard(Session* s, AMirror* elementMirror, NetworkMap* onMap, NetworkMapElement* start,
                             NetworkMapElement* end)
    : MapWizard(s, "Add Link", 3), elements(elementMirror), map(onMap), from(start), to(end),
      deviceChoices(new SwitchableEnum), interfaces(new LinkEndInterfaces) {
  links = s ? s->mirrorOf<Link>() : nullptr;
  if (!elements && s) elements = s->mirrorOf<NetworkMapElement>();
  setSlotMirror(SLOT_LINK, links);
  setSlotMirror(SLOT_ELEMENT, elements);
  link = links ? static_cast<Link*>(links->create()) : new Link;
  element = elements ? static_cast<NetworkMapElement*>(elements->create()) : new NetworkMapElement;

  // The devices the two ends stand for (every device when neither stands for any).
  AMirror* devices = s ? s->mirrorOf<Device>() : nullptr;
  Ptr<ICondition> a(LinkWindow::endCondition(from)), b(LinkWindow::endCondition(to));
  // With two conditions a device matching either end is offered. With one, that condition filters
  // alone, so an end without a device doesn't widen the list. With none, the null condition goes
  // to filterEnum.
  Ptr<ICondition> condition(a && b ? orCondition(a, b) : (a ? a.get() : b.get()));
  if (devices) {
    Ptr<IEnum> filtered(filterEnum(devices, condition));
    // deviceChoices exists from the initialiser list on, so the device row below has a valid list
    // object even when there is no device mirror to set as its source.
    deviceChoices->setSource(filtered);
  }
  AMirror* linkTypes = s ? s->mirrorOf<LinkType>() : nullptr;

  Form* form = addPage(link, string());
  form->addView(newCaptionView(
      "Links can be static things on map, or they can show some statistics about some interface, here you can set "
      "how link should be managed"));
  deviceView = newChoiceView("Device", &link->masterDevice, deviceChoices, true);
  form->addView(deviceView);
  Ptr<View> mastering(newChoiceView("Mastering Type", &link->masteringType, getArrayEnum(masteringTypeChoices), false));
  form->addView(mastering);
  // Views belong to the case added last before them: type 0 has no extra row, type 1 the first
  // interface list and type 2 the second. Both lists write to the same masterInterface field. If
  // no section is returned, both view pointers stay null.
  if (FormSection* section = form->addSection(mastering)) {
    section->addCase(0);
    section->addCase(1);
    snmpInterfaceView = newChoiceView("Interface", &link->masterInterface, interfaces->snmpChoices(), true);
    section->addView(snmpInterfaceView);
    section->addCase(2);
    zibInterfaceView = newChoiceView("Interface", &link->masterInterface, interfaces->zibChoices(), true);
    section->addView(zibInterfaceView);
  }
  form->addView(newCheckedU64View("Speed", &link->speed), "bps");
  // A link whose typeID is NONE shows as "unknown"; this entry is also the whole list when there
  // is no link type mirror.
  Ptr<IEnum> types(withExtraEntry(linkTypes ? static_cast<IEnum*>(linkTypes) : emptyEnum(), NONE, "unknown"));
  form->addView(newChoiceView("Type", &link->typeID, types, false));
  // Needs the device row and both interface lists, so it comes after the section is built.
  interfaces->followRow(s, deviceView, snmpInterfaceView, zibInterfaceView);
  showPage(0, false);
}

AddLinkWizard::~AddLinkWizard() {
  // The interfaces object was handed these three views by followRow, so it lets go before the
  // references to them are cleared.
  interfaces->drop();
  deviceView = nullptr;
  snmpInterfaceView = nullptr;
  zibInterfaceView = nullptr;
}

IEnum* AddLinkWizard::getDeviceChoices() const { return deviceChoices.get(); }

void AddLinkWizard::onPageChanged() {
  int32_t page = getCurrentPage();
  // With one page added, page 0 does nothing here and moving past it is "Finish".
  if (page == pageCount()) {
    chainState().finishing();
    // The map id travels with the add, so it must be set before sendAdd.
    link->netMapID = map ? map->getId() : NONE;
    sendAdd(SLOT_LINK, link, false);
  } else if (page == -1) {
    abandon();
  }
}

// Moves the chain on by slot. If the Link comes back as 41 and the element as 57, the element is
// sent with linkID 41, then the Link is changed to netMapElementID 57; the answer to that change
// ends the wizard.
void AddLinkWizard::onAnswer(int32_t slot, uint32_t id, nv::message& reply) {
  if (slot == SLOT_LINK) {
    link->id = (int32_t)id;
    // An end that is null is written as NONE in place of an element id.
    if (map) fillLinkElement(element, *map, id, from ? from->getId() : NONE, to ? to->getId() : NONE);
    sendAdd(SLOT_ELEMENT, element, true);
  } else if (slot == SLOT_ELEMENT) {
    element->id = (int32_t)id;
    link->netMapElementID = id;
    // Only the tie goes: the link's other fields went with its add.
    sendChange(SLOT_TIE, links, link, false);
  } else {
    done();
  }
}

IBase* newAddLinkWizard(Session* session, AMirror* elements, NetworkMap* map, NetworkMapElement* from,
                        NetworkMapElement* to) {
  return new AddLinkWizard(session, elements, map, from, to);
}

IBase* openAddLinkWizard(Session* session, AMirror* elements, NetworkMap* map, NetworkMapElement* from,
                         NetworkMapElement* to) {
  WindowManager* manager = session ? session->windowManager() : nullptr;
  // Key 0: one name for every map; each add opens a wizard of its own all the same.
  const int32_t key = 0;
  // Without a session or window manager no wizard is made, and the caller gets null.
  if (!manager) return nullptr;
  Ptr<IBase> wizard(newAddLinkWizard(session, elements, map, from, to));
  manager->open(wizard, LINK_WIZARD_KIND, key, static_cast<IBase*>(wizard.get()));
  return wizard.get();
}
