// The network's property window over the test server's demo seed on the test's display:
// its views and buttons, Ok without a change sending nothing, a network saved without a
// name (an existing one emptied, and a new one added without one).
#include "tests/client/windows/window_peer_fixture.h"
#include "client/windows/network_window.h"
#include "gui/form.h"
#include "model/types/device.h"

using namespace windowtest;

namespace {

const uint32_t NETWORK_LIST = 16;
const uint32_t OFFICE_LAN = 1400;

class NetworkWindowTest : public WindowPeerTest {
protected:
  AMirror* networks = nullptr;

  void SetUp() override {
    WindowPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    networks = session->mirrorOf<Network>();
    ASSERT_TRUE(networks);
    ASSERT_TRUE(pump([&] { return networks->isSynced(); }));
  }
  static EditView* name(ObjectWindow* w) {
    return dynamic_cast<EditView*>(w->getForm()->getViewGroup()->getViews()[0].get());
  }
};

TEST_F(NetworkWindowTest, OkWithoutAChangeSendsNothingAndANameMayGo) {
  NetworkWindow* w = open<NetworkWindow>(networks, {OFFICE_LAN});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(text(w->getWindow()->getText()), "Office LAN - Network");
  EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_NOTES));
  EXPECT_FALSE(w->getButtons()->findItem(ObjectWindow::BUTTON_COPY));
  EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_REMOVE));
  EXPECT_EQ(w->getForm()->getViewGroup()->getViews().size(), 2u);
  std::string subnets = serverField(NETWORK_LIST, OFFICE_LAN, "subnets");
  std::vector<Received> sent = okAndSent(w);
  EXPECT_TRUE(sent.empty()) << sent.front().body;

  w = open<NetworkWindow>(networks, {OFFICE_LAN});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold2(w);
  type(name(w), "");
  w->validate();  // what the window's timer does: an empty name is no error here
  EXPECT_TRUE(w->getStatusText().empty()) << text(w->getStatusText());
  sent = okAndSent(w);
  EXPECT_TRUE(oneFieldSet(sent, NETWORK_LIST, OFFICE_LAN, "STD_NAME"));
  EXPECT_TRUE(!sent.empty() && sent[0].has("STD_NAME", "\"\"")) << (sent.empty() ? "" : sent[0].body);
  EXPECT_TRUE(pump([&] { return networks->find(OFFICE_LAN)->name.empty(); }));
  EXPECT_EQ(serverField(NETWORK_LIST, OFFICE_LAN, "subnets"), subnets) << "the subnets went along";
}

TEST_F(NetworkWindowTest, ANewNetworkWithoutAName) {
  NetworkWindow* w = open<NetworkWindow>(networks, {});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(text(w->getWindow()->getText()), "New Network");
  type(name(w), "");
  uint32_t count = networks->size();
  std::vector<Received> sent = okAndSent(w);
  ASSERT_TRUE(pump([&] { return networks->size() == count + 1; }));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, cmd(nv::CMD_ADDOBJ));
  EXPECT_EQ(sent[0].to, "103, 16");
}

}  // namespace
