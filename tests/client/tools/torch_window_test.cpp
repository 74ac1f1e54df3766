// The torch window and its launcher in real windows of Wine, over an in-process connection
// whose traffic the test sees and answers (no server), with timers on a clock the test
// drives: the start request of the forms, the torch's entries mirrored and re-read every
// second, the table's texts, the chart tabs of the breakdowns, an error reply, Stop and
// closing mid-run, opening idle or running, the launcher's reuse of an open window.
#include "client/charts/bar_drawer.h"
#include "client/charts/pie_drawer.h"
#include "client/draw/session_ui_services.h"
#include "client/panes/table_view.h"
#include "client/tools/tool_launcher.h"
#include "client/tools/torch_window.h"
#include "common/mirror.h"
#include "gui/buttonbar.h"
#include "gui/choiceviews.h"
#include "gui/combobox.h"
#include "gui/core/table_header.h"
#include "gui/core/treetable_rows.h"
#include "gui/form.h"
#include "gui/optionalviews.h"
#include "gui/persist_manager.h"
#include "gui/statusbar.h"
#include "gui/tabbedpane.h"
#include "gui/table.h"
#include "gui/window_event_registry.h"
#include "message/vocabulary.h"
#include "model/types/types.h"
#include "tests/client/session_fixture.h"
#include "tests/gui/toolkit_fixture.h"
#include <string>

