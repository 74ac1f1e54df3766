// The network map's property window.
#include "client/windows/maps/network_map_window.h"
#include "base/none.h"
#include "client/charts/pie_drawer.h"
#include "client/panes/discover_infos_pane.h"
#include "client/panes/services/outages_pane.h"
#include "client/session/session.h"
#include "client/widgets/check_list_view.h"
#include "client/widgets/code_editor_field.h"
#include "client/widgets/font_view.h"
#include "client/widgets/session_view_factories.h"
#include "common/mirror.h"
#include "gui/form.h"
#include "gui/view_factories.h"
#include "model/collection.h"
#include "model/template.h"
#include "model/types/config.h"
#include "model/types/netmap.h"
#include "model/types/notification.h"
#include "model/types/textforms.h"

namespace {

// The pie's colours while the server configuration is not at hand.
const uint32_t UNKNOWN_COLOUR = 0xD2D2D2, UP_COLOUR = 0x11D01B, PARTIAL_COLOUR = 0x0080FF, DOWN_COLOUR = 0x0606FF,
               ACKED_COLOUR = 0xFF952B;

// Null without a session or while the session has no variable context set. The result goes
// straight to newFunctionEditView, so a label's view is made in that case too, with null for its
// variables.
TemplateContext* mapVariables(Session* session, uint32_t index) {
  TemplateContextSet* set = session ? session->getVariableContext() : nullptr;
  return set ? set->get(index) : nullptr;
}

// The configuration is taken only at session status 2. Otherwise the result is null and the
// callers fall back: a new map keeps the values it came with, and the pie uses the constants
// above.
Config* configOf(Session* session) { return session && session->getStatus() == 2 ? session->getConfig() : nullptr; }

}  // namespace

void takeServerMapDefaults(NetworkMap* m, const Config& c) {
  if (!m) return;
  takeMapAppearance(m, c);
  m->linkFullColor = c.mapLinkFullColor;
  // Not copied like the colours: 0 stands for the server configuration's value, which the
  // "Polling" page shows as the default. The probe timeout is not set here.
  m->probeInterval = 0;
  m->probeDownCount = 0;
}

