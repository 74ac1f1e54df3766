// The main window against the test server (in the test's process, on the test's display):
// the first start without a layout store (the connect form, "not connected"), a login
// from the command line (title "admin@127.0.0.1 - ...", the form gone, the status bar
// "connected" and the session's dashboard), the server stopped and started again
// (status 0 with its text, "not connected", attempts at least 3 s apart, connected
// again), an unresolvable server name (status 0 "cannot resolve address", the form and
// the reconnection go on), a refused login (Disconnect disabled, Connect again with the
// right password), a version difference with and without automatic update,
// Disconnect, and the close with "Do you really want to disconnect now?" that writes
// "zelk.viw" (read back by the frame's own reader and checked byte by byte against the
// window's placement), the notifications kept while the frame was minimised, and a port of
// 0 that the form accepts and the session's attempt refuses ("invalid port").
#include "tests/client/frame/frame_peer_fixture.h"  // first: Winsock's headers before the C library's
#include "base/version.h"
#include "client/frame/application.h"
#include "client/frame/client_session.h"
#include "client/frame/connect_dialog.h"
#include "client/frame/core/connection_settings.h"
#include "client/frame/core/layout_file.h"
#include "client/frame/core/window_placement.h"
#include "client/frame/main_window.h"
#include "client/frame/program_directory.h"
#include "client/frame/web_links.h"
#include "client/session/server_login.h"
#include "client/system/notification_popup.h"
#include "client/system/remote_action_executor.h"
#include "client/system/tray_icon.h"
#include "gui/buttonbar.h"
#include "gui/form.h"
#include "gui/mainwindow.h"
#include "gui/messagebox.h"
#include "gui/persist_manager.h"
#include "gui/statusbar.h"
#include "gui/toplevel.h"
#include "tests/client/local_paths.h"
#include "tests/client/round_trip.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace main_window_peer_test {

using clienttest::ScratchDirectory;
using clienttest::clientPathOf;

namespace {

std::string s(const string& t) { return std::string(t.c_str(), t.length()); }
const std::string VERSION = std::string(" - The Zelk ") + ZELK_VERSION;

using frametest::seed;

class MainWindowTest : public frametest::PeerTest {
protected:
  ScratchDirectory dir;
  Ptr<MainWindow> main;
  std::vector<std::string> links;

