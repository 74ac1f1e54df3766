// The scheduled discovery's property window.
#include "client/windows/discover_info_window.h"
#include "base/none.h"
#include "client/session/session.h"
#include "client/widgets/core/presets.h"
#include "client/widgets/session_view_factories.h"
#include "common/typed_mirrors.h"
#include "gui/form.h"
#include "gui/view_factories.h"
#include "message/vocabulary.h"
#include "model/collection.h"
#include "model/time_convertors.h"
#include "model/types/config.h"
#include "model/types/connection_lookups.h"
#include "model/types/device.h"
#include "model/types/discovery.h"
#include "model/types/netmap.h"
#include "model/types/service.h"
#include "model/types/textforms.h"

namespace {

// The server list of the names a discovery can leave out.
const uint32_t BLACK_LIST_PATH_0 = 20;
const uint32_t BLACK_LIST_PATH_1 = 34;

}  // namespace

// All eleven fields are taken or none: the first one that differs from the type's prototype ends
// the method before anything is written. A copied discovery whose only difference is its interval
// thus keeps its ten other values too, even though those equal the prototype's.
bool applyDiscoveryDefaults(DiscoverInfo* d, Config* config) {
  if (!d || !config) return false;
  DiscoverInfo* fresh = static_cast<DiscoverInfo*>(DiscoverInfo::typeInterface()->prototype.get());
  // The fields compared here are the same eleven that are assigned below. A field added to the
  // assignments alone would be overwritten in a copy that differs in nothing else. Without a
  // prototype there is nothing to compare with, and the configuration's values are taken.
  if (fresh && (d->namePreference != fresh->namePreference || d->mode != fresh->mode ||
                d->typeIdentification != fresh->typeIdentification || d->addNetworks != fresh->addNetworks ||
                d->addLinks != fresh->addLinks || d->layer2 != fresh->layer2 || d->ppp != fresh->ppp ||
                d->graphServices != fresh->graphServices || d->graphLinks != fresh->graphLinks ||
                d->interval != fresh->interval || d->probeIDs != fresh->probeIDs))
    return false;
  d->namePreference = config->discoverNamePreference;
  d->mode = config->discoverMode;
  d->typeIdentification = config->discoverIdentification;
  d->addNetworks = config->discoverNetworks;
  d->addLinks = config->discoverLinks;
  d->layer2 = config->discoverLayer2;
  d->ppp = config->discoverPpp;
  d->graphServices = config->discoverGraphServices;
  d->graphLinks = config->discoverGraphLinks;
  d->interval = config->discoverInterval;
  d->probeIDs = config->discoverSkipProbes;
  return true;
}

DiscoverInfoWindow::DiscoverInfoWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects)
    : ObjectWindow(parent, session, mirror, objects, true, true, true, true) {
  buildForm();
}

DiscoverInfoWindow::~DiscoverInfoWindow() {}

