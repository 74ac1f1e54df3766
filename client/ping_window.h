// The ping tool's window: a button bar "Start", "Stop", "Close"; two forms side by side
// ("From", "To", "Interval" | "Packet Size", "TTL"); the table of replies; the summary in a
// one-field status bar. One echo request leaves every interval whether or not the earlier
// ones were answered (client/ping.h keeps the statistics):
//
//   Ptr<PingWindow> w = new PingWindow(session, address);   // starts when address != 0
//   windowManager->open(w, "ping", address, nullptr);
//
// Stopping (button, window destruction) drops the repeat timer and every pending request,
// so late replies are not delivered. The window's persisted state is its table's. GUI
// thread only.
#pragma once
#include "base/ibase.h"
#include "base/timer.h"
#include "base/vector.h"
#include "client/ping.h"
#include "client/zibmsng.h"
#include "gui/persist.h"

class ButtonBar;
class Form;
class IEvent;
class ObjectCollection;
class Session;
class StatusBar;
class Table;
class TopWindow;
class IWindow;

// The forms' object: the settings and statistics of one window.
class PingState : public BaseObject {
public:
  PingSession ping;
};

class PingWindow : public IBase, public IPersistent {
public:
  // session may be null: then nothing can be sent and "From" is not offered.
  PingWindow(Session* session, uint32_t address);
  ~PingWindow() override;
  // 1 the top-level window.
  void* queryInterface(int id) override;

  // Stop, reset the statistics, commit the forms (an invalid value ends here), title
  // "Ping <address>", "Stop" the default button, empty the table, send the first request.
  void start();
  // Drops the timer and the pending requests; "Start" the default button; rows stay.
  void stop();
  void onReply(nv::message& reply);

  void load(const StringMap& settings) override;
  void save(StringMap::Holder& settings) override;

  IWindow* getWindow() const;
  TopWindow* getTop() const { return top; }
  ButtonBar* getButtons() const { return buttons; }
  Table* getTable() const { return table; }
  StatusBar* getStatus() const { return status; }
  ObjectCollection* getRows() const { return rows; }
  PingSession& getPing() { return state->ping; }
  bool isRunning() const { return running; }
  uint32_t pendingCount() const { return pending.size(); }

private:
  void send();
  void onTimer();
  void updateSummary();
  void addRow(PingReplyRow* row);
  void onButton(IEvent* event);
  void onDestroy(IEvent* event);
  void onFocus(IEvent* event);

  Ptr<IBase> sessionHold;
  Session* session;
  Ptr<PingState> state;
  Ptr<TopWindow> top;
  Ptr<ButtonBar> buttons;
  Ptr<Form> form1, form2;
  Ptr<Table> table;
  Ptr<ObjectCollection> rows;
  Ptr<StatusBar> status;
  vector<Ptr<IBase>> subscriptions;
  Ptr<PersistentDependence> persistence;
  Ptr<Timer> timer;
  vector<Ptr<PendingRequest>> pending;
  bool running;
  int32_t nextRowId;
};
