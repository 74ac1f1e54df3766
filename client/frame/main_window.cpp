// The main window.
#include "client/frame/main_window.h"
#include "client/frame/program_directory.h"
#include "client/system/update_dialog.h"
#include "base/diag.h"
#include "base/format.h"
#include "base/member_listener.h"
#include "base/ostream.h"
#include "client/frame/application.h"
#include "client/frame/client_session.h"
#include "client/frame/connect_dialog.h"
#include "client/frame/core/layout_file.h"
#include "client/frame/core/window_placement.h"
#include "client/frame/core/window_title.h"
#include "client/frame/logo_banner.h"
#include "client/frame/preferences_window.h"
#include "client/frame/program_directory.h"
#include "client/frame/web_links.h"
#include "client/session/confirmer.h"
#include "client/session/status_monitor.h"
#include "client/system/tray_icon.h"
#include "gui/buttonbar.h"
#include "gui/clipboard.h"
#include "gui/file_dialogs.h"
#include "gui/form.h"
#include "gui/layout.h"
#include "gui/mainwindow.h"
#include "gui/messagebox.h"
#include "gui/persist_manager.h"
#include "gui/resource.h"
#include "gui/statusbar.h"
#include "gui/toplevel.h"
#include "net/client_context.h"
#include "model/types/config.h"
#include <richedit.h>

namespace {

// Runs the client's main window from start to exit: it builds the frame, toolbar and session,
// loads and saves the settings, and switches between the connect form and a live session. A timer
// that is started anew at each tick polls the session's status, and onStatusTimer() turns it into
// texts, subscriptions, a reconnection or an update offer. Connecting and disconnecting both pass
// through showDisconnected(), which resets what belongs to one connection. Ending a session with
// tasks under way asks first, and closeRequested decides whether a yes ends the session or the
// whole program.
const char LOG[] = "MainWindow: ";
const uint32_t FRAME_ICON = 200;
const uint32_t DISCONNECT_PICTURE = 2042;
// The tray icons by map-state summary: unknown, up, partially down, down, acknowledged.
const uint32_t TRAY_ICON_IDS[5] = {2012, 2010, 2013, 2009, 2011};
// Lies outside the five icon states, so the first comparison in setTrayState() cannot mistake it
// for a state already shown.
const uint32_t NO_TRAY_STATE = 0xFFFFFFFFu;
const char KEY_MAIN_WINDOWS[] = "main-winmgr-settings";
const char KEY_SESSION_WINDOWS[] = "winmgr-settings";
const char DISCONNECT_QUESTION[] = "Do you really want to disconnect now?";
const int32_t STATUS_WIDTHS[3] = {18, 18, 30};

string layoutPath() { return getDataDirectory() + LAYOUT_FILE_NAME; }

}  // namespace

