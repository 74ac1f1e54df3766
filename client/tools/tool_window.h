// The frame the tool windows (ping, traceroute, address scan) share: a top-level window
// with a button bar "Start" (the default), "Stop", "Close" at the top, a body whose north
// holds the settings form(s) and whose centre holds the table view of rows (find, print,
// CSV export, the device menu of the rows' addresses), and a one-field status bar at the
// bottom. The window's persisted state is its table view's; focus goes to the first form.
//
//   class PingWindow : public ToolWindow { ... };
//   PingWindow::PingWindow(...) : ToolWindow(session, state = new PingState) {
//     Ptr<BorderPane> body(openFrame("Ping"));  // then the forms,
//     openTable(body.get(), "Ping");            // the table view and its columns
//     finishFrame(body.get());                  // status bar, events, persistence
//   }
//
// GUI thread only.
#pragma once
#include "base/function.h"
#include "base/geometry.h"
#include "base/ibase.h"
#include "message/message.h"
#include "base/vector.h"
#include "gui/persist.h"

class BaseObject;
class BorderPane;
class Device;
class ButtonBar;
class Form;
class IEvent;
class IWindow;
class PendingRequest;
class ObjectCollection;
class Session;
class StatusBar;
class Table;
class TableView;
class TopWindow;
class View;

class ToolWindow : public IBase, public IPersistent {
public:
  enum { BUTTON_START = 0, BUTTON_STOP = 1, BUTTON_CLOSE = 2 };
  enum { STATUS_FIELD = 1 };
  static const uint32_t LATE_START_WAIT_MS = 60000;

  ~ToolWindow() override;
  // 1 the top-level window.
  void* queryInterface(int id) override;

  void load(const StringMap& settings) override;
  void save(StringMap::Holder& settings) override;

  IWindow* getWindow() const;
  TopWindow* getTop() const { return top; }
  ButtonBar* getButtons() const { return buttons; }
  Form* getForm() const { return form; }
  Table* getTable() const { return table; }
  TableView* getTableView() const { return tableView; }
  StatusBar* getStatus() const { return status; }
  ObjectCollection* getRows() const { return rows; }

protected:
  // session may be null. object is the forms' object, held until the frame is gone.
  ToolWindow(Session* session, BaseObject* object);

  // The top-level window titled title, its button bar and the body pane (null when the
  // window could not be made; nothing else is made then). The caller adds the forms and
  // makes the table with its columns. initialSize: the size the window first opens with
  // (none: what its layout asks for).
  Ptr<BorderPane> openFrame(const char* title, const Size* initialSize = nullptr);
  // The table view of the rows (named for print-outs and exports) in the body; the
  // caller adds its columns.
  void openTable(BorderPane* body, const char* name);
  // The centre (the table view when null) into the body's centre, the status bar, the
  // subscriptions to the buttons, to the window's destruction and focus; then the window's
  // persistence.
  void finishFrame(BorderPane* body, IBase* centre = nullptr);
  // Sends a request that expects a reply within timeoutMs (then the callback gets an error
  // reply); null when not connected. Without a callback nothing is awaited (null).
  PendingRequest* sendRequest(nv::message& request, const function<void(nv::message&)>& callback,
                              uint32_t timeoutMs);
  // What the status bar says of an error reply: "timeout" when no reply came in time (the
  // messenger's time-out), else the error's text.
  static string failureText(const nv::message& reply);
  // A run stopped while its start is still unanswered: the router may yet start it, and
  // only the start's reply names it. The pending start is taken from the window, and when
  // its reply brings the id (STD_ID) the stop goes out with that id, whether the window is
  // still there or not; an error reply, or the start's own time-out (LATE_START_WAIT_MS
  // from now for a start sent without one), ends the wait.
  void stopOnceStarted(Ptr<PendingRequest>& start, const nv::message& stop);
  // The "To" view of a target address: the device address field (0 allowed: no target),
  // or a plain address edit without a session.
  View* targetView(uint32_t* address);
  // The session's device of that id, or null.
  Device* findDevice(uint32_t id) const;
  // Empties the rows.
  void clearRows();
  // Numbers the row (1, 2, ...), appends it to the rows and shows it in the table
  // (nothing when its id is taken already).
  void addRow(BaseObject* row);

  // What "Start" and "Stop" do; nothing here. "Close" and the window's destruction stop
  // too; the "Stop" button runs stopByButton.
  virtual void start() {}
  virtual void stop() {}
  virtual void stopByButton() { stop(); }

  Ptr<Session> session;
  Ptr<BaseObject> object;
  Ptr<TopWindow> top;
  Ptr<ButtonBar> buttons;
  // The first form: it takes the focus.
  Ptr<Form> form;
  Ptr<TableView> tableView;
  Ptr<Table> table;
  Ptr<ObjectCollection> rows;
  Ptr<StatusBar> status;
  vector<Ptr<IBase>> subscriptions;
  Ptr<PersistentDependence> persistence;
  int32_t nextRowId;

private:
  void onButton(IEvent* event);
  void onDestroy(IEvent* event);
  void onFocus(IEvent* event);
};