namespace torch_window_test {

using namespace clienttest;

namespace {

const uint32_t DEVICE_LIST = 15;
const uint32_t NONE = 0xFFFFFFFFu;

nv::message router(uint32_t id, const char* name, uint32_t address) {
  nv::message r = record(id, name);
  r.setU32Array1(0x101F40, address);
  r.setBool(0x101F4A, true);
  return r;
}

// One torch entry as the router sends it.
struct Entry {
  uint32_t id, ethProto, ipProto, src, sport, dst, dport, tx, rx;
};
nv::message entry(const Entry& e) {
  nv::message r;
  r.setU32(nv::STD_ID, e.id);
  r.setU32(8, e.ethProto);
  r.setU32(9, e.ipProto);
  r.setU32(12, 0);
  r.setU32(2, e.src);
  r.setU32(5, e.dst);
  r.setU32(10, e.sport);
  r.setU32(11, e.dport);
  r.setU32(14, e.tx);
  r.setU32(15, e.rx);
  r.setU32(16, e.tx / 100);
  r.setU32(17, e.rx / 100);
  return r;
}

uint32_t countOf(IEnum* items) {
  uint32_t n = 0;
  for (BaseObject* o = items->next(nullptr); o; o = items->next(o)) ++n;
  return n;
}

class TorchTest : public SessionTest {
protected:
  void SetUp() override {
    installSessionUi(session);
    toConnected();
    ASSERT_TRUE(loadList(DEVICE_LIST, {router(7, "gw", 0x0100000A), router(8, "far", 0x0200000A)}));
  }
  void TearDown() override {
    if (WindowManager* m = session->windowManager()) m->closeAll();
    toolkit::pumpUntil([] { return false; }, 20);
  }
  std::string statusText(TorchWindow* w) {
    const StatusField* f = w->getStatus()->findField(1);
    return f ? text(f->text) : "?";
  }
  // The torch requests with a command.
  std::vector<nv::message> torch(uint32_t command) {
    std::vector<nv::message> out;
    for (const nv::message& m : connection->sent) {
      vector<uint32_t> to = m.getU32Array(nv::SYS_TO);
      if (to.size() == 5 && to[3] == 45 && to[4] == 5 && m.getU32(nv::SYS_CMD, 0) == command) out.push_back(m);
    }
    return out;
  }
  // The page requests of the torch's entries.
  std::vector<nv::message> entryReads(uint32_t device = 7) {
    std::vector<nv::message> out;
    for (const nv::message& m : connection->sent)
      if (m.getU32Array(nv::SYS_TO) == path({103, 78, device, 45, 5}) && m.getU32(nv::SYS_CMD, 0) == nv::CMD_GETALL)
        out.push_back(m);
    return out;
  }
  // Answers the router's interface list of the window's device.
  void loadInterfaces(uint32_t device = 7) {
    nv::message request = connection->lastToPath(path({103, 78, device, 20, 0}), nv::CMD_GETALL);
    ASSERT_EQ(request.getU32(nv::SYS_CMD, 0), nv::CMD_GETALL);
    connection->deliver(page(request, {record(3, "ether1"), record(4, "ether2")}));
  }
  void answerStart(uint32_t torchId) {
    ASSERT_FALSE(torch(1).empty());
    nv::message ok = replyTo(torch(1).back());
    ok.setU32(nv::STD_ID, torchId);
    connection->deliver(ok);
  }
  std::vector<std::string> titles(TabbedPane* tabs) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < tabs->getTabCount(); ++i) out.push_back(text(tabs->getTitle(i)));
    return out;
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
  // Turns every breakdown toggle of the "Filter" form off, then the named ones on.
  void onlyBreakdowns(TorchWindow* w, std::vector<std::string> names) {
    for (const Ptr<View>& v : w->getFilterForm()->getViewGroup()->getViews()) {
      OptView* opt = static_cast<OptView*>(v.get());
      std::string name = text(static_cast<ComboEditView*>(opt->getInner())->getName());
      bool on = false;
      for (const std::string& n : names) on |= n == name;
      opt->setOn(on);
    }
  }
};

TEST_F(TorchTest, OpenedWithAnInterfaceItStartsAtOnceAndSendsTheSettings) {
  Ptr<TorchWindow> w(new TorchWindow(session, 7, 5));
  ASSERT_TRUE(w->getWindow());
  EXPECT_TRUE(w->isRunning());
  EXPECT_EQ(text(w->getWindow()->getText()), "Torch gw");
  EXPECT_EQ(w->getButtons()->getDefaultId(), 1);
  std::vector<nv::message> starts = torch(1);
  ASSERT_EQ(starts.size(), 1u);
  const nv::message& s = starts[0];
  EXPECT_EQ(s.getU32Array(nv::SYS_TO), path({103, 78, 7, 45, 5}));
  EXPECT_EQ(s.getU32(1), 5u);
  // The breakdown flags: Ethernet and IP protocol, VLAN, addresses and port on; DSCP, CPU off.
  const struct {
    uint32_t key;
    bool on;
  } flags[] = {{107, true}, {102, true}, {104, true}, {100, true}, {101, true}, {103, true}, {108, false}, {109, false}};
  for (const auto& f : flags) {
    ASSERT_TRUE(s.hasBool(f.key)) << f.key;
    EXPECT_EQ(s.getBool(f.key), f.on) << f.key;
  }
  // The filter values, every one "any"; the averaging time in milliseconds.
  const struct {
    uint32_t key, value;
  } values[] = {{8, 3},  {9, 256}, {12, 0xFFFF}, {2, 0},    {3, 0},          {5, 0},
                {6, 0},  {10, 0},  {22, 255},    {23, NONE}, {nv::STD_INTERVAL, 10000}};
  for (const auto& v : values) {
    ASSERT_TRUE(s.hasU32(v.key)) << v.key;
    EXPECT_EQ(s.getU32(v.key), v.value) << v.key;
  }
  // The chart tabs of the default breakdowns, the port as both ports; the table in front.
  const std::vector<std::string> expected = {"Eth Protocol", "Ip Protocol", "Vlan ID", "Src Address",
                                             "Src Port",     "Dst Address", "Dst Port"};
  EXPECT_EQ(titles(w->getPieTabs()), expected);
  EXPECT_EQ(titles(w->getBarTabs()), expected);
  EXPECT_EQ(w->getPies().size(), 6 * expected.size());
  EXPECT_EQ(w->getBars().size(), 2 * expected.size());
  EXPECT_EQ(w->getTabs()->getSelected(), (int32_t)TorchWindow::TAB_TABLE);
}

TEST_F(TorchTest, TheTorchIdStartsTheEntriesWhichAreReadAgainEverySecondUntilStop) {
  Ptr<TorchWindow> w(new TorchWindow(session, 7, 5));
  EXPECT_TRUE(entryReads().empty());  // nothing to read before the router names the torch
  answerStart(42);
  EXPECT_EQ(w->getTorchId(), 42u);
  std::vector<nv::message> reads = entryReads();
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].getU32(nv::STD_ID, 0), 42u);
  // The charts read the same entries: each page redraws them.
  Ptr<EventCounter> pieRedraws(new EventCounter), barRedraws(new EventCounter);
  Ptr<IBase> pieSub(subscribe(w->getPies().back()->getPie()->getChangeSource(), pieRedraws));
  Ptr<IBase> barSub(subscribe(w->getBars().back()->getBars()->getChangeSource(), barRedraws));
  connection->deliver(page(reads[0], {entry({1, 0x88CC, 200, 0x0100000A, 0, 0x0201A8C0, 53, 100, 0}),
                                      entry({2, 2048, 6, 0x0100000A, 22, 0x0101A8C0, 40000, 800, 1600})}));
  EXPECT_EQ(w->getEntries()->size(), 2u);
  EXPECT_GE(pieRedraws->fired, 1);
  EXPECT_GE(barRedraws->fired, 1);
  // The table through the name tables: protocols, ports, addresses; sorted by the source,
  // then the destination address.
  EXPECT_EQ(rows(w), (std::vector<std::string>{
                         "ip|tcp|0|10.0.0.1|ssh|192.168.1.1|40000|0|0|800 bps|1.6 kbps|8|16",
                         "0x88cc|200|0|10.0.0.1|0|192.168.1.2|dns|0|0|100 bps|0 bps|1|0"}))
      << "the cells' texts";
  // Once a second, as long as the window runs.
  timers.tick(999);
  EXPECT_EQ(entryReads().size(), 1u);
  timers.tick(1);
  ASSERT_EQ(entryReads().size(), 2u);
  connection->deliver(page(entryReads()[1], {entry({2, 2048, 6, 0x0100000A, 22, 0x0101A8C0, 40000, 900, 0})}));
  EXPECT_EQ(w->getEntries()->size(), 1u);
  timers.tick(1000);
  ASSERT_EQ(entryReads().size(), 3u);
  EXPECT_EQ(entryReads()[2].getU32(nv::STD_FILTER, 0), 5u);

  w->getButtons()->clickItem(1);
  EXPECT_FALSE(w->isRunning());
  EXPECT_FALSE(w->hasRefreshTimer());
  EXPECT_EQ(w->getButtons()->getDefaultId(), 0);
  std::vector<nv::message> stops = torch(2);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].getU32(nv::STD_ID), 42u);
  EXPECT_FALSE(stops[0].getBool(nv::SYS_REPLYEXP));
  w->getButtons()->clickItem(1);  // stopped already: nothing more
  timers.tick(5000);
  EXPECT_EQ(entryReads().size(), 3u);
  EXPECT_EQ(torch(2).size(), 1u);
  // The last entries stay shown.
  EXPECT_EQ(rows(w).size(), 1u);
}

