/*
 * Builds the form for a device discovery, binds its views to the fields of one info object and
 * sends that object to the server when Discover is pressed. The constructor makes the window,
 * pages, buttons and subscriptions; discover() then moves the form's values into info and issues
 * the command, and onReply() ends the exchange. One request at most is out at a time, tracked by
 * request. cancel() and an accepted reply both end the window by destroying it, and the destroy
 * event sets closed, which the other methods test.
 */
#include "client/windows/wizards/discover_dialog.h"
#include "base/member_listener.h"
#include "base/none.h"
#include "base/ostream.h"
#include "client/session/session.h"
#include "client/widgets/session_view_factories.h"
#include "client/windows/discover_info_window.h"
#include "client/windows/wizards/core/discovery_defaults.h"
#include "common/mirror.h"
#include "common/typed_mirrors.h"
#include "gui/buttonbar.h"
#include "gui/checklist.h"
#include "gui/form.h"
#include "gui/persist_manager.h"
#include "gui/statusbar.h"
#include "gui/toplevel.h"
#include "gui/view_factories.h"
#include "message/vocabulary.h"
#include "model/address_convertors.h"
#include "model/collection.h"
#include "model/types/config.h"
#include "model/types/connection_lookups.h"
#include "model/types/device.h"
#include "model/types/discovery.h"
#include "model/types/service.h"
#include "model/types/textforms.h"
#include "model/valuetype.h"

namespace {

const uint32_t MAX_RANGES = 30;
const char* const DIALOG_KIND = "discover dialog";

// The server list of the names a discovery can leave out.
const uint32_t BLACK_LIST_PATH_0 = 20;
const uint32_t BLACK_LIST_PATH_1 = 34;

}  // namespace

DiscoverDialog::DiscoverDialog(Session* s, IWindow* parent, uint32_t map, bool fresh)
    : session(s), mapId(map), newMap(fresh), layoutAfter(fresh), info(new ClientDiscoverInfo), closed(false),
      sent(false) {
  // The config is read only while the session's status is 2. Otherwise info receives just the map
  // id and its other fields stay as its constructor left them.
  Config* config = s && s->getStatus() == 2 ? s->getConfig() : nullptr;
  if (config) fillDiscoveryFromConfig(info, *config, mapId, newMap);
  else info->id = (int32_t)mapId;
  SubscriptionList* list = createSubscriptionList();
  subscriptions = list;

  top = newTopWindow(parent, "Device Discovery", nullptr, 0, 0, true, nullptr);
  IWindow* window = getWindow();
  // Without a window the constructor stops here with form and buttons still null, and discover()
  // then refuses because closed is set.
  if (!window) {
    closed = true;
    return;
  }
  list->add(window->getDestroyEvent(), makeMemberListener(this, &DiscoverDialog::onDestroyed));
  status = newStatusBar(top);
  if (status) {
    status->addField(0);
    top->setSouth(status);
  }
  form = newForm(top.get(), info.get(), true);
  DiscoverInfo* d = info.get();
  form->addTabPage("General", 1);
  form->addView(newCaptionView("Enter subnet number you want to scan for devices"));
  form->addView(newEditMultiView("Scan Networks", &d->scanNetworks, newU32PairValueType(),
                                 newIpRangeConvertor(false, false), 1, MAX_RANGES));
  Ptr<IEnum> agents(agentChoices(s, false, true));
  form->addView(newChoiceView("Agent", &d->agentID, orEmpty(agents), false));
  form->addView(newCheckView("Add Networks To Auto Scan", &d->addToAuto));
  if (s && s->getMessenger()) {
    blackListNames = newTypedMirror<BaseObject>(s->getMessenger());
    blackListNames->start(nv::makePath(BLACK_LIST_PATH_0, BLACK_LIST_PATH_1, NONE), false, -1);
  }
  IEnum* names = blackListNames ? static_cast<IEnum*>(blackListNames.get()) : emptyEnum();
  Ptr<IEnum> blackChoices(withExtraEntry(names, NONE, ""));
  form->addView(newComboTextView("Black List", &d->blackList, blackChoices));
  form->addView(newChoiceView("Device Name Preference", &d->namePreference, getArrayEnum(namePreferenceChoices), false));
  form->addView(newChoiceView("Discovery Mode", &d->mode, getArrayEnum(discoverModeChoices), false));
  form->addView(newNumberView("Recursive Hops", &d->hops, 10, 0, 100));
  // Bound to the dialog's own member, not to info, so the choice is not part of the command; the
  // opener reads it through layoutAfterDiscovery(). It starts ticked for a new map.
  form->addView(newCheckView("Layout Map After Discovery Complete", &layoutAfter));

  addDiscoveryPages(form, d, s);
  form->addView(newNumberView("Max Simultaneous", &d->maxSimultaneous, 10, 1, 1000));
  top->setCenter(form.get());

  buttons = newButtonBar(top.get(), true);
  buttons->setMargins(5, 4, 3, 3);
  buttons->addItem(BUTTON_DISCOVER, "Discover", nullptr, nullptr, string());
  buttons->addItem(BUTTON_CANCEL, "Cancel", nullptr, nullptr, string());
  buttons->setDefaultId(BUTTON_DISCOVER);
  buttons->setCancelId(BUTTON_CANCEL);
  EventListener* click = makeMemberListener(this, &DiscoverDialog::onButton);
  list->add(buttons->getItemEvents(BUTTON_DISCOVER), click);
  list->add(buttons->getItemEvents(BUTTON_CANCEL), click);
  top->setEast(buttons.get());
  form->load();
}