// The listeners are added before the child windows are built, and the status timer starts last,
// because its handler uses the session. Without a frame window the constructor stops early and
// leaves the later members null.
MainWindow::MainWindow()
    : connections(new ConnectionSettings), preferences(new ClientPreferences), welcome(new WelcomeSettings),
      lastSummary(0), shownTrayState(NO_TRAY_STATE), hiddenToTray(false), applicationActive(true),
      reconnectArmed(false), connectedOnce(false), closeRequested(false), closed(false), ticks(0),
      traffic(tickMicros()) {
  frameIcon = loadIcon(getModuleInstance(), FRAME_ICON);
  for (uint32_t i = 0; i < 5; ++i) trayIcons[i] = loadIcon(getModuleInstance(), TRAY_ICON_IDS[i]);
  subscriptions = createSubscriptionList();
  title = formatWindowTitle(false, string(), string());
  Size preferred(700, 500);
  frame = newTopWindow(nullptr, title, frameIcon, 0, 0, true, &preferred);
  IWindow* window = getWindow();
  if (!window) return;
  subscriptions->add(window->getDestroyEvent(), makeMemberListener(this, &MainWindow::onDestroy));
  subscriptions->add(window->getSetFocusEvent(), makeMemberListener(this, &MainWindow::onFocus));
  frame->setMessageHandler(TopWindow::Handler(&forwardToMainWindow));
  persistence = new PersistentDependence(this, this);
  getClipboard();
  windows = newWindowManager();

  topStrip = newBorderPane(frame.get(), 0, 0);
  frame->setNorth(topStrip.get());
  toolbar = newButtonBar(topStrip.get(), false);
  topStrip->setWest(toolbar.get());
  banner = new LogoBanner(topStrip.get());
  topStrip->setCenter(banner.get());
  Icon* disconnectIcon = resourceImages ? resourceImages->getIcon(DISCONNECT_PICTURE) : nullptr;
  toolbar->addItem(ITEM_DISCONNECT, "Disconnect", disconnectIcon, nullptr, string());
  toolbar->addSeparator(ITEM_SPACER);
  toolbar->addItem(ITEM_PREFERENCES, "Preferences", nullptr, nullptr, string());
  toolbar->addItem(ITEM_HELP, "Help", nullptr, nullptr, string());
  // There is nothing to disconnect yet; connect() enables the button.
  toolbar->setItemEnabled(ITEM_DISCONNECT, false);
  // One listener serves the three buttons, and onToolbar() tells them apart by the event's id.
  EventListener* click = makeMemberListener(this, &MainWindow::onToolbar);
  for (int32_t id : {ITEM_DISCONNECT, ITEM_PREFERENCES, ITEM_HELP}) subscriptions->add(toolbar->getItemEvents(id), click);
  formHolder = newPaneHolder(topStrip.get(), true);

  session = new ClientSession(frame.get());
  frame->setCenter(session->getContentPane());
  string welcomeText("Welcome to ");
  welcomeText.append(PRODUCT_NAME);
  setStatusText(welcomeText, PART_STATE);
  statusTimer = new Timer(STATUS_TICK_MS, Timer::Callback(this, &MainWindow::onStatusTimer));
}

// Takes things down from the outside in: first whatever could call back, then the window, then the
// objects that lived in it.
MainWindow::~MainWindow() {
  // Nothing may reach this object any more: its count is spent.
  subscriptions = nullptr;
  statusTimer = nullptr;
  reconnectTimer = nullptr;
  if (disconnectQuestion) {
    // Without its listener the box can close without the close arriving as an answer in
    // onDisconnectAnswer().
    disconnectQuestion->setListener(nullptr);
    disconnectQuestion->close();
  }
  disconnectQuestion = nullptr;
  closeVersionQuestion();
  persistence = nullptr;
  // A reference of its own keeps the window object through destroy(). The subscriptions are gone
  // by now, so the destroy event no longer leads to close().
  Ptr<IWindow> window(getWindow());
  if (window) window->destroy();
  connectDialog = nullptr;
  monitorSubscription = nullptr;
  tasksSubscription = nullptr;
  statusBar = nullptr;
  session = nullptr;
  formHolder = nullptr;
  banner = nullptr;
  toolbar = nullptr;
  topStrip = nullptr;
  frame = nullptr;
  windows = nullptr;
}

// Only id 1 is answered, with the frame's window; other ids give null. No reference is added here
// for the caller.
void* MainWindow::queryInterface(int id) { return id == 1 ? (void*)getWindow() : nullptr; }

IWindow* MainWindow::getWindow() const { return frame ? frame->getWindow() : nullptr; }

// ---- settings ----------------------------------------------------------------------------------

void MainWindow::load(const StringMap& store) {
  connections->load(store);
  preferences->load(store);
  updateServer = loadUpdateServer(store);
  welcome->load(store);
  // The program's own windows and the session's windows are kept in nested maps under separate
  // keys, so equal names in the two cannot collide.
  if (windows) windows->load(*nestedSettings(store, KEY_MAIN_WINDOWS));
  session->loadWindowSettings(*nestedSettings(store, KEY_SESSION_WINDOWS));
  // The tray icon is made once; a later load keeps the existing one. It starts with picture 0,
  // which is why shownTrayState is set to 0 beside it.
  if (!getTrayIcon() && getWindow()) {
    Ptr<TrayIcon> tray(newTrayIcon(getWindow(), trayIcons[0], 0));
    tray->setCallbackMessage(TRAY_MESSAGE);
    tray->setTooltip(title);
    setTrayIcon(tray);
    shownTrayState = 0;
  }
  showTrayIcon(!preferences->hideTrayIcon);
  // A login from the command line fills the form now, whether or not it connects at once,
  // so that what the operator types later is never replaced by it.
  if (ServerLogin* given = getCommandLineLogin()) {
    connections->takeLogin(*given);
    setCommandLineLogin(nullptr);
  }
  if (preferences->autoConnect) {
    reconnectArmed = preferences->autoReconnect;
    // connect() returns at once without this flag, so an automatic start has to set it as a click
    // on the form would.
    connections->connectRequest = true;
    connect();
  } else {
    showDisconnected();
  }
}

