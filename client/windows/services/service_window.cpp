// The service's property window.
#include "client/windows/services/service_window.h"
#include "base/event_records.h"
#include "base/member_listener.h"
#include "base/none.h"
#include "client/panes/list_commands.h"
#include "client/panes/rows/service_times.h"
#include "client/panes/services/outages_pane.h"
#include "client/session/session.h"
#include "client/widgets/session_view_factories.h"
#include "client/charts/chart_frame.h"
#include "client/charts/graph_drawer.h"
#include "client/charts/series_binders.h"
#include "client/windows/object_window_opener.h"
#include "common/mirror.h"
#include "gui/buttonbar.h"
#include "client/widgets/check_list_view.h"
#include "gui/form.h"
#include "gui/view_factories.h"
#include "model/collection.h"
#include "model/types/connection_lookups.h"
#include "model/types/device.h"
#include "model/types/notification.h"
#include "model/types/service.h"

// Builds the form for one or several services and sends commands for them. What it shows depends
// on two facts: whether one service is edited and whether it is already on the server. Status,
// times, outages and the chart need a single service, and the command buttons need one that has
// been saved. Later changes to the object refresh only the section with the up and down times,
// through timeCase, which must be set before that section is loaded. Button presses go through one
// listener to sendToAll(), which sends a request for each saved service.
ServiceWindow::ServiceWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects)
    : ObjectWindow(parent, session, mirror, objects, true, true, true, true),
      buttonSubscriptions(createSubscriptionList()), timeCase(0), times(nullptr) {
  ServiceCopy* service = dynamic_cast<ServiceCopy*>(getWorkingCopy());
  ObjectArray* edited = getObjects();
  Form* form = getForm();
  if (!service || !form) return;
  bool single = !edited->isMultiple();
  // Only the first object is looked at, so the array must not be empty. NONE as its id marks a
  // service that is not on the server yet.
  bool fresh = edited->objects.front()->getId() == NONE;

  if (!fresh) {
    if (ButtonBar* bar = getButtons()) {
      bar->addSeparator(BUTTON_COMMANDS_GAP);
      bar->addItem(BUTTON_REPROBE, "Reprobe", nullptr, nullptr, string());
      bar->addItem(BUTTON_ACK, "Ack", nullptr, nullptr, string());
      bar->addItem(BUTTON_UNACK, "Unack", nullptr, nullptr, string());
      // One listener serves the three buttons; onCommandButton() tells them apart by the id in the
      // event.
      EventListener* press = makeMemberListener(this, &ServiceWindow::onCommandButton);
      for (int32_t id : {BUTTON_REPROBE, BUTTON_ACK, BUTTON_UNACK})
        buttonSubscriptions->add(bar->getItemEvents(id), press);
    }
  }

  IEnum* devices = orEmpty(session ? session->mirrorOf<Device>() : nullptr);
  IEnum* probes = orEmpty(session ? session->mirrorOf<Probe>() : nullptr);
  AMirror* notificationList = session ? session->mirrorOf<Notification>() : nullptr;
  // The age views get the server's configuration only in session status 2, and null otherwise.
  IServerConfig* clock = session && session->getStatus() == 2 ? session->getConfig() : nullptr;

  form->addTabPage("General", 2);
  if (single) {
    // The device can be picked only for a new service that has none yet. A service begun from a
    // device, or one already saved, shows its name instead.
    if (fresh && service->deviceID == NONE)
      form->addView(newListEditView("Device", &service->deviceID, session, devices, devices));
    else
      form->addView(newObjectNameRefView("Device", &service->deviceID, session, devices, devices));
    if (fresh)
      form->addView(newListEditView("Probe", &service->probeID, session, probes, probes));
    else
      form->addView(newObjectNameRefView("Probe", &service->probeID, session, probes, probes));
  }
  Ptr<IEnum> agents(agentChoices(session, false, true));
  form->addView(newChoiceView("Agent", &service->agentID, orEmpty(agents), false));
  form->addView(newCheckView("Enabled", &service->enabled));
  // Unchecked: the probe's own port.
  form->addView(newCheckedNumberView("Probe Port", &service->probePort, 10, 0, 65535));
  // 0 stands for the default of the device or the server.
  form->addView(newIntervalChoiceView("Probe Interval", &service->probeInterval, session, 1, 86400, true));
  form->addView(newIntervalChoiceView("Probe Timeout", &service->probeTimeout, session, 1, 86400, true));
  form->addView(newNumberChoiceView("Probe Down Count", &service->probeDownCount, session, 1, 100, true,
                                    vector<uint32_t>()));

  if (single) {
    form->nextColumn();
    form->addView(newNamedNumberInfoView("Status", &service->status, getArrayEnum(serviceStatusChoices)));
    form->addView(newTextInfoView("Problem", &service->problemDescription));
    form->addView(newNumberInfoView("Probes Down", &service->probesDown, 10));
    form->addView(newIntervalInfoView("Time Last Up", &service->timeLastUp, 0));
    form->addView(newIntervalInfoView("Time Last Down", &service->timeLastDown, 0));
    // Brings upDuration and downDuration up to date before the age views below are loaded from
    // them.
    service->updateDurations();
    timeCase = serviceTimeCase(service->status);
    // The section is bound to the member timeCase, not to a local, because onObjectChanged()
    // changes it long after this constructor. Case 1 shows the time up as a running age, case 2
    // the time down, and case 0 shows both as finished intervals.
    times = form->addSection(&timeCase);
    times->addCase(0);
    times->addView(newIntervalInfoView("Time Up", &service->timePrevUp, 0));
    times->addView(newIntervalInfoView("Time Down", &service->timePrevDown, 0));
    times->addCase(1);
    times->addView(newAgeInfoView("Time Up", &service->upDuration, clock));
    times->addView(newIntervalInfoView("Time Down", &service->timePrevDown, 0));
    times->addCase(2);
    times->addView(newIntervalInfoView("Time Up", &service->timePrevUp, 0));
    times->addView(newAgeInfoView("Time Down", &service->downDuration, clock));
  }

  form->addTabPage("Notifications", 1);
  // Held in a Ptr because the view is used twice: as a row of the form and as the condition of the
  // enable group.
  Ptr<View> use(newCheckView("Use Notifications", &service->notifyUse));
  form->addView(use);
  EnableGroup* group = form->newEnableGroup();
  group->addCheckCondition(use, true);
  int32_t panel = notificationList ? (int32_t)notificationList->getId() : CheckListView::NO_PANEL;
  form->addTrackedView(newListButtonView(string(), &service->notifyIDs, orEmpty(notificationList), 10, session, panel),
                       group, string());

  // The pane is filtered by the service's id, which a new service does not have and several
  // services do not share.
  if (single && !fresh) {
    form->addTabPage("Outages", 1);
    outages = new OutagesPane(session, form->getLayout(), nullptr, OUTAGES_OF_SERVICE,
                              (uint32_t)edited->objects.front()->getId());
    form->addWideWidget(outages.get());
  }

  form->addTabPage("History", 1);
  form->addView(newCheckView("Graph Poll Times", &service->history));
  // The chart frame is created inside the form's layout, so without one just the check box is
  // added.
  if (single && form->getLayout()) {
    drawer = new ChartDrawer(session);
    chart = new ChartFrame(form->getLayout(), drawer, ChartFrame::SettingsCallback());
    form->addWideWidget(chart.get());
    binder = new SingleSeriesBinder(session, drawer);
    binder->addSource(service->dataSourceID);
  }
  form->load();
  // Evaluated after the load, so that the list is enabled or disabled by the loaded state of "Use
  // Notifications" and not by the check box's initial one.
  group->evaluate();
}

