// The session of the windows: the lists of the login, the helpers and the dashboard.
// The MIB tables first: the system's headers define "interface", a member name there.
#include "client/tools/snmp/snmp_table.h"
#include "client/frame/client_session.h"
#include "client/system/remote_action_executor.h"
#include "base/ostream.h"
#include "base/diag.h"
#include "base/member_listener.h"
#include "client/draw/font_manager.h"
#include "client/draw/session_ui_services.h"
#include "client/frame/core/login_lists.h"
#include "client/panes/pane_registry.h"
#include "client/panes/panel_view.h"
#include "client/session/confirmer.h"
#include "client/session/file_operator.h"
#include "client/session/note_index.h"
#include "client/session/status_monitor.h"
#include "client/windows/object_window_opener.h"
#include "gui/persist.h"
#include "gui/persist_manager.h"
#include "model/types/types.h"

// Takes a connection from login to open dashboard as a chain of callbacks: onReady requests the
// panel, onLoaded loads the lists, onHelpersReady makes the helpers and waits for the fonts, and
// onConnected opens the panel and reports the status. Each step names the next one as its
// callback, so code that needs the lists belongs in onHelpersReady or later. connectedReported
// limits the last step to one run per connection. The dashboard's events return through three
// listeners made in the constructor and act on panelView and loginPanelPane. onDisconnected drops
// the dashboard and the pending waits, while the content pane and the opener stay for the next
// connection.
ClientSession::ClientSession(IBase* parent)
    : readyTime(0), connectTime(0), connectedReported(false), panelOpen(false) {
  openHandler = makeMemberListener(this, &ClientSession::onOpenObject);
  objectHandler = makeMemberListener(this, &ClientSession::onObjectEvent);
  paneHandler = makeMemberListener(this, &ClientSession::onOpenPane);
  content = newBorderPane(parent, 0, 0);
  installSessionUi(this);
  // The result is not needed here; the call has the window manager made along with the session.
  windowManager();
  // The session's one object-window opener, kept across connections.
  opener = new ObjectWindowOpener(this);
}

ClientSession::~ClientSession() {
  // The base's destructor would only reach its own (empty) onDisconnected.
  disconnect();
  // The members go only after disconnect(), which still takes the dashboard out of content.
  openHandler = nullptr;
  objectHandler = nullptr;
  paneHandler = nullptr;
  tasks = nullptr;
  content = nullptr;
}

void* ClientSession::queryInterface(int id) {
  return id == 1 && content ? (void*)content->getWindow() : nullptr;
}

void ClientSession::loadWindowSettings(const StringMap& settings) {
  if (WindowManager* windows = windowManager()) windows->load(settings);
}

void ClientSession::saveWindowSettings(StringMap::Holder& settings) {
  if (WindowManager* windows = windowManager()) windows->save(settings);
}

void ClientSession::onReady() {
  // The local reference keeps the session alive to the end of the method, even if something called
  // below drops the last other one. The later steps and the event handlers do the same.
  Ptr<Session> self(this);
  // The start of the time measurement that openPanel finishes.
  readyTime = tickMicros();
  connectedReported = false;
  AMirror* panels = mirrorOf<Panel>();
  if (!panels) {
    // Without a Panel list there is no login panel; the lists still load.
    nv::message none;
    // The empty message is no error and carries no panel id, so onLoaded falls back to NO_PANEL.
    onLoaded(none);
    return;
  }
  panelRequest = panels->sendCommand(CMD_LOGIN_PANEL, PendingRequest::Callback(this, &ClientSession::onLoaded),
                                     nullptr, true);
}

void ClientSession::onLoaded(nv::message& reply) {
  Ptr<Session> self(this);
  panelRequest = nullptr;
  // An error reply ends the attempt here, before a list is requested, and its text becomes the
  // reason for the lost connection.
  if (reply.isError()) {
    onConnectionLost(nv::errorText(reply));
    return;
  }
  panelId = reply.getU32(LOGIN_PANEL_ID, NO_PANEL);
  if (!refresher) refresher = new MirrorRefresher;
  for (uint32_t typeId : LOGIN_LIST_TYPES) {
    AMirror* m = getTypeMirror(typeId);
    if (!m) {
      // A list the server does not have is not needed to go on.
      cout << logPrefix() << "skipping the missing list of type " << typeId << endl;
      continue;
    }
    // The empty callback means that no single list reports back; only the callback given to
    // start() carries the chain on.
    refresher->add(m, EnumCallback());
  }
  // Despite its name, onHelpersReady runs before the helpers exist and creates them itself.
  refresher->start(function<void()>(this, &ClientSession::onHelpersReady));
}

void ClientSession::createHelpers() {
  // The calls below whose results are dropped are there to make their helper now, before
  // onConnected opens panes that may use it.
  Session::createHelpers();
  fileOperator();
  imageCache();
  if (ui) ui->setFontManager(new FontManager(this));
  noteIndex();
  mibTables = new MibTableInterfaces(getTypeMirror(MibNode::typeInterface()->typeId));
  confirmer();
  statusMonitor();
  // The new map replaces the one of the connection before, which onDisconnected leaves in place.
  tasks = new IdTextMap;
}

void ClientSession::onHelpersReady() {
  Ptr<Session> self(this);
  createHelpers();
  // The server's remote actions (popups, balloons, sounds ...) are carried out from now on.
  remoteActions = newRemoteActionExecutor(this);
  FontManager* fonts = fontManager();
  if (!fonts) {
    // With no font manager there is nothing to wait for, so the chain goes on directly.
    onConnected();
    return;
  }
  Ptr<IBase> wait(fonts->whenReady(function<void()>(this, &ClientSession::onConnected)));
  // A cache that is complete calls back at once: then no wait remains.
  if (!connectedReported) fontWait = wait;
}

