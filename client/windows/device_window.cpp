// The device's property window.
#include "client/windows/device_window.h"
#include "base/event_records.h"
#include "base/member_listener.h"
#include "base/none.h"
#include "base/ostream.h"
#include "client/charts/chart_frame.h"
#include "client/charts/graph_drawer.h"
#include "client/charts/pie_drawer.h"
#include "client/charts/series_binders.h"
#include "client/panes/list_commands.h"
#include "client/panes/services/outages_pane.h"
#include "client/panes/services/services_pane.h"
#include "client/panes/routers/zib_device_tab_pane.h"
#include "client/panes/snmp/snmp_tab_pane.h"
#include "client/panes/tools_pane.h"
#include "client/session/server_login.h"
#include "client/session/session.h"
#include "client/tools/device_address_field.h"
#include "client/tools/tool_launcher.h"
#include "client/widgets/enum_menu.h"
#include "client/widgets/session_view_factories.h"
#include "client/windows/nested_session.h"
#include "common/mirror.h"
#include "gui/buttonbar.h"
#include "gui/form.h"
#include "gui/optionalviews.h"
#include "gui/tabbedpane.h"
#include "gui/view_factories.h"
#include "model/address_convertors.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/text_convertors.h"
#include "model/types/connection_lookups.h"
#include "model/types/device.h"
#include "model/types/notification.h"
#include "model/types/service.h"
#include "model/types/snmp_profile.h"
#include "model/valuetype.h"

