// The device discovery dialog under wine with real input against the test server (which
// plays a discovery on loopback and on its own networks): its start values come from the server configuration,
// command 32 carries the scan the operator typed and the server's devices arrive, a refused
// scan shows the server's reason in the dialog, and "Layout Map After Discovery Complete"
// goes with the discovery the server took (the map editor that keeps the dialog lays the
// map out when the scan ends: the editor's journeys).
#include "tests/client/windows/wizards/wizard_peer_fixture.h"
#include "base/ipv4text.h"
#include "client/windows/wizards/discover_dialog.h"
#include "gui/buttonbar.h"
#include "gui/optionalviews.h"
#include "model/types/config.h"
#include "model/types/discovery.h"

namespace discover_dialog_test {

using namespace wizardtest;

namespace {

uint32_t ip(const char* text) {
  uint32_t a = 0;
  EXPECT_TRUE(parseIpv4(text, a)) << text;
  return a;
}

class DiscoverDialogTest : public WizardPeerTest {
protected:
  Ptr<DiscoverDialog> dialog;

  void SetUp() override {
    WizardPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    control("set 3 100 localAddrs=127.0.5.1/24,127.0.6.1/24,10.1.0.1/16 discoverHops=4 discoverSimultaneous=9");
    ASSERT_TRUE(pump([&] {
      Config* c = session->getConfig();
      return c && c->localAddrs.size() == 6 && c->discoverHops == 4;
    }));
    AMirror* discoveries = session->mirrorOf<DiscoverInfo>();
    ASSERT_TRUE(discoveries);
    ASSERT_TRUE(pump([&] { return discoveries->isSynced(); }));
  }
  void TearDown() override {
    if (dialog && !dialog->isClosed()) dialog->cancel();
    dialog = nullptr;
    WizardPeerTest::TearDown();
  }
  void open(uint32_t map, bool newMap) {
    if (dialog && !dialog->isClosed()) dialog->cancel();
    dialog = openDiscoverDialog(session, top->getWindow(), map, newMap);
    ASSERT_TRUE(dialog && dialog->getWindow());
    settle(100);
  }
  MultiView* scanNetworks() {
    for (const Ptr<View>& v : dialog->getForm()->getViewGroup()->getViews())
      if (MultiView* m = dynamic_cast<MultiView*>(v.get()))
        if (text(m->getName()) == "Scan Networks") return m;
    return nullptr;
  }
  void typeScan(const std::string& range) {
    MultiView* scans = scanNetworks();
    ASSERT_TRUE(scans && scans->rowCount() >= 1);
    EditView* first = dynamic_cast<EditView*>(scans->getRow(0).view.get());
    ASSERT_TRUE(first && first->getEdit());
    typeInto(first->getEdit()->getWindow(), range);
  }
  void pressDiscover(const std::function<bool()>& done) {
    pressItem(dialog->getButtons(), DiscoverDialog::BUTTON_DISCOVER, done);
  }
  std::vector<Received> discoverCommands(size_t from) {
    std::vector<Received> out;
    for (const Received& r : sentFrom(from))
      if (r.cmd == "32" && r.to == "103, 11") out.push_back(r);
    return out;
  }
};

// A map seen before: one local subnet, the configured hops, no layout; a new map: up to
// five subnets, three hops, the layout after the discovery.
TEST_F(DiscoverDialogTest, StartValuesComeFromTheConfiguration) {
  struct Case {
    bool newMap;
    size_t ranges;
    uint32_t hops;
    bool layout;
  } cases[] = {{false, 2, 4, false}, {true, 6, 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newMap ? "new map" : "map seen before");
    open(BRANCH, c.newMap);
    DiscoverInfo* info = dialog->getInfo();
    ASSERT_EQ(c.ranges, info->scanNetworks.size());
    EXPECT_EQ(ip("127.0.5.0"), info->scanNetworks[0]);
    EXPECT_EQ(ip("127.0.5.255"), info->scanNetworks[1]);
    EXPECT_EQ(c.hops, info->hops);
    EXPECT_EQ(9u, info->maxSimultaneous);
    EXPECT_EQ(c.layout, dialog->layoutAfterDiscovery());
    EXPECT_EQ(BRANCH, info->getId());
    EXPECT_EQ(0xFFFFFFFFu, info->agentID);
    dialog->cancel();
  }
}

// The scan typed goes with command 32; the server's discovery adds its devices and places
// them on the map; the dialog closes.
TEST_F(DiscoverDialogTest, CommandCarriesTheTypedScan) {
  open(BRANCH, false);
  size_t devicesBefore = count(15), elementsBefore = count(74);
  typeScan("127.0.9.0/24");
  size_t from = received().size();
  pressDiscover([&] { return dialog->isRequestPending() || dialog->isClosed(); });
  ASSERT_TRUE(pump([&] { return dialog->isClosed(); }, 10000)) << text(dialog->getStatusText());
  std::vector<Received> sent = discoverCommands(from);
  ASSERT_EQ(1u, sent.size());
  EXPECT_TRUE(sent[0].has("STD_ID", std::to_string(BRANCH))) << sent[0].body;
  EXPECT_NE(std::string::npos, sent[0].body.find(std::to_string(ip("127.0.9.0")))) << sent[0].body;
  EXPECT_NE(std::string::npos, sent[0].body.find(std::to_string(ip("127.0.9.255")))) << sent[0].body;
  EXPECT_EQ(std::string::npos, sent[0].body.find(std::to_string(ip("127.0.5.0")))) << "the typed scan replaced it";
  EXPECT_EQ(devicesBefore + 3, count(15));
  EXPECT_EQ(elementsBefore + 3, count(74));
  EXPECT_FALSE(dialog->layoutAfterDiscovery()) << "a layout asked for";
}

// A scan the server refuses: its reason in the dialog's status line, the dialog stays, and
// nothing is added.
TEST_F(DiscoverDialogTest, ARefusedScanShowsTheServersReason) {
  open(BRANCH, false);
  size_t devicesBefore = count(15);
  typeScan("10.20.0.0/24");
  pressDiscover([&] { return dialog->isRequestPending() || !dialog->getStatusText().empty(); });
  ASSERT_TRUE(pump([&] { return !dialog->isRequestPending(); }, 10000));
  EXPECT_EQ("scan network 10.20.0.0-10.20.0.255 is outside 127.0.0.0/8 and the server's networks (10.1.0.0/24, "
            "10.2.0.0/24, 10.3.0.0/24, 192.168.100.0/28)",
            text(dialog->getStatusText()));
  EXPECT_FALSE(dialog->isClosed());
  EXPECT_EQ(devicesBefore, count(15));
  // Mended, the same dialog discovers.
  typeScan("127.0.10.0/24");
  pressDiscover([&] { return dialog->isRequestPending() || dialog->isClosed(); });
  ASSERT_TRUE(pump([&] { return dialog->isClosed(); }, 10000)) << text(dialog->getStatusText());
  EXPECT_EQ(devicesBefore + 3, count(15));
}

// With the layout flag, the discovery the server took carries it to the editor that keeps
// the dialog; before "Discover" nothing was sent.
TEST_F(DiscoverDialogTest, LayoutFlagGoesWithTheSentDiscovery) {
  // Only loopback subnets, so that every range a new map offers is one the server scans.
  control("set 3 100 localAddrs=127.0.5.1/24");
  ASSERT_TRUE(pump([&] { return session->getConfig()->localAddrs.size() == 2; }));
  open(BRANCH, true);
  ASSERT_TRUE(dialog->layoutAfterDiscovery());
  EXPECT_FALSE(dialog->wasSent());
  typeScan("127.0.11.0/24");
  pressDiscover([&] { return dialog->isRequestPending() || dialog->isClosed(); });
  ASSERT_TRUE(pump([&] { return dialog->isClosed(); }, 10000)) << text(dialog->getStatusText());
  EXPECT_TRUE(dialog->wasSent());
  EXPECT_TRUE(dialog->layoutAfterDiscovery());
}

}  // namespace

}  // namespace discover_dialog_test
