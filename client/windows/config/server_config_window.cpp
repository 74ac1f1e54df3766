// The server configuration window.
#include "client/windows/config/server_config_window.h"
#include "base/none.h"
#include "client/panes/rules/rule_panes.h"
#include "client/panes/snmp/snmp_profiles_pane.h"
#include "client/session/session.h"
#include "client/widgets/check_list_view.h"
#include "client/widgets/code_editor_field.h"
#include "client/widgets/font_view.h"
#include "client/widgets/session_view_factories.h"
#include "client/widgets/chart_storage_form.h"
#include "common/typed_mirrors.h"
#include "gui/form.h"
#include "gui/mainwindow.h"
#include "gui/tabbedpane.h"
#include "gui/view_factories.h"
#include "message/vocabulary.h"
#include "model/collection.h"
#include "model/template.h"
#include "model/types/connection_lookups.h"
#include "model/types/config.h"
#include "model/types/device.h"
#include "model/types/notification.h"
#include "model/types/service.h"
#include "model/types/snmp_profile.h"
#include "model/types/textforms.h"
#include "model/valuetype.h"

namespace {

// The names a discovery may leave out: the server list [20, 34].
const uint32_t BLACK_LIST_PATH_0 = 20;
const uint32_t BLACK_LIST_PATH_1 = 34;

// Looks up the template variables of one kind of object for the label and tooltip editors. The
// answer is null when there is no session or it has no context set, and the editors are given that
// null as it is.
TemplateContext* variables(Session* session, uint32_t index) {
  TemplateContextSet* set = session ? session->getVariableContext() : nullptr;
  return set ? set->get(index) : nullptr;
}

}  // namespace