// Builds the device form and keeps its live parts in step with the device. Rows are bound to the
// working copy; a single stored device also gets the pages of a table, filled by member functions
// that take its id. onObjectChanged is the hub: it runs once at the end of construction and again
// on later changes, and from there the router pane is made or removed, tabs are enabled and the
// nested session is connected or ended. Buttons either send a command for each stored device or
// open a tools menu, whose choice applies the form before the tool runs.
DeviceWindow::DeviceWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects)
    : ObjectWindow(parent, session, mirror, objects, true, false, true, true),
      buttonSubscriptions(createSubscriptionList()), existingSingle(false) {
  Device* device = static_cast<Device*>(getWorkingCopy());
  ObjectArray* edited = getObjects();
  bool single = !edited->isMultiple();
  bool fresh = edited->objects.front()->getId() == NONE;
  // True for exactly one device with a real id. Three selected devices, or one new device, give
  // false and so get none of the pages that read by id.
  existingSingle = single && !fresh;

  if (ButtonBar* bar = getButtons()) {
    bar->addSeparator(BUTTON_TOOLS_GAP);
    bar->addItem(BUTTON_TOOLS, "Tools", nullptr, nullptr, string());
    bar->setItemArrow(BUTTON_TOOLS, true);
    bar->addSeparator(BUTTON_COMMANDS_GAP);
    bar->addItem(BUTTON_REPROBE, "Reprobe", nullptr, nullptr, string());
    bar->addItem(BUTTON_ACK, "Ack", nullptr, nullptr, string());
    bar->addItem(BUTTON_UNACK, "Unack", nullptr, nullptr, string());
    bar->addSeparator(BUTTON_REBOOT_GAP);
    bar->addItem(BUTTON_REBOOT, "Reboot", nullptr, nullptr, string());
    bar->addItem(BUTTON_RECONNECT, "Reconnect", nullptr, nullptr, string());
    EventListener* press = makeMemberListener(this, &DeviceWindow::onCommandButton);
    // One listener serves all six buttons, and onCommandButton tells them apart by id. A new
    // command button must be added to this list as well, or its presses go unheard.
    for (int32_t id : {BUTTON_TOOLS, BUTTON_REPROBE, BUTTON_ACK, BUTTON_UNACK, BUTTON_REBOOT, BUTTON_RECONNECT})
      buttonSubscriptions->add(bar->getItemEvents(id), press);
  }

  // A new device logs in to the router as the operator does to the server.
  if (single && fresh && session && session->getLogin()) device->user = session->getLogin()->user;

  Form* form = getForm();
  if (!form) return;
  // orEmpty stands in for a missing list, so the rows below can be built without a session.
  IEnum* devices = orEmpty(session ? session->mirrorOf<Device>() : nullptr);
  IEnum* types = orEmpty(session ? session->mirrorOf<DeviceType>() : nullptr);
  IEnum* profiles = orEmpty(session ? session->mirrorOf<SnmpProfile>() : nullptr);
  AMirror* notificationList = session ? session->mirrorOf<Notification>() : nullptr;
  IEnum* notifications = orEmpty(notificationList);

  form->addTabPage("General", 2);
  form->addView(newTextView("Name", &device->name, 1, NO_LIMIT));
  form->addView(newMultiView("Addresses", &device->addresses, newU32ValueType(), &newDeviceAddressElementField,
                             session, 1, 30));
  form->addView(newEditMultiView("DNS Names", &device->dnsNames, newStringValueType(), newTextConvertor(0, NO_LIMIT),
                                 0, 30));
  form->addView(newRadioView("DNS Lookup", &device->lookup, getArrayEnum(deviceLookupChoices), 0));
  form->addView(newNumberView("DNS Lookup Interval", &device->lookupInterval, 10, 1, 1440), "min");
  form->addView(newEditMultiView("MAC Addresses", &device->macs, newFixedBytesValueType(6), newMacAddressConvertor(),
                                 0, 30));
  form->addView(newRadioView("MAC Lookup", &device->macLookup, getArrayEnum(macLookupChoices), 0));
  // The entry for NONE is in the choices but not in the list itself, so a device can have no type
  // without a type object existing for that.
  Ptr<IEnum> typeChoices(withExtraEntry(types, NONE, "unknown"));
  form->addView(newListEditView("Type", &device->typeID, session, types, typeChoices));
  form->addView(newMultiView("Parents", &device->parentIDs, newU32ValueType(), &newChoiceElement, devices, 0, 10));
  form->addView(newTextView("Custom Field 1", &device->customField1, 0, NO_LIMIT));
  form->addView(newTextView("Custom Field 2", &device->customField2, 0, NO_LIMIT));
  form->addView(newTextView("Custom Field 3", &device->customField3, 0, NO_LIMIT));

  form->nextColumn();
  Ptr<IEnum> agents(agentChoices(session, false, true));
  form->addView(newChoiceView("Agent", &device->agentID, orEmpty(agents), false));
  Ptr<IEnum> profileChoices(withExtraEntry(profiles, NONE, "default"));
  form->addView(newListEditView("Snmp Profile", &device->snmpProfileID, session, profiles, profileChoices));
  form->addView(newTextView("User Name", &device->user, 0, NO_LIMIT));
  form->addView(newPasswordView("Password", &device->passwordCopy));
  form->addView(newCheckView("Secure Mode", &device->secureMode));
  form->addView(newCheckView("Pallix", &device->pallix));
  form->addView(newCheckView("Zelk Server", &device->zelkServer));
  form->addSeparator();
  if (FormLayout* layout = form->getLayout()) {
    pie = new PieView(session, layout);
    if (PieDrawer* drawer = pie->getPie()) {
      // The slices' colours are picked once, here: from the configuration at session status 2,
      // otherwise from the fixed values. The counts are passed by address, so a redraw can show
      // new ones.
      Config* config = session && session->getStatus() == 2 ? session->getConfig() : nullptr;
      drawer->addSlice(&device->servicesUnknown, "Unknown", config ? config->mapUnknownColor : 0xD2D2D2);
      drawer->addSlice(&device->servicesUp, "Up", config ? config->mapUpColor : 0x11D01B);
      drawer->addSlice(&device->servicesUnstable, "Unstable", config ? config->mapDownPartialColor : 0x0080FF);
      drawer->addSlice(&device->servicesDown, "Down", config ? config->mapDownCompleteColor : 0x0606FF);
      drawer->addSlice(&device->servicesAcked, "Acked", config ? config->mapAckedColor : 0xFF952B);
    }
    form->addViewWithWidget(newWidgetView("Services", pie.get()), pie.get());
  }
  form->addView(newNamedNumberInfoView("Status", &device->status, getArrayEnum(deviceStatusChoices)));
  form->addView(newTextInfoView("Pallix Status", &device->zibStatus));

  form->addTabPage("Polling", 1);
  form->addView(newCheckView("Enabled", &device->probeEnabled));
  // 0 stands for the server configuration's value ("default").
  form->addView(newIntervalChoiceView("Probe Interval", &device->probeInterval, session, 1, 86400, true));
  form->addView(newIntervalChoiceView("Probe Timeout", &device->probeTimeout, session, 1, 86400, true));
  form->addView(newNumberChoiceView("Probe Down Count", &device->probeDownCount, session, 1, 100, true,
                                    vector<uint32_t>()));
  // The view is held in a variable because the enable group needs it as its condition: the
  // notification list below is enabled while this box is ticked.
  Ptr<View> use(newCheckView("Use Notifications", &device->notifyUse));
  form->addView(use);
  EnableGroup* group = form->newEnableGroup();
  group->addCheckCondition(use, true);
  // "Edit List" opens the notification list.
  int32_t panel = notificationList ? (int32_t)notificationList->getId() : CheckListView::NO_PANEL;
  form->addTrackedView(newListButtonView(string(), &device->notifyIDs, notifications, 10, session, panel), group,
                       string());

  if (existingSingle) {
    uint32_t id = (uint32_t)edited->objects.front()->getId();
    // Each tab is added before its fill function runs, because those functions take the form's
    // current layout as their parent. For example, i = 2 adds "Snmp" and then calls addSnmpPage
    // with the device's id.
    for (uint32_t i = 0; i < pageCount; ++i) {
      form->addTabPage(pages[i].title, 1);
      (this->*pages[i].fill)(form, id);
    }
  }
  form->load();
  // Follows load(), so that the list's enabled state comes from the loaded value of the box.
  group->evaluate();
  // Nothing has changed yet: this first call sets the tabs, the router pane and the nested session
  // to match the device. It needs the pages to be built already.
  onObjectChanged(edited->objects.front());
}