// The views are bound to the addresses of the working copy's fields, so that copy must stay in
// place as long as the form. The order matters: defaults first, then the pages in tab order, then
// load. Without a NetworkMap copy or a form the window stays without pages and its three panes
// stay null.
NetworkMapWindow::NetworkMapWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects)
    : ObjectWindow(parent, session, mirror, objects, true, false, true, false) {
  NetworkMap* map = dynamic_cast<NetworkMap*>(getWorkingCopy());
  Form* form = getForm();
  if (!map || !form) return;
  ObjectArray* edited = getObjects();
  // The list must hold at least one object, since front() is taken unchecked. The id NONE marks a
  // map that the server does not have yet.
  uint32_t id = (uint32_t)edited->objects.front()->getId();
  bool fresh = id == NONE;
  // True for exactly one map of the server. A new map gives fresh = true, so one = false; two
  // stored maps give isMultiple() = true, so again false. The status, pie, "Auto Scan" and
  // "Outages" hang on this, as they need one real id.
  bool one = !edited->isMultiple() && !fresh;
  Config* config = configOf(session);
  // Before any view is made and loaded, so that the form opens with the server's values. Existing
  // maps are never overwritten here.
  if (fresh && config) takeServerMapDefaults(map, *config);
  AMirror* notificationList = session ? session->mirrorOf<Notification>() : nullptr;

  form->addTabPage("General", 1);
  form->addView(newTextView("Name", &map->name, 0, NO_LIMIT));
  form->addView(newChoiceView("Default Zoom", &map->defaultZoom, getArrayEnum(mapZoomChoices), false));
  if (one) {
    form->addView(newNamedNumberInfoView("Status", &map->status, getArrayEnum(deviceStatusChoices)));
    if (FormLayout* layout = form->getLayout()) {
      pie = new PieView(session, layout);
      if (PieDrawer* drawer = pie->getPie()) {
        // Each slice gets the address of a counter in the working copy, so a repaint is enough to
        // show new numbers. The colour is chosen once, here: a configuration that arrives while
        // the window is open does not replace the fallback.
        drawer->addSlice(&map->devicesUnknown, "Unknown", config ? config->mapUnknownColor : UNKNOWN_COLOUR);
        drawer->addSlice(&map->devicesUp, "Up", config ? config->mapUpColor : UP_COLOUR);
        drawer->addSlice(&map->devicesPartiallyDown, "Partially Down",
                         config ? config->mapDownPartialColor : PARTIAL_COLOUR);
        drawer->addSlice(&map->devicesDown, "Down", config ? config->mapDownCompleteColor : DOWN_COLOUR);
        drawer->addSlice(&map->devicesAcked, "Acked", config ? config->mapAckedColor : ACKED_COLOUR);
      }
      form->addViewWithWidget(newWidgetView("Devices", pie.get()), pie.get());
    }
  }
  form->addView(newCheckView("Report Scan Status", &map->reportScanning));
  if (one && form->getLayout()) {
    // The discoveries of this map; a new one belongs to it.
    autoScan = new DiscoverInfosPane(session, form->getLayout(), edited->objects.front(), id);
    form->addViewWithWidget(newWidgetView("Auto Scan", autoScan.get()), autoScan.get());
  }

  form->addTabPage("Polling", 1);
  form->addView(newCheckView("Enabled", &map->probeEnabled));
  // 0 stands for the server configuration's value ("default").
  form->addView(newIntervalChoiceView("Probe Interval", &map->probeInterval, session, 1, 86400, true));
  form->addView(newIntervalChoiceView("Probe Timeout", &map->probeTimeout, session, 1, 86400, true));
  form->addView(newNumberChoiceView("Probe Down Count", &map->probeDownCount, session, 1, 100, true,
                                    vector<uint32_t>()));
  // Held in a Ptr because it is used twice: as a row of the form and as the condition that enables
  // the notifications list.
  Ptr<View> use(newCheckView("Use Notifications", &map->notifyUse));
  form->addView(use);
  EnableGroup* group = form->newEnableGroup();
  group->addCheckCondition(use, true);
  // The list's own id serves as its panel number. Without a session there is no list, so NO_PANEL
  // is passed and orEmpty stands in for the missing mirror.
  int32_t panel = notificationList ? (int32_t)notificationList->getId() : CheckListView::NO_PANEL;
  form->addTrackedView(newListButtonView("Notifications", &map->notifyIDs, orEmpty(notificationList), 10, session, panel),
                       group, string());

  if (one && form->getLayout()) {
    // The tab is added inside the condition, so a new map or a selection of several has no
    // "Outages" tab at all, rather than an empty one.
    form->addTabPage("Outages", 1);
    outages = new OutagesPane(session, form->getLayout(), nullptr, OUTAGES_OF_MAP, id);
    form->addWideWidget(outages.get());
  }

  // Tabs follow the order of the calls, which puts "Appearance" between "Outages" and
  // "Background". It must also come before load, or its views would miss their values.
  addAppearancePage(map);

  form->addTabPage("Background", 1);
  form->addView(newImageView(session, "Image", &map->imageID));
  form->addView(newTrackSelectComboView("Scale", &map->imageScale, session, 1, 1000), "%");
  form->addView(newCheckView("Tile", &map->imageTile));
  form->load();
  // After load, so that the condition is judged by the loaded state of "Use Notifications" and not
  // by the state the check box was created with.
  group->evaluate();
}

