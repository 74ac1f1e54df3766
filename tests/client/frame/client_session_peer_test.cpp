// The client session against the test server: the wire order from the login to
// "connected" compared with the test server's own transcript (a golden list of requests),
// "connected" reported exactly once per connection, the lists of the login loaded, the
// helpers made, a missing login panel that still connects, an error reply to the login
// panel request that ends the session with its text, and a reconnection that opens the
// dashboard again.
#include "tests/client/frame/frame_peer_fixture.h"  // first: Winsock's headers before the C library's
#include "client/frame/client_session.h"
#include "client/frame/core/login_lists.h"
#include "client/panes/panel_view.h"
#include "client/session/confirmer.h"
#include "client/session/file_operator.h"
#include "client/session/note_index.h"
#include "client/session/status_monitor.h"
#include "gui/persist_manager.h"
#include "gui/toplevel.h"
#include "message/vocabulary.h"
#include "model/types/types.h"
#include "tests/model/capture.h"
#include "tests/client/round_trip.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

// The name of a command number of the transcript ("16646157 (0xfe000d)").
std::string commandName(const std::string& value) {
  uint32_t n = (uint32_t)strtoul(value.c_str(), nullptr, 10);
  switch (n) {
    case nv::CMD_GET: return "GET";
    case nv::CMD_GETOBJ: return "GETOBJ";
    case nv::CMD_GETALL: return "GETALL";
    case nv::CMD_SUBSCRIBE: return "SUBSCRIBE";
    case nv::CMD_UNSUBSCRIBE: return "UNSUBSCRIBE";
    default: return std::to_string(n);
  }
}

// The requests the test server received, in its transcript's order, one line each: the
// command, the path and the keys that tell requests of one path apart
// ("GETALL [103,1] STD_GETALLID=4294967295 STD_FILTER=7").
std::vector<std::string> requestsOf(const std::string& transcriptPath) {
  std::ifstream in(transcriptPath);
  std::vector<std::string> out;
  std::string line, cmd, to, extra;
  bool inMessage = false;
  auto flush = [&] {
    if (inMessage) out.push_back(cmd + " " + to + extra);
    inMessage = false;
    cmd.clear();
    to.clear();
    extra.clear();
  };
  while (std::getline(in, line)) {
    if (line.rfind("conn ", 0) == 0 || line.empty()) {
      flush();
      inMessage = line.find(" C>S message (") != std::string::npos;
      continue;
    }
    if (!inMessage) continue;
    size_t at = line.find_first_not_of(' ');
    size_t eq = line.find(" = ");
    if (at == std::string::npos || eq == std::string::npos) continue;
    std::string key = line.substr(at, line.find(' ', at) - at);
    std::string value = line.substr(eq + 3);
    if (key == "SYS_CMD") {
      cmd = commandName(value);
    } else if (key == "SYS_TO") {
      value.erase(std::remove(value.begin(), value.end(), ' '), value.end());
      to = "[" + value + "]";
    } else if (key == "STD_GETALLID" || key == "STD_FILTER" || key == "0x001003ea") {
      extra += " " + key + "=" + value.substr(0, value.find(' '));
    }
  }
  flush();
  return out;
}

std::vector<std::string> goldenRequests() {
  std::ifstream in(std::string(ZELK_SOURCE_DIR) + "/tests/client/frame/data/login_wire_order.txt");
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') out.push_back(line);
  return out;
}

std::string joined(const std::vector<std::string>& lines, size_t n) {
  std::string out;
  for (size_t i = 0; i < n && i < lines.size(); ++i) out += lines[i] + "\n";
  return out;
}

class ClientSessionTest : public frametest::PeerTest {
protected:
  Ptr<TopWindow> frame;
  Ptr<ClientSession> session;
  std::vector<uint32_t> reports;
  std::string transcript;

  void SetUp() override {
    PeerTest::SetUp();
    char name[] = "/tmp/zelk-transcript-XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    transcript = name;
    frame = newTopWindow(nullptr, "session", nullptr, 0, 0, true, nullptr);
  }
  void TearDown() override {
    if (session) session->disconnect();
    session = nullptr;
    if (frame && frame->getWindow()) frame->getWindow()->destroy();
    frame = nullptr;
    PeerTest::TearDown();
    unlink(transcript.c_str());
  }
  // The test server, with its transcript.
  void startPeer(std::vector<std::string> extra = {}, const char* seedFile = "minimal.seed") {
    extra.push_back("--transcript");
    extra.push_back(transcript);
    PeerTest::startPeer(extra, seedFile);
  }
  void connect() {
    session = new ClientSession(frame.get());
    Ptr<ServerLogin> login(new ServerLogin("127.0.0.1", peer.port(), "admin", ""));
    session->connect(login, [this](uint32_t code) { reports.push_back(code); });
  }
  uint32_t count(uint32_t code) {
    uint32_t n = 0;
    for (uint32_t r : reports) n += r == code;
    return n;
  }
};

TEST_F(ClientSessionTest, TheWireOrderFromLoginToConnected) {
  startPeer();
  connect();
  ASSERT_TRUE(loop->run([&] { return session->getStatus() == 2; })) << s(session->getStatusText());
  // What the client sent before "connected" has reached the server by the time the last
  // answer came back; a moment more lets what follows "connected" in as well.
  loop->idle(500);
  std::vector<std::string> golden = goldenRequests();
  ASSERT_GT(golden.size(), 30u);
  std::vector<std::string> seen = requestsOf(transcript);
  ASSERT_GE(seen.size(), golden.size()) << joined(seen, seen.size());
  EXPECT_EQ(joined(seen, golden.size()), joined(golden, golden.size()));
  // After "connected": only the helpers' reads and the status poll.
  for (size_t i = golden.size(); i < seen.size(); ++i)
    EXPECT_TRUE(seen[i].rfind("GETOBJ [103,3]", 0) == 0 || seen[i].rfind("GET [103,100]", 0) == 0) << seen[i];
  EXPECT_EQ(count(2), 1u);
}