// The request and the subscriptions go first because both refer to this object's methods. info is
// not released here: as a member it outlives the body, so the pointers the views were given into
// its fields stay valid while the form is let go.
DiscoverDialog::~DiscoverDialog() {
  request = nullptr;
  subscriptions = nullptr;
  buttons = nullptr;
  form = nullptr;
  status = nullptr;
  top = nullptr;
  blackListNames = nullptr;
}

void* DiscoverDialog::queryInterface(int id) { return id == 1 ? (void*)getWindow() : nullptr; }

IWindow* DiscoverDialog::getWindow() const { return top ? top->getWindow() : nullptr; }

bool DiscoverDialog::discover() {
  // apply() is tested last, so a pending request or a closed window leaves info untouched.
  if (closed || request || !form || !form->apply(false)) return false;
  discoveries = session ? session->mirrorOf<DiscoverInfo>() : nullptr;
  if (!discoveries) {
    setStatus("the server lists no Discover Info list");
    return false;
  }
  Ptr<PendingRequest> sentRequest(discoveries->sendCommand(
      LIST_CMD_DISCOVER, PendingRequest::Callback(this, &DiscoverDialog::onReply), info, false));
  if (!sentRequest) return false;
  request = sentRequest;
  setStatus("discovering...");
  // Stays off until onReply() sees an error; an accepted discovery closes the window instead.
  if (buttons) buttons->setItemEnabled(BUTTON_DISCOVER, false);
  return true;
}

void DiscoverDialog::onReply(nv::message& reply) {
  // Destroying the window below can drop the last outside reference, so this one keeps the dialog
  // alive to the end of the method.
  Ptr<DiscoverDialog> self(this);
  request = nullptr;
  string text;
  if (reply.isError(nullptr, &text)) {
    // The window stays with the server's reason, so that the scan can be mended.
    if (text.empty()) text = nv::errorText(reply);
    cout << "DiscoverDialog: " << text << endl;
    setStatus(text);
    if (buttons && !closed) buttons->setItemEnabled(BUTTON_DISCOVER, true);
    return;
  }
  // Set before destroy() so that code run by the destroy event already finds wasSent() true.
  sent = true;
  if (IWindow* w = getWindow()) w->destroy();
}

void DiscoverDialog::cancel() {
  if (IWindow* w = getWindow()) w->destroy();
}

void DiscoverDialog::onButton(IEvent* event) {
  Ptr<DiscoverDialog> self(this);
  if (static_cast<ButtonBarEvent*>(event)->getId() == BUTTON_DISCOVER)
    discover();
  else
    cancel();
}

void DiscoverDialog::onDestroyed(IEvent*) { closed = true; }

void DiscoverDialog::setStatus(const string& text) {
  // Kept even when there is no status bar or the window has gone, so getStatusText() still gives
  // the last message.
  statusText = text;
  if (status && !closed) status->setFieldText(0, text);
}

DiscoverDialog* newDiscoverDialog(Session* session, IWindow* parent, uint32_t mapId, bool newMap) {
  return new DiscoverDialog(session, parent, mapId, newMap);
}

DiscoverDialog* openDiscoverDialog(Session* session, IWindow* parent, uint32_t mapId, bool newMap) {
  WindowManager* manager = session ? session->windowManager() : nullptr;
  if (!manager) return nullptr;
  // An open dialog for this map is returned as it is, and newMap has no effect on it. The cast
  // relies on this kind being opened only with a DiscoverDialog, as below.
  if (manager->activate(DIALOG_KIND, (int32_t)mapId, true))
    return static_cast<DiscoverDialog*>(manager->find(DIALOG_KIND, (int32_t)mapId));
  Ptr<DiscoverDialog> dialog(newDiscoverDialog(session, parent, mapId, newMap));
  manager->open(dialog, DIALOG_KIND, (int32_t)mapId, dialog.get());
  return dialog.get();
}
