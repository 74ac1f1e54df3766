// The property window of "Service" objects (a probe run against a device), tabbed, with
// "Copy", "Notes" and "Remove", and for a service on the server "Reprobe", "Ack" and
// "Unack" (one list command per service of the window):
//   "General"        the device and probe (chosen only for a new service; else shown with
//                    their "Edit" buttons), agent, enabled, port (unchecked: the probe's
//                    default) and the probe timing; for one service also its state: status,
//                    problem, probes down, the last up and down times, and "Time Up" and
//                    "Time Down", which show the time since the current state began or the
//                    length of the state before, as the status says (rows switch when the
//                    status changes);
//   "Notifications"  "Use Notifications" and the notifications;
//   "Outages"        (one service on the server) its outages, live;
//   "History"        "Graph Poll Times" and, for one service, the chart of its data source
//                    (a chart frame without settings, its values live).
// Several services: only the agent, enabled, port and timing on "General", no outages and
// no chart. GUI thread only.
#pragma once
#include "client/windows/object_window.h"

class ChartDrawer;
class ChartFrame;
class FormSection;
class OutagesPane;
class SingleSeriesBinder;

class ServiceWindow : public ObjectWindow {
public:
  enum : int32_t { BUTTON_COMMANDS_GAP = 1000, BUTTON_REPROBE = 1001, BUTTON_ACK = 1002, BUTTON_UNACK = 1003 };

  ServiceWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
  ~ServiceWindow() override;

  // The times follow the reloaded status.
  void onObjectChanged(BaseObject* object) override;
  // The list command for every service of the window on the server, without a reply.
  void sendToAll(uint32_t command);

  // The section of "Time Up" and "Time Down" (null with several services).
  FormSection* getTimesSection() const { return times; }
  OutagesPane* getOutagesPane() const { return outages; }
  // The "History" page's chart (null with several services).
  ChartFrame* getChart() const { return chart; }
  ChartDrawer* getChartDrawer() const { return drawer; }

private:
  void onCommandButton(IEvent* event);

  Ptr<SubscriptionList> buttonSubscriptions;
  // The key of the times' case, read by their section at each load.
  uint32_t timeCase;
  FormSection* times;
  Ptr<OutagesPane> outages;
  Ptr<ChartDrawer> drawer;
  Ptr<ChartFrame> chart;
  Ptr<SingleSeriesBinder> binder;
};

// The opener's factory of the "Service" row.
ObjectWindow* newServiceWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);

// Fills the opener's "Service" row.
void registerServiceWindows();