TEST_F(ClientSessionTest, ConnectedOnceWithTheListsAndHelpers) {
  startPeer({}, "demo.seed");
  connect();
  ASSERT_TRUE(loop->run([&] { return session->getStatus() == 2; })) << s(session->getStatusText());
  ASSERT_TRUE(clienttest::roundTrip(session, *loop));  // no second report waits in the loop
  EXPECT_EQ(count(2), 1u);
  for (uint32_t type : LOGIN_LIST_TYPES) {
    AMirror* m = session->getTypeMirror(type);
    ASSERT_TRUE(m) << type;
    EXPECT_TRUE(m->isSynced()) << type;
  }
  EXPECT_EQ(session->getPanelId(), 500u) << "the demo seed's login panel";
  EXPECT_TRUE(session->getTasks());
  EXPECT_TRUE(session->getMibTables());
  EXPECT_TRUE(session->fontManager());
  EXPECT_TRUE(session->isPanelOpen());
  // A second connection reports "connected" once more.
  Ptr<ServerLogin> login(new ServerLogin("127.0.0.1", peer.port(), "admin", ""));
  session->connect(login, [this](uint32_t code) { reports.push_back(code); });
  ASSERT_TRUE(loop->run([&] { return count(2) == 2u; })) << s(session->getStatusText());
  ASSERT_TRUE(clienttest::roundTrip(session, *loop));
  EXPECT_EQ(count(2), 2u);
  EXPECT_TRUE(session->isPanelOpen());
}

TEST_F(ClientSessionTest, AnErrorToTheLoginPanelRequestEndsTheSession) {
  startPeer({"--rule", "59 3 error 0xfe0006 no panel for you"});
  connect();
  ASSERT_TRUE(loop->run([&] { return session->getStatus() == 0 && !reports.empty() && reports.back() == 0; }));
  EXPECT_NE(s(session->getStatusText()).find("no panel for you"), std::string::npos) << s(session->getStatusText());
  EXPECT_EQ(count(2), 0u);
  EXPECT_FALSE(session->isPanelOpen());
}

TEST_F(ClientSessionTest, ALoginPanelThatDoesNotExistStillConnects) {
  startPeer({"--login-panel", "4242"});
  StreamCapture log(cout);
  connect();
  ASSERT_TRUE(loop->run([&] { return session->getStatus() == 2; })) << s(session->getStatusText());
  EXPECT_EQ(session->getPanelId(), 4242u);
  EXPECT_NE(log.text().find("very bad, login provided nonexisting panel 4242"), std::string::npos);
}

TEST_F(ClientSessionTest, TheDashboardShowsTheLoginPanelAndAnswersOpenedLists) {
  startPeer({}, "demo.seed");
  connect();
  ASSERT_TRUE(loop->run([&] { return session->getStatus() == 2; })) << s(session->getStatusText());
  PanelView* view = session->getPanelView();
  ASSERT_TRUE(view);
  EXPECT_FALSE(view->isStored()) << "the main window's local layout";
  EXPECT_EQ(session->getContentPane()->getRegion(BORDER_CENTER), view->getContainerWindow());
  PanelView* login = dynamic_cast<PanelView*>(session->getLoginPanelPane());
  ASSERT_TRUE(login) << "the login panel's stored view";
  EXPECT_EQ(view->getPanelCellPane(), login);
  ASSERT_TRUE(login->getPanel());
  EXPECT_EQ(login->getPanel()->getId(), 500u);
  ASSERT_TRUE(loop->run([&] { return !login->isLoading(); }));
  // A list opened in the Contents: with "contentsPaneBehavior" 2 it becomes a new cell of
  // the login panel (a panel command: one more split and one more leaf on the server).
  // The Service list: the demo panel shows a map and the Device list, not this one.
  Ptr<BaseObject> services(session->getRootList()->find(17));
  ASSERT_TRUE(services);
  uint32_t elements = (uint32_t)strtoul(peer.control("count 77").substr(3).c_str(), nullptr, 10);
  ASSERT_EQ(peer.control("set 3 100 contentsPaneBehavior=2").rfind("ok", 0), 0u);
  ASSERT_TRUE(loop->run([&] { return session->getConfig()->contentsPaneBehavior == 2; }));
  {
    PaneEvent opened(services, 0xFFFFFFFFu, nullptr);
    session->onOpenObject(&opened);
  }
  ASSERT_TRUE(loop->run([&] {
    return (uint32_t)strtoul(peer.control("count 77").substr(3).c_str(), nullptr, 10) == elements + 2;
  })) << "two elements more";
  // After a disconnect the handlers have nothing to work on.
  session->disconnect();
  EXPECT_FALSE(session->getPanelView());
  EXPECT_FALSE(session->getLoginPanelPane());
  PaneEvent late(services, 0xFFFFFFFFu, nullptr);
  session->onOpenObject(&late);
  session->onObjectEvent(&late);
  session->onOpenPane(&late);
}

TEST_F(ClientSessionTest, DisconnectClosesTheDashboard) {
  startPeer();
  connect();
  ASSERT_TRUE(loop->run([&] { return session->getStatus() == 2; }));
  session->disconnect();
  EXPECT_FALSE(session->isPanelOpen());
  EXPECT_FALSE(session->getContentPane()->getRegion(BORDER_CENTER));
  loop->idle(100);
  EXPECT_EQ(session->getStatus(), 0u);
}

}  // namespace
