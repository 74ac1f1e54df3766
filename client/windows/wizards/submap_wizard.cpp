/*
 * Lets the user name or choose a map, then adds up to three objects to the server, each later one
 * sent from the answer to the one before. onPageChanged() reads the page index as a command: the
 * empty pages between the real ones are stops that show which way the user moved. A new map starts
 * the chain at SLOT_MAP and an existing one at SLOT_HERE, so a chosen map is never among the
 * objects to roll back.
 */
#include "client/windows/wizards/submap_wizard.h"
#include "base/none.h"
#include "base/ostream.h"
#include "client/session/session.h"
#include "client/windows/wizards/core/wizard_objects.h"
#include "common/mirror.h"
#include "gui/form.h"
#include "gui/persist_manager.h"
#include "gui/view_factories.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/config.h"
#include "model/types/netmap.h"

namespace {

const char* const SUBMAP_WIZARD_KIND = "add submap wizard";

}  // namespace

SubmapWizard::SubmapWizard(Session* s, AMirror* elementMirror, NetworkMap* onMap, uint32_t px, uint32_t py)
    : MapWizard(s, "Add Submap", 3), elements(elementMirror), map(onMap), x(px), y(py), holder(new BaseObject),
      newMap(false), chosenMap(0) {
  maps = s ? s->mirrorOf<NetworkMap>() : nullptr;
  allElements = s ? s->mirrorOf<NetworkMapElement>() : nullptr;
  // Must come before setSlotMirror(), so that the slot removes through the same mirror it adds
  // through.
  if (!elements) elements = allElements;
  setSlotMirror(SLOT_MAP, maps);
  setSlotMirror(SLOT_HERE, elements);
  setSlotMirror(SLOT_THERE, allElements);
  other = maps ? static_cast<NetworkMap*>(maps->create()) : new NetworkMap;
  Config* config = s && s->getStatus() == 2 ? s->getConfig() : nullptr;
  if (config) applyMapDefaults(other, *config);
  here = elements ? static_cast<NetworkMapElement*>(elements->create()) : new NetworkMapElement;
  there = allElements ? static_cast<NetworkMapElement*>(allElements->create()) : new NetworkMapElement;

  // Every map but this one, by id: another map of the same name is a map of its own.
  Ptr<ICondition> notThis(notCondition(fieldEquals(ZELK_FIELD_OFFSET(BaseObject, id), map ? map->getId() : NONE)));
  mapChoices = filterEnum(maps ? static_cast<IEnum*>(maps.get()) : emptyEnum(), notThis);

  // The order of the addPage() calls fixes the page indices that onPageChanged() switches on; the
  // empty pages take 1, 2, 4 and 5.
  Form* page0 = addPage(holder, string());
  page0->addView(newCaptionView("Create new network map or link to existing"));
  page0->addView(newCheckView("New Map", &newMap));
  addPage(holder, string());
  addPage(holder, string());
  Form* page3 = addPage(holder, string());
  page3->addView(newCaptionView("Choose network map you are willing to link to"));
  page3->addView(newChoiceView("Map", &chosenMap, mapChoices, true));
  addPage(holder, string());
  addPage(holder, string());
  Form* page6 = addPage(other, string());
  page6->addView(newCaptionView("Enter properties of new network map"));
  page6->addView(newTextView("Name", &other->name, 1, NONE));
  showPage(PAGE_NEW_MAP, false);
}

SubmapWizard::~SubmapWizard() {}

void SubmapWizard::onPageChanged() {
  int32_t page = getCurrentPage();
  // Next from page 0 arrives at 1 and is sent on to 6 for a new map or 3 for an existing one. Back
  // from those arrives at 5 or 2 and returns to page 0.
  switch (page) {
    case 1:
      showPage(newMap ? PAGE_NAME : PAGE_CHOICE, true);
      break;
    case 2:
    case 5:
      showPage(PAGE_NEW_MAP, false);
      break;
    case 4: {
      // "Finish" on the choice: the map must still be there.
      NetworkMap* chosen = maps && chosenMap ? static_cast<NetworkMap*>(maps->find(chosenMap)) : nullptr;
      if (!chosen || (map && chosen->getId() == map->getId())) return;
      other = chosen;
      chainState().finishing();
      addElementHere();
      // The first request can still be out when the window closes; the reference MapWizard holds
      // while a request is pending keeps the wizard alive for the answers.
      close();
      break;
    }
    case 7:
      chainState().finishing();
      sendAdd(SLOT_MAP, other, true);
      break;
    case -1:
      abandon();
      break;
    default:
      break;
  }
}

// other must already carry its server id: a chosen map has it, a new one gets it in onAnswer().
void SubmapWizard::addElementHere() {
  if (!map) return;
  fillSubmapElement(here, *map, *other, x, y);
  sendAdd(SLOT_HERE, here, false);
}

void SubmapWizard::onAnswer(int32_t slot, uint32_t id, nv::message& reply) {
  if (slot == SLOT_MAP) {
    other->id = (int32_t)id;
    // Prefers the mirror's copy when the new map has already arrived there; otherwise the local
    // object, now with its id, serves.
    if (NetworkMap* copy = maps ? static_cast<NetworkMap*>(maps->find(id)) : nullptr) other = copy;
    addElementHere();
  } else if (slot == SLOT_HERE) {
    here->id = (int32_t)id;
    if (!allElements) {
      cout << "SubmapWizard: very suspicios - no element map for new map" << endl;
      done();
      return;
    }
    // The maps change places here: with edited map 5 and other map 9, the first element lies on 5
    // and leads to 9, this one lies on 9 and leads to 5.
    fillSubmapElement(there, *other, *map, x, y);
    sendAdd(SLOT_THERE, there, false);
  } else {
    there->id = (int32_t)id;
    done();
  }
}

IBase* newAddSubmapWizard(Session* session, AMirror* elements, NetworkMap* map, uint32_t x, uint32_t y) {
  return new SubmapWizard(session, elements, map, x, y);
}

IBase* openAddSubmapWizard(Session* session, AMirror* elements, NetworkMap* map, uint32_t x, uint32_t y) {
  WindowManager* manager = session ? session->windowManager() : nullptr;
  // Key 0: one name for every map; each add opens a wizard of its own all the same.
  const int32_t key = 0;
  if (!manager) return nullptr;
  Ptr<IBase> wizard(newAddSubmapWizard(session, elements, map, x, y));
  manager->open(wizard, SUBMAP_WIZARD_KIND, key, static_cast<IBase*>(wizard.get()));
  return wizard.get();
}