// Builds the whole window in one pass. Tabs appear in the order of the addTabPage calls, and a row
// lands on the page added last, so moving a block moves its page and moving a row across an
// addTabPage call changes its page. The Map and Discover pages are built by helpers called at
// their place in that order.
ServerConfigWindow::ServerConfigWindow(Session* session, AMirror* mirror, ObjectArray* objects)
    : ObjectWindow(getMainWindow(), session, mirror, objects, true, false, false, false),
      subscriptions(createSubscriptionList()), mapSections{}, discoverSectionsOpen{true, true, true, true} {
  // Every row is given the address of a field in this working copy, so the copy has to outlive the
  // form's views.
  Config* c = static_cast<Config*>(getWorkingCopy());
  Form* form = getForm();
  // Leaving here gives a window without pages, and the panes and the chart storage stay null.
  if (!c || !form) return;
  // orEmpty turns an absent mirror into an empty enumeration, so the row is still made, with
  // nothing but the extra entry to choose.
  IEnum* profileList = orEmpty(session ? session->mirrorOf<SnmpProfile>() : nullptr);
  // Kept as a mirror, unlike the profiles, because its id is needed for the panel below; orEmpty
  // is applied where the list is used.
  AMirror* notificationList = session ? session->mirrorOf<Notification>() : nullptr;

  form->addTabPage("SNMP", 1);
  form->addView(newCaptionView("Default options for Simple Network Management Protocol (SNMP)"));
  // The extra entry gives the stored value NONE something to show. It belongs to the choices
  // alone: the plain profile list is passed beside it as the list behind the row.
  Ptr<IEnum> profileChoices(withExtraEntry(profileList, NONE, "none"));
  form->addView(newListEditView("Default", &c->snmpProfileID, session, profileList, profileChoices));
  // The pane is held by a member as well as given to the form, so that the destructor decides when
  // this window lets go of it. The rules pane on the syslog page is handled the same way.
  profiles = new SnmpProfilesPane(session, form->getLayout(), nullptr);
  form->addViewWithWidget(newWidgetView("Profiles", profiles.get()), profiles.get());

  form->addTabPage("Polling", 1);
  form->addView(newCaptionView("Service polling defaults"));
  form->addView(newCheckView("Enabled", &c->probeEnabled));
  // Both intervals are in seconds, from 1 to 86400, which is one day.
  form->addView(newIntervalChoiceView("Probe Interval", &c->probeInterval, session, 1, 86400, false));
  form->addView(newIntervalChoiceView("Probe Timeout", &c->probeTimeout, session, 1, 86400, false));
  form->addView(newNumberChoiceView("Probe Down Count", &c->probeDownCount, session, 1, 100, false, vector<uint32_t>()));
  form->addView(newCaptionView("Notifications that are performed on service status changes if not specified on lower level"));
  // A panel is opened by the id of its list, so the mirror's own id serves. Without a mirror
  // NO_PANEL is passed; the cast brings the unsigned id to the type of that constant.
  int32_t panel = notificationList ? (int32_t)notificationList->getId() : CheckListView::NO_PANEL;
  form->addView(newListButtonView("Notifications", &c->notifyIDs, orEmpty(notificationList), 10, session, panel));

  form->addTabPage("Agents", 1);
  form->addView(newCaptionView(
      "Zelk agents are other zelk servers that can perform probing on behalf of this zelk server, allowing to reach "
      "parts of network that are not directly accessible from this server, or to simply offload some work to places "
      "closer to polling targets"));
  // The Ptr keeps the enumeration alive while the row is made, and orEmpty covers a null answer.
  Ptr<IEnum> agents(agentChoices(session, false, false));
  form->addView(newChoiceView("Default", &c->agentID, orEmpty(agents), false));

  form->addTabPage("Syslog", 1);
  form->addView(newCheckView("Enable", &c->syslogEnabled));
  // The limits span the whole 16-bit range of port numbers.
  form->addView(newNumberView("Port", &c->syslogPort, 10, 0, 65535));
  syslogRules = new SyslogRulesPane(session, form->getLayout(), nullptr);
  form->addViewWithWidget(newWidgetView("Rules", syslogRules.get()), syslogRules.get());

  // The helper fetches the working copy and the form again without testing them, relying on the
  // check at the top of this constructor.
  addMapPage();

  form->addTabPage("Chart", 1);
  // Raw, 10 minutes, 2 hours, 1 day: the order is the same as in addKeepTimeRows. The entries
  // point into the working copy, so edits in the storage rows reach the configuration directly.
  uint32_t* keepTimes[4] = {&c->chartValueKeepTimeRaw, &c->chartValueKeepTime10min, &c->chartValueKeepTime2hour,
                            &c->chartValueKeepTime1day};
  // This object adds its rows to the form itself, so it must be made while the chart page is the
  // current one. It is kept in a member because updateSize() is called on it once the form is
  // loaded.
  chartStorage = new ChartStorageForm(session, form, {keepTimes[0], keepTimes[1], keepTimes[2], keepTimes[3]}, false);
  form->addView(newCaptionView("Default chart appearance settings"));
  form->addView(newColorView("Background", &c->chartBackgroundColor, session));
  form->addView(newColorView("Grid", &c->chartGridColor, session));
  form->addView(newColorView("Text", &c->chartTextColor, session));
  form->addView(newFontView("Font", &c->chartFont, session));
  // The value is a vector of u32 colours, and newColorElement makes the editor of a single
  // element. The order matters: a new chart line takes the colour at the index given by the number
  // of lines its chart already has.
  form->addView(newMultiView("Line Colors", &c->chartLineColors, newU32ValueType(), &newColorElement, session, 1, 10));

  form->addTabPage("Report", 1);
  form->addView(newFontView("Font", &c->reportFont, session));

  addDiscoverPage();

  form->addTabPage("Pallix", 1);
  // With NO_LIMIT as the upper bound, only the lower bound of one second restricts these two
  // intervals.
  form->addView(newIntervalChoiceView("Connection Interval", &c->zibConnInterval, session, 1, NO_LIMIT, false));
  form->addView(newIntervalChoiceView("Connection Interval Authentication Failed", &c->zibConnIntervalAuthFailed,
                                      session, 1, NO_LIMIT, false));

  form->addTabPage("Misc", 1);
  form->addView(newNumberChoiceView("Undo Queue Size", &c->undoQueueSize, session, 0, 1000, false, vector<uint32_t>()));
  // The smallest interval is 60 seconds here, against 1 second for the other intervals on these
  // pages.
  form->addView(newIntervalChoiceView("Mac Mapping Refresh Interval", &c->macMappingRefreshInterval, session, 60,
                                      NO_LIMIT, false));
  form->addView(newCheckView("Ask Confirmation When Removing", &c->confirmRemove));
  form->addView(newCheckView("Resolve MAC Address Manufacturer", &c->resolveMACAddressManufacturer));
  form->addView(newRadioView("Contents Pane Behavior", &c->contentsPaneBehavior, getArrayEnum(contentsPaneChoices), 0));
  // Loading waits until the last page is built, so that the rows of all pages, including those
  // from the two helpers, receive their values together.
  form->load();
  // The storage rows were made before they had values, so the size is brought up to date only
  // after load().
  chartStorage->updateSize();
}