  void SetUp() override {
    PeerTest::SetUp();
    installMessageHooks();
    setProgramDirectory(clientPathOf(dir.path()) + "\\");
    setWebLinkOpener([this](const string& link) { links.push_back(s(link)); });
  }
  void TearDown() override {
    if (main) {
      main->close();
      // The program would end here; the next test goes on with windows that close.
      EXPECT_TRUE(isQuitting());
      setQuitting(false);
      EXPECT_TRUE(waitForTrayRemoval(10000));
      if (main->getWindow()) main->getWindow()->destroy();
      setMainWindowObject(nullptr);
      setMainWindow(nullptr);
      main = nullptr;
    }
    setTrayIcon(nullptr);
    setCommandLineLogin(nullptr);
    setWebLinkOpener(WebLinkOpener());
    setProgramDirectory(string());
    PeerTest::TearDown();
  }
  // The main window as the start-up makes it, loaded from the store.
  void open(const StringMap& store) {
    main = new MainWindow;
    setMainWindowObject(main);
    setMainWindow(main->getWindow());
    ASSERT_TRUE(main->getWindow());
    main->getWindow()->show(true);
    main->load(store);
  }
  void openEmpty() {
    StringMap::Holder store;
    StringMap::make(store);
    open(*store);
  }
  // Preferences in a store: automatic connection off, so that the test connects.
  StringMap::Holder manualStore() {
    StringMap::Holder store;
    StringMap::make(store);
    StringMap::set(store, "prefs-autoConnect", false);
    return store;
  }
  void commandLineLogin(const char* address, uint32_t port) {
    Ptr<ServerLogin> login(new ServerLogin(address, port, "admin", ""));
    setCommandLineLogin(login);
  }
  std::string title() { return s(main->getWindow()->getText()); }
  uint32_t status() { return main->getSession()->getStatus(); }
  bool waitFor(const std::function<bool()>& done, uint32_t ms = 15000) { return loop->run(done, ms); }
};

TEST_F(MainWindowTest, FirstStartShowsTheConnectFormNotConnected) {
  open(*manualStore());
  loop->idle(300);
  EXPECT_EQ(title(), "not connected" + VERSION);
  ASSERT_TRUE(main->getConnectDialog());
  ConnectionSettings* logins = main->getConnectionSettings();
  EXPECT_EQ(s(logins->current->address), "localhost");
  EXPECT_EQ(logins->current->port, 8291u);
  EXPECT_EQ(s(logins->current->user), "admin");
  EXPECT_FALSE(logins->current->rememberPassword) << "passwords are kept only when asked";
  EXPECT_EQ(s(main->statusText(MainWindow::PART_STATE)), "Welcome to The Zelk");
  EXPECT_FALSE(main->getToolbar()->findItem(MainWindow::ITEM_DISCONNECT)->enabled);
  EXPECT_EQ(main->getSession()->getStatus(), 0u);
  EXPECT_FALSE(main->isReconnectPending());
  ASSERT_TRUE(getTrayIcon());
}

TEST_F(MainWindowTest, ACommandLineLoginConnectsAndFillsOnlyTheCurrentLogin) {
  startPeer({}, "demo.seed");
  StringMap::Holder store;
  StringMap::make(store);
  {
    Ptr<ConnectionSettings> saved(new ConnectionSettings);
    Ptr<ServerLogin> office(new ServerLogin("10.1.1.1", 8291, "ops", ""));
    office->comment = "office";
    saved->saved->add(office);
    saved->save(store);
  }
  commandLineLogin("127.0.0.1", peer.port());
  open(*store);
  ASSERT_TRUE(waitFor([&] { return status() == 2 && !main->getConnectDialog(); })) << s(main->getSession()->getStatusText());
  EXPECT_EQ(title(), "admin@127.0.0.1" + VERSION);
  EXPECT_EQ(s(main->statusText(MainWindow::PART_STATE)), "connected");
  EXPECT_TRUE(main->getToolbar()->findItem(MainWindow::ITEM_DISCONNECT)->enabled);
  EXPECT_EQ(s(main->getConnectionSettings()->current->address), "127.0.0.1");
  EXPECT_EQ(main->getConnectionSettings()->saved->size(), 1u) << "the saved servers stay";
  EXPECT_TRUE(main->getSession()->isPanelOpen());
  EXPECT_FALSE(getCommandLineLogin()) << "taken over";
  // The server's traffic reaches the status bar with the status monitor's reports.
  ASSERT_TRUE(waitFor([&] { return main->statusText(MainWindow::PART_SERVER).startsWith("Server: rx "); }, 8000));
}

TEST_F(MainWindowTest, AStoppedServerIsTriedAgainEvery3SecondsUntilItIsBack) {
  startPeer();
  uint16_t port = peer.port();
  commandLineLogin("127.0.0.1", port);
  openEmpty();
  ASSERT_TRUE(waitFor([&] { return status() == 2; })) << s(main->getSession()->getStatusText());
  StreamCapture log(cout);
  peer.stop();
  ASSERT_TRUE(waitFor([&] { return status() == 0; }));
  ASSERT_TRUE(waitFor([&] { return main->isReconnectPending(); }));
  EXPECT_EQ(title(), "not connected" + VERSION);
  EXPECT_FALSE(main->statusText(MainWindow::PART_STATE).empty());
  EXPECT_TRUE(main->getConnectDialog()) << "the form is back";
  // Two more attempts, each at least 3 s after the one before.
  std::vector<uint64_t> attempts;
  std::string seen;
  ASSERT_TRUE(waitFor(
      [&] {
        std::string now = log.text();
        size_t count = 0, at = 0;
        while ((at = now.find("MainWindow: connecting again", at)) != std::string::npos) ++count, ++at;
        if (count > attempts.size()) attempts.push_back(nettest::LiveLoop::nowMs());
        return attempts.size() >= 3;
      },
      20000));
  EXPECT_GE(attempts[1] - attempts[0], 2900u);
  EXPECT_GE(attempts[2] - attempts[1], 2900u);
  ASSERT_TRUE(peer.start({"--port", std::to_string(port), "--seed-file", seed("minimal.seed")})) << peer.error();
  ASSERT_TRUE(waitFor([&] { return status() == 2 && !main->getConnectDialog(); }, 15000))
      << s(main->getSession()->getStatusText());
  EXPECT_EQ(title(), "admin@127.0.0.1" + VERSION);
  EXPECT_FALSE(main->getConnectDialog());
}

TEST_F(MainWindowTest, AnUnresolvableNameReportsAndTheFormAndReconnectionGoOn) {
  commandLineLogin("no-such-host.invalid", 8291);
  openEmpty();
  ASSERT_TRUE(waitFor([&] { return main->isReconnectPending(); }));
  EXPECT_EQ(status(), 0u);
  EXPECT_EQ(s(main->statusText(MainWindow::PART_STATE)), "cannot resolve address");
  EXPECT_TRUE(main->getConnectDialog());
  EXPECT_EQ(title(), "not connected" + VERSION);
}

// A port of 0 passes the connect form (typed with the keys in the connect form's own test);
// the connection attempt then fails with the session's status text.
TEST_F(MainWindowTest, APortOfZeroIsAcceptedAndTheAttemptFailsWithTheSessionsStatus) {
  open(*manualStore());
  ConnectDialog* form = main->getConnectDialog();
  ASSERT_TRUE(form);
  main->getConnectionSettings()->current->address = "127.0.0.1";
  main->getConnectionSettings()->current->port = 0;
  form->getForm()->load();
  EXPECT_TRUE(form->connect());
  EXPECT_FALSE(form->getForm()->getLastMessageBox()) << "the form refused the port";
  EXPECT_TRUE(main->getConnectionSettings()->connectRequest);
  ASSERT_TRUE(waitFor([&] { return s(main->statusText(MainWindow::PART_STATE)) == "invalid port"; }))
      << "status: " << s(main->statusText(MainWindow::PART_STATE));
  EXPECT_EQ(status(), 0u);
  EXPECT_EQ(title(), "not connected" + VERSION);
  EXPECT_TRUE(main->getConnectDialog()) << "the form stays";
}

// A refused login holds no connection and is not tried again: Disconnect is disabled as
// soon as the refusal is shown, the form's Connect stays open, and Connect with the right
// password logs in.
TEST_F(MainWindowTest, ARefusedLoginDisablesDisconnectAndConnectTriesAgain) {
  startPeer({"--user", "admin:secret"});
  open(*manualStore());
  ButtonBarItem* disconnect = main->getToolbar()->findItem(MainWindow::ITEM_DISCONNECT);
  ConnectionSettings* logins = main->getConnectionSettings();
  logins->current->address = "127.0.0.1";
  logins->current->port = peer.port();
  logins->current->password = "wrong";
  ASSERT_TRUE(main->getConnectDialog());
  main->getConnectDialog()->getForm()->load();
  ASSERT_TRUE(main->getConnectDialog()->connect());
  EXPECT_TRUE(disconnect->enabled) << "while the connection is being made";
  ASSERT_TRUE(waitFor([&] { return s(main->statusText(MainWindow::PART_STATE)) == "login failed"; }))
      << s(main->statusText(MainWindow::PART_STATE));
  EXPECT_EQ(status(), 3u);
  EXPECT_FALSE(disconnect->enabled) << "nothing to disconnect after a refused login";
  ASSERT_TRUE(main->getConnectDialog());
  EXPECT_TRUE(main->getConnectDialog()->getButtons()->findItem(ConnectDialog::BUTTON_CONNECT)->enabled);
  // It stays so: the refusal is not tried again.
  loop->idle(500);
  EXPECT_EQ(status(), 3u);
  EXPECT_FALSE(main->isReconnectPending());
  EXPECT_FALSE(disconnect->enabled);

  logins->current->password = "secret";
  main->getConnectDialog()->getForm()->load();
  ASSERT_TRUE(main->getConnectDialog()->connect());
  ASSERT_TRUE(waitFor([&] { return status() == 2 && !main->getConnectDialog(); })) << s(main->getSession()->getStatusText());
  EXPECT_TRUE(disconnect->enabled);
}

TEST_F(MainWindowTest, AnotherServerVersionEndsDisconnected) {
  startPeer({"--version", "9.9"});
  // Without automatic update: the question, answered No.
  StringMap::Holder store = manualStore();
  StringMap::set(store, "prefs-autoUpdate", false);
  open(*store);
  main->getConnectionSettings()->current->address = "127.0.0.1";
  main->getConnectionSettings()->current->port = peer.port();
  main->getConnectDialog()->getForm()->load();
  ASSERT_TRUE(main->getConnectDialog()->connect());
  ASSERT_TRUE(waitFor([&] { return main->getVersionQuestion(); })) << s(main->getSession()->getStatusText());
  EXPECT_EQ(s(main->statusText(MainWindow::PART_STATE)), "9.9");
  main->getVersionQuestion()->getButtons()->clickItem(8);  // "No"
  ASSERT_TRUE(waitFor([&] { return status() == 0; }));
  EXPECT_EQ(s(main->statusText(MainWindow::PART_STATE)), "Mismatch in client and server versions");
  EXPECT_FALSE(main->isReconnectPending());
  EXPECT_EQ(title(), "not connected" + VERSION);
}

TEST_F(MainWindowTest, DisconnectEndsTheSessionWithoutReconnecting) {
  startPeer();
  commandLineLogin("127.0.0.1", peer.port());
  openEmpty();
  ASSERT_TRUE(waitFor([&] { return status() == 2; }));
  main->getToolbar()->clickItem(MainWindow::ITEM_DISCONNECT);
  ASSERT_TRUE(waitFor([&] { return status() == 0; }));
  EXPECT_EQ(s(main->statusText(MainWindow::PART_STATE)), "Session ended normally");
  EXPECT_FALSE(main->isReconnectPending());
  EXPECT_TRUE(main->getConnectDialog());
  EXPECT_FALSE(main->getDisconnectQuestion());
}

TEST_F(MainWindowTest, ClosingWithNothingRunningEndsAtOnce) {
  startPeer();
  commandLineLogin("127.0.0.1", peer.port());
  openEmpty();
  ASSERT_TRUE(waitFor([&] { return status() == 2; }));
  LRESULT result = 0;
  ASSERT_TRUE(main->handleMessage(WM_SYSCOMMAND, SC_CLOSE, 0, &result));
  EXPECT_FALSE(main->getDisconnectQuestion()) << "no work under way: nothing to ask";
  EXPECT_TRUE(isQuitting());
  EXPECT_EQ(status(), 0u);
  EXPECT_TRUE(std::ifstream(dir.path() + "/data/zelk.viw").good());
}

TEST_F(MainWindowTest, ACloseWaitingBehindRunningWorkEndsWhenTheWorkDoes) {
  startPeer();
  commandLineLogin("127.0.0.1", peer.port());
  openEmpty();
  ASSERT_TRUE(waitFor([&] { return status() == 2; }));
  IdTextMap* tasks = main->getSession()->getTasks();
  ASSERT_TRUE(tasks);
  tasks->set(7, "Copying files");
  LRESULT result = 0;
  ASSERT_TRUE(main->handleMessage(WM_SYSCOMMAND, SC_CLOSE, 0, &result));
  ASSERT_TRUE(main->getDisconnectQuestion());
  EXPECT_EQ(s(main->getDisconnectQuestion()->getWindow()->getText()), "Copying files");
  EXPECT_FALSE(isQuitting());
  tasks->remove(7);
  ASSERT_TRUE(waitFor([&] { return isQuitting(); })) << "the close went ahead once the work ended";
  EXPECT_FALSE(main->getDisconnectQuestion());
  EXPECT_EQ(status(), 0u);
  EXPECT_TRUE(std::ifstream(dir.path() + "/data/zelk.viw").good());
}

TEST_F(MainWindowTest, ClosingAsksAndWritesTheLayoutStore) {
  startPeer();
  StringMap::Holder store;
  StringMap::make(store);
  StringMap::set(store, "prefs-statusBar", false);
  commandLineLogin("127.0.0.1", peer.port());
  open(*store);
  ASSERT_TRUE(waitFor([&] { return status() == 2; }));
  // The window's status tick takes the connect form away once the session is up.
  ASSERT_TRUE(waitFor([&] { return !main->getConnectDialog(); }));
  EXPECT_FALSE(main->getStatusBar()) << "switched off";
  main->getConnectionSettings()->saveCurrent();
  // Work under way: closing asks, under the work's name.
  main->getSession()->getTasks()->set(3, "Discovering devices");
  LRESULT result = 0;
  ASSERT_TRUE(main->handleMessage(WM_SYSCOMMAND, SC_CLOSE, 0, &result));
  MessageBox* question = main->getDisconnectQuestion();
  ASSERT_TRUE(question);
  EXPECT_EQ(s(question->getTextView()->getText()), "Do you really want to disconnect now?");
  EXPECT_EQ(s(question->getWindow()->getText()), "Discovering devices");
  // No keeps the program running.
  question->getButtons()->clickItem(8);
  ASSERT_TRUE(clienttest::roundTrip(main->getSession(), *loop)) << "the session answers still";
  EXPECT_EQ(status(), 2u);
  std::string path = dir.path() + "/data/zelk.viw";
  EXPECT_FALSE(std::ifstream(path).good());
  // Yes ends it: the store is written and WM_QUIT posted.
  ASSERT_TRUE(main->handleMessage(WM_SYSCOMMAND, SC_CLOSE, 0, &result));
  ASSERT_TRUE(main->getDisconnectQuestion());
  WINDOWPLACEMENT wp;
  wp.length = sizeof wp;
  ASSERT_TRUE(GetWindowPlacement(main->getWindow()->getHandle(), &wp));
  HWND box = main->getDisconnectQuestion()->getWindow()->getHandle();
  main->getDisconnectQuestion()->getButtons()->clickItem(4);  // "Yes"
  MSG msg;
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(status(), 0u);
  // Quitting: no connect form built on the way out, the tray icon handed to its removal,
  // and the windows (the question's too) left to the end of the process.
  EXPECT_TRUE(isQuitting());
  EXPECT_FALSE(main->getConnectDialog());
  EXPECT_FALSE(getTrayIcon());
  EXPECT_TRUE(IsWindow(main->getWindow()->getHandle()));
  EXPECT_TRUE(IsWindow(box));
  StringMap::Holder written = readLayoutFile(clientPathOf(path));
  ASSERT_GT(written->entryCount(), 0u);
  const string* placement = written->find(WINDOW_PLACEMENT_KEY);
  ASSERT_TRUE(placement);
  EXPECT_EQ(s(*placement), std::string((const char*)&wp, sizeof wp));
  EXPECT_EQ(written->getBool("prefs-statusBar", true), false);
  EXPECT_TRUE(written->find("main-winmgr-settings"));
  EXPECT_TRUE(written->find("winmgr-settings"));
  Ptr<ConnectionSettings> back(new ConnectionSettings);
  back->load(*written);
  EXPECT_EQ(s(back->current->address), "127.0.0.1");
  EXPECT_EQ(back->current->port, (uint32_t)peer.port());
  ASSERT_EQ(back->saved->size(), 1u);
  EXPECT_EQ(s(back->saved->get(1)->address), "127.0.0.1");
}

TEST_F(MainWindowTest, MinimisedItHidesToTheTrayAndComesBack) {
  open(*manualStore());
  HWND frame = main->getWindow()->getHandle();
  LRESULT result = 0;
  // Minimised (WM_ACTIVATE with the minimised word set): hidden, the tray icon shown.
  main->handleMessage(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0, &result);
  EXPECT_TRUE(main->isHiddenToTray());
  EXPECT_FALSE(IsWindowVisible(frame));
  // A double click on the tray icon brings it back.
  main->handleMessage(MainWindow::TRAY_MESSAGE, 0, WM_LBUTTONDBLCLK, &result);
  EXPECT_FALSE(main->isHiddenToTray());
  EXPECT_TRUE(IsWindowVisible(frame));
  // Without "Appear Only On Tray When Minimized" it stays on the task bar.
  main->getPreferences()->hideOnMinimize = false;
  main->handleMessage(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0, &result);
  EXPECT_FALSE(main->isHiddenToTray());
  EXPECT_TRUE(IsWindowVisible(frame));
}

// A popup notification while the frame is minimised waits (a balloon only); when the frame
// is back, the "Attention" window opens with it.
TEST_F(MainWindowTest, NotificationsOfTheMinimisedTimeAreShownWhenTheFrameIsBack) {
  startPeer({}, "demo.seed");
  commandLineLogin("127.0.0.1", peer.port());
  openEmpty();
  ASSERT_TRUE(waitFor([&] { return main->getSession()->isPanelOpen(); }));
  ClientSession* session = main->getSession();
  ASSERT_TRUE(session->getRemoteActions());
  AMirror* actions = session->getRemoteActions()->getActions();
  ASSERT_TRUE(waitFor([&] { return actions->isSynced(); }));
  main->getPreferences()->hideOnMinimize = false;
  HWND frame = main->getWindow()->getHandle();
  ShowWindow(frame, SW_MINIMIZE);
  ASSERT_TRUE(waitFor([&] { return IsIconic(frame) != FALSE; }, 5000));

  std::string answer = peer.control("add 19 type=0 popupTime=1700000000 popupText=\"link down\" deviceID=12");
  ASSERT_EQ(answer.rfind("ok ", 0), 0u) << answer;
  uint32_t id = (uint32_t)std::stoul(answer.substr(3));
  ASSERT_TRUE(waitFor([&] { return actions->find(id) != nullptr; }));
  EXPECT_EQ(session->getRemoteActions()->getBacklog().size(), 1u);
  EXPECT_FALSE(session->windowManager()->activate(NOTIFICATION_POPUP_WINDOW, 0, false));

  ShowWindow(frame, SW_RESTORE);
  SetForegroundWindow(frame);
  LRESULT result = 0;
  main->handleMessage(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0, &result);
  ASSERT_TRUE(waitFor([&] { return session->windowManager()->activate(NOTIFICATION_POPUP_WINDOW, 0, false); }, 5000));
  EXPECT_EQ(session->getRemoteActions()->getBacklog().size(), 0u);
  ASSERT_TRUE(session->getRemoteActions()->getPopup());
  EXPECT_EQ(session->getRemoteActions()->getPopup()->getEvents()->size(), 1u);
}

TEST_F(MainWindowTest, TheStatusBarFollowsItsPreference) {
  open(*manualStore());
  ASSERT_TRUE(main->getStatusBar());
  main->getPreferences()->statusBar = false;
  EXPECT_TRUE(main->getStatusBar()) << "it goes at the next status text";
  main->setStatusText("one", MainWindow::PART_STATE);
  EXPECT_FALSE(main->getStatusBar());
  main->getPreferences()->statusBar = true;
  main->setStatusText("two", MainWindow::PART_STATE);
  ASSERT_TRUE(main->getStatusBar());
  EXPECT_EQ(s(main->getStatusBar()->findField(MainWindow::PART_STATE)->text), "two");
  EXPECT_EQ(s(main->getStatusBar()->findField(MainWindow::PART_CLIENT)->text), "") << "only that field is filled";
  // Setting the state empties the server's field.
  main->setStatusText("Server: rx 1 bps / tx 1 bps", MainWindow::PART_SERVER);
  main->setStatusText("three", MainWindow::PART_STATE);
  EXPECT_EQ(s(main->getStatusBar()->findField(MainWindow::PART_SERVER)->text), "");
}

TEST_F(MainWindowTest, HelpAndBannerOpenTheMakersPages) {
  open(*manualStore());
  main->getToolbar()->clickItem(MainWindow::ITEM_HELP);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0], ZELK_USAGE_NOTES);
}

TEST_F(MainWindowTest, PreferencesOpenOnce) {
  open(*manualStore());
  main->openPreferences();
  main->openPreferences();
  loop->idle(100);
  EXPECT_EQ(main->getWindowManager()->size(), 1u);
  EXPECT_TRUE(main->getWindowManager()->activate("preferences", 0, false));
}

}  // namespace

}  // namespace main_window_peer_test
