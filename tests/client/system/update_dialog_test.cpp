// The update window on the test's display, over a session of the test server that runs
// another version than the client ("version differs"), downloading from an HTTP server
// written here on loopback that serves an archive made by GNU tar. A whole download shows
// its progress, unpacks into "new" below the program directory and starts the new program
// there with "--do-update"; every fault (a status other than 200, a short body, a damaged
// gzip trailer, names that leave the target, a refused connection) and Cancel leave the
// installed program untouched, no "new", the reason in the window, and the session
// disconnected once the window goes. Cancel is pressed with real input (xdotool).
#include "tests/client/system/system_test_util.h"  // first: Winsock's headers before the C library's
#include "base/files.h"
#include "base/version.h"
#include "client/session/session.h"
#include "client/system/update_dialog.h"
#include "gui/buttonbar.h"
#include "gui/form.h"
#include "gui/toplevel.h"
#include "tests/client/local_paths.h"
#include "tests/gui/gui_test_util.h"
#include "tests/gui/layout_test_util.h"
#include "tests/host_tools.h"
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

using clienttest::ScratchDirectory;
using clienttest::clientPathOf;

namespace {

const char SERVER_VERSION[] = "99.1";

using systemtest::sh;
using systemtest::text;

// One HTTP exchange on loopback: reads the request up to its empty line and answers with
// the head and the body. The body may stop at a point until the test lets it go on; a
// short body is followed by the close of the connection.
class HttpResponder {
public:
  HttpResponder(const std::string& head, const std::string& body, size_t pauseAt = std::string::npos)
      : head(head), body(body), pauseAt(pauseAt < body.size() ? pauseAt : std::string::npos) {
    server.reset(new nettest::ScriptedServer([this](nettest::ScriptedServer::Peer& peer) { serve(peer); }));
  }
  ~HttpResponder() {
    resume();
    server->finish();
  }
  uint16_t port() const { return server->port(); }
  void resume() { go = true; }
  // The request as it came (after the exchange).
  std::string request() {
    server->finish();
    return received;
  }

private:
  void serve(nettest::ScriptedServer::Peer& peer) {
    while (received.size() < 4096 && received.find("\r\n\r\n") == std::string::npos)
      if (!peer.read(received, received.size() + 1, 10000)) return;
    std::string out = head + "\r\n\r\n";
    if (pauseAt == std::string::npos) {
      peer.write(out + body);
    } else {
      peer.write(out + body.substr(0, pauseAt));
      for (int i = 0; i < 2000 && !go; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      peer.write(body.substr(pauseAt));
    }
    // A whole answer waits for the client to close; a short one is cut off here.
    peer.waitClosed(10000);
  }

  std::string head, body;
  size_t pauseAt;
  std::atomic<bool> go{false};
  std::string received;
  std::unique_ptr<nettest::ScriptedServer> server;
};

std::string okHead(size_t length) { return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length); }

class UpdateDialogTest : public systemtest::LiveSessionTest {
protected:
  ScratchDirectory dir;
  std::string installed;  // the installed program's files and their digests
  std::vector<std::vector<std::string>> starts;
  bool ended = false, startedNew = false;

  void SetUp() override {
    ZELK_REQUIRE_TOOLS("xdotool", "tar");
    start({"--seed-file", std::string(ZELK_SOURCE_DIR) + "/tests/peer/seeds/minimal.seed", "--version", SERVER_VERSION}, 4);
    if (HasFatalFailure()) return;
    ASSERT_EQ(text(session->getServerVersion()), SERVER_VERSION);
    ASSERT_STRNE(clientVersion(), SERVER_VERSION);

    // The installed program, and the new version's tree packed by GNU tar.
    sh("mkdir -p '" + dir / "program/lib" + "' '" + dir / "src/lib" + "' && printf 'installed' > '" +
       dir / "program/zelk.exe" + "' && printf 'old lib' > '" + dir / "program/lib/a.dll" + "'");
    sh("printf 'new program' > '" + dir / "src/zelk.exe" + "' && head -c 70000 /dev/urandom > '" +
       dir / "src/lib/a.dll" + "' && printf 'readme' > '" + dir / "src/readme.txt" + "'");
    ASSERT_EQ(sh("cd '" + dir / "src" + "' && tar -czf ../zelk.tgz zelk.exe lib readme.txt && echo ok"), "ok\n");
    installed = programFiles();
    ASSERT_NE(installed.find("zelk.exe"), std::string::npos) << installed;
    UpdateDialog::setProgramStarter([this](const string& program, const string& parameters, const string& in) {
      starts.push_back({text(program), text(parameters), text(in)});
      return true;
    });
  }
  void TearDown() override {
    UpdateDialog::setProgramStarter(UpdateDialog::ProgramStarter());
    LiveSessionTest::TearDown();
  }