TEST_F(TorchTest, AnErrorReplyShowsItsTextAndTheWindowGoesBackToIdle) {
  Ptr<TorchWindow> w(new TorchWindow(session, 7, 5));
  connection->deliver(errorTo(torch(1)[0], nv::ERROR_FAILED, "no such interface"));
  EXPECT_EQ(statusText(w), "no such interface (6)");
  EXPECT_FALSE(w->isRunning());
  EXPECT_FALSE(w->hasPendingStart());
  EXPECT_EQ(w->getButtons()->getDefaultId(), 0);
  EXPECT_EQ(text(w->getWindow()->getText()), "Torch gw");
  timers.tick(5000);
  EXPECT_TRUE(entryReads().empty());
}

TEST_F(TorchTest, ClosingARunningTorchStopsItAndNothingKeepsGoing) {
  Ptr<TorchWindow> w(new TorchWindow(session, 7, 5));
  answerStart(9);
  nv::message read = entryReads()[0];
  HWND handle = w->getWindow()->getHandle();
  w->getButtons()->clickItem(2);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_FALSE(w->isRunning());
  ASSERT_EQ(torch(2).size(), 1u);
  EXPECT_EQ(torch(2)[0].getU32(nv::STD_ID), 9u);
  // The late page goes nowhere; no read and no second stop follow.
  connection->deliver(page(read, {entry({1, 2048, 6, 1, 2, 3, 4, 5, 6})}));
  timers.tick(5000);
  EXPECT_EQ(entryReads().size(), 1u);
  EXPECT_EQ(torch(2).size(), 1u);
}