// Writes the same keys that load() reads; a key changed in one must change in the other, or the
// settings stored under it are lost.
void MainWindow::save(StringMap::Holder& store) {
  connections->save(store);
  preferences->save(store);
  welcome->save(store);
  StringMap::Holder nested;
  StringMap::make(nested);
  if (windows) windows->save(nested);
  StringMap::setMap(store, KEY_MAIN_WINDOWS, *nested);
  StringMap::Holder sessionWindows;
  StringMap::make(sessionWindows);
  session->saveWindowSettings(sessionWindows);
  StringMap::setMap(store, KEY_SESSION_WINDOWS, *sessionWindows);
}

// ---- connecting --------------------------------------------------------------------------------

void MainWindow::connect() {
  if (!connections->connectRequest) return;
  // Holds this object until the method returns, in case something called below drops the last
  // other reference.
  Ptr<MainWindow> self(this);
  // Ends whatever session is left and clears the per-connection state. It also disarms
  // reconnection and disables the Disconnect button, so both are set again after it and not
  // before.
  showDisconnected();
  reconnectArmed = preferences->autoReconnect;
  if (ServerLogin* given = getCommandLineLogin()) {
    connections->takeLogin(*given);
    setCommandLineLogin(nullptr);
  }
  if (toolbar) toolbar->setItemEnabled(ITEM_DISCONNECT, true);
  ServerLogin* login = connections->current;
  session->connect(login, Session::StatusCallback());
  // The title names the server as soon as the attempt starts, not when it succeeds;
  // showDisconnected() takes the name back if the attempt fails.
  setTitle(formatWindowTitle(true, login->user, login->address));
}

// Called by the connect form. Dropping the pending reconnection first keeps the timer from firing
// later and cutting off the connection the operator has just asked for.
void MainWindow::connectNow() {
  Ptr<MainWindow> self(this);
  reconnectTimer = nullptr;
  connect();
}

// Brings the window to its disconnected state and may be called repeatedly: the status timer does
// so at each tick while the session's status is 0. The caller sets the status text afterwards
// where it wants one of its own.
void MainWindow::showDisconnected() {
  // Matches tray state 0 set below, so the next connection's first summary is compared with the
  // unknown state and not with the old server's.
  lastSummary = 0;
  reconnectArmed = false;
  connectedOnce = false;
  // Both subscriptions go before the session is disconnected, so that changes during its teardown
  // do not come back as server status or as finished tasks.
  monitorSubscription = nullptr;
  tasksSubscription = nullptr;
  setTrayState(0);
  // A session that failed has let everything go already.
  if (session->getStatus() != 0 || session->getMessenger()) session->disconnect();
  closeVersionQuestion();
  setTitle(formatWindowTitle(false, string(), string()));
  if (toolbar) toolbar->setItemEnabled(ITEM_DISCONNECT, false);
  // An existing form is kept, together with what has been typed into it. The form works on the
  // same connection settings that connect() reads.
  if (!connectDialog && formHolder && getWindow()) {
    connectDialog = new ConnectDialog(formHolder->getStrip(), connections,
                                      ConnectDialog::ConnectCallback(this, &MainWindow::connectNow));
    formHolder->add(connectDialog);
  }
}

void MainWindow::onReconnectTimer() {
  Ptr<MainWindow> self(this);
  reconnectTimer = nullptr;
  // updateEnded() and endSession() clear this flag; the automatic attempt sets it itself so that
  // connect() does not return early.
  connections->connectRequest = true;
  cout << LOG << "connecting again" << endl;
  connect();
}

// ---- the status timer ----------------------------------------------------------------------------

