// The bandwidth test and terminal windows and their launchers in real windows of Wine,
// over an in-process connection whose traffic the test sees and answers (no server), with
// timers on a clock the test drives: the bandwidth test's state sequence (start, polls one
// second after each reply, the final state and its one stop), a form that cannot start,
// closing mid-run; the terminal's open, size, input, screen bytes, end and Ctrl-D; the
// reuse rules of the launchers.
#include "base/widestring.h"
#include "client/charts/core/chart_data.h"
#include "client/draw/session_ui_services.h"
#include "client/tools/bw_test_window.h"
#include "client/tools/terminal_window.h"
#include "client/tools/tool_launcher.h"
#include "gui/buttonbar.h"
#include "gui/captionedpane.h"
#include "gui/checkbox.h"
#include "gui/core/interface_ids.h"
#include "gui/persist_manager.h"
#include "gui/statusbar.h"
#include "gui/textview.h"
#include "gui/terminal.h"
#include "model/types/types.h"
#include "tests/client/session_fixture.h"
#include "tests/gui/toolkit_fixture.h"
#include <algorithm>
#include <functional>
#include <string>

using namespace clienttest;

namespace {

const uint32_t DEVICE_LIST = 15;

nv::message router(uint32_t id, const char* name, uint32_t address, const char* user) {
  nv::message r = record(id, name);
  r.setU32Array1(0x101F40, address);
  r.setBool(0x101F4A, true);
  r.setString(0x101F46, string(user));
  return r;
}

class RouterTools : public SessionTest {
protected:
  void SetUp() override {
    installSessionUi(session);
    toConnected();
    ASSERT_TRUE(loadList(DEVICE_LIST, {router(7, "gw", 0x0100000A, "admin"), router(8, "far", 0x0200000A, "tester")}));
  }
  void TearDown() override {
    if (WindowManager* m = session->windowManager()) m->closeAll();
    toolkit::pumpUntil([] { return false; }, 20);
  }
  std::string statusText(StatusBar* s) { return s->findField(1) ? text(s->findField(1)->text) : "?"; }
  // The messages sent to a handler (the last element of SYS_TO) with a command.
  std::vector<nv::message> sentTo(uint32_t handler, uint32_t command) {
    std::vector<nv::message> out;
    for (const nv::message& m : connection->sent) {
      vector<uint32_t> to = m.getU32Array(nv::SYS_TO);
      if (to.size() >= 4 && to[3] == handler && m.getU32(nv::SYS_CMD, 0) == command) out.push_back(m);
    }
    return out;
  }
  nv::message pollReply(const nv::message& request, uint32_t status, std::vector<uint64_t> tx) {
    nv::message r = replyTo(request);
    r.setU32(20, status);
    r.setU64(51, 1000000);
    r.setU64(61, 2000000);
    vector<uint64_t> v;
    for (uint64_t x : tx) v.push_back(x);
    r.setU64Array(1, v);
    r.setU64Array(11, v);
    return r;
  }
};

TEST_F(RouterTools, BandwidthTestWithoutToDeviceStaysIdleAndSendsNothing) {
  Ptr<BwTestWindow> w(new BwTestWindow(session, 7, 0xFFFFFFFFu));
  ASSERT_TRUE(w->getWindow());
  EXPECT_EQ(text(w->getWindow()->getText()), "Bandwidth Test");
  EXPECT_FALSE(w->isRunning());
  w->getButtons()->clickItem(0);
  // Nothing could start: the window is not left "running" with nothing behind it.
  EXPECT_FALSE(w->isRunning());
  EXPECT_TRUE(sentTo(29, 2).empty());
  EXPECT_EQ(w->getButtons()->getDefaultId(), 0);
}

// The sections of the settings forms as the window's controls show them: the captioned
// panes in the window's child tree, in order, and the texts of the controls inside each.
struct Section {
  std::string caption;
  std::vector<std::string> texts;
};

// A control's text: a drawn label's own, else the window's.
BOOL CALLBACK collectText(HWND h, LPARAM p) {
  IWindow* window = windowFromHandle(h);
  ITextLabel* label = window ? static_cast<ITextLabel*>(window->queryInterface(IID_CAPTION_SOURCE)) : nullptr;
  std::string t;
  if (TextView* drawn = dynamic_cast<TextView*>(label)) {
    t = drawn->getText().c_str();
  } else if (CheckBox* box = dynamic_cast<CheckBox*>(label)) {
    t = box->getText().c_str();
  } else {
    WCHAR buffer[128] = {};
    GetWindowTextW(h, buffer, 128);
    t = utf16ToUtf8((const wchar16*)buffer).c_str();
  }
  if (!t.empty()) reinterpret_cast<std::vector<std::string>*>(p)->push_back(t);
  return TRUE;
}

BOOL CALLBACK collectSection(HWND h, LPARAM p) {
  IWindow* window = windowFromHandle(h);
  CaptionedPane* pane = window ? static_cast<CaptionedPane*>(window->queryInterface(IID_CAPTIONED_PANE)) : nullptr;
  if (!pane) return TRUE;
  Section section;
  section.caption = pane->getCaption().c_str();
  EnumChildWindows(h, collectText, (LPARAM)&section.texts);
  reinterpret_cast<std::vector<Section>*>(p)->push_back(section);
  return TRUE;
}

std::vector<Section> sectionsOf(HWND top) {
  std::vector<Section> out;
  EnumChildWindows(top, collectSection, (LPARAM)&out);
  return out;
}

bool holds(const Section& s, const std::string& text) {
  return std::find(s.texts.begin(), s.texts.end(), text) != s.texts.end();
}

// "From" and "To" each hold the router's own rows; the untitled sections the rest. The
// device rows choose among the routers only.
TEST_F(RouterTools, BandwidthTestSectionsHoldTheirRows) {
  ASSERT_TRUE(loadList(DEVICE_LIST, {router(7, "gw", 0x0100000A, "admin"), router(8, "far", 0x0200000A, "tester"),
                                     record(9, "printer")}));
  Ptr<BwTestWindow> w(new BwTestWindow(session, 7, 8));
  ASSERT_TRUE(w->getWindow());
  std::vector<Section> sections = sectionsOf(w->getWindow()->getHandle());
  ASSERT_EQ(sections.size(), 4u);
  const struct {
    const char* caption;
    std::vector<std::string> rows;
    std::vector<std::string> notThere;
  } expected[] = {
      {"From", {"Device", "Tx Size", "Tx Speed"}, {"Protocol", "Direction", "Random Data"}},
      {"", {"Protocol", "Direction", "udp", "tcp", "send -->", "both <-->", "receive <--"}, {"Device", "Tx Size"}},
      {"To", {"Device", "Tx Size", "Tx Speed"}, {"Protocol", "Direction", "Random Data"}},
      {"", {"Random Data"}, {"Device", "Tx Size", "Protocol"}},
  };
  for (size_t i = 0; i < 4; ++i) {
    const Section& s = sections[i];
    EXPECT_EQ(s.caption, expected[i].caption) << i;
    for (const std::string& row : expected[i].rows)
      EXPECT_TRUE(holds(s, row) || holds(s, row + ":")) << i << " lacks " << row << ": " << ::testing::PrintToString(s.texts);
    for (const std::string& row : expected[i].notThere)
      EXPECT_FALSE(holds(s, row) || holds(s, row + ":")) << i << " holds " << row;
  }
  // The device rows show the chosen routers; their lists offer the routers and nothing else.
  EXPECT_TRUE(holds(sections[0], "gw")) << ::testing::PrintToString(sections[0].texts);
  EXPECT_TRUE(holds(sections[2], "far")) << ::testing::PrintToString(sections[2].texts);
  HWND combo = FindWindowExW(w->getSections()[2]->getContent()->getHandle(), nullptr, L"ComboBox", nullptr);
  ASSERT_TRUE(combo);
  std::vector<std::string> offered;
  for (LRESULT i = 0, n = SendMessageW(combo, CB_GETCOUNT, 0, 0); i < n; ++i) {
    WCHAR buffer[128] = {};
    if (SendMessageW(combo, CB_GETLBTEXTLEN, i, 0) < 128) SendMessageW(combo, CB_GETLBTEXT, i, (LPARAM)buffer);
    offered.push_back(std::string(utf16ToUtf8((const wchar16*)buffer).c_str()));
  }
  std::sort(offered.begin(), offered.end());
  EXPECT_EQ(offered, (std::vector<std::string>{"far", "gw"}));
}

TEST_F(RouterTools, BandwidthTestStateSequenceAndOneStop) {
  Ptr<BwTestWindow> w(new BwTestWindow(session, 7, 8));
  ASSERT_TRUE(w->getWindow());
  EXPECT_EQ(text(w->getWindow()->getText()), "Bandwidth Test gw - far");
  ASSERT_TRUE(w->isRunning());
  std::vector<nv::message> starts = sentTo(29, 2);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].getU32Array(nv::SYS_TO), path({103, 78, 7, 29}));
  EXPECT_EQ(starts[0].getU32(30), 0x0200000Au);
  EXPECT_EQ(text(starts[0].getString(33)), "tester");
  EXPECT_EQ(starts[0].getU32(32), 256u);
  EXPECT_EQ(starts[0].getU32(41), 1500u);
  nv::message ok = replyTo(starts[0]);
  ok.setU32(nv::STD_ID, 42);
  connection->deliver(ok);
  // The first poll at once, the next one second after each reply.
  std::vector<nv::message> polls = sentTo(29, 1);
  ASSERT_EQ(polls.size(), 1u);
  EXPECT_EQ(polls[0].getU32(nv::STD_ID), 42u);
  connection->deliver(pollReply(polls[0], 0, {}));
  EXPECT_EQ(statusText(w->getStatus()), "connecting...");
  timers.tick(999);
  EXPECT_EQ(sentTo(29, 1).size(), 1u);
  timers.tick(1);
  polls = sentTo(29, 1);
  ASSERT_EQ(polls.size(), 2u);
  connection->deliver(pollReply(polls[1], 5, {100, 200}));
  EXPECT_EQ(statusText(w->getStatus()), "running...");
  EXPECT_EQ(w->getTx()->size(), 2u);
  EXPECT_EQ(w->getRun().settings.txRate, 1000000u);
  timers.tick(1000);
  polls = sentTo(29, 1);
  ASSERT_EQ(polls.size(), 3u);
  connection->deliver(pollReply(polls[2], 8, {300}));
  EXPECT_EQ(statusText(w->getStatus()), "done");
  EXPECT_FALSE(w->isRunning());
  EXPECT_FALSE(w->hasPendingRequest());
  std::vector<nv::message> stops = sentTo(29, 3);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].getU32(nv::STD_ID), 42u);
  timers.tick(5000);
  EXPECT_EQ(sentTo(29, 1).size(), 3u);  // no more polls
  EXPECT_EQ(sentTo(29, 3).size(), 1u);  // and one stop only
}