// The rows are in tab order. The titles are also the keys by which onObjectChanged finds "Pallix"
// and "Zelk": if one is renamed here alone, pageIndex returns -1 and that tab is no longer
// switched.
const DeviceWindow::Page DeviceWindow::pages[] = {
    {"Services", &DeviceWindow::addServicesPage},
    {"Outages", &DeviceWindow::addOutagesPage},
    {"Snmp", &DeviceWindow::addSnmpPage},
    {"Pallix", &DeviceWindow::addPallixPage},
    {"Zelk", &DeviceWindow::addNestedSessionPage},
    {"History", &DeviceWindow::addHistoryPage},
    {"Tools", &DeviceWindow::addToolsPage},
};
// Follows the table by itself: the seven rows give 7.
const uint32_t DeviceWindow::pageCount = sizeof pages / sizeof pages[0];

void DeviceWindow::addServicesPage(Form* form, uint32_t id) {
  services = new ServicesPane(getSession(), form->getLayout(), nullptr, true);
  // The filter is set before the pane joins the form, so the page starts with this device's
  // services only.
  services->filterByDevice(id);
  form->addWideWidget(services.get());
}

void DeviceWindow::addOutagesPage(Form* form, uint32_t id) {
  outages = new OutagesPane(getSession(), form->getLayout(), nullptr, OUTAGES_OF_DEVICE, id);
  form->addWideWidget(outages.get());
}

