// The scheduled discovery's property window over the test server's discoveries and its
// configuration on the test's display, with real input: a new discovery's defaults from
// the server configuration (and not the skipped device types or "add serviceless"), what
// its add sends once the operator typed the range; the pages and rows of one existing
// discovery with its scan state, and of several; Ok without a change sending nothing and
// one click sending one field; the "Black List" drop-down over the names of [20, 34]; and
// the defaults' rule for a copy.
#include "tests/client/panes/pane_peer_fixture.h"
#include "tests/client/windows/window_peer_fixture.h"
#include "tests/client/windows/view_rows.h"
#include "client/windows/discover_info_window.h"
#include "client/windows/object_window.h"
#include "gui/buttonbar.h"
#include "gui/checkbox.h"
#include "gui/combobox.h"
#include "gui/tabbedpane.h"
#include "message/vocabulary.h"
#include "model/types/config.h"
#include "model/types/discovery.h"
#include <algorithm>

using namespace panetest;
using viewrows::rowsOf;
using viewrows::viewNamed;

namespace {

const uint32_t OFFICE_SCAN = 1980;
const uint32_t SERVER_SCAN = 1981;
const uint32_t BRANCH_SCAN = 1982;
const uint32_t BRANCH = 1501;

class DiscoverInfoWindowTest : public windowtest::WindowPeerTest {
protected:
  void SetUp() override {
    WindowPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    discoveries = session->mirrorOf<DiscoverInfo>();
    ASSERT_TRUE(discoveries);
    ASSERT_TRUE(pump([&] { return discoveries->isSynced() && discoveries->size() == 3; }));
  }
  void TearDown() override {
    for (auto& w : windows)
      if (!w->isClosed()) w->close();
    windows.clear();
    WindowPeerTest::TearDown();
  }
  // The window of copies of the discoveries, or of a new one (id -1) in the map.
  DiscoverInfoWindow* open(const std::vector<uint32_t>& ids, uint32_t newInMap = 0xFFFFFFFFu) {
    vector<BaseObject*> objects;
    std::vector<Ptr<BaseObject>> held;
    for (uint32_t id : ids) {
      Ptr<BaseObject> copy(discoveries->create());
      if (id == 0xFFFFFFFFu) {
        static_cast<DiscoverInfo*>(copy.get())->netMapID = newInMap;
      } else {
        discoveries->copy(copy, discoveries->find(id));
      }
      held.push_back(copy);
      objects.push_back(copy);
    }
    Ptr<ObjectArray> array(new ObjectArray(objects));
    DiscoverInfoWindow* w = static_cast<DiscoverInfoWindow*>(newDiscoverInfoWindow(session, discoveries, array, top->getWindow()));
    windows.push_back(w);
    session->windowManager()->open(w, string("Discover Info"), objects[0]->getId(), nullptr);
    settle(150);
    return w;
  }
  DiscoverInfo* working(ObjectWindow* w) { return static_cast<DiscoverInfo*>(w->getWorkingCopy()); }
  void typeInto(EditView* view, const std::string& value) {
    IWindow* box = view->getEdit()->getWindow();
    clickAndClear(box);
    run("xdotool type --delay 20 '" + value + "'");
    ASSERT_TRUE(pump([&] { return text(box->getText()) == value; }, 5000));
  }

  AMirror* discoveries = nullptr;
  std::vector<Ptr<DiscoverInfoWindow>> windows;
};

TEST_F(DiscoverInfoWindowTest, ANewDiscoveryTakesTheConfigurationsDefaults) {
  // discoverMode 1, skipped probes 1301, skipped device types 1201, "add serviceless" on,
  // "add links" off, interval two hours.
  control("set 3 100 discoverInterval=7200 0x100FF4=u:1 0x101001=ua:1301 0x101002=ua:1201 0x100FFC=b:yes "
          "0x100FF7=b:no");
  ASSERT_TRUE(pump([&] { return session->getConfig()->discoverInterval == 7200; }));
  DiscoverInfoWindow* w = open({0xFFFFFFFFu}, BRANCH);
  ASSERT_TRUE(w);
  EXPECT_EQ(text(w->getWindow()->getText()), "New Discover Info");
  DiscoverInfo* d = working(w);
  EXPECT_EQ(d->interval, 7200u);
  EXPECT_EQ(d->mode, 1u);
  EXPECT_EQ(d->probeIDs, (vector<uint32_t>{1301}));
  EXPECT_TRUE(d->typeIDs.empty()) << "the skipped device types are not taken";
  EXPECT_FALSE(d->addServiceLess) << "nor add serviceless";
  EXPECT_FALSE(d->addLinks);
  EXPECT_TRUE(d->addNetworks);
  EXPECT_EQ(d->netMapID, BRANCH);
  ViewGroup* views = w->getForm()->getViewGroup();
  EXPECT_EQ(rowsOf(views), (std::vector<std::string>{"Map", "Network", "Agent", "Black List", "Device Name Preference",
                                                      "Discovery Mode", "Scan Interval", "Services To Discover",
                                                      "Device Types To Discover", "Identify Device Types",
                                                      "Add Networks", "Add Links", "Layer 2 Structure", "PPP Links",
                                                      "Graph Service Poll Times", "Graph Link Bit Rate",
                                                      "Add Serviceless"}));
  // The range is needed; once typed, the add carries the defaults that differ from the
  // type's and what the operator set.
  EditView* network = dynamic_cast<EditView*>(viewNamed(views, "Network"));
  ASSERT_TRUE(network);
  typeInto(network, "10.9.0.1-10.9.0.50");
  ASSERT_TRUE(pump([&] { return w->getButtons()->findItem(ObjectWindow::BUTTON_OK)->enabled; }, 5000))
      << text(w->getStatusText());
  size_t from = received().size();
  uint32_t count = discoveries->size();
  press(w, ObjectWindow::BUTTON_OK);
  ASSERT_TRUE(pump([&] { return w->isClosed(); }, 10000)) << text(w->getStatusText());
  ASSERT_TRUE(pump([&] { return discoveries->size() == count + 1; }));
  std::vector<Received> sent = changesFrom(from);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, std::to_string(nv::CMD_ADDOBJ));
  std::vector<std::string> names = fieldNames(sent[0]);
  // the map, the range, the interval, the mode, "add networks" (the configuration's true)
  for (const char* key : {"0x08106598", "0x08106599", "0x0810659a", "0x0810659b", "0x0810659e", "0x001065a2"})
    EXPECT_NE(std::find(names.begin(), names.end(), key), names.end()) << key << " in\n" << sent[0].body;
  EXPECT_NE(sent[0].body.find("1301"), std::string::npos) << sent[0].body;
}

