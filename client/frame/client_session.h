// The session the windows use: a Session that, once the configuration is in and the
// versions match, asks which panel the login opens, loads every list the client shows
// (client/frame/core/login_lists.h), makes the helpers (file operator, pictures, fonts,
// note index, MIB tables, confirmer, status monitor, running tasks), waits for the font
// files, opens the dashboard of the login panel in its content pane and only then reports
// status 2 "connected", once per connection. A disconnect closes the session's managed
// windows and the dashboard. The session's object-window opener is made with it and kept
// across connections.
//
//   Ptr<ClientSession> session = new ClientSession(frame);   // content pane inside frame
//   frame->setCenter(session->getContentPane());
//   session->connect(login, Session::StatusCallback());
//
// The wire order from login to "connected":
//   {GET [24, 2]}; {SUBSCRIBE [103, 100]} {GET [103, 100]}; the root list [103, 1]; the
//   configuration's list; the Panel list's subscription and first page, then {3, [103,
//   Panel], 0x1003EA = true}; the subscriptions and first pages of the login lists not
//   made yet, all at once, loaded one after the other; the helpers' own requests.
// GUI thread only.
#pragma once
#include "base/ibase.h"
#include "base/timer.h"
#include "client/session/session.h"
#include "gui/layout.h"
#include "message/string_map.h"
#include <cstdint>

class RemoteActionExecutor;

class IPane;
class MibTableInterfaces;
class PanelView;

class ClientSession : public Session {
public:
  // The content pane (a border pane inside the parent) and the session's window manager.
  explicit ClientSession(IBase* parent);
  ~ClientSession() override;
  // 1 the content pane's window.
  void* queryInterface(int id) override;

  BorderPane* getContentPane() const { return content; }
  // The running tasks (id to text): made with the helpers, kept until the next connection.
  IdTextMap* getTasks() const { return tasks; }
  MibTableInterfaces* getMibTables() const { return mibTables; }
  // True between the report of "connected" and the next disconnect.
  bool isPanelOpen() const { return panelOpen; }

  // The window manager's settings ("winmgr-settings" of the layout store).
  void loadWindowSettings(const StringMap& settings);
  void saveWindowSettings(StringMap::Holder& settings);

  // The steps (public for tests).
  void onReady() override;
  void createHelpers() override;
  void onDisconnected() override;
  void onLoaded(nv::message& reply);
  void onHelpersReady();
  void onConnected();
  void openPanel();
  // The dashboard's owner callbacks (PaneEvent): an object opened in the Contents, an
  // object dragged out of a pane, a pane whose own object changed.
  void onOpenObject(IEvent* event);
  void onObjectEvent(IEvent* event);
  void onOpenPane(IEvent* event);

  // The server's notification actions (null while disconnected).
  RemoteActionExecutor* getRemoteActions() const { return remoteActions; }
  // The popup notifications kept while the main window was minimised, shown now that it
  // is back.
  void showPendingNotifications();

  // The dashboard (null while disconnected) and the pane of the login panel in it.
  PanelView* getPanelView() const { return panelView; }
  IPane* getLoginPanelPane() const { return loginPanelPane; }

  // The microseconds from the login panel request to the open dashboard of the last
  // connection (0 before).
  uint64_t getConnectTime() const { return connectTime; }

private:
  Ptr<BorderPane> content;
  Ptr<EventListener> openHandler, objectHandler, paneHandler;
  Ptr<PanelView> panelView;
  Ptr<IPane> loginPanelPane;
  Ptr<IBase> fontWait;
  Ptr<PendingRequest> panelRequest;
  Ptr<IdTextMap> tasks;
  Ptr<MibTableInterfaces> mibTables;
  Ptr<RemoteActionExecutor> remoteActions;
  uint64_t readyTime;
  uint64_t connectTime;
  bool connectedReported;
  bool panelOpen;
};

// The nested session of a device window (client/windows/nested_session.h): a ClientSession
// whose content pane is made in the parent and handed out as content.
Session* newNestedClientSession(IBase* parent, Ptr<IBase>& content);
