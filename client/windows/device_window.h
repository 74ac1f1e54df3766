// The property window of "Device" objects. Beside "Ok", "Cancel", "Apply", "Notes" and
// "Remove" its button row has "Tools" (a drop-down of the tools offered for the device,
// run on the device as the server has it, or, in a window of a new device or of several,
// on the values typed), "Reprobe", "Ack", "Unack", "Reboot" and "Reconnect" (sent for
// every device of the window). Its pages:
//   "General"  name, addresses (each with the address field's "Action" menu), DNS names and
//              look-up, MAC addresses and look-up, type, parents, custom fields; agent,
//              SNMP profile, login, router and server flags, a pie of the device's service
//              states, its status and its router connection's status;
//   "Polling"  probing on or off, interval, time-out, down count, and the notifications
//              used (enabled while "Use Notifications" is checked);
//   for one existing device:
//   "Services" its services (a service added there belongs to it, "Discover" finds them);
//   "Outages"  its outages, live;
//   "Snmp"     the SNMP tables the server reads from it;
//   "Pallix"   for a router (while its "Pallix" flag is set, and enabled only then), the
//              tables the server reads from it (client/panes/routers/zib_device_tab_pane.h):
//              made when the flag turns on, also by a change from the server, and dropped
//              with their mirrors when it turns off; the page stays, empty, in between;
//   "Zelk"     for a device that runs the monitoring server itself (enabled while
//              "Zelk Server" is set), a whole client session to that server
//              (client/windows/nested_session.h): logged in to the device's first address
//              with the device's user, its lists and dashboard; it follows the device's
//              flag and login, and ends when the window closes;
//   "History"  a chart of the history of the device's services, one graph per unit, one
//              series per service's data source, from the server's chart tables;
//   "Tools"    the tools tied to the device (a tool added there is tied to it).
// These pages stand in a table (DeviceWindow::pages), one row per page in order.
// A new device's "User Name" is the user of the session's login. GUI thread only.
#pragma once
#include "client/windows/object_window.h"
#include "gui/menu.h"

class ChartFrame;
class Device;
class FormLayout;
class ObjectGraphDrawer;
class PieView;
class SeriesFeeder;
class OutagesPane;
class ServicesPane;
class SnmpTabPane;
class ZibDeviceTabPane;
class ToolsPane;

class DeviceWindow : public ObjectWindow {
public:
  enum : int32_t {
    BUTTON_TOOLS_GAP = 500,
    BUTTON_TOOLS = 501,
    BUTTON_COMMANDS_GAP = 502,
    BUTTON_REPROBE = 503,
    BUTTON_ACK = 504,
    BUTTON_UNACK = 505,
    BUTTON_REBOOT_GAP = 506,
    BUTTON_REBOOT = 509,
    BUTTON_RECONNECT = 512,
  };

  DeviceWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
  ~DeviceWindow() override;

  // Enables the pages that follow the device's flags (by page title; pages not built are
  // left alone), makes or drops the router's tables and connects or ends the nested session.
  void onObjectChanged(BaseObject* object) override;

  // The list command for every device of the window, without a reply.
  void sendToAll(uint32_t command);
  // The "Tools" drop-down at the screen point (the cursor when null).
  void showToolsMenu(const Point* screen);
  // The drop-down's menu, made anew (kept until the next one): the tools offered for the
  // window's first device.
  IMenu* buildToolsMenu();
  // A tool chosen from it: the form is checked and stored first (an invalid view is named
  // and nothing runs); true when the tool was handed on.
  bool runChosenTool(uint32_t toolId);
  // The device tools run on: the edited device as the server has it in a window of one
  // existing device, else the working copy.
  Device* referenceDevice();

  // The titles of the form's pages in order.
  vector<string> pageTitles();
  // The tab of the page with that title, or -1.
  int32_t pageIndex(const string& title);
  PieView* getPie() const { return pie; }
  ServicesPane* getServicesPane() const { return services; }
  OutagesPane* getOutagesPane() const { return outages; }
  SnmpTabPane* getSnmpPane() const { return snmp; }
  // The router's tables: null while the device is no router (or has no such page).
  ZibDeviceTabPane* getPallixPane() const { return pallix; }
  ToolsPane* getToolsPane() const { return tools; }
  IMenu* getToolsMenu() const { return toolsMenu; }
  // The session to the device's own server (null but for one existing device, or in a
  // program without nested sessions) and the page's content.
  Session* getNestedSession() const { return nested; }
  IBase* getNestedContent() const { return nestedContent; }
  // The "History" chart: the frame, its stack of graphs and what feeds it.
  ChartFrame* getHistoryFrame() const { return historyFrame; }
  ObjectGraphDrawer* getHistoryStack() const { return historyStack; }
  SeriesFeeder* getHistoryFeeder() const { return historyFeeder; }

  // A page of one existing device: its title and what fills it (the device's id).
  struct Page {
    const char* title;
    void (DeviceWindow::*fill)(Form* form, uint32_t deviceId);
  };
  static const Page pages[];
  static const uint32_t pageCount;

protected:
  // Ends the nested session before the base lets go of the rest.
  void detach() override;

private:
  void addServicesPage(Form* form, uint32_t deviceId);
  void addOutagesPage(Form* form, uint32_t deviceId);
  void addSnmpPage(Form* form, uint32_t deviceId);
  void addPallixPage(Form* form, uint32_t deviceId);
  void addNestedSessionPage(Form* form, uint32_t deviceId);
  void addHistoryPage(Form* form, uint32_t deviceId);
  void addToolsPage(Form* form, uint32_t deviceId);
  // Connects the nested session to the device's server when its login changed or it is
  // down; disconnects it when the device no longer runs a server.
  void followNestedServer(Device* device);
  void endNestedSession();
  // Makes the router's tables on the "Pallix" page when the device is a router and drops
  // them when it is not.
  void followRouter(Device* device);
  void onCommandButton(IEvent* event);
  void onToolChoice(IEvent* event);
  void enablePage(const string& title, bool enabled);

  Ptr<SubscriptionList> buttonSubscriptions;
  Ptr<PieView> pie;
  Ptr<ServicesPane> services;
  Ptr<OutagesPane> outages;
  Ptr<SnmpTabPane> snmp;
  Ptr<ZibDeviceTabPane> pallix;
  Ptr<FormLayout> pallixPage;
  Ptr<Session> nested;
  Ptr<IBase> nestedContent;
  Ptr<ObjectGraphDrawer> historyStack;
  Ptr<ChartFrame> historyFrame;
  Ptr<SeriesFeeder> historyFeeder;
  Ptr<ToolsPane> tools;
  Ptr<IMenu> toolsMenu;
  Ptr<PopupMenuHandle> toolsPopup;
  bool existingSingle;
};

// The opener's factory of the "Device" row.
ObjectWindow* newDeviceWindow(IWindow* parent, Session* session, AMirror* mirror, ObjectArray* objects);