void MainWindow::onStatusTimer() {
  Ptr<MainWindow> self(this);
  // The next tick is arranged before the status is handled, because openUpdate() stops the polling
  // by clearing statusTimer. Arranged at the end, it would start the polling again behind the
  // update window.
  statusTimer = new Timer(STATUS_TICK_MS, Timer::Callback(this, &MainWindow::onStatusTimer));
  // Traffic is sampled at every 30th tick: the counter runs from 0 to 29 and starts over. The text
  // changes only when sample() reports that it has rates.
  if (++ticks >= 30) {
    ticks = 0;
    if (clientContext) {
      uint64_t counters[TrafficMeter::COUNTERS];
      trafficCounters(*clientContext, counters);
      if (traffic.sample(tickMicros(), counters))
        setStatusText(rateText("Client", traffic.rate(TrafficMeter::BYTES_RECEIVED), traffic.rate(TrafficMeter::BYTES_SENT)),
                      PART_CLIENT);
    }
  }
  const string& text = session->getStatusText();
  switch (session->getStatus()) {
    case 0:
      // Shown before the reset below, so that the session's last text, such as the reason for its
      // end, reaches the status bar.
      showSessionText();
      if (toolbar) toolbar->setItemEnabled(ITEM_DISCONNECT, false);
      // Reconnection needs both the flag armed by connect() and the preference as it stands now,
      // so switching the preference off before the connection ends prevents it.
      if (reconnectArmed && preferences->autoReconnect) {
        // This clears reconnectArmed, so the following ticks take the other branch. The timer made
        // below is left running there, and one ended connection leads to one attempt.
        showDisconnected();
        if (!reconnectTimer) reconnectTimer = new Timer(RECONNECT_MS, Timer::Callback(this, &MainWindow::onReconnectTimer));
      } else {
        showDisconnected();
      }
      break;
    case 1:
      showSessionText();
      break;
    case 3:
      showSessionText();
      // A refused login is not tried again: no connection is made or held to end.
      if (toolbar) toolbar->setItemEnabled(ITEM_DISCONNECT, false);
      break;
    case 2:
      if (connectDialog) {
        Ptr<ConnectDialog> form(connectDialog);
        // The member is cleared before the form is removed, so a focus change during the removal
        // finds no form in onFocus().
        connectDialog = nullptr;
        if (formHolder) formHolder->remove(form);
      }
      // Status 2 is seen at every tick while connected, but the log line and the subscriptions
      // belong to its first tick. showDisconnected() resets the flag for the next connection.
      if (!connectedOnce) {
        connectedOnce = true;
        cout << LOG << "connected to " << connections->current->user << "@" << connections->current->address << ":"
             << connections->current->port << endl;
        shownSessionText = text;
        setStatusText(text, PART_STATE);
        if (StatusMonitor* monitor = session->statusMonitor())
          monitorSubscription = subscribe(monitor->getDependee(), makeMemberListener(this, &MainWindow::onServerStatus));
        if (IdTextMap* tasks = session->getTasks())
          tasksSubscription = subscribe(tasks->getChanged(), makeMemberListener(this, &MainWindow::onTasksChanged));
      }
      break;
    case 4:
      // Reached at every tick while the status is 4; the open question or the stopped timer keeps
      // it from offering twice.
      offerUpdate();
      break;
    default:
      break;
  }
}

void MainWindow::onServerStatus(IEvent* event) {
  // The rates are read from the configuration only while connected; otherwise the text stays, but
  // the tray summary is still followed.
  Config* config = session->getStatus() == 2 ? session->getConfig() : nullptr;
  if (config) setStatusText(rateText("Server", config->statsRx, config->statsTx), PART_SERVER);
  // The cast relies on the monitor's dependee sending a CodeEvent; any other event type here would
  // be read wrongly.
  uint32_t summary = static_cast<CodeEvent*>(event)->code();
  if (summary != lastSummary) {
    lastSummary = summary;
    setTrayState(summary);
  }
}

// ---- the update offer ------------------------------------------------------------------------------

void MainWindow::offerUpdate() {
  // With automatic updates the operator is not asked and the update window opens straight away.
  if (preferences->autoUpdate) {
    openUpdate();
    return;
  }
  if (versionQuestion) return;
  // In this status the session's text is the required version itself: "1.2" gives "Server requires
  // version 1.2, install it?".
  versionText = session->getStatusText();
  setStatusText(versionText, PART_STATE);
  string question = formatString("Server requires version %s, install it?", versionText.c_str());
  versionQuestion = askYesNo(getWindow(), "Version mismatch", question, makeMemberListener(this, &MainWindow::onVersionAnswer));
}