TEST_F(TorchTest, OpenedWithoutAnInterfaceItStaysIdleUntilOneIsChosen) {
  Ptr<TorchWindow> w(new TorchWindow(session, 7, NONE));
  ASSERT_TRUE(w->getWindow());
  EXPECT_FALSE(w->isRunning());
  EXPECT_EQ(text(w->getWindow()->getText()), "Torch");
  EXPECT_EQ(text(w->getInterfaceView()->getCombo()->getText()), "");
  EXPECT_EQ(w->getButtons()->getDefaultId(), 0);
  // No interface to watch: Start does nothing.
  w->getButtons()->clickItem(0);
  EXPECT_FALSE(w->isRunning());
  EXPECT_TRUE(torch(1).empty());
  EXPECT_TRUE(torch(2).empty());
  // The router's interfaces arrive: Start sends the chosen one.
  loadInterfaces();
  EXPECT_EQ(text(w->getInterfaceView()->getCombo()->getText()), "ether1");
  w->getButtons()->clickItem(0);
  EXPECT_TRUE(w->isRunning());
  ASSERT_EQ(torch(1).size(), 1u);
  EXPECT_EQ(torch(1)[0].getU32(1), 3u);
  EXPECT_EQ(text(w->getWindow()->getText()), "Torch gw");
}

TEST_F(TorchTest, ChoosingAnotherRouterSwapsTheInterfaceChoicesAtOnce) {
  Ptr<TorchWindow> w(new TorchWindow(session, 7, NONE));
  loadInterfaces(7);
  EXPECT_EQ(countOf(w->getInterfaces()), 2u);
  ASSERT_TRUE(w->getDeviceView());
  EXPECT_EQ(text(w->getDeviceView()->getCombo()->getText()), "gw");
  size_t sent = connection->sent.size();
  w->getDeviceView()->getCombo()->select(8);
  getWindowEventRegistry()->fire(w->getDeviceView()->getCombo()->getWindow(), WM_COMMAND, CBN_SELENDOK, 0, 0);
  // The interfaces of "far" are asked for; none of "gw" stays offered meanwhile.
  EXPECT_EQ(countOf(w->getInterfaces()), 0u);
  EXPECT_GT(connection->sent.size(), sent);
  loadInterfaces(8);
  EXPECT_EQ(countOf(w->getInterfaces()), 2u);
  w->getButtons()->clickItem(0);
  ASSERT_EQ(torch(1).size(), 1u);
  EXPECT_EQ(torch(1)[0].getU32Array(nv::SYS_TO), path({103, 78, 8, 45, 5}));
  EXPECT_EQ(text(w->getWindow()->getText()), "Torch far");
}

TEST_F(TorchTest, EveryFlagClearedMakesNoChartTabsButTheTableStillListsTheEntries) {
  Ptr<TorchWindow> w(new TorchWindow(session, 7, NONE));
  loadInterfaces();
  onlyBreakdowns(w, {});
  w->getButtons()->clickItem(0);
  ASSERT_EQ(torch(1).size(), 1u);
  for (uint32_t key : {107u, 102u, 104u, 100u, 101u, 103u, 108u, 109u}) EXPECT_FALSE(torch(1)[0].getBool(key)) << key;
  EXPECT_EQ(w->getPieTabs()->getTabCount(), 0);
  EXPECT_EQ(w->getBarTabs()->getTabCount(), 0);
  EXPECT_TRUE(w->getPies().empty());
  answerStart(4);
  connection->deliver(page(entryReads()[0], {entry({1, 2048, 17, 0x0100000A, 500, 0x0101A8C0, 500, 80, 80}),
                                             entry({2, 2054, 0, 0, 0, 0, 0, 10, 10})}));
  EXPECT_EQ(rows(w).size(), 2u);
}

