// The link type's property window over the test server's demo seed on the test's display:
// its views and buttons, Ok without a change sending nothing, one change sending that field
// alone, and a new link type refused while it has no name, then added with what was set.
#include "tests/client/windows/window_peer_fixture.h"
#include "client/windows/link_type_window.h"
#include "gui/choiceviews.h"
#include "gui/combobox.h"
#include "gui/form.h"
#include "model/types/netmap.h"

using namespace windowtest;

namespace {

const uint32_t LINK_TYPE_LIST = 34;
const uint32_t ETHERNET = 1700;

// Waits for the synced link types before each test and reads the form's views by their position,
// so a changed order of views breaks the indexes used below.
class LinkTypeWindowTest : public WindowPeerTest {
protected:
  AMirror* types = nullptr;

  void SetUp() override {
    WindowPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    types = session->mirrorOf<LinkType>();
    ASSERT_TRUE(types);
    ASSERT_TRUE(pump([&] { return types->isSynced(); }));
  }
  // "Name", "Style", "Thickness", "Snmp Type", "Speed".
  static View* view(ObjectWindow* w, uint32_t i) { return w->getForm()->getViewGroup()->getViews()[i]; }
  // Gives null when the view at that index is not an edit view, as for a choice.
  static EditView* edit(ObjectWindow* w, uint32_t i) { return dynamic_cast<EditView*>(view(w, i)); }
  // Reads a choice's text from its combo box and takes every other view for an edit view, so the
  // index must be that of one of these two kinds.
  static std::string shown(ObjectWindow* w, uint32_t i) {
    if (ChoiceView* c = dynamic_cast<ChoiceView*>(view(w, i))) return text(c->getCombo()->getText());
    return text(edit(w, i)->getEdit()->getWindow()->getText());
  }
};

TEST_F(LinkTypeWindowTest, ViewsButtonsAndOneChange) {
  LinkTypeWindow* w = open<LinkTypeWindow>(types, {ETHERNET});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(text(w->getWindow()->getText()), "Ethernet - Link Type");
  EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_NOTES));
  EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_COPY));
  EXPECT_TRUE(w->getButtons()->findItem(ObjectWindow::BUTTON_REMOVE));
  ASSERT_EQ(w->getForm()->getViewGroup()->getViews().size(), 5u);
  EXPECT_EQ(shown(w, 0), "Ethernet");
  EXPECT_EQ(shown(w, 1), "solid");
  EXPECT_EQ(shown(w, 2), "2");
  EXPECT_EQ(shown(w, 3), "ethernet-csmacd");
  // The interface types after "any".
  ChoiceView* snmpType = dynamic_cast<ChoiceView*>(view(w, 3));
  // The 40 rows count "any" as well, which comes first with the id 0xFFFFFFFF, leaving 39
  // interface types.
  EXPECT_EQ(snmpType->getCombo()->rowIds().size(), 40u);
  EXPECT_EQ(snmpType->getCombo()->rowIds()[0], 0xFFFFFFFFu);

  std::vector<Received> sent = okAndSent(w);
  // The message is evaluated only when the check fails, and then there is a first element to
  // print.
  EXPECT_TRUE(sent.empty()) << sent.front().body;

  w = open<LinkTypeWindow>(types, {ETHERNET});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold2(w);
  type(edit(w, 2), "4");
  // The last argument is the key of the thickness, the one field that may be in the change.
  EXPECT_TRUE(oneFieldSet(okAndSent(w), LINK_TYPE_LIST, ETHERNET, "1059d9"));
  EXPECT_TRUE(pump([&] { return serverField(LINK_TYPE_LIST, ETHERNET, "thickness") == "4"; }));
}

TEST_F(LinkTypeWindowTest, ANewTypeIsRefusedWithoutAName) {
  // An empty list of ids opens the window for a link type that does not exist yet.
  LinkTypeWindow* w = open<LinkTypeWindow>(types, {});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(text(w->getWindow()->getText()), "New Link Type");
  type(edit(w, 0), "");
  ASSERT_TRUE(pump([&] { return !w->getStatusText().empty(); }, 5000));
  EXPECT_FALSE(w->getButtons()->findItem(ObjectWindow::BUTTON_OK)->enabled);
  uint32_t count = types->size();
  // This mark is used again after the accepted Ok, so the single message found there also covers
  // the time of the refused one.
  size_t from = received().size();
  w->ok();
  // Waits for the server's answer, so that a message sent by the refused Ok would already be among
  // those received.
  ASSERT_TRUE(roundTrip());
  EXPECT_FALSE(w->isClosed());
  EXPECT_TRUE(changesFrom(from).empty()) << changesFrom(from).front().body;
  EXPECT_EQ(types->size(), count);

  type(edit(w, 0), "Fibre");
  ASSERT_TRUE(pump([&] { return w->getStatusText().empty(); }, 5000));
  press(w, ObjectWindow::BUTTON_OK);
  ASSERT_TRUE(closedAfter(w));
  // The list grows only when the server's answer to the add comes back, so the new size is waited
  // for.
  ASSERT_TRUE(pump([&] { return types->size() == count + 1; }));
  std::vector<Received> sent = changesFrom(from);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, cmd(nv::CMD_ADDOBJ));
  EXPECT_TRUE(sent[0].has("STD_NAME", "\"Fibre\"")) << sent[0].body;
}

}  // namespace