void MainWindow::onVersionAnswer(ValueEvent* event) {
  Ptr<MainWindow> self(this);
  // Cleared first, so that closeVersionQuestion(), which showDisconnected() calls, does not close
  // a box that has just been answered.
  versionQuestion = nullptr;
  if (event->value()) {
    openUpdate();
    return;
  }
  // After a no, neither a pending timer nor the armed flag may connect again, or the same question
  // would soon return.
  reconnectTimer = nullptr;
  showDisconnected();
  setOwnStateText("Mismatch in client and server versions");
}

void MainWindow::openUpdate() {
  // Polling stops while the update runs; the session may still report status 4, and each tick
  // would then open another update window.
  statusTimer = nullptr;
  // The update window downloads and unpacks the server's version and starts it; it ends
  // once: the new program runs (this one closes), or the client goes on disconnected with
  // the installed program untouched.
  Ptr<UpdateDialog> dialog(openUpdateDialog(session, updateServer, getProgramDirectory(),
                                            UpdateDialog::EndCallback(this, &MainWindow::onUpdateEnd)));
  // Without a dialog no end callback can be expected, so the failure is handled here directly.
  if (!dialog) updateEnded(string("Mismatch in client and server versions"));
}

void MainWindow::onUpdateEnd(bool started) {
  Ptr<MainWindow> self(this);
  if (started) {
    close();
    return;
  }
  // No automatic update again until the operator connects: with automatic reconnection a
  // failing update would otherwise start over at every reconnection.
  updateEnded(string("Mismatch in client and server versions"));
}

void MainWindow::updateEnded(const string& text) {
  Ptr<MainWindow> self(this);
  // With the timer gone, connectRequest false and reconnection disarmed by showDisconnected(),
  // nothing connects until a new request is made.
  reconnectTimer = nullptr;
  connections->connectRequest = false;
  showDisconnected();
  setOwnStateText(text);
  // Resumes the polling that openUpdate() stopped. After close() it stays stopped, as the program
  // is already quitting.
  if (!statusTimer && !closed) statusTimer = new Timer(STATUS_TICK_MS, Timer::Callback(this, &MainWindow::onStatusTimer));
}

void MainWindow::closeVersionQuestion() {
  if (versionQuestion) {
    // The local reference keeps the box alive while the member is already null, and removing the
    // listener stops the close from counting as an answer.
    Ptr<MessageBox> question(versionQuestion);
    versionQuestion = nullptr;
    question->setListener(nullptr);
    question->close();
  }
}

// ---- the status bar and the title -----------------------------------------------------------------

void MainWindow::setStatusText(const string& text, uint32_t part) {
  // PART_STATE is the highest part, so this check also bounds the index into partTexts.
  if (part > PART_STATE) return;
  // The status bar is created or removed here to match the preference, so a changed preference
  // takes effect with the next text that is set.
  if (!statusBar && preferences->statusBar && frame) {
    statusBar = newStatusBar(frame.get());
    for (int32_t i = 0; i < 3; ++i) {
      statusBar->addField(i);
      statusBar->setFieldWidth(i, STATUS_WIDTHS[i]);
    }
    frame->setSouth(statusBar.get());
    if (IWindow* w = getWindow()) w->layout();
  } else if (statusBar && !preferences->statusBar) {
    Ptr<StatusBar> bar(statusBar);
    statusBar = nullptr;
    if (frame) frame->setSouth(nullptr);
    if (IWindow* w = bar->getWindow()) w->destroy();
    if (IWindow* w = getWindow()) w->layout();
  }
  // The text is remembered even when no bar is shown.
  partTexts[part] = text;
  // A new state text blanks the server's rates, which belonged to the state before it; the next
  // server status fills them in again.
  if (part == PART_STATE) partTexts[PART_SERVER] = string();
  if (!statusBar) return;
  statusBar->setFieldText((int32_t)part, text);
  if (part == PART_STATE) statusBar->setFieldText(PART_SERVER, string());
}

