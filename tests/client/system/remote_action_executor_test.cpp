// The remote action executor over a session of the test server (demo seed), on the test's
// display: every action is pushed by the server as a new "Remote Action" (a control line
// of the test server) and checked from outside where a tool can see it. Popups fill the
// "Attention" window, one window until the operator closes it; while the main window is
// minimised they raise balloons at the tray icon and are kept for the next window, also
// when the operator had closed the window. A flash reaches the X server as the window's
// demand for attention (xev on the root window), a beep as the X bell (xkbevd), a sound
// plays into a private PulseAudio server (recorded and measured with sox), an execute
// action runs a harmless command with an environment variable expanded, a speak action
// logs why Wine has no voice, and kinds the client does not know do nothing.
#include "tests/client/system/system_test_util.h"  // first: Winsock's headers before the C library's
#include "base/files.h"
#include "base/widestring.h"
#include "client/session/file_operator.h"
#include "client/session/session.h"
#include "client/system/notification_popup.h"
#include "client/system/remote_action_executor.h"
#include "gui/gdi.h"
#include "gui/sound_player.h"
#include "gui/speech_voice.h"
#include "gui/table.h"
#include "gui/toplevel.h"
#include "model/types/file.h"
#include "tests/client/local_paths.h"
#include "tests/client/round_trip.h"
#include "tests/client/system/recording_tray.h"
#include "tests/gui/gui_test_util.h"
#include "tests/gui/pulse_server.h"
#include "tests/host_tools.h"
#include <gtest/gtest.h>
#include <ole2.h>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using clienttest::ScratchDirectory;

namespace {

using systemtest::RecordingTray;
using systemtest::sh;
using systemtest::text;

std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A program of the X display that writes what it sees to a file while it lives.
class XWatcher {
public:
  XWatcher(const std::string& command, const std::string& file) : file(file) {
    pid = atoi(sh(command + " >'" + file + "' 2>&1 & echo $!").c_str());
  }
  ~XWatcher() {
    if (pid > 0) sh("kill " + std::to_string(pid));
  }
  std::string output() const { return readFile(file); }

private:
  std::string file;
  int pid = 0;
};

class RemoteActionExecutorTest : public systemtest::LiveSessionTest {
protected:
  static void SetUpTestSuite() {
    pulse = new pulsetest::PulseServer;
    if (!pulse->start()) pulseProblem = pulse->error();
  }
  static void TearDownTestSuite() {
    releaseSoundPlayer();
    delete pulse;
    pulse = nullptr;
  }

  Ptr<RecordingTray> tray;
  Ptr<RemoteActionExecutor> executor;
  ScratchDirectory dir;
  static pulsetest::PulseServer* pulse;
  static std::string pulseProblem;

  void SetUp() override {
    ZELK_REQUIRE_TOOLS("xdotool");
    OleInitialize(nullptr);
    sh("mkdir -p '" + dir / "data/files" + "'");
    start({"--control-port", "0", "--seed-file", std::string(ZELK_SOURCE_DIR) + "/tests/peer/seeds/demo.seed", "--data-dir",
           dir / "data"},
          2);
    if (HasFatalFailure()) return;
    Ptr<Icon> icon = new Icon(LoadIconW(nullptr, (LPCWSTR)IDI_APPLICATION), false);
    tray = new RecordingTray(main->getWindow(), icon);
    setTrayIcon(tray.get());
    executor = newRemoteActionExecutor(session);
    ASSERT_TRUE(executor->getActions());
    ASSERT_TRUE(loop->run([&] { return executor->getActions()->isSynced(); }));
  }
  void TearDown() override {
    executor = nullptr;
    setTrayIcon(nullptr);
    tray = nullptr;
    releaseSpeechVoice();
    LiveSessionTest::TearDown();
    OleUninitialize();
  }

  // Pushes a new Remote Action; answers its id.
  uint32_t push(const std::string& fields) {
    std::string answer = peer.control("add 19 " + fields);
    EXPECT_EQ(answer.rfind("ok ", 0), 0u) << fields << " -> " << answer;
    return answer.size() > 3 ? (uint32_t)std::stoul(answer.substr(3)) : 0;
  }
  uint32_t popupAction(const std::string& words, uint32_t time = 1700000000) {
    return push("type=0 popupTime=" + std::to_string(time) + " popupText=\"" + words + "\" deviceID=12");
  }
  // Waits until the client has the action (its executor ran at that moment).
  bool arrived(uint32_t id) {
    return loop->run([&] { return executor->getActions()->find(id) != nullptr; }, 10000);
  }
  bool popupOpen() { return ui->windowManager()->activate(NOTIFICATION_POPUP_WINDOW, 0, false); }
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    NotificationPopup* popup = executor->getPopup();
    if (!popup) return out;
    ObjectCollection* events = popup->getEvents();
    for (BaseObject* e = events->next(nullptr); e; e = events->next(e))
      out.push_back(text(static_cast<NotificationEvent*>(e)->text));
    return out;
  }
  void minimise(bool on) {
    HWND h = main->getWindow()->getHandle();
    ShowWindow(h, on ? SW_MINIMIZE : SW_RESTORE);
    ASSERT_TRUE(loop->run([&] { return (IsIconic(h) != FALSE) == on; }, 5000));
  }
};