TEST_F(TorchTest, CheckingOnlyThePortGivesBothPortTabsAndARestartDropsTheOldCharts) {
  Ptr<TorchWindow> w(new TorchWindow(session, 7, NONE));
  loadInterfaces();
  onlyBreakdowns(w, {"Port", "Dscp"});
  w->getButtons()->clickItem(0);
  ASSERT_EQ(torch(1).size(), 1u);
  EXPECT_TRUE(torch(1)[0].getBool(103));
  EXPECT_TRUE(torch(1)[0].getBool(108));
  EXPECT_FALSE(torch(1)[0].getBool(107));
  const std::vector<std::string> expected = {"Src Port", "Dst Port", "Dscp"};
  EXPECT_EQ(titles(w->getPieTabs()), expected);
  EXPECT_EQ(titles(w->getBarTabs()), expected);
  EXPECT_EQ(w->getPies().size(), 18u);
  EXPECT_EQ(w->getBars().size(), 6u);
  // Start again with the port alone: the running torch is stopped first, the charts follow.
  answerStart(6);
  onlyBreakdowns(w, {"Port"});
  w->getButtons()->clickItem(0);
  ASSERT_EQ(torch(2).size(), 1u);
  EXPECT_EQ(torch(2)[0].getU32(nv::STD_ID), 6u);
  ASSERT_EQ(torch(1).size(), 2u);
  EXPECT_EQ(titles(w->getPieTabs()), (std::vector<std::string>{"Src Port", "Dst Port"}));
  EXPECT_EQ(w->getPies().size(), 12u);
  EXPECT_EQ(w->getBars().size(), 4u);
}

// Both addresses key the row menu: over a column nearer the destination it acts on the
// destination's device, elsewhere on the source's.
TEST_F(TorchTest, TheRowMenuActsOnTheDeviceOfTheAddressNearestItsColumn) {
  Ptr<TorchWindow> w(new TorchWindow(session, 7, 5));
  answerStart(42);
  connection->deliver(page(entryReads()[0], {entry({1, 2048, 6, 0x0100000A, 22, 0x0200000A, 40000, 800, 1600}),
                                             entry({2, 2048, 17, 0x0100000A, 53, 0x0101A8C0, 53, 10, 10})}));
  ASSERT_EQ(w->getEntries()->size(), 2u);
  struct Case {
    uint32_t entry;
    int32_t column;  // 3 "Src Address", 5 "Dst Address"
    uint32_t address;
    uint32_t device;  // -1: nobody's address
  } cases[] = {
      {1, 0, 0x0100000A, 7},  {1, 3, 0x0100000A, 7}, {1, 5, 0x0200000A, 8},
      {1, 6, 0x0200000A, 8},  {1, 12, 0x0200000A, 8}, {2, 5, 0x0101A8C0, NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "entry " << c.entry << " column " << c.column);
    Ptr<BaseObject> device;
    uint32_t address = 0;
    EXPECT_TRUE(w->getTableView()->deviceOf(w->getEntries()->find(c.entry), c.column, device, address));
    EXPECT_EQ(address, c.address);
    EXPECT_EQ(device ? device->getId() : NONE, c.device);
  }
}

TEST_F(TorchTest, TheLauncherRaisesTheOpenWindowOfTheSameDevice) {
  WindowManager* manager = session->windowManager();
  AMirror* devices = session->mirrorOf<Device>();
  Device* gw = static_cast<Device*>(devices->find(7));
  openTorchWindow(session, gw, 5);
  openTorchWindow(session, gw, 5);
  EXPECT_EQ(manager->size(), 1u);
  EXPECT_EQ(torch(1).size(), 1u);  // the second launch started nothing
  openTorchWindow(session, static_cast<Device*>(devices->find(8)), NONE);
  EXPECT_EQ(manager->size(), 2u);
  EXPECT_EQ(torch(1).size(), 1u);
  answerStart(3);
  manager->closeAll();
  EXPECT_EQ(manager->size(), 0u);
  // The running torch was stopped with its window.
  ASSERT_EQ(torch(2).size(), 1u);
  EXPECT_EQ(torch(2)[0].getU32(nv::STD_ID), 3u);
}

}  // namespace

}  // namespace torch_window_test
