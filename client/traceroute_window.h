// The traceroute tool's window: a button bar "Start", "Stop", "Close"; a form ("From",
// "To", "Packet Size", "Timeout"); the table of hops; a one-field status bar ("tracing...",
// "done"). One probe is out at a time (client/traceroute.h says what each reply means):
//
//   Ptr<TracerouteWindow> w = new TracerouteWindow(session, address);  // starts when != 0
//   windowManager->open(w, "traceroute", address, nullptr);
//
// Stopping drops the pending probe, so a late reply is not delivered. The window's
// persisted state is its table's. GUI thread only.
#pragma once
#include "base/ibase.h"
#include "client/traceroute.h"
#include "client/zibmsng.h"
#include "gui/persist.h"

class ButtonBar;
class Form;
class IEvent;
class IWindow;
class ObjectCollection;
class Session;
class StatusBar;
class Table;
class TopWindow;

// The form's object: the settings and the trace of one window.
class TracerouteState : public BaseObject {
public:
  TracerouteTrace trace;
};

class TracerouteWindow : public IBase, public IPersistent {
public:
  TracerouteWindow(Session* session, uint32_t address);
  ~TracerouteWindow() override;
  // 1 the top-level window.
  void* queryInterface(int id) override;

  // Stop; commit the form (an invalid value ends here); title "Traceroute <address>",
  // "Stop" the default button, empty table, "tracing..."; the first probe.
  void start();
  // Drops the pending probe; a trace under way finishes ("done", "Start" the default).
  void stop();
  void onReply(nv::message& reply);

  void load(const StringMap& settings) override;
  void save(StringMap::Holder& settings) override;

  IWindow* getWindow() const;
  ButtonBar* getButtons() const { return buttons; }
  Table* getTable() const { return table; }
  StatusBar* getStatus() const { return status; }
  ObjectCollection* getRows() const { return rows; }
  TracerouteTrace& getTrace() { return state->trace; }
  bool hasPending() const { return pending.get() != nullptr; }

private:
  void nextProbe();
  void finish();
  void onButton(IEvent* event);
  void onDestroy(IEvent* event);
  void onFocus(IEvent* event);

  Ptr<IBase> sessionHold;
  Session* session;
  Ptr<TracerouteState> state;
  Ptr<TopWindow> top;
  Ptr<ButtonBar> buttons;
  Ptr<Form> form;
  Ptr<Table> table;
  Ptr<ObjectCollection> rows;
  Ptr<StatusBar> status;
  vector<Ptr<IBase>> subscriptions;
  Ptr<PersistentDependence> persistence;
  Ptr<PendingRequest> pending;
  int32_t nextRowId;
};