// Runs from the constructor body, when the base has already made the working copy, the form and
// the object list it reads. The views are given the addresses of the working copy's fields, so
// that object has to stay in place as long as the form uses them.
void DiscoverInfoWindow::buildForm() {
  DiscoverInfo* d = static_cast<DiscoverInfo*>(getWorkingCopy());
  Form* form = getForm();
  Session* s = getSession();
  if (!form || !d) return;
  // The configuration is asked for only in this state of the session. Otherwise it stays null,
  // applyDiscoveryDefaults returns false and a new discovery keeps the values it came with.
  bool connected = s && s->getStatus() == 2;
  Config* config = connected ? s->getConfig() : nullptr;
  bool isNew = d->getId() == NONE;
  // Has to come before the form is loaded at the end, or the views would show the values from
  // before the defaults were taken.
  if (isNew) applyDiscoveryDefaults(d, config);

  form->addTabPage("General", 1);
  IEnum* maps = s ? s->mirrorOf<NetworkMap>() : nullptr;
  if (!maps) maps = emptyEnum();
  // The map is offered as a list only while a new discovery has none. A new one that arrives with
  // a map already set, like an existing one, gets the reference view.
  if (isNew && d->netMapID == NONE)
    form->addView(newListEditView("Map", &d->netMapID, s, maps, maps));
  else
    form->addView(newObjectNameRefView("Map", &d->netMapID, s, maps, maps));
  form->addView(newAddressRangeView("Network", &d->network, false, false));
  Ptr<IEnum> agents(agentChoices(s, false, true));
  form->addView(newChoiceView("Agent", &d->agentID, agents ? agents.get() : emptyEnum(), false));
  form->addSeparator();
  // The mirror is a member, so it outlives this method and feeds the combo box while the window is
  // open. Without a messenger it stays null, getBlackListNames returns null and the box is built
  // on the empty list.
  if (s && s->getMessenger()) {
    blackListNames = newTypedMirror<BaseObject>(s->getMessenger());
    blackListNames->start(nv::makePath(BLACK_LIST_PATH_0, BLACK_LIST_PATH_1, NONE), false, -1);
  }
  IEnum* names = blackListNames ? static_cast<IEnum*>(blackListNames.get()) : emptyEnum();
  form->addView(newComboTextView("Black List", &d->blackList, withExtraEntry(names, NONE, "")));
  form->addView(newChoiceView("Device Name Preference", &d->namePreference, getArrayEnum(namePreferenceChoices), false));
  form->addView(newRadioView("Discovery Mode", &d->mode, getArrayEnum(discoverModeChoices), 0));
  form->addView(newIntervalChoiceView("Scan Interval", &d->interval, s, 1, PRESET_NO_MAXIMUM, false));
  // The state of a scan belongs to one stored discovery: a new one has no id to be scanned under,
  // and a window of several could not show one state for all of them.
  if (!isNew && !getObjects()->isMultiple()) {
    form->addSeparator();
    form->addView(newInfoView("Next Scan After", &d->nextScan, newAgeConvertor(config), 0, 1));
    form->addView(newIndicatorView("Scanning", &d->scanning));
    form->addView(newTextInfoView("Status", &d->scanString));
    form->addView(newProgressView("Progress", reinterpret_cast<int32_t*>(&d->scanProgress), 100));
  }

  // Leaves "Advanced" as the current page, so a view for "General" has to be added above this
  // call.
  addDiscoveryPages(form, d, s);

  // Comes last so that the views of the shared pages are loaded as well; addDiscoveryPages does
  // not load them itself.
  form->load();
}

// The parent comes last here but first in the constructor.
IBase* newDiscoverInfoWindow(Session* session, AMirror* mirror, ObjectArray* objects, IWindow* parent) {
  return new DiscoverInfoWindow(parent, session, mirror, objects);
}

// Needs a discovery and a form that are not null, while the session may be null: the two lists are
// then empty. The caller loads the form afterwards.
void addDiscoveryPages(Form* form, DiscoverInfo* d, Session* s) {
  form->addTabPage("Services", 1);
  IEnum* probes = s ? s->mirrorOf<Probe>() : nullptr;
  // The field holds the probes to skip, and the view turns that round. With probes 3, 5 and 8 and
  // 5 in the field, 3 and 8 are checked; unchecking 8 leaves 5 and 8 in the field. A probe that
  // the server gains later is therefore checked without any change to the discovery.
  form->addView(newInvertedListButtonView("Services To Discover", &d->probeIDs, probes ? probes : emptyEnum(), 10, s,
                                          CheckListView::NO_PANEL));

  form->addTabPage("Device Types", 1);
  IEnum* types = s ? s->mirrorOf<DeviceType>() : nullptr;
  form->addView(newInvertedListButtonView("Device Types To Discover", &d->typeIDs, types ? types : emptyEnum(), 10, s,
                                          CheckListView::NO_PANEL));

  form->addTabPage("Advanced", 1);
  form->addView(newCheckView("Identify Device Types", &d->typeIdentification));
  form->addView(newCheckView("Add Networks", &d->addNetworks));
  form->addView(newCheckView("Add Links", &d->addLinks));
  form->addView(newCheckView("Layer 2 Structure", &d->layer2));
  form->addView(newCheckView("PPP Links", &d->ppp));
  form->addView(newCheckView("Graph Service Poll Times", &d->graphServices));
  form->addView(newCheckView("Graph Link Bit Rate", &d->graphLinks));
  form->addView(newCheckView("Add Serviceless", &d->addServiceLess));
}