// Builds the map page as a few general rows followed by six groups, one for each kind of map item.
// Call it only after the constructor has checked the working copy and the form. Each group is
// bound to a flag in the configuration, so its state is part of the edited object, whereas the
// groups of the Discover page use flags of this window.
void ServerConfigWindow::addMapPage() {
  Config* c = static_cast<Config*>(getWorkingCopy());
  Session* s = getSession();
  Form* form = getForm();
  // One enumeration serves the shape rows of devices, networks, submaps and static items; links
  // and dependencies have no shape.
  IEnum* shapes = getArrayEnum(mapShapeChoices);
  form->addTabPage("Map", 1);
  form->addView(newCaptionView("These are the default values for settings for network maps, which are used in case "
                               "they are not overriden in map or maps items specific settings"));
  form->addView(newColorView("Background", &c->mapBackgroundColor, s));
  form->addView(newCheckView("Antialiased Geometry", &c->mapAntialiasedGeometry));
  form->addView(newCheckView("Gradients", &c->mapGradients));
  form->addView(newIntervalChoiceView("Label Refresh Interval", &c->mapLabelRefreshInterval, s, 1, 86400, false));
  // Passed where the chart line window passes "%" for its opacity rows; the group rows here carry
  // no unit.
  const string none;

  // The index in mapSections follows the order on the page, from devices at 0 to dependencies at
  // 5. The variable g is reused for each group, so a row added after the next addGroup call would
  // join the wrong one.
  FormGroup* g = mapSections[0] = form->addGroup("Device Appearance", &c->mapDeviceVisible);
  g->addView(newColorView("Status Unknown", &c->mapUnknownColor, s), none);
  g->addView(newColorView("Up", &c->mapUpColor, s), none);
  g->addView(newColorView("Partially Down", &c->mapDownPartialColor, s), none);
  g->addView(newColorView("Completely Down", &c->mapDownCompleteColor, s), none);
  g->addView(newColorView("Acknowledged", &c->mapAckedColor, s), none);
  // The variables offered have to suit the item being labelled, so each group asks for the context
  // of its own kind of object.
  g->addView(newFunctionEditView("Label", &c->mapDeviceLabel, variables(s, TEMPLATE_DEVICE), s, -1), none);
  g->addView(newFunctionEditView("Tooltip", &c->mapDeviceTooltip, variables(s, TEMPLATE_DEVICE), s, -1), none);
  g->addView(newChoiceView("Shape", &c->mapDeviceShape, shapes, false), none);
  g->addView(newFontView("Font", &c->mapDeviceFont, s), none);

  g = mapSections[1] = form->addGroup("Network Appearance", &c->mapNetworkVisible);
  g->addView(newColorView("Color", &c->mapNetworkColor, s), none);
  g->addView(newFunctionEditView("Label", &c->mapNetworkLabel, variables(s, TEMPLATE_NETWORK)), none);
  g->addView(newFunctionEditView("Tooltip", &c->mapNetworkTooltip, variables(s, TEMPLATE_NETWORK)), none);
  g->addView(newChoiceView("Shape", &c->mapNetworkShape, shapes, false), none);
  g->addView(newFontView("Font", &c->mapNetworkFont, s), none);

  // The colour rows mirror those of devices, but each describes the items inside a submap taken
  // together, hence "All" and "Some" in the captions.
  g = mapSections[2] = form->addGroup("Submap Appearance", &c->mapSubmapVisible);
  g->addView(newColorView("All Unknown", &c->mapSubmapColor, s), none);
  g->addView(newColorView("All Up", &c->mapSubmapUpColor, s), none);
  g->addView(newColorView("Some Partially Down", &c->mapSubmapDownPartialColor, s), none);
  g->addView(newColorView("Some Completely Down", &c->mapSubmapDownCompleteColor, s), none);
  g->addView(newColorView("Some Acknowledged", &c->mapSubmapAckedColor, s), none);
  g->addView(newFunctionEditView("Label", &c->mapSubmapLabel, variables(s, TEMPLATE_NETMAP)), none);
  g->addView(newFunctionEditView("Tooltip", &c->mapSubmapTooltip, variables(s, TEMPLATE_NETMAP)), none);
  g->addView(newChoiceView("Shape", &c->mapSubmapShape, shapes, false), none);
  g->addView(newFontView("Font", &c->mapSubmapFont, s), none);

  // Static items have neither label nor tooltip template here, so no variable context is needed.
  g = mapSections[3] = form->addGroup("Static Appearance", &c->mapStaticVisible);
  g->addView(newColorView("Color", &c->mapStaticColor, s), none);
  g->addView(newChoiceView("Shape", &c->mapStaticShape, shapes, false), none);
  g->addView(newFontView("Font", &c->mapStaticFont, s), none);

  g = mapSections[4] = form->addGroup("Link Appearance", &c->mapLinkVisible);
  g->addView(newColorView("Link", &c->mapLinkColor, s), none);
  g->addView(newColorView("Link Label", &c->mapLinkLabelColor, s), none);
  g->addView(newColorView("Link Full", &c->mapLinkFullColor, s), none);
  // Link texts draw on the variables of an SNMP interface, not on those of a device.
  g->addView(newFunctionEditView("Label", &c->mapLinkLabel, variables(s, TEMPLATE_SNMP_INTERFACE), s, -1), none);
  g->addView(newFunctionEditView("Tooltip", &c->mapLinkTooltip, variables(s, TEMPLATE_SNMP_INTERFACE), s, -1), none);
  g->addView(newFontView("Font", &c->mapLinkFont, s), none);
  g->addView(newNumberChoiceView("Thickness", &c->mapLinkThickness, s, 1, 10, false, vector<uint32_t>()), none);

  g = mapSections[5] = form->addGroup("Dependency Appearance", &c->mapDepVisible);
  g->addView(newColorView("Color", &c->mapDepColor, s), none);
  g->addView(newNumberChoiceView("Thickness", &c->mapDepThickness, s, 1, 10, false, vector<uint32_t>()), none);
  g->addView(newRadioView("Style", &c->mapDepStyle, getArrayEnum(depStyleChoices), 0), none);
}