void MainWindow::showSessionText() {
  const string& text = session->getStatusText();
  // Only a changed session text is shown. The ticks therefore leave a text from setOwnStateText()
  // in place as long as the session's text stays the same.
  if (text == shownSessionText) return;
  shownSessionText = text;
  // Before the first attempt the session has no text: the welcome stays.
  if (!text.empty()) setStatusText(text, PART_STATE);
}

void MainWindow::setOwnStateText(const string& text) {
  // Marks the session's current text as already shown, so the next tick does not replace the
  // window's own text with it. This is why callers disconnect first and set the text afterwards.
  shownSessionText = session->getStatusText();
  setStatusText(text, PART_STATE);
}

void MainWindow::setTitle(const string& text) {
  if (text == title) return;
  // Kept as well as shown, because load() gives it as tooltip to a tray icon created later.
  title = text;
  if (IWindow* w = getWindow()) w->setText(title);
  if (TrayIcon* tray = getTrayIcon()) tray->setTooltip(title);
}

void MainWindow::setTrayState(uint32_t summary) {
  // Summaries outside the icon table count as unknown: 3 stays 3, while 7 becomes 0.
  uint32_t state = summary < 5 ? summary : 0;
  if (state == shownTrayState) return;
  TrayIcon* tray = getTrayIcon();
  // Returns before the state is recorded, so a state that could not be shown is not taken for one
  // on display.
  if (!tray) return;
  shownTrayState = state;
  tray->setIcon(trayIcons[state]);
}

void MainWindow::showTrayIcon(bool show) {
  if (TrayIcon* tray = getTrayIcon()) tray->setHidden(!show);
}

// ---- disconnecting and closing --------------------------------------------------------------------

void MainWindow::askDisconnect() {
  Ptr<MainWindow> self(this);
  IdTextMap* tasks = session->getTasks();
  // Only work under way is worth a question: the operator's own edits are on the server
  // already.
  if (session->getStatus() != 2 || !tasks || tasks->isEmpty()) {
    // With no connection or no tasks the end needs no question, whether it is a disconnect or a
    // close.
    endSession();
    return;
  }
  // A second request keeps the first box, but the caller has already set closeRequested, so the
  // latest request decides what a yes does. Closing the window while a disconnect question is open
  // turns that question into one about closing.
  if (disconnectQuestion) return;
  // The question follows the work from the moment it is asked: the status tick that
  // subscribes on connecting may not have run yet, and work that ended unseen would leave
  // the close waiting behind a question about nothing.
  if (!tasksSubscription)
    tasksSubscription = subscribe(tasks->getChanged(), makeMemberListener(this, &MainWindow::onTasksChanged));
  // The box's caption is the text of the first task, which tells the operator what is still
  // running.
  disconnectQuestion = askYesNo(getWindow(), tasks->firstText(), DISCONNECT_QUESTION,
                                makeMemberListener(this, &MainWindow::onDisconnectAnswer));
}

void MainWindow::onDisconnectAnswer(ValueEvent* event) {
  Ptr<MainWindow> self(this);
  disconnectQuestion = nullptr;
  // endSession() reads closeRequested, so the flag is cleared only after it. Clearing it on a no
  // keeps a later disconnect from closing the program.
  if (event->value()) endSession();
  closeRequested = false;
}

void MainWindow::onTasksChanged(IEvent*) {
  IdTextMap* tasks = session->getTasks();
  // Changes count only while the question is open and once the last task has gone.
  if (!disconnectQuestion || !tasks || !tasks->isEmpty()) return;
  // Work that ends while the question is open leaves nothing to ask about: the disconnect,
  // or the close, that waited behind it goes ahead.
  Ptr<MessageBox> question(disconnectQuestion);
  disconnectQuestion = nullptr;
  question->setListener(nullptr);
  question->close();
  endSession();
}

void MainWindow::endSession() {
  Ptr<MainWindow> self(this);
  if (closeRequested) {
    // The program ends: no connect form to build and show on the way out.
    close();
    return;
  }
  // Drops a waiting reconnection, so that a session the operator ended does not come back by
  // itself.
  reconnectTimer = nullptr;
  showDisconnected();
  setOwnStateText("Session ended normally");
  connections->connectRequest = false;
}