  std::string programFiles() {
    return sh("cd '" + dir / "program" + "' && find . -type f | sort | xargs sha256sum");
  }
  std::string archive() {
    std::ifstream f(dir / "zelk.tgz", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  string programDirectory() { return clientPathOf(dir / "program"); }
  bool newExists() { return exists(clientPathOf(dir / "program/new")); }

  UpdateDialog* open(uint16_t port) {
    UpdateServer server;
    server.host = "127.0.0.1";
    server.port = port;
    return openUpdateDialog(session, server, programDirectory(), [this](bool started) {
      ended = true;
      startedNew = started;
    });
  }
  std::string statusOf(UpdateDialog* d) { return text(d->getStatus()->status); }
  bool waitStatus(UpdateDialog* d, const std::function<bool(const std::string&)>& done) {
    return loop->run([&] { return done(statusOf(d)); }, 20000);
  }
  // Cancel pressed on the screen.
  void pressCancel(UpdateDialog* d) {
    ButtonBar* buttons = d->getButtons();
    ASSERT_TRUE(buttons && buttons->getWindow());
    Rect r = buttons->itemRect(UpdateDialog::CANCEL);
    ASSERT_FALSE(r.isEmpty());
    d->getWindow()->update();
    systemtest::click(buttons->getWindow(), Point((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ASSERT_TRUE(loop->run([&] { return ended; }, 10000)) << "the window did not go";
  }
  // A failure shows its reason and waits for Cancel, with nothing installed or started.
  void expectWaiting(UpdateDialog* d, const std::string& what) {
    EXPECT_FALSE(newExists()) << what;
    EXPECT_TRUE(starts.empty()) << what;
    EXPECT_FALSE(ended) << what << ": a failure waits for Cancel";
    EXPECT_TRUE(IsWindowVisible(d->getWindow()->getHandle())) << what;
  }
  // Cancel, and its aftermath: the installed program as it was, no "new", disconnected.
  void cancelAndExpectUntouched(UpdateDialog* d, const std::string& what) {
    pressCancel(d);
    EXPECT_FALSE(startedNew) << what;
    EXPECT_TRUE(loop->run([&] { return session->getStatus() == 0; }, 5000)) << what;
    EXPECT_EQ(text(session->getStatusText()), "disconnected") << what;
    EXPECT_FALSE(ui->windowManager()->activate(UPDATE_WINDOW, 0, false)) << what;
    EXPECT_EQ(programFiles(), installed) << what;
    EXPECT_FALSE(newExists()) << what;
  }
};

TEST_F(UpdateDialogTest, DownloadShowsProgressUnpacksIntoNewAndStartsIt) {
  std::string bytes = archive();
  ASSERT_GT(bytes.size(), 20000u);
  HttpResponder http(okHead(bytes.size()), bytes, bytes.size() / 3);
  LogCapture capture;
  Ptr<UpdateDialog> d = open(http.port());
  ASSERT_TRUE(d && d->getWindow());
  Ptr<IWindow> w = d->getWindow();
  EXPECT_EQ(text(w->getText()), "Updating");
  EXPECT_TRUE(IsWindowVisible(w->getHandle())) << "the window manager shows it";
  EXPECT_EQ(GetWindow(w->getHandle(), GW_OWNER), main->getWindow()->getHandle()) << "owned by the main window";
  EXPECT_EQ(GetWindowLongW(w->getHandle(), GWL_STYLE) & WS_THICKFRAME, 0) << "fixed size";
  EXPECT_EQ(openUpdateDialog(session, defaultUpdateServer(), programDirectory(), UpdateDialog::EndCallback()), d.get())
      << "one update window";

  // A third of the body: the progress stands between.
  ASSERT_TRUE(waitStatus(d, [](const std::string& s) { return s.rfind("downloading", 0) == 0; }));
  int32_t partial = d->getStatus()->progress;
  EXPECT_GT(partial, 0);
  EXPECT_LT(partial, 100);
  EXPECT_EQ(statusOf(d), "downloading " + std::to_string(partial) + "% complete");
  EXPECT_TRUE(starts.empty());
  // Kept as build/.../tests/client/update_dialog.png.
  w->update();
  loop->idle(100);
  Screenshot shot;
  ASSERT_TRUE(layouttest::screenshot("update_dialog", shot));
  Rect r = w->getRect();
  EXPECT_GT(shot.darkPixels(r.left, r.top, r.right, r.bottom, 100), 200) << "the status and the button are drawn";
  http.resume();
  ASSERT_TRUE(loop->run([&] { return ended; }, 20000)) << statusOf(d);
  EXPECT_TRUE(startedNew);
  EXPECT_EQ(d->getStatus()->progress, 100);
  EXPECT_TRUE(d->isInstallStarted());
  EXPECT_FALSE(IsWindow(w->getHandle())) << "the window went";

  EXPECT_EQ(http.request(), "GET /pallix/99.1/zelk-99.1.tgz HTTP/1.1\r\nHost: 127.0.0.1:" +
                                std::to_string(http.port()) + "\r\nUser-Agent: Zelk\r\n\r\n");
  // The new program was started in "new", which holds the packed tree; the installed
  // program is untouched (replacing it is the new program's work).
  ASSERT_EQ(starts.size(), 1u);
  std::string staging = text(clientPathOf(dir / "program/new"));
  EXPECT_EQ(starts[0][0], staging + "\\zelk.exe");
  EXPECT_EQ(starts[0][1], "--do-update");
  EXPECT_EQ(starts[0][2], staging);
  EXPECT_EQ(sh("diff -r '" + dir / "src" + "' '" + dir / "program/new" + "' && echo same"),
            "Only in " + dir / "program/new" + ": zelk.tgz\n")
      << "the archive beside the unpacked files, nothing else differs";
  EXPECT_EQ(sh("cmp '" + dir / "zelk.tgz" + "' '" + dir / "program/new/zelk.tgz" + "' && echo same"), "same\n");
  EXPECT_EQ(sh("cd '" + dir / "program" + "' && cat zelk.exe lib/a.dll"), "installedold lib");
  EXPECT_EQ(session->getStatus(), 4u) << "the owner closes the client for the new version";
  d = nullptr;
  std::string lines = capture.stop();
  for (const char* line : {"downloaded, lets install", "untar", "~update dialog"})
    EXPECT_NE(lines.find(line), std::string::npos) << line << "\n" << lines;
}

TEST_F(UpdateDialogTest, FaultsLeaveTheInstalledProgramAndDisconnect) {
  std::string bytes = archive();
  // A flipped bit of the CRC in the gzip trailer: the tar stream itself is whole.
  std::string badTrailer = bytes;
  badTrailer[badTrailer.size() - 8] ^= 0x01;
  // Names that leave the target, packed by GNU tar as given (-P).
  sh("mkdir -p '" + dir / "evil/inner" + "' && printf x > '" + dir / "evil/escape.txt" + "' && printf y > '" +
     dir / "evil/inner/ok.txt" + "' && cd '" + dir / "evil/inner" + "' && tar -czPf ../../evil.tgz ok.txt ../escape.txt");
  std::ifstream f(dir / "evil.tgz", std::ios::binary);
  std::string unsafe((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_NE(sh("tar -tzPf '" + dir / "evil.tgz" + "'").find("../escape.txt"), std::string::npos);

  struct Case {
    const char* what;
    std::string head, body;
    std::string status;  // the status shown, or its start
  } cases[] = {
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 9", "not found", "bad http response from cloud"},
      {"redirect", "HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: " + std::to_string(bytes.size()),
       bytes, "bad http response from cloud"},
      {"no length", "HTTP/1.1 200 OK\r\nConnection: close", bytes, "bad http response from cloud"},
      {"short body", okHead(bytes.size()), bytes.substr(0, bytes.size() / 2),
       "download incomplete: " + std::to_string(bytes.size() / 2) + " of " + std::to_string(bytes.size()) +
           " bytes (connection closed)"},
      {"bad gzip trailer", okHead(badTrailer.size()), badTrailer,
       "the update archive is damaged; nothing was installed"},
      {"unsafe names", okHead(unsafe.size()), unsafe, "the update archive is damaged; nothing was installed"},
  };
  for (Case& c : cases) {
    ended = false;
    HttpResponder http(c.head, c.body);
    LogCapture capture;
    Ptr<UpdateDialog> d = open(http.port());
    ASSERT_TRUE(d && d->getWindow()) << c.what;
    EXPECT_TRUE(waitStatus(d, [&](const std::string& s) { return s == c.status; }))
        << c.what << ": " << statusOf(d);
    expectWaiting(d, c.what);
    cancelAndExpectUntouched(d, c.what);
    EXPECT_FALSE(exists(clientPathOf(dir / "program/escape.txt"))) << c.what;
    EXPECT_FALSE(exists(clientPathOf(dir / "escape.txt"))) << c.what;
    d = nullptr;  // the window manager let it go with its window
    std::string lines = capture.stop();
    EXPECT_NE(lines.find("~update dialog"), std::string::npos) << c.what;
    if (c.what == std::string("unsafe names")) {
      EXPECT_NE(lines.find("unsafe entry name: ../escape.txt"), std::string::npos) << lines;
    }
    if (c.what == std::string("bad gzip trailer")) {
      EXPECT_NE(lines.find("archive data is corrupt or cut off"), std::string::npos) << lines;
    }
    // The next case starts over from "version differs".
    connect(4);
    if (HasFatalFailure()) return;
  }
}

TEST_F(UpdateDialogTest, RefusedConnectionShowsTheReason) {
  Ptr<UpdateDialog> d = open(nettest::unusedLoopbackPort());
  ASSERT_TRUE(d && d->getWindow());
  EXPECT_TRUE(waitStatus(d, [](const std::string& s) { return s.rfind("connect failed: ", 0) == 0; }))
      << statusOf(d);
  expectWaiting(d, "refused");
  cancelAndExpectUntouched(d, "refused");
}

TEST_F(UpdateDialogTest, CancelWhileDownloadingLeavesNoNewDirectory) {
  std::string bytes = archive();
  HttpResponder http(okHead(bytes.size()), bytes, bytes.size() / 2);
  Ptr<UpdateDialog> d = open(http.port());
  ASSERT_TRUE(d && d->getWindow());
  ASSERT_TRUE(waitStatus(d, [](const std::string& s) { return s.rfind("downloading", 0) == 0; }));
  EXPECT_EQ(text(d->getStatus()->status), "downloading " + std::to_string(d->getStatus()->progress) + "% complete");
  // A "new" left over from an earlier attempt goes too.
  sh("mkdir -p '" + dir / "program/new/old" + "'");
  cancelAndExpectUntouched(d, "cancel");
}

TEST_F(UpdateDialogTest, ClosingTheWindowIsCancel) {
  std::string bytes = archive();
  HttpResponder http(okHead(bytes.size()), bytes, 10);
  Ptr<UpdateDialog> d = open(http.port());
  ASSERT_TRUE(d && d->getWindow());
  ASSERT_TRUE(waitStatus(d, [](const std::string& s) { return s.rfind("downloading", 0) == 0; }));
  PostMessageW(d->getWindow()->getHandle(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(loop->run([&] { return ended; }, 10000));
  EXPECT_FALSE(startedNew);
  EXPECT_TRUE(loop->run([&] { return session->getStatus() == 0; }, 5000));
  EXPECT_FALSE(newExists());
  EXPECT_EQ(programFiles(), installed);
}

}  // namespace