TEST_F(DiscoverInfoWindowTest, OneDiscoveryShowsItsScanAndRoundTrips) {
  DiscoverInfoWindow* w = open({BRANCH_SCAN});
  ASSERT_TRUE(w);
  EXPECT_EQ(text(w->getWindow()->getText()), "Branch scan - Discover Info");
  std::vector<std::string> rows = rowsOf(w->getForm()->getViewGroup());
  std::vector<std::string> general(rows.begin(), rows.begin() + 11);
  EXPECT_EQ(general, (std::vector<std::string>{"Map", "Network", "Agent", "Black List", "Device Name Preference",
                                                "Discovery Mode", "Scan Interval", "Next Scan After", "Scanning",
                                                "Status", "Progress"}));
  EXPECT_EQ(w->getForm()->getTabbedPane()->getTabCount(), 4);
  // "Black List" offers the names of [20, 34] after an empty entry.
  ComboEditView* black = dynamic_cast<ComboEditView*>(viewNamed(w->getForm()->getViewGroup(), "Black List"));
  ASSERT_TRUE(black);
  ASSERT_TRUE(pump([&] { return w->getBlackListNames() && w->getBlackListNames()->isSynced(); }));
  ASSERT_TRUE(pump([&] { return black->getCombo()->rowIds().size() == 3; })) << black->getCombo()->rowIds().size();

  size_t from = received().size();
  ASSERT_TRUE(pump([&] { return w->getButtons()->findItem(ObjectWindow::BUTTON_OK)->enabled; }, 5000))
      << text(w->getStatusText());
  press(w, ObjectWindow::BUTTON_OK);
  ASSERT_TRUE(pump([&] { return w->isClosed(); }, 10000)) << text(w->getStatusText());
  ASSERT_TRUE(roundTrip());
  EXPECT_TRUE(changesFrom(from).empty());

  // One click on "Add Links" (page "Advanced") sends that one field.
  w = open({OFFICE_SCAN});
  ASSERT_TRUE(w);
  w->getForm()->selectTab(3);
  settle(150);
  CheckView* links = dynamic_cast<CheckView*>(viewNamed(w->getForm()->getViewGroup(), "Add Links"));
  ASSERT_TRUE(links);
  IWindow* box = links->getCheckBox()->getWindow();
  clickAt(box, Point(6, box->getClientRect().height() / 2));
  ASSERT_TRUE(pump([&] { return links->isChecked(); }, 5000));
  from = received().size();
  press(w, ObjectWindow::BUTTON_OK);
  ASSERT_TRUE(pump([&] { return w->isClosed(); }, 10000)) << text(w->getStatusText());
  std::vector<Received> sent = changesFrom(from);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].has("STD_ID", std::to_string(OFFICE_SCAN))) << sent[0].body;
  EXPECT_EQ(fieldNames(sent[0]), (std::vector<std::string>{"0x001065a3", "STD_ID"})) << sent[0].body;
  ASSERT_TRUE(pump([&] { return static_cast<DiscoverInfo*>(discoveries->find(OFFICE_SCAN))->addLinks; }));
}

TEST_F(DiscoverInfoWindowTest, SeveralDiscoveriesHaveNoScanRows) {
  DiscoverInfoWindow* w = open({OFFICE_SCAN, SERVER_SCAN});
  ASSERT_TRUE(w);
  std::vector<std::string> rows = rowsOf(w->getForm()->getViewGroup());
  EXPECT_EQ(std::find(rows.begin(), rows.end(), "Next Scan After"), rows.end());
  EXPECT_EQ(std::find(rows.begin(), rows.end(), "Progress"), rows.end());
  EXPECT_EQ(text(w->getWindow()->getText()), "Office scan, Server scan - 2 Discover Infos");
}

TEST_F(DiscoverInfoWindowTest, TheDefaultsLeaveACopyAlone) {
  Config* config = session->getConfig();
  ASSERT_TRUE(config);
  Ptr<DiscoverInfo> fresh(static_cast<DiscoverInfo*>(discoveries->create()));
  config->discoverInterval = 600;
  EXPECT_TRUE(applyDiscoveryDefaults(fresh, config));
  EXPECT_EQ(fresh->interval, 600u);
  // A copy of a discovery that scans hourly in reliable mode keeps its values.
  Ptr<DiscoverInfo> copy(static_cast<DiscoverInfo*>(discoveries->create()));
  copy->mode = 1;
  copy->interval = 3600;
  EXPECT_FALSE(applyDiscoveryDefaults(copy, config));
  EXPECT_EQ(copy->interval, 3600u);
  EXPECT_EQ(copy->mode, 1u);
  EXPECT_FALSE(applyDiscoveryDefaults(fresh, nullptr));
}

}  // namespace