void MainWindow::close() {
  // The system menu, a started update and the window's destruction all lead here, and they can
  // follow one another; the first call does the work and the others return.
  if (closed) return;
  closed = true;
  Ptr<MainWindow> self(this);
  // From here the windows stay until the process ends, which takes them all at once (the
  // question answered, the frame, the session's windows): quitting waits for none of them.
  setQuitting(true);
  cout << LOG << "closing" << endl;
  // Runs with closed already set, so anything that comes back to close() from the teardown returns
  // at once.
  session->disconnect();
  releaseTrayIconInBackground();
  // The window must still exist here, as its placement is read from its handle.
  saveLayoutAndQuit(layoutPath());
  statusTimer = nullptr;
  reconnectTimer = nullptr;
}

// Covers a frame destroyed by some way other than the close command; after close() has run this
// does nothing.
void MainWindow::onDestroy(IEvent*) { close(); }

void MainWindow::onFocus(IEvent*) {
  // While the connect form is shown the operator types the server first: its first field
  // that takes the Tab key's focus.
  if (!connectDialog || !connectDialog->getForm() || !connectDialog->getForm()->getLayout()) return;
  IWindow* form = connectDialog->getForm()->getLayout()->getWindow();
  if (!form) return;
  vector<Ptr<IWindow>> stops;
  // Gathers the candidates in the form's order; the loop stops at the first one that accepts the
  // focus, so fields that refuse it are passed over.
  form->collectTabStops(stops);
  for (Ptr<IWindow>& stop : stops)
    if (focusControl(stop, true, true)) break;
}

void saveLayoutAndQuit(const string& path) {
  StringMap::Holder store;
  StringMap::make(store);
  if (MainWindow* main = getMainWindowObject()) {
    if (IWindow* window = main->getWindow()) {
      if (IPersistent* persistent = getPersistent(window)) persistent->save(store);
      WINDOWPLACEMENT wp;
      // GetWindowPlacement() fails unless the structure's length is filled in beforehand.
      wp.length = sizeof wp;
      if (GetWindowPlacement(window->getHandle(), &wp)) {
        // The structure is stored as raw bytes, with its size given explicitly because the bytes
        // can contain zeros that would end a plain C string.
        StringMap::set(store, WINDOW_PLACEMENT_KEY, string((const char*)&wp, sizeof wp));
      }
    }
  }
  if (writeLayoutFile(path, *store)) cout << LOG << "layout saved to " << path << endl;
  // Posted whether or not the layout could be written, so a failed write does not keep the program
  // running.
  PostQuitMessage(0);
}

// ---- messages ------------------------------------------------------------------------------------

bool MainWindow::handleMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // A message can end in close(), so the object is held until its handling is over.
  Ptr<MainWindow> self(this);
  switch (message) {
    // The default processing of activation follows (it gives the focus back).
    case WM_ACTIVATE:
      onActivate(wParam);
      return false;
    case WM_ACTIVATEAPP:
      onActivateApp(wParam);
      return false;
    case EM_UNDO:
      // Undo and redo go to the session's confirmer only while connected; otherwise the message is
      // still taken and nothing happens.
      if (session->getStatus() == 2) session->confirmer()->undo();
      return true;
    case EM_REDO:
      if (session->getStatus() == 2) session->confirmer()->redo();
      return true;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of the command itself, so they are masked off: 0xF063 still
      // matches SC_CLOSE, which is 0xF060.
      if ((wParam & 0xFFF0) != SC_CLOSE) return false;
      closeRequested = true;
      askDisconnect();
      *result = 0;
      // Taking the message keeps the default processing from destroying the window before the
      // operator has answered.
      return true;
    case TRAY_MESSAGE:
      onTrayMessage(lParam);
      return true;
    default:
      return false;
  }
}

// File dialogs are visible only while the program is active and its window is not in the tray:
// active but hidden gives false and true.
void MainWindow::tellFileDialogs() { getFileDialogs()->setAllVisible(applicationActive && !hiddenToTray, hiddenToTray); }

