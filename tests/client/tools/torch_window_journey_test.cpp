// The torch window against the test server's torch handler (made-up flows,
// tests/peer/tools/torches.h): the start's interface, breakdown columns and filter in the server's
// transcript, the flows in the table and in the breakdowns' charts, the entries read again
// every second until Stop sends the one stop (the id and the start's settings); closing mid-run leaves nothing going; a second
// launch for the router raises the open torch. With the server's reply rules: a start left
// unanswered, or one page of entries lost, ends the run with "timeout" once the window's
// clock has passed the time-out (moved on, no real wait) and Start runs a new torch; a Stop
// or a close before the start's reply sends the stop for the torch that reply names.
#include "tests/client/tools/router_tools_peer_fixture.h"  // first: Winsock's headers before the C library's
#include "client/charts/pie_drawer.h"
#include "client/tools/tool_launcher.h"
#include "client/tools/torch_window.h"
#include "gui/buttonbar.h"
#include "gui/choiceviews.h"
#include "gui/combobox.h"
#include "gui/form.h"
#include "gui/core/table_header.h"
#include "gui/core/treetable_rows.h"
#include "gui/statusbar.h"
#include "gui/table.h"
#include <algorithm>

using namespace routertest;

namespace {

const char* const TORCH_PATH = "103, 78, 2000, 45, 5";

uint32_t countOf(IEnum* items) {
  uint32_t n = 0;
  for (BaseObject* o = items ? items->next(nullptr) : nullptr; o; o = items->next(o)) ++n;
  return n;
}

class TorchPeerTest : public RouterToolPeerTest {
protected:
  std::string statusText(TorchWindow* w) {
    StatusBar* s = w->getStatus();
    return s && s->findField(1) ? text(s->findField(1)->text) : "?";
  }
  // The torches running on the server.
  std::string running() {
    const std::string stats = control("torch-stats");
    return stats.substr(stats.find("running="));
  }
  // The table's rows as shown, each as its cells' texts joined by "|".
  std::vector<std::string> rows(TorchWindow* w) {
    Table* table = w->getTable();
    table->rows->rebuildIfPending();
    TableHeader* header = table->rows->header;
    std::vector<std::string> out;
    for (TableRow* r = table->rows->firstShown(); r; r = table->rows->nextShown(r)) {
      std::string line;
      for (uint32_t c = header->fixedColumns; c < header->count(); ++c)
        line += (c > header->fixedColumns ? "|" : "") + text(header->column(c)->cell->text(r->object));
      out.push_back(line);
    }
    return out;
  }
};

TEST_F(TorchPeerTest, StartPayloadFlowsInTheTableAndOneStop) {
  control("torch-flows 6");
  const size_t from = received().size();
  Ptr<TorchWindow> w(new TorchWindow(session, CORE_ROUTER, ETHER1));
  ASSERT_TRUE(w->getWindow());
  ASSERT_TRUE(w->isRunning());
  ASSERT_TRUE(pump([&] { return w->getEntries()->size() == 6; }));
  EXPECT_EQ(w->getTorchId(), 1u);

  // The start as the server received it: the interface, the breakdown flags (Ethernet and
  // IP protocol, VLAN, addresses and port on; DSCP and CPU off), every filter "any", the
  // averaging time in milliseconds.
  ASSERT_TRUE(roundTrip());
  std::vector<Received> starts = at(TORCH_PATH, 1, from);
  ASSERT_EQ(starts.size(), 1u);
  const Received& s = starts[0];
  const std::pair<const char*, const char*> expected[] = {
      {"0x08000001", "6000"}, {"0x00000064", "true"}, {"0x00000065", "true"},     {"0x00000066", "true"},
      {"0x00000067", "true"}, {"0x00000068", "true"}, {"0x0000006b", "true"},     {"0x0000006c", "false"},
      {"0x0000006d", "false"}, {"0x08000008", "3"},   {"0x08000009", "256"},      {"0x0800000c", "65535"},
      {"0x08000016", "255"},  {"0x08000017", "4294967295"}};
  for (const auto& e : expected) EXPECT_EQ(field(s, e.first), e.second) << e.first << "\n" << s.body;
  EXPECT_NE(peer.log().find("torch 1 on interface 6000 of device 2000 by eth,ip,vlan,src,dst,port, ip protocol 256"),
            std::string::npos);

  // The flows through the window's name tables, sorted by source, then destination address.
  // Flow i: TCP, UDP, ICMP in turn, from 10.0.0.(1 + i % 4) port 1024 + i to 192.168.1.(1 +
  // i % 5) port 22, 53, 80, 443 in turn (none for ICMP), (i + 1) kbit/s out and twice that
  // in. Port names as IANA has them.
  EXPECT_EQ(rows(w.get()), (std::vector<std::string>{
                               "ip|tcp|0|10.0.0.1|1024|192.168.1.1|ssh|0|0|1 kbps|2 kbps|10|20",
                               "ip|udp|0|10.0.0.1|1028|192.168.1.5|ssh|0|0|5 kbps|10 kbps|50|100",
                               "ip|icmp|0|10.0.0.2|0|192.168.1.1|0|0|0|6 kbps|12 kbps|60|120",
                               "ip|udp|0|10.0.0.2|1025|192.168.1.2|dns|0|0|2 kbps|4 kbps|20|40",
                               "ip|icmp|0|10.0.0.3|0|192.168.1.3|0|0|0|3 kbps|6 kbps|30|60",
                               "ip|tcp|0|10.0.0.4|1027|192.168.1.4|https|0|0|4 kbps|8 kbps|40|80"}));

  // Read again every second while it runs.
  const size_t reads = at(TORCH_PATH, nv::CMD_GETALL, from).size();
  ASSERT_TRUE(pump([&] { return at(TORCH_PATH, nv::CMD_GETALL, from).size() >= reads + 2; }, 15000));
  w->getButtons()->clickItem(1);
  EXPECT_FALSE(w->isRunning());
  EXPECT_FALSE(w->hasRefreshTimer());
  ASSERT_TRUE(roundTrip());
  std::vector<Received> stops = at(TORCH_PATH, 2, from);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(field(stops[0], "STD_ID"), "1");
  // Beside the id, the stop carries the settings the torch was started with.
  for (const auto& e : expected) EXPECT_EQ(field(stops[0], e.first), e.second) << e.first << "\n" << stops[0].body;
  const std::string after = control("torch-stats");
  EXPECT_NE(after.find("running=0"), std::string::npos) << after;
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(control("torch-stats"), after);
  EXPECT_EQ(rows(w.get()).size(), 6u);  // the last flows stay shown
}

TEST_F(TorchPeerTest, AnIpProtocolFilterAndFewerColumnsNarrowTheFlows) {
  control("torch-flows 6");
  Ptr<TorchWindow> w(new TorchWindow(session, CORE_ROUTER, 0xFFFFFFFFu));  // idle: the forms first
  ASSERT_FALSE(w->isRunning());
  // The router's interfaces come from the server; the first is chosen.
  ASSERT_TRUE(pump([&] { return countOf(w->getInterfaces()) == 3; }));
  EXPECT_EQ(text(w->getInterfaceView()->getCombo()->getText()), "ether1");
  TorchSettings* s = w->getSettings();
  s->ipProtocol = 17;  // udp
  for (bool& b : s->breakdown) b = false;
  s->breakdown[TORCH_BY_IP_PROTOCOL] = true;
  s->breakdown[TORCH_BY_PORT] = true;
  w->getForm()->load();
  w->getFilterForm()->load();
  w->getButtons()->clickItem(0);
  ASSERT_TRUE(w->isRunning());
  // Flows 1 and 4 are UDP: destination ports 53 and 80.
  ASSERT_TRUE(pump([&] { return w->getEntries()->size() == 2; }));
  std::vector<std::string> shown = rows(w.get());
  for (const std::string& r : shown) std::cout << r << std::endl;
  ASSERT_TRUE(roundTrip());
  std::vector<Received> starts = at(TORCH_PATH, 1);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(field(starts[0], "0x08000009"), "17");
  EXPECT_EQ(field(starts[0], "0x00000064"), "false");
  EXPECT_EQ(field(starts[0], "0x00000067"), "true");
  w->getWindow()->destroy();
}

TEST_F(TorchPeerTest, ClosingMidRunAndASecondLaunchRaisingTheOpenTorch) {
  const size_t from = received().size();
  openTorchWindow(session, device(CORE_ROUTER), ETHER1);
  WindowManager* manager = session->windowManager();
  ASSERT_EQ(manager->size(), 1u);
  openTorchWindow(session, device(CORE_ROUTER), ETHER1);
  EXPECT_EQ(manager->size(), 1u);
  ASSERT_TRUE(pump([&] { return at(TORCH_PATH, nv::CMD_GETALL, from).size() >= 1; }));
  EXPECT_EQ(at(TORCH_PATH, 1, from).size(), 1u);  // one torch started
  manager->closeAll();
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(at(TORCH_PATH, 2, from).size(), 1u);
  const std::string after = control("torch-stats");
  EXPECT_NE(after.find("running=0"), std::string::npos) << after;
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(control("torch-stats"), after);
}

// The start's reply held back by the server: the window waits, then says "timeout" and is
// idle; the reply that comes late names the torch, which the window stops. Start again runs
// a new torch whose flows fill the table.
TEST_F(TorchPeerTest, AStartUnansweredTimesOutAndALateReplyIsStopped) {
  control("torch-flows 3");
  control("rule 103,78,2000,45,5 1 hold count=1");
  const size_t from = received().size();
  Ptr<TorchWindow> w(new TorchWindow(session, CORE_ROUTER, ETHER1));
  ASSERT_TRUE(w->isRunning());
  ASSERT_TRUE(pump([&] { return control("held") == "1"; }));
  EXPECT_EQ(statusText(w.get()), "");
  passTime(TorchWindow::START_TIMEOUT_MS);
  ASSERT_TRUE(pump([&] { return statusText(w.get()) == "timeout"; }, 5000)) << statusText(w.get());
  EXPECT_FALSE(w->isRunning());
  EXPECT_FALSE(w->hasPendingStart());
  EXPECT_EQ(w->getButtons()->getDefaultId(), TorchWindow::BUTTON_START);
  EXPECT_EQ(running(), "running=1");  // the router did start it

  control("release");
  ASSERT_TRUE(pump([&] { return running() == "running=0"; })) << running();
  std::vector<Received> stops = at(TORCH_PATH, 2, from);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(field(stops[0], "STD_ID"), "1");
  EXPECT_EQ(w->getEntries()->size(), 0u);  // the late reply started no mirror

  w->getButtons()->clickItem(TorchWindow::BUTTON_START);
  ASSERT_TRUE(pump([&] { return w->getEntries()->size() == 3; }));
  EXPECT_EQ(w->getTorchId(), 2u);
  EXPECT_EQ(rows(w.get()).size(), 3u);
  w->getWindow()->destroy();
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(running(), "running=0");
}

// One page of entries lost on the way: the window does not freeze refreshing for good but
// says "timeout", stops the torch and keeps the last flows; Start runs a new torch, read
// every second again.
TEST_F(TorchPeerTest, ALostPageOfEntriesTimesOutAndStartRunsANewTorch) {
  control("torch-flows 4");
  const size_t from = received().size();
  Ptr<TorchWindow> w(new TorchWindow(session, CORE_ROUTER, ETHER1));
  ASSERT_TRUE(pump([&] { return w->getEntries()->size() == 4; }));
  control("rule 103,78,2000,45,5 getall silent count=1");
  // The next read goes unanswered.
  ASSERT_TRUE(pump([&] { return control("rules") == "0"; }));
  passTime(TorchWindow::PAGE_TIMEOUT_MS);
  ASSERT_TRUE(pump([&] { return statusText(w.get()) == "timeout"; }, 5000)) << statusText(w.get());
  EXPECT_FALSE(w->isRunning());
  EXPECT_FALSE(w->hasRefreshTimer());
  ASSERT_TRUE(pump([&] { return running() == "running=0"; })) << running();
  std::vector<Received> stops = at(TORCH_PATH, 2, from);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(field(stops[0], "STD_ID"), "1");
  EXPECT_EQ(rows(w.get()).size(), 4u);  // the last flows stay shown

  w->getButtons()->clickItem(TorchWindow::BUTTON_START);
  ASSERT_TRUE(pump([&] { return w->getTorchId() == 2u; }));
  EXPECT_EQ(statusText(w.get()), "");
  const size_t reads = at(TORCH_PATH, nv::CMD_GETALL, from).size();
  ASSERT_TRUE(pump([&] { return at(TORCH_PATH, nv::CMD_GETALL, from).size() >= reads + 2; }, 15000));
  EXPECT_EQ(w->getEntries()->size(), 4u);
  w->getWindow()->destroy();
  ASSERT_TRUE(roundTrip());
  EXPECT_EQ(running(), "running=0");
}

// Stop pressed, or the window closed, before the start's reply: the stop goes out with the
// id that reply brings once it comes, the window gone by then.
TEST_F(TorchPeerTest, AStopBeforeTheStartsReplyStopsTheTorchItNames) {
  WindowManager* manager = session->windowManager();
  struct Case {
    const char* how;
    const char* torch;  // the id the held reply brings
  } cases[] = {{"Stop", "1"}, {"close", "2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    control("rule 103,78,2000,45,5 1 hold count=1");
    const size_t from = received().size();
    if (std::string(c.how) == "Stop") {
      Ptr<TorchWindow> w(new TorchWindow(session, CORE_ROUTER, ETHER1));
      ASSERT_TRUE(pump([&] { return control("held") == "1"; }));
      w->getButtons()->clickItem(TorchWindow::BUTTON_STOP);
      EXPECT_FALSE(w->isRunning());
      EXPECT_FALSE(w->hasPendingStart());
      w->getWindow()->destroy();
    } else {
      openTorchWindow(session, device(CORE_ROUTER), ETHER1);
      ASSERT_EQ(manager->size(), 1u);
      ASSERT_TRUE(pump([&] { return control("held") == "1"; }));
      manager->closeAll();
    }
    ASSERT_TRUE(roundTrip());
    EXPECT_EQ(at(TORCH_PATH, 2, from).size(), 0u);  // no stop without an id
    EXPECT_EQ(running(), "running=1");
    control("release");
    ASSERT_TRUE(pump([&] { return running() == "running=0"; })) << running();
    std::vector<Received> stops = at(TORCH_PATH, 2, from);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(field(stops[0], "STD_ID"), c.torch);
    EXPECT_EQ(at(TORCH_PATH, nv::CMD_GETALL, from).size(), 0u);  // and no entries asked for
  }
}

}  // namespace