// Closes the window while its parts still exist. The binder then goes before the chart and the
// drawer, since it was built on the drawer, as was the chart.
ServiceWindow::~ServiceWindow() {
  close();
  buttonSubscriptions = nullptr;
  binder = nullptr;
  chart = nullptr;
  drawer = nullptr;
  outages = nullptr;
}

// times is null when several services are edited, and there is then nothing to refresh. Loading
// the section after timeCase is set makes it show the case for the new status.
void ServiceWindow::onObjectChanged(BaseObject*) {
  ServiceCopy* service = dynamic_cast<ServiceCopy*>(getWorkingCopy());
  if (!service || !times) return;
  service->updateDurations();
  timeCase = serviceTimeCase(service->status);
  times->load();
}

void ServiceWindow::sendToAll(uint32_t command) {
  AMirror* services = getMirror();
  if (!services) return;
  // Holds the array for the whole loop, so that it stays alive if sending a command affects the
  // window.
  Ptr<ObjectArray> edited(getObjects());
  for (const Ptr<BaseObject>& service : edited->objects) {
    if (service->getId() == NONE) continue;  // not on the server yet
    // No callback is given and the returned request is let go at once, so the outcome of a command
    // is not reported here.
    Ptr<PendingRequest> none(services->sendCommand(command, PendingRequest::Callback(), service, true));
  }
}

void ServiceWindow::onCommandButton(IEvent* event) {
  ButtonBarEvent* press = dynamic_cast<ButtonBarEvent*>(event);
  if (!press) return;
  // Keeps the window alive until the commands have been sent, even if handling them releases it
  // elsewhere.
  Ptr<ServiceWindow> self(this);
  switch (press->getId()) {
    case BUTTON_REPROBE: sendToAll(LIST_CMD_REPROBE); break;
    case BUTTON_ACK: sendToAll(LIST_CMD_ACK); break;
    case BUTTON_UNACK: sendToAll(LIST_CMD_UNACK); break;
  }
}

ObjectWindow* newServiceWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects) {
  return new ServiceWindow(parent, session, mirror, objects);
}

void registerServiceWindows() { setObjectWindowFactory("Service", &newServiceWindow); }