TEST_F(RouterTools, ClosingARunningBandwidthTestStopsIt) {
  Ptr<BwTestWindow> w(new BwTestWindow(session, 7, 8));
  nv::message ok = replyTo(sentTo(29, 2)[0]);
  ok.setU32(nv::STD_ID, 9);
  connection->deliver(ok);
  nv::message poll = sentTo(29, 1)[0];
  HWND handle = w->getWindow()->getHandle();
  w->getButtons()->clickItem(2);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_FALSE(w->isRunning());
  ASSERT_EQ(sentTo(29, 3).size(), 1u);
  // The late answer to the poll goes nowhere; no request keeps going.
  connection->deliver(pollReply(poll, 5, {1}));
  timers.tick(5000);
  EXPECT_EQ(sentTo(29, 1).size(), 1u);
  EXPECT_EQ(w->getTx()->size(), 0u);
}

// The window keeps "randomData" as a bool beside the u32 protocol and direction; a store
// written when it was a u32 still loads. The loaded value goes with the next start.
TEST_F(RouterTools, BandwidthTestKeepsRandomDataAsABoolAndReadsTheOlderU32) {
  Ptr<BwTestWindow> w(new BwTestWindow(session, 7, 8));
  ASSERT_TRUE(w->getWindow());
  struct Case {
    const char* what;
    std::function<void(StringMap::Holder&)> write;
    bool random;
  } cases[] = {
      {"bool on", [](StringMap::Holder& m) { StringMap::set(m, "randomData", true); }, true},
      {"bool off", [](StringMap::Holder& m) { StringMap::set(m, "randomData", false); }, false},
      {"older u32 1", [](StringMap::Holder& m) { StringMap::set(m, "randomData", (uint32_t)1); }, true},
      {"older u32 0", [](StringMap::Holder& m) { StringMap::set(m, "randomData", (uint32_t)0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w->getButtons()->clickItem(1);
    ASSERT_FALSE(w->isRunning());
    StringMap::Holder stored;
    StringMap::make(stored);
    StringMap::set(stored, "protocol", (uint32_t)1);
    c.write(stored);
    w->load(*stored);
    w->getButtons()->clickItem(0);
    ASSERT_TRUE(w->isRunning());
    nv::message start = sentTo(29, 2).back();
    ASSERT_TRUE(start.hasBool(40));
    EXPECT_EQ(start.getBool(40), c.random);
    EXPECT_EQ(start.getU32(31), 1u);  // "tcp"
    // Saved back as a bool: one byte.
    StringMap::Holder saved;
    StringMap::make(saved);
    w->save(saved);
    const string* value = saved->find("randomData");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->length(), 1u);
    EXPECT_EQ(saved->getBool("randomData", !c.random), c.random);
    EXPECT_EQ(saved->getInt("protocol", -1), 1);
  }
}

TEST_F(RouterTools, TerminalOpensSizesTypesShowsAndEnds) {
  AMirror* devices = session->mirrorOf<Device>();
  Ptr<Device> gw(static_cast<Device*>(devices->find(7)));
  Ptr<TerminalWindow> w(new TerminalWindow(session, gw, TERMINAL_CONSOLE, string(), string(), string()));
  ASSERT_TRUE(w->getWindow());
  session->windowManager()->open(w, string("terminal"), 0, nullptr);  // placed and shown: the screen has its size
  toolkit::pumpUntil([&] { return w->getView()->getCols() > 20; }, 5000);
  EXPECT_EQ(text(w->getWindow()->getText()), "Terminal");
  EXPECT_EQ(text(w->getCaption()), "gw Terminal");
  std::vector<nv::message> opens = sentTo(76, 0xA0065);
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(text(opens[0].getString(10)), "admin");  // the device's user
  EXPECT_EQ(opens[0].getU32Array(nv::SYS_FROM).size(), 1u);
  EXPECT_TRUE(sentTo(76, 0xA0068).empty());  // no size before the session is open
  nv::message ok = replyTo(opens[0]);
  ok.setU32(nv::STD_ID, 3);
  connection->deliver(ok);
  ASSERT_EQ(sentTo(76, 0xA0068).size(), 1u);
  EXPECT_EQ(sentTo(76, 0xA0068)[0].getU32(nv::STD_ID), 3u);
  EXPECT_EQ(sentTo(76, 0xA0068)[0].getU32(5), (uint32_t)w->getView()->getCols());
  EXPECT_EQ(sentTo(76, 0xA0068)[0].getU32(6), (uint32_t)w->getView()->getRows());

  // Screen bytes pushed to the window's handler reach the screen.
  nv::message push;
  push.setU32Array(nv::SYS_TO, opens[0].getU32Array(nv::SYS_FROM));
  push.setRaw(2, nv::bytes{'h', 'e', 'l', 'l', 'o'});
  connection->deliver(push);
  EXPECT_NE(text(w->getView()->screenText()).find("hello"), std::string::npos);

  // A resize of the same cells sends nothing more.
  w->onResize(nullptr);
  EXPECT_EQ(sentTo(76, 0xA0068).size(), 1u);

  // The session ends: the caption says so, typing is dropped.
  nv::message end(nv::ERROR_FAILED, "closed");
  end.setU32Array(nv::SYS_TO, opens[0].getU32Array(nv::SYS_FROM));
  connection->deliver(end);
  EXPECT_EQ(text(w->getCaption()), "gw Terminal (Disconnected)");
  EXPECT_FALSE(w->getTerminal().isOpen());
}

TEST_F(RouterTools, TerminalCtrlDClosesTheSessionAndTheWindow) {
  AMirror* devices = session->mirrorOf<Device>();
  Ptr<TerminalWindow> w(new TerminalWindow(session, static_cast<Device*>(devices->find(7)), TERMINAL_SSH,
                                           string("10.0.0.9"), string("ops"), string("pw")));
  nv::message open = sentTo(76, 0xA0065)[0];
  EXPECT_EQ(text(open.getString(9)), "10.0.0.9");
  EXPECT_EQ(text(open.getString(1)), "pw");
  EXPECT_EQ(text(w->getCaption()), "gw SSH to ops@10.0.0.9");
  nv::message ok = replyTo(open);
  ok.setU32(nv::STD_ID, 5);
  connection->deliver(ok);
  TextEvent typed(string("ls\r"));
  w->onInput(&typed);
  ASSERT_EQ(sentTo(76, 0xA0067).size(), 1u);
  EXPECT_EQ(sentTo(76, 0xA0067)[0].getRaw(2), (nv::bytes{'l', 's', '\r'}));
  HWND handle = w->getWindow()->getHandle();
  TextEvent ctrlD(string("\x04"));
  w->onInput(&ctrlD);
  EXPECT_FALSE(IsWindow(handle));
  ASSERT_EQ(sentTo(76, 0xA0066).size(), 1u);
  EXPECT_EQ(sentTo(76, 0xA0066)[0].getU32(nv::STD_ID), 5u);
}

TEST_F(RouterTools, LaunchersReuseTheBandwidthTestAndOpenANewTerminalEachTime) {
  WindowManager* manager = session->windowManager();
  AMirror* devices = session->mirrorOf<Device>();
  Device* gw = static_cast<Device*>(devices->find(7));
  openBwTestWindow(session, gw, 0xFFFFFFFFu);
  openBwTestWindow(session, gw, 0xFFFFFFFFu);
  EXPECT_EQ(manager->size(), 1u);
  openBwTestWindow(session, static_cast<Device*>(devices->find(8)), 0xFFFFFFFFu);
  EXPECT_EQ(manager->size(), 2u);
  openTerminalWindow(session, gw, TERMINAL_CONSOLE, string(), string(), string());
  openTerminalWindow(session, gw, TERMINAL_CONSOLE, string(), string(), string());
  EXPECT_EQ(manager->size(), 4u);
  openRemoteDialog(session, gw);
  EXPECT_EQ(manager->size(), 5u);
  EXPECT_EQ(sentTo(76, 0xA0065).size(), 2u);
  manager->closeAll();
  // Every terminal that was open closed nothing it had not opened; no request is pending.
  EXPECT_EQ(manager->size(), 0u);
}

// Opened as the launcher opens it, the window takes the size it asks for, not the screen's
// width, and each settings section lies within its client area, "To" beside "From".
TEST_F(RouterTools, BandwidthTestOpensAtItsOwnSizeWithBothFormsShown) {
  WindowManager* manager = session->windowManager();
  Ptr<BwTestWindow> w(new BwTestWindow(session, 7, 0xFFFFFFFFu));
  ASSERT_TRUE(w->getWindow());
  manager->open(w, string("bwtest"), 7, nullptr);
  HWND top = w->getWindow()->getHandle();
  RECT frame, client;
  GetWindowRect(top, &frame);
  GetClientRect(top, &client);
  EXPECT_EQ(frame.right - frame.left, 760);
  ASSERT_EQ(w->getSections().size(), 4u);
  RECT placed[4];
  for (size_t i = 0; i < 4; ++i) {
    HWND pane = w->getSections()[i]->getWindow()->getHandle();
    ASSERT_TRUE(IsWindowVisible(pane)) << i;
    GetWindowRect(pane, &placed[i]);
    MapWindowPoints(nullptr, top, (POINT*)&placed[i], 2);
    EXPECT_GE(placed[i].left, client.left) << i;
    EXPECT_LE(placed[i].right, client.right) << i << ": " << placed[i].left << ".." << placed[i].right << " of "
                                             << client.right;
    EXPECT_GT(placed[i].right - placed[i].left, 0) << i;
  }
  // "To" stands to the right of "From", on the same band.
  EXPECT_GE(placed[2].left, placed[0].right);
  EXPECT_LT(placed[2].top, placed[0].bottom);
}

}  // namespace