void DeviceWindow::addSnmpPage(Form* form, uint32_t id) {
  snmp = new SnmpTabPane(getSession(), form->getLayout(), id);
  form->addWideWidget(snmp.get());
}

// Keeps just the page's layout. The id goes unused because followRouter reads it from the edited
// object when it makes the pane.
void DeviceWindow::addPallixPage(Form* form, uint32_t) {
  // Filled by onObjectChanged while the device is a router: every table there reads the
  // router's own, which a device of another kind does not have.
  pallixPage = form->getLayout();
}

void DeviceWindow::addNestedSessionPage(Form* form, uint32_t) {
  // Connected by onObjectChanged, once the device's flag and login are known.
  nested = newNestedSession(form->getLayout(), nestedContent);
  // The page stays empty if no content came with the session.
  if (nestedContent) form->addWideWidget(nestedContent.get());
}

void DeviceWindow::addHistoryPage(Form* form, uint32_t id) {
  Session* session = getSession();
  historyStack = new ObjectGraphDrawer(session);
  historyFrame = new ChartFrame(form->getLayout(), historyStack, ChartFrame::SettingsCallback());
  form->addWideWidget(historyFrame.get());
  historyFeeder = new SeriesFeeder(session, historyStack);
  AMirror* serviceList = session ? session->mirrorOf<Service>() : nullptr;
  // Without the service list the page still has its frame, but the feeder stays unbound and the
  // graph has no series.
  if (!serviceList) return;
  // Keeps the services whose deviceID equals this device's id; the feeder then takes the
  // dataSourceID of each as a series.
  Ptr<IEnum> ofDevice(filterEnum(serviceList, fieldEquals(ZELK_FIELD_OFFSET(Service, deviceID), id)));
  historyFeeder->bind(ofDevice, ZELK_FIELD_OFFSET(Service, dataSourceID));
}

void DeviceWindow::addToolsPage(Form* form, uint32_t id) {
  tools = new ToolsPane(getSession(), form->getLayout(), nullptr, true);
  tools->limitToDevice(id);
  form->addWideWidget(tools.get());
}

DeviceWindow::~DeviceWindow() {
  // The order matters: the window closes first, and the nested session is ended while its pointer
  // is still set. The button subscriptions go next, before the members their handler uses. The
  // feeder goes before the frame and drawer it serves.
  close();
  endNestedSession();
  buttonSubscriptions = nullptr;
  toolsPopup = nullptr;
  toolsMenu = nullptr;
  tools = nullptr;
  pallix = nullptr;
  pallixPage = nullptr;
  historyFeeder = nullptr;
  historyFrame = nullptr;
  historyStack = nullptr;
  nested = nullptr;
  nestedContent = nullptr;
  snmp = nullptr;
  outages = nullptr;
  services = nullptr;
  pie = nullptr;
}

void DeviceWindow::detach() {
  // The session ends before the base class detaches the window. The destructor calls this again,
  // which returns at once when the status is 0 and no messenger is left.
  endNestedSession();
  ObjectWindow::detach();
}

void DeviceWindow::endNestedSession() {
  if (!nested) return;
  // Holds the session through the calls below, even if one of them leads to the member being
  // cleared.
  Ptr<Session> ending(nested);
  // Status 0 alone does not mean idle: a session that still has a messenger must be disconnected
  // too.
  if (ending->getStatus() == 0 && !ending->getMessenger()) return;
  cout << "DeviceWindow: nested session ends" << endl;
  ending->disconnect();
  // The report of the disconnect would wait for a timer: made now, nothing is left running.
  ending->setStatus(0, string("disconnected"));
}