void ClientSession::onConnected() {
  Ptr<Session> self(this);
  fontWait = nullptr;
  // A repeated call, or one that comes when the messenger is gone, must not open a second
  // dashboard.
  if (connectedReported || !messenger) return;
  // Set before the panel opens, so a nested call stops at the test above; onHelpersReady also
  // reads it to see whether the fonts were ready at once.
  connectedReported = true;
  openPanel();
  // Reported last, so openPanel has already run when the owner hears of the connection.
  setStatus(2, string("connected"));
}

void ClientSession::openPanel() {
  // Set ahead of the early returns: the flag is true even when there is no window or the panel is
  // not found.
  panelOpen = true;
  IWindow* area = content ? content->getWindow() : nullptr;
  if (!area) return;
  panelView = new PanelView(this, area);
  content->setCenter(panelView);
  panelView->setOpenListener(openHandler);
  panelView->setDragListener(objectHandler);
  panelView->setChangeListener(paneHandler);
  // The Contents: the pane of the root list (the list of "Object List" entries).
  Ptr<ObjectList> contents(new ObjectList("Contents"));
  contents->id = (int32_t)CONTENTS_LIST_ID;
  contents->type = ObjectList::typeInterface()->name;
  Ptr<IPane> list(panelView->createElementPane(contents));
  panelView->setListCell(list);
  AMirror* panels = mirrorOf<Panel>();
  // A missing Panel list, NO_PANEL and an id that is not in the list all give null. The Contents
  // then stay without a panel beside them, and connectTime keeps its earlier value.
  BaseObject* panel = panels && panelId != NO_PANEL ? panels->find(panelId) : nullptr;
  if (!panel) {
    cout << logPrefix() << "very bad, login provided nonexisting panel " << (int32_t)panelId << endl;
    return;
  }
  loginPanelPane = panelView->createElementPane(panel);
  panelView->setPanelCell(loginPanelPane);
  area->fitToPreferredSize();
  // In microseconds: a start at 1000000 and an end at 1850000 give 850000, or 0.85 seconds.
  connectTime = tickMicros() - readyTime;
  cout << logPrefix() << "connect time: " << connectTime << endl;
}

namespace {

// The pane's object of a dashboard gesture, or null.
BaseObject* eventObject(IEvent* event) { return event ? static_cast<PaneEvent*>(event)->getObject() : nullptr; }

}  // namespace

void ClientSession::onOpenObject(IEvent* event) {
  // loginPanelPane is held as a plain IPane; the cast gives null when it is empty or another kind
  // of pane, and the event is then ignored.
  PanelView* login = dynamic_cast<PanelView*>(loginPanelPane.get());
  BaseObject* object = eventObject(event);
  if (!panelView || !login || !object) return;
  Ptr<Session> self(this);
  // configMirror is tested first, so without a configuration list getConfig() is not called and
  // the object is shown rather than added.
  if (configMirror && getConfig()->contentsPaneBehavior == 2)
    login->addElement(object);
  else
    login->showElement(object);
}

void ClientSession::onObjectEvent(IEvent* event) {
  PanelView* login = dynamic_cast<PanelView*>(loginPanelPane.get());
  if (!panelView || !login) return;
  Ptr<Session> self(this);
  login->onElementEvent(event);
}

void ClientSession::onOpenPane(IEvent* event) {
  if (!panelView || !event) return;
  Ptr<Session> self(this);
  IPane* from = static_cast<PaneEvent*>(event)->getPane();
  if (from) {
    // A companion pane takes precedence: when there is one, it is shown and the panel cell is left
    // as it is.
    Ptr<IPane> companion(from->getCompanionPane(panelView->getCanvas()));
    if (companion) {
      panelView->showCompanion(companion);
      return;
    }
  }
  BaseObject* object = eventObject(event);
  if (!object) return;
  Ptr<IPane> pane(panelView->createElementPane(object));
  // If no pane can be made for the object, the present one stays.
  if (pane) panelView->replacePanelCell(pane);
}

void ClientSession::showPendingNotifications() {
  if (remoteActions) remoteActions->showPendingEvents();
}

void ClientSession::onDisconnected() {
  // The executor holds the session; it goes with the connection.
  remoteActions = nullptr;
  if (WindowManager* windows = windowManager()) windows->closeAll();
  if (content) content->setCenter(nullptr);
  loginPanelPane = nullptr;
  if (panelView) {
    // The member is cleared before the window is destroyed, so dashboard events raised meanwhile
    // find panelView null and return. The local reference keeps the view alive until destroy() is
    // done.
    Ptr<PanelView> view(panelView);
    panelView = nullptr;
    if (IWindow* w = view->getContainerWindow()) w->destroy();
  }
  // connectedReported is not cleared here; onReady does that for the next connection.
  panelOpen = false;
  fontWait = nullptr;
  panelRequest = nullptr;
  mibTables = nullptr;
}

Session* newNestedClientSession(IBase* parent, Ptr<IBase>& content) {
  ClientSession* nested = new ClientSession(parent);
  // Only the content pane gets a reference here; the session is returned as a plain pointer, which
  // the caller has to take into a Ptr.
  content = nested->getContentPane();
  return nested;
}