// Builds the discovery page and starts the request for the black list names it offers. It has the
// same precondition as addMapPage: the constructor must have found a working copy and a form.
void ServerConfigWindow::addDiscoverPage() {
  Config* c = static_cast<Config*>(getWorkingCopy());
  Session* s = getSession();
  Form* form = getForm();
  form->addTabPage("Discover", 1);
  form->addView(
      newCaptionView("These are the default values for device discovery which are going to be used for new discoveries"));
  if (s && s->getMessenger()) {
    // This mirror is made for the window and is not one of the session's, so the member has to
    // hold it for as long as the row below offers its names.
    blackListNames = newTypedMirror<BaseObject>(s->getMessenger());
    // The list's path has two parts, 20 and 34; NONE fills the third place.
    blackListNames->start(nv::makePath(BLACK_LIST_PATH_0, BLACK_LIST_PATH_1, NONE), false, -1);
  }
  // Without a session or messenger no mirror exists, and the row is built over an empty
  // enumeration instead.
  IEnum* names = blackListNames ? static_cast<IEnum*>(blackListNames.get()) : emptyEnum();
  form->addView(newComboTextView("Black List", &c->discoverBlackList, withExtraEntry(names, NONE, "")));
  form->addView(newChoiceView("Name Preference", &c->discoverNamePreference, getArrayEnum(namePreferenceChoices), false));
  form->addView(newRadioView("Mode", &c->discoverMode, getArrayEnum(discoverModeChoices), 0));
  form->addView(newNumberChoiceView("Recursive Hops", &c->discoverHops, s, 0, 100, false, vector<uint32_t>()));
  form->addView(newNumberView("Biggest Network Size Allow Hop To", &c->discoverHopNetworkSizeLimit, 10, 1, 32));
  const string none;

  // The group is given the address of a flag in this window. All four flags start as true, and
  // their state is not part of the configuration.
  FormGroup* g = form->addGroup("Advanced", &discoverSectionsOpen[0]);
  g->addView(newCheckView("Identify Device Type", &c->discoverIdentification), none);
  g->addView(newCheckView("Add Networks", &c->discoverNetworks), none);
  g->addView(newCheckView("Add Links", &c->discoverLinks), none);
  g->addView(newCheckView("Layer 2 Structure", &c->discoverLayer2), none);
  g->addView(newCheckView("PPP Links", &c->discoverPpp), none);
  g->addView(newCheckView("Graph Service Poll Times", &c->discoverGraphServices), none);
  g->addView(newCheckView("Graph Link Bit Rate", &c->discoverGraphLinks), none);
  g->addView(newCheckView("Add Serviceless", &c->discoverServiceLess), none);
  // The lower bound of 1 keeps zero from being chosen, which would allow no discovery work at a
  // time.
  g->addView(newNumberChoiceView("Max Simultaneous", &c->discoverSimultaneous, s, 1, 100, false, vector<uint32_t>()),
             none);

  // A probe or type is ticked while it is not in the list of those to leave out.
  IEnum* probes = orEmpty(s ? s->mirrorOf<Probe>() : nullptr);
  IEnum* types = orEmpty(s ? s->mirrorOf<DeviceType>() : nullptr);
  g = form->addGroup("Services", &discoverSectionsOpen[1]);
  // The configuration stores what to skip, the reverse of what the row shows. With probes 4, 5 and
  // 6 and a stored list of just 5, the ticks are on 4 and 6; ticking 5 takes it out of the list.
  // An empty list therefore shows every probe ticked, and a probe added to the server later is
  // ticked until someone excludes it.
  g->addView(newInvertedListButtonView("Services To Discover", &c->discoverSkipProbes, probes, 10, s,
                                       CheckListView::NO_PANEL),
             none);
  g = form->addGroup("Device Types", &discoverSectionsOpen[2]);
  // Device types are stored the same way, as exclusions, so a new type counts as included.
  g->addView(newInvertedListButtonView("Device Types To Discover", &c->discoverSkipTypes, types, 10, s,
                                       CheckListView::NO_PANEL),
             none);

  g = form->addGroup("Item Placement Settings", &discoverSectionsOpen[3]);
  // The six placement sizes accept zero and have no upper limit of their own.
  g->addView(newNumberView("Assumed Item Width", &c->discoverItemWidth, 10, 0, NO_LIMIT), none);
  g->addView(newNumberView("Assumed Item Height", &c->discoverItemHeight, 10, 0, NO_LIMIT), none);
  g->addView(newNumberView("Big Row Size", &c->discoverBigRow, 10, 0, NO_LIMIT), none);
  g->addView(newNumberView("Big Column Size", &c->discoverBigColumn, 10, 0, NO_LIMIT), none);
  g->addView(newNumberView("Large Row Size", &c->discoverWholeRow, 10, 0, NO_LIMIT), none);
  g->addView(newNumberView("Large Column Size", &c->discoverWholeColumn, 10, 0, NO_LIMIT), none);
}

// Closes the window first, while the panes and the name mirror that its rows use still exist. The
// subscriptions are released next, before the objects behind the rows, and the black list mirror
// goes last. Left to the base destructor, the closing would come after these members were
// destroyed.
ServerConfigWindow::~ServerConfigWindow() {
  close();
  subscriptions = nullptr;
  chartStorage = nullptr;
  profiles = nullptr;
  syslogRules = nullptr;
  blackListNames = nullptr;
}

// Collects the tab titles from first to last, as copies the caller may keep. Without a form or a
// tabbed pane the result is empty, because the loop condition tests the pane before asking it for
// its count.
vector<string> ServerConfigWindow::pageTitles() {
  vector<string> titles;
  TabbedPane* tabs = getForm() ? getForm()->getTabbedPane() : nullptr;
  for (int32_t i = 0; tabs && i < tabs->getTabCount(); ++i) titles.push_back(tabs->getTitle(i));
  return titles;
}

// Takes no parent, because the constructor puts the window under the main window.
IBase* newServerConfigWindow(Session* session, AMirror* configurations, ObjectArray* objects) {
  return new ServerConfigWindow(session, configurations, objects);
}