pulsetest::PulseServer* RemoteActionExecutorTest::pulse = nullptr;
std::string RemoteActionExecutorTest::pulseProblem;

TEST_F(RemoteActionExecutorTest, PopupsShareOneWindowUntilItIsClosed) {
  // Actions the server had before the connection are not carried out.
  EXPECT_EQ(executor->getPopup(), nullptr);
  uint32_t first = popupAction("router1 is down");
  ASSERT_TRUE(arrived(first));
  ASSERT_TRUE(popupOpen()) << "the first popup opens the window";
  NotificationPopup* popup = executor->getPopup();
  ASSERT_TRUE(popup && popup->hasWindow());
  HWND window = popup->getWindow()->getHandle();
  EXPECT_EQ(text(popup->getWindow()->getText()), "Attention");
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(ui->windowManager()->find(NOTIFICATION_POPUP_WINDOW, 0), popup);
  ASSERT_EQ(rows(), std::vector<std::string>({"router1 is down"}));
  NotificationEvent* e = static_cast<NotificationEvent*>(popup->getEvents()->find(1));
  EXPECT_EQ(e->time, 1700000000);
  EXPECT_EQ(e->deviceId, 12u);

  ASSERT_TRUE(arrived(popupAction("router1 is up")));
  EXPECT_EQ(executor->getPopup(), popup) << "the same window";
  EXPECT_EQ(rows(), std::vector<std::string>({"router1 is down", "router1 is up"}));
  EXPECT_TRUE(tray->balloons.empty()) << "no balloon while the main window shows";

  // The operator closes it: the next popup opens a new window with only its own row.
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(loop->run([&] { return !IsWindow(window); }, 5000));
  EXPECT_FALSE(popupOpen());
  ASSERT_TRUE(arrived(popupAction("link down")));
  ASSERT_TRUE(popupOpen());
  EXPECT_NE(executor->getPopup()->getWindow()->getHandle(), window);
  EXPECT_EQ(rows(), std::vector<std::string>({"link down"}));
}

TEST_F(RemoteActionExecutorTest, WhileMinimisedNotificationsAreKeptForTheNextWindow) {
  minimise(true);
  ASSERT_TRUE(arrived(popupAction("first while away", 1699990000)));
  ASSERT_TRUE(arrived(popupAction("second while away", 1699990001)));
  EXPECT_FALSE(popupOpen()) << "no window opens over a minimised main window";
  EXPECT_EQ(executor->getBacklog().size(), 2u);
  ASSERT_EQ(tray->balloons.size(), 2u);
  // The demo server's clock is UTC.
  EXPECT_EQ(tray->balloons[0], "The Zelk wants to notify you|Nov/14/2023 19:26:40: first while away");
  EXPECT_TRUE(IsIconic(main->getWindow()->getHandle()));

  // Back: the kept notifications come up in their order.
  minimise(false);
  executor->showPendingEvents();
  ASSERT_TRUE(popupOpen());
  EXPECT_EQ(rows(), std::vector<std::string>({"first while away", "second while away"}));
  EXPECT_EQ(executor->getBacklog().size(), 0u);

  // An open window takes rows while minimised, with the balloon.
  minimise(true);
  ASSERT_TRUE(arrived(popupAction("third")));
  EXPECT_EQ(rows().size(), 3u);
  EXPECT_EQ(tray->balloons.size(), 3u);

  // Closed by the operator, then minimised: nothing is lost. The next popup after the
  // restore opens a window with the kept one first.
  minimise(false);
  HWND window = executor->getPopup()->getWindow()->getHandle();
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(loop->run([&] { return !IsWindow(window); }, 5000));
  minimise(true);
  ASSERT_TRUE(arrived(popupAction("while closed")));
  EXPECT_FALSE(popupOpen());
  EXPECT_EQ(tray->balloons.size(), 4u);
  minimise(false);
  ASSERT_TRUE(arrived(popupAction("after")));
  ASSERT_TRUE(popupOpen());
  EXPECT_EQ(rows(), std::vector<std::string>({"while closed", "after"}));
}