// Makes the router pane exist exactly while the device's flag is set. Flag without pane builds it,
// pane without flag removes it, and the other two cases do nothing, so repeated calls are
// harmless. A window of a new device or of several has no such page and returns at once.
void DeviceWindow::followRouter(Device* device) {
  if (!pallixPage || isClosed()) return;
  if (device->pallix && !pallix) {
    uint32_t id = (uint32_t)getObjects()->objects.front()->getId();
    pallix = new ZibDeviceTabPane(getSession(), pallixPage.get(), id);
    pallixPage->addWideRow(pallix.get(), nullptr);
    // The row joins a page that may already be laid out, so the page has to arrange itself again.
    if (IWindow* page = pallixPage->getWindow()) page->layout();
  } else if (!device->pallix && pallix) {
    // Its window goes first (and with it the page's row and the tables' refresh), then the
    // pane with its tables' mirrors, each ending its subscription.
    Ptr<ZibDeviceTabPane> going(pallix);
    // Cleared before the window is destroyed, so a call that arrives meanwhile finds no pane; the
    // local reference keeps the object alive to the end of the block.
    pallix = nullptr;
    if (IWindow* shown = going->getContainerWindow()) shown->destroy();
    if (IWindow* page = pallixPage->getWindow()) page->invalidate(true);
  }
}

// Brings the nested session in line with the device: ended when the flag is off, left alone when
// its login is unchanged, otherwise connected. A closed window starts nothing.
void DeviceWindow::followNestedServer(Device* device) {
  if (!nested || isClosed()) return;
  if (!device->zelkServer) {
    endNestedSession();
    return;
  }
  Ptr<ServerLogin> login(nestedLogin(device));
  // A change of the device that leaves its login alone (its status, its counts) keeps the
  // session that is up or on its way.
  if (nested->getStatus() != 0 && sameLogin(login, nested->getLogin())) return;
  cout << "DeviceWindow: nested session to " << login->address << ":" << login->port << endl;
  // Reached at status 0 or with a different login. The same session object is used again, so the
  // content already on the page stays in place.
  nested->connect(login, Session::StatusCallback());
}

vector<string> DeviceWindow::pageTitles() {
  vector<string> titles;
  TabbedPane* tabs = getForm() ? getForm()->getTabbedPane() : nullptr;
  // A missing form or tab pane makes the loop condition false at once, and the list stays empty.
  for (int32_t i = 0; tabs && i < tabs->getTabCount(); ++i) titles.push_back(tabs->getTitle(i));
  return titles;
}

// Returns the first tab with this title, or -1. For a stored device "General" is 0, "Polling" 1
// and the table's pages follow, which puts "Pallix" at 5; a new device has only the first two.
int32_t DeviceWindow::pageIndex(const string& title) {
  TabbedPane* tabs = getForm() ? getForm()->getTabbedPane() : nullptr;
  for (int32_t i = 0; tabs && i < tabs->getTabCount(); ++i)
    if (tabs->getTitle(i) == title) return i;
  return -1;
}

void DeviceWindow::enablePage(const string& title, bool enabled) {
  int32_t index = pageIndex(title);
  TabbedPane* tabs = getForm() ? getForm()->getTabbedPane() : nullptr;
  // A title without a tab is passed over, so callers need not know which pages were built. A new
  // device relies on this for "Pallix".
  if (tabs && index >= 0) tabs->setTabEnabled(index, enabled);
}

void DeviceWindow::onObjectChanged(BaseObject* object) {
  // The live parts show one device, so with several there is nothing to follow.
  if (getObjects()->isMultiple()) return;
  Device* device = dynamic_cast<Device*>(object);
  if (!device) return;
  // The router's tables exist while it is one.
  followRouter(device);
  // By title: the pages stand at other indexes while some are not built.
  enablePage("Pallix", device->pallix);
  // The pie draws the working copy's counts, just reloaded.
  if (IWindow* drawn = pie ? pie->getWindow() : nullptr) drawn->invalidate(false);
  // A new device has no "Zelk" page and no nested session to follow.
  if (!existingSingle) return;
  enablePage("Zelk", device->zelkServer);
  followNestedServer(device);
}