void MainWindow::onActivate(WPARAM wParam) {
  IWindow* window = getWindow();
  if (!window) return;
  // WM_ACTIVATE carries the activation state in the low word and a nonzero high word for a
  // minimised window. Activation brings a hidden window back, and minimising hides it.
  if (preferences->hideOnMinimize) {
    if (LOWORD(wParam) != WA_INACTIVE && hiddenToTray) {
      // Raises the window to the top of the order and leaves its position and size as they were.
      SetWindowPos(window->getHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      window->show(true);
      hiddenToTray = false;
      tellFileDialogs();
    } else if (HIWORD(wParam) != 0 && !hiddenToTray) {
      // The icon appears before the window goes, because it is then the operator's way back to it,
      // even if the preference hides the icon.
      showTrayIcon(true);
      window->show(false);
      hiddenToTray = true;
      tellFileDialogs();
    }
  }
  // The icon is hidden only if the preference asks for it and the window is not in the tray: with
  // both true the icon stays.
  showTrayIcon(!(preferences->hideTrayIcon && !hiddenToTray));
  // Back from the minimised state: the notifications that came meanwhile are shown.
  if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0 && !hiddenToTray) session->showPendingNotifications();
}

void MainWindow::onActivateApp(WPARAM wParam) {
  IWindow* window = getWindow();
  if (!window) return;
  bool active = wParam != 0;
  if (active && hiddenToTray) {
    HWND foreground = GetForegroundWindow();
    DWORD mine = GetCurrentThreadId();
    // Without a foreground window the thread counts as its own, and no input queue is attached.
    DWORD theirs = foreground ? GetWindowThreadProcessId(foreground, nullptr) : mine;
    // Windows restricts which thread may take the foreground. Sharing the input state of the
    // thread that holds it lets the call below succeed more often, and the sharing is undone right
    // after.
    if (theirs != mine) AttachThreadInput(mine, theirs, TRUE);
    SetForegroundWindow(window->getHandle());
    if (theirs != mine) AttachThreadInput(mine, theirs, FALSE);
    window->invalidate(true);
  }
  // The file dialogs are told only when the state really changes, not at each repeated message.
  if (active != applicationActive) {
    applicationActive = active;
    tellFileDialogs();
  }
}

void MainWindow::onTrayMessage(LPARAM lParam) {
  IWindow* window = getWindow();
  if (!window) return;
  HWND h = window->getHandle();
  // A double click toggles: a minimised or hidden window is restored, and a visible one is
  // minimised.
  if (lParam == WM_LBUTTONDBLCLK) {
    if (IsIconic(h) || hiddenToTray) {
      // Cleared before the window is shown, so that activation messages sent by the calls below do
      // not treat it as still hidden.
      hiddenToTray = false;
      window->show(true);
      ShowWindow(h, SW_RESTORE);
      SetForegroundWindow(h);
      if (preferences->hideTrayIcon) showTrayIcon(false);
      tellFileDialogs();
    } else {
      ShowWindow(h, SW_MINIMIZE);
      // Without this preference the window stays minimised on the taskbar and the tray icon is
      // left as it is.
      if (preferences->hideOnMinimize) {
        window->show(false);
        showTrayIcon(true);
        hiddenToTray = true;
        tellFileDialogs();
      }
    }
  } else if (lParam == NIN_BALLOONUSERCLICK) {
    // A click on the balloon only brings the window back; it never minimises it as a double click
    // can.
    hiddenToTray = false;
    window->show(true);
    ShowWindow(h, SW_RESTORE);
    SetForegroundWindow(h);
  }
}

void MainWindow::openPreferences() {
  // An open preferences window is brought forward instead of a second one being made, so two
  // windows never edit the same preferences.
  if (!windows || windows->activate("preferences", 0, true)) return;
  Ptr<PreferencesWindow> window(new PreferencesWindow(preferences));
  if (window->getWindow()) windows->open(window, "preferences", 0, nullptr);
}

void MainWindow::onToolbar(IEvent* event) {
  Ptr<MainWindow> self(this);
  switch (static_cast<ButtonBarEvent*>(event)->getId()) {
    case ITEM_DISCONNECT:
      // Withdraws an earlier close request whose question may still be open, so that a yes ends
      // the session and not the program.
      closeRequested = false;
      askDisconnect();
      break;
    case ITEM_PREFERENCES: openPreferences(); break;
    case ITEM_HELP: openWebLink(string(ZELK_USAGE_NOTES)); break;
  }
}