TEST_F(RemoteActionExecutorTest, FlashBeepExecuteSpeakAndUnknownKinds) {
  ZELK_REQUIRE_TOOLS("xev", "xkbevd", "xkbbell");
  // The flash: the main window asks the X window manager for attention. The watcher
  // stands once it reports a window made for it.
  XWatcher xev("xev -root -event substructure", dir / "xev.txt");
  ASSERT_TRUE(loop->run(
      [&] {
        Ptr<toolkit::Top> probe = toolkit::Top::open("probe", Rect(Point(500, 20), Size(50, 50)));
        loop->idle(50);
        probe->getWindow()->destroy();
        return xev.output().find("MapNotify") != std::string::npos;
      },
      10000))
      << xev.output();
  EXPECT_EQ(xev.output().find("_NET_WM_STATE"), std::string::npos) << xev.output();
  std::ofstream(dir / "xkbevd.cf") << "Bell() shell \"echo bell >> " << dir / "bells.txt" << "\"\n";
  XWatcher bells("xkbevd -cfg '" + dir / "xkbevd.cf" + "'", dir / "xkbevd.log");
  // Both watchers stand when they answer events of their own kind.
  ASSERT_TRUE(loop->run(
      [&] {
        sh("xkbbell");
        return readFile(dir / "bells.txt").find("bell") != std::string::npos;
      },
      10000))
      << readFile(dir / "xkbevd.log");
  sh("rm -f '" + dir / "bells.txt" + "'");

  LogCapture log;
  uint32_t flash = push("type=1");
  ASSERT_TRUE(arrived(flash));
  EXPECT_TRUE(loop->run([&] { return xev.output().find("_NET_WM_STATE") != std::string::npos; }, 10000))
      << xev.output();

  uint32_t beep = push("type=2");
  ASSERT_TRUE(arrived(beep));
  EXPECT_TRUE(loop->run([&] { return readFile(dir / "bells.txt").find("bell") != std::string::npos; }, 10000))
      << "the X bell did not ring";

  // A harmless command, with a variable of the client's environment expanded.
  std::string target = text(clienttest::clientPathOf(dir.path()));
  SetEnvironmentVariableW(L"ZELK_ACTION_DIR", reinterpret_cast<const WCHAR*>(WideString(target.c_str()).c_str()));
  uint32_t execute = push("type=4 executeCommand=\"cmd.exe /c echo done>%ZELK_ACTION_DIR%\\\\executed.txt\"");
  ASSERT_TRUE(arrived(execute));
  EXPECT_TRUE(loop->run([&] { return readFile(dir / "executed.txt").find("done") != std::string::npos; }, 20000))
      << "the command did not run";

  uint32_t speak = push("type=5 speakText=\"router1 is down\" speakRate=10 speakVolume=100");
  ASSERT_TRUE(arrived(speak));
  uint32_t unknown = push("type=7 popupText=\"not for the client\"");
  ASSERT_TRUE(arrived(unknown));
  ASSERT_TRUE(clienttest::roundTrip(session, *loop));
  EXPECT_EQ(executor->getPopup(), nullptr) << "no action opened a window";

  std::string lines = log.stop();
  for (auto& [id, kind] : std::vector<std::pair<uint32_t, std::string>>{
           {flash, "flash"}, {beep, "beep"}, {execute, "execute"}, {speak, "speak"}, {unknown, "unknown"}})
    EXPECT_NE(lines.find("RemoteActionExecutor: action " + std::to_string(id) + " " + kind), std::string::npos)
        << kind << "\n" << lines;
  EXPECT_NE(lines.find("execute: 'cmd.exe' with '/c echo done>" + target + "\\executed.txt'"), std::string::npos)
      << lines;
  // Wine has no speech engine: the voice says why it stays silent.
  EXPECT_TRUE(lines.find("cci: ") != std::string::npos || lines.find("speak: ") != std::string::npos) << lines;
}

TEST_F(RemoteActionExecutorTest, SoundPlaysTheServersFile) {
  ASSERT_EQ(pulseProblem, "") << "the private PulseAudio server";
  sh("sox -n -r 44100 -c 1 -b 16 '" + dir / "data/files/tone.wav" + "' synth 1.5 sine 880 vol 0.5");
  ASSERT_GT(readFile(dir / "data/files/tone.wav").size(), 100000u);
  std::string answer = peer.control("add 5 name=tone.wav fullName=tone.wav type=2");
  ASSERT_EQ(answer.rfind("ok ", 0), 0u) << answer;
  uint32_t file = (uint32_t)std::stoul(answer.substr(3));
  AMirror* files = session->mirrorOf<File>();
  ASSERT_TRUE(files);
  ASSERT_TRUE(loop->run([&] { return files->find(file) != nullptr; }));

  pulsetest::PulseRecorder recorder(*pulse);
  uint32_t sound = push("type=3 soundFileID=" + std::to_string(file));
  ASSERT_TRUE(arrived(sound));
  EXPECT_TRUE(loop->run([&] { return recorder.stat("Maximum amplitude") >= 0.3; }, 15000))
      << "nothing reached the sink: " << recorder.stat("Maximum amplitude");
  // The file came through the file operator's cache.
  string cached = session->fileOperator()->cachedPath(file);
  ASSERT_FALSE(cached.empty());
  EXPECT_EQ(sh("cmp '" + clienttest::unixPathOf(cached) + "' '" + dir / "data/files/tone.wav" + "' && echo same"),
            "same\n");

  // A file the server does not have plays nothing and says so.
  LogCapture log;
  ASSERT_TRUE(arrived(push("type=3 soundFileID=987654")));
  EXPECT_NE(log.stop().find("RemoteActionExecutor: no sound file 987654"), std::string::npos);
}

}  // namespace