// The constructor has already checked the form and the map, so neither is tested again. The
// helpers below pair each value with its own switch field; passing a switch of another kind would
// compile just as well, so check both addresses when adding a row.
void NetworkMapWindow::addAppearancePage(NetworkMap* m) {
  Form* form = getForm();
  Session* s = getSession();
  IEnum* shapes = getArrayEnum(mapShapeChoices);
  const string none;
  // A value beside the switch that says it replaces the server's default.
  auto colour = [s](const char* name, bool* use, uint32_t* value) {
    return newOptView(use, name, newColorView(name, value, s), string());
  };
  // A label of the map serves many elements and has no single device, hence -1: "Insert Oid"
  // offers the MIB tree instead of one device's walk.
  auto label = [s](bool* use, string* value, uint32_t variablesOf) {
    return newOptView(use, "Label", newFunctionEditView("Label", value, mapVariables(s, variablesOf), s, -1), string());
  };
  auto shape = [shapes](bool* use, uint32_t* value) {
    return newOptView(use, "Shape", newChoiceView("Shape", value, shapes, false), string());
  };
  auto font = [s](bool* use, vector<uint8_t>* value) {
    return newOptView(use, "Font", newFontView("Font", value, s), string());
  };

  form->addTabPage("Appearance", 1);
  // Has no switch field of its own, unlike the values below the caption.
  form->addView(newIntervalChoiceView("Label Refresh Interval", &m->labelRefreshInterval, s, 1, 86400, true));
  form->addView(newCaptionView("Global values of following settings are used for this map if not specified here "
                               "or in items specific appearance settings"));
  form->addView(colour("Background", &m->useBackgroundColor, &m->backgroundColor));

  FormGroup* g = form->addGroup("Device", &m->deviceVisible);
  g->addView(colour("Unknown", &m->useUnknownColor, &m->unknownColor), none);
  g->addView(colour("Up", &m->useUpColor, &m->upColor), none);
  g->addView(colour("Down Partial", &m->useDownPartialColor, &m->downPartialColor), none);
  g->addView(colour("Down Complete", &m->useDownCompleteColor, &m->downCompleteColor), none);
  g->addView(colour("Acked", &m->useAckedColor, &m->ackedColor), none);
  g->addView(label(&m->useDeviceLabel, &m->deviceLabel, TEMPLATE_DEVICE), none);
  g->addView(shape(&m->useDeviceShape, &m->deviceShape), none);
  g->addView(font(&m->useDeviceFont, &m->deviceFont), none);

  g = form->addGroup("Network", &m->networkVisible);
  g->addView(colour("Color", &m->useNetworkColor, &m->networkColor), none);
  g->addView(label(&m->useNetworkLabel, &m->networkLabel, TEMPLATE_NETWORK), none);
  g->addView(shape(&m->useNetworkShape, &m->networkShape), none);
  g->addView(font(&m->useNetworkFont, &m->networkFont), none);

  g = form->addGroup("Submap", &m->submapVisible);
  // The pair without a status in its name, useSubmapColor and submapColor, is the "All Unknown"
  // colour, the counterpart of the device's unknownColor.
  g->addView(colour("All Unknown", &m->useSubmapColor, &m->submapColor), none);
  g->addView(colour("All Up", &m->useSubmapUpColor, &m->submapUpColor), none);
  g->addView(colour("Some Partially Down", &m->useSubmapDownPartialColor, &m->submapDownPartialColor), none);
  g->addView(colour("Some Completely Down", &m->useSubmapDownCompleteColor, &m->submapDownCompleteColor), none);
  g->addView(colour("Some Acknowledged", &m->useSubmapAckedColor, &m->submapAckedColor), none);
  g->addView(label(&m->useSubmapLabel, &m->submapLabel, TEMPLATE_NETMAP), none);
  g->addView(shape(&m->useSubmapShape, &m->submapShape), none);
  g->addView(font(&m->useSubmapFont, &m->submapFont), none);

  // No label row here: a static element shows its own name as plain text, so there is no template
  // for the map to supply.
  g = form->addGroup("Static", &m->staticVisible);
  g->addView(colour("Color", &m->useStaticColor, &m->staticColor), none);
  g->addView(shape(&m->useStaticShape, &m->staticShape), none);
  g->addView(font(&m->useStaticFont, &m->staticFont), none);

  g = form->addGroup("Link", &m->linkVisible);
  g->addView(colour("Link", &m->useLinkColor, &m->linkColor), none);
  g->addView(colour("Link Label", &m->useLinkLabelColor, &m->linkLabelColor), none);
  g->addView(colour("Link Full", &m->useLinkFullColor, &m->linkFullColor), none);
  // The template runs over the variables of an SNMP interface. An element's own link label uses
  // the same set but can also name the link's master device, which a map-wide label cannot.
  g->addView(label(&m->useLinkLabel, &m->linkLabel, TEMPLATE_SNMP_INTERFACE), none);
  g->addView(font(&m->useLinkFont, &m->linkFont), none);
  // Whether the default applies is told by the switch, not by a special thickness; the value
  // itself is chosen from 1 to 10.
  g->addView(newOptView(&m->useLinkThickness, "Thickness",
                        newNumberChoiceView("Thickness", &m->linkThickness, s, 1, 10, false, vector<uint32_t>()),
                        string()),
             none);
}

// close() comes first, while the panes are still held and the object is still a NetworkMapWindow,
// so that virtual calls made during closing reach this class. The references are then dropped
// before the base class is destroyed.
NetworkMapWindow::~NetworkMapWindow() {
  close();
  outages = nullptr;
  autoScan = nullptr;
  pie = nullptr;
}

// The argument is not needed, as the slices point at the counters. Without a pie, or before it has
// a window, nothing is done.
void NetworkMapWindow::onObjectChanged(BaseObject*) {
  // The pie draws the working copy's counters, just reloaded.
  if (IWindow* drawn = pie ? pie->getWindow() : nullptr) drawn->invalidate(false);
}

// Never null: if the constructor finds no NetworkMap working copy, the caller gets a window
// without pages.
ObjectWindow* newNetworkMapWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  return new NetworkMapWindow(parent, session, mirror, objects);
}