// Sends one separate command for each edited device that is on the server. A mix of two stored
// devices and a new one gives two commands.
void DeviceWindow::sendToAll(uint32_t command) {
  AMirror* devices = getMirror();
  if (!devices) return;
  // Holds the array while it is walked, since sending runs code outside this class.
  Ptr<ObjectArray> edited(getObjects());
  for (const Ptr<BaseObject>& device : edited->objects) {
    if (device->getId() == NONE) continue;  // not on the server yet
    // The callback is empty and the request handle is dropped at the end of each pass, so the
    // window does not wait for or show an outcome.
    Ptr<PendingRequest> none(devices->sendCommand(command, PendingRequest::Callback(), device, true));
  }
}

void DeviceWindow::onCommandButton(IEvent* event) {
  ButtonBarEvent* press = dynamic_cast<ButtonBarEvent*>(event);
  if (!press) return;
  // Keeps the window alive until the handler returns, should something it starts release the last
  // other reference.
  Ptr<DeviceWindow> self(this);
  switch (press->getId()) {
    case BUTTON_TOOLS: {
      Point at = press->getPoint();
      showToolsMenu(&at);
      break;
    }
    case BUTTON_REPROBE: sendToAll(LIST_CMD_REPROBE); break;
    case BUTTON_ACK: sendToAll(LIST_CMD_ACK); break;
    case BUTTON_UNACK: sendToAll(LIST_CMD_UNACK); break;
    case BUTTON_REBOOT: sendToAll(LIST_CMD_REBOOT); break;
    case BUTTON_RECONNECT: sendToAll(LIST_CMD_RECONNECT); break;
  }
}

// Gives the device a tool is run on: the edited object itself for a single stored device,
// otherwise the working copy. With several devices the tool therefore gets the working copy, not
// each device in turn.
Device* DeviceWindow::referenceDevice() {
  if (existingSingle) return static_cast<Device*>(getObjects()->objects.front().get());
  return static_cast<Device*>(getWorkingCopy());
}

IMenu* DeviceWindow::buildToolsMenu() {
  Session* session = getSession();
  // The old menu is dropped first, so a call without a session leaves no outdated menu behind.
  // Each call builds a new one from the tools offered at that moment.
  toolsMenu = nullptr;
  if (!session) return nullptr;
  // With several devices the first one alone decides which tools are offered.
  Ptr<IEnum> offered(toolsForDevice(session, getObjects()->objects.front()));
  toolsMenu = createEnumMenu(orEmpty(offered));
  return toolsMenu;
}

void DeviceWindow::showToolsMenu(const Point* screen) {
  if (!buildToolsMenu()) return;
  // The popup is kept in a member so that it outlives this call; the choice arrives later in
  // onToolChoice.
  toolsPopup = showPopupMenu(toolsMenu, makeMemberListener(this, &DeviceWindow::onToolChoice), screen, 0);
}

void DeviceWindow::onToolChoice(IEvent* event) {
  MenuChoiceEvent* choice = dynamic_cast<MenuChoiceEvent*>(event);
  Ptr<IMenu> menu(toolsMenu);
  // A choice counts only if it carries an item id and its command belongs to the menu built last;
  // anything else is dropped.
  if (!choice || !choice->itemId() || !menu || !menu->hasCommand(choice->commandId())) return;
  Ptr<DeviceWindow> self(this);
  runChosenTool(choice->itemId());
}

bool DeviceWindow::runChosenTool(uint32_t toolId) {
  Form* form = getForm();
  // The form is applied before the tool starts. If the window is closed, has no form, or apply()
  // returns false, no tool runs and the caller gets false.
  if (isClosed() || !form || !form->apply(false)) return false;
  cout << "selected tool: " << toolId << endl;
  runTool(getSession(), referenceDevice(), toolId);
  return true;
}

ObjectWindow* newDeviceWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  return new DeviceWindow(parent, session, mirror, objects);
}
