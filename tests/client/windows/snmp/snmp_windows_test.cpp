// The SNMP windows over the test server's demo seed on the test's display: a version 3
// profile's user, security level, methods and passwords round-trip through the server;
// every version value round-trips; the user name stays the community when the version goes
// back to "2c"; a version the client does not know is shown with its number and kept; the
// read-only windows of the SNMP rows and of a MIB node with their rows and texts.
#include "tests/client/panes/pane_peer_fixture.h"
#include "tests/client/windows/window_peer_fixture.h"
#include "tests/client/windows/view_rows.h"
#include "client/windows/snmp/mib_node_window.h"
#include "client/windows/snmp/snmp_profile_window.h"
#include "client/windows/snmp/snmp_row_windows.h"
#include "client/windows/snmp/snmp_windows.h"
#include "gui/checkbox.h"
#include "gui/choiceviews.h"
#include "gui/form.h"
#include "gui/tabbedpane.h"
#include "gui/textviews.h"
#include "model/snmp/snmp_types.h"
#include "model/types/mib.h"
#include "model/types/snmp_profile.h"

using namespace panetest;

namespace {

// Opens SNMP profiles, rows of the SNMP tables and MIB nodes in their property windows and
// compares captions, texts and stored values with what the server holds. A profile's form is
// nested: the version picks the case of one section, and in version 3 the security level picks the
// case of a second section inside it. A view therefore has to be looked up again in the current
// group after each choice that switches a section. Edits travel from the window through Ok to the
// server and back into the mirror, and a window opened next shows them only once the mirror has
// them. The read-only windows are checked for their rows, their texts and the absence of editing
// buttons.
const uint32_t PROFILES = 58;
const uint32_t SECURE_V3 = 1103, PUBLIC_V2C = 1100;

class SnmpWindowsTest : public windowtest::WindowPeerTest {
protected:
  void SetUp() override {
    WindowPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    registerSnmpWindows();
    profiles = session->mirrorOf<SnmpProfile>();
    ASSERT_TRUE(profiles && pump([&] { return profiles->isSynced(); }));
  }
  SnmpProfileWindow* profile(uint32_t id) { return open<SnmpProfileWindow>(profiles, {id}); }
  // A section that does not exist is passed on as a null group, so callers need not test for it.
  std::vector<std::string> sectionRows(FormSection* s) { return viewrows::rowsOf(s ? s->getCurrentGroup() : nullptr); }
  int32_t key(FormSection* s) {
    // Not -1, because version 0xFFFFFFFF read as an int32_t is -1 and could not be told from a
    // missing section.
    int32_t k = -99;
    if (s) s->currentKey(&k);
    return k;
  }
  // Clicks the radio button of the choice.
  void choose(RadioView* view, uint32_t id) {
    for (const RadioView::Button& b : view->getButtons())
      if (b.id == id) {
        IWindow* w = b.button->getWindow();
        clickAt(w, Point(6, w->getClientRect().height() / 2));
        // The click takes effect only while messages are handled, so the choice is awaited before
        // anything that depends on it is read.
        ASSERT_TRUE(pump([&] { return view->currentId() == id; }, 5000)) << "radio " << id;
        // Gives the form time to follow the choice, since callers look at the new section's rows
        // straight away.
        settle(100);
        return;
      }
    // Reached only when no button had the id, because the loop returns after its click.
    ADD_FAILURE() << "no radio button " << id;
  }
  // Gives null when the current case has no such row or the row is no edit box. Callers use the
  // result directly, so the caption must belong to the case now shown.
  EditView* edit(FormSection* s, const char* caption) {
    return dynamic_cast<EditView*>(viewrows::viewNamed(s ? s->getCurrentGroup() : nullptr, caption));
  }
  // Searches only the form's main group, not the sections in it; nth picks among rows with the
  // same caption. A missing row comes back as a text that names it, so a failed comparison says
  // which row was absent.
  std::string info(ObjectWindow* w, const char* caption, int nth = 0) {
    InfoView* v = dynamic_cast<InfoView*>(viewrows::viewNamed(w->getForm()->getViewGroup(), caption, nth));
    return v ? text(v->shownText()) : "(no row " + std::string(caption) + ")";
  }

  AMirror* profiles = nullptr;
};

TEST_F(SnmpWindowsTest, AVersion3ProfileRoundTrips) {
  SnmpProfileWindow* w = profile(SECURE_V3);
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  // A section counts as one row here, whatever it holds; its own rows are read with sectionRows.
  EXPECT_EQ(viewrows::rowsOf(w->getForm()->getViewGroup()),
            (std::vector<std::string>{"Name", "Version", "(section)", "Tries", "Try Timeout"}));
  EXPECT_EQ(key(w->getVersionSection()), 3);
  EXPECT_EQ(sectionRows(w->getVersionSection()), (std::vector<std::string>{"Port", "User Name", "Security", "(section)"}));
  EXPECT_EQ(key(w->getSecuritySection()), 2);
  EXPECT_EQ(sectionRows(w->getSecuritySection()),
            (std::vector<std::string>{"Auth Method", "Auth Password", "Crypt Method", "Crypt Password"}));
  EXPECT_EQ(text(edit(w->getVersionSection(), "User Name")->getEdit()->getWindow()->getText()), "monitor");
  // A new user, authentication only, MD5: three fields.
  type(edit(w->getVersionSection(), "User Name"), "operator");
  RadioView* security = dynamic_cast<RadioView*>(viewrows::viewNamed(w->getVersionSection()->getCurrentGroup(), "Security"));
  ASSERT_TRUE(security);
  // Going from level 2 to level 1 must take the two Crypt rows away and leave the two Auth rows.
  choose(security, 1);
  ASSERT_EQ(key(w->getSecuritySection()), 1);
  EXPECT_EQ(sectionRows(w->getSecuritySection()), (std::vector<std::string>{"Auth Method", "Auth Password"}));
  // Fetched after the security level was changed, because the view belongs to the group that is
  // current now.
  RadioView* method = dynamic_cast<RadioView*>(viewrows::viewNamed(w->getSecuritySection()->getCurrentGroup(), "Auth Method"));
  ASSERT_TRUE(method);
  choose(method, 0);
  std::vector<Received> sent = okAndSent(w);
  ASSERT_EQ(sent.size(), 1u);
  // Four names for three changes: STD_ID tells which profile is meant. The unchanged password must
  // not be among them.
  EXPECT_EQ(fieldNames(sent[0]), (std::vector<std::string>{"0x08113c6b", "0x08113c6c", "0x20113c69", "STD_ID"}))
      << sent[0].body;
  // The user name is stored in the community field, which is why it can reappear as the community
  // further down.
  EXPECT_EQ(serverField(PROFILES, SECURE_V3, "community"), "operator");
  EXPECT_EQ(serverField(PROFILES, SECURE_V3, "v3Security"), "1");
  EXPECT_EQ(serverField(PROFILES, SECURE_V3, "v3AuthMethod"), "0");
  EXPECT_EQ(serverField(PROFILES, SECURE_V3, "v3AuthPassword"), "authpass1") << "not touched";
  // Read back: the next window shows what the server keeps.
  ASSERT_TRUE(pump([&] { return static_cast<SnmpProfile*>(profiles->find(SECURE_V3))->v3Security == 1; }));
  w = profile(SECURE_V3);
  ASSERT_TRUE(w);
  // A second reference, because hold still keeps the first window and w now points to another one.
  Ptr<ObjectWindow> again(w);
  EXPECT_EQ(key(w->getSecuritySection()), 1);
  EXPECT_EQ(text(edit(w->getVersionSection(), "User Name")->getEdit()->getWindow()->getText()), "operator");
  // Back to "2c": the user name shows as the community.
  choose(w->getVersionView(), 1);
  ASSERT_EQ(key(w->getVersionSection()), 1);
  EXPECT_EQ(sectionRows(w->getVersionSection()), (std::vector<std::string>{"Port", "Community"}));
  EXPECT_EQ(text(edit(w->getVersionSection(), "Community")->getEdit()->getWindow()->getText()), "operator");
  // Closed without Ok, so the switch to the other version is not sent.
  w->close();
}

TEST_F(SnmpWindowsTest, EveryVersionValueRoundTrips) {
  // The cases run on one profile, each starting from what the one before stored, so their order
  // matters: 4294967295, then 0, then 3, then 1. The rows are those the version section must show
  // once that version is chosen.
  struct Case {
    uint32_t version;
    const char* stored;
    std::vector<std::string> rows;
  } cases[] = {
      {0xFFFFFFFFu, "4294967295", {}},
      {0, "0", {"Port", "Community"}},
      {3, "3", {"Port", "User Name", "Security", "(section)"}},
      {1, "1", {"Port", "Community"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    SnmpProfileWindow* w = profile(PUBLIC_V2C);
    ASSERT_TRUE(w);
    Ptr<ObjectWindow> hold(w);
    // Choosing the version already set would change nothing, and Ok would have nothing to send. As
    // neighbouring cases differ, only the first one can come this way, depending on the seed.
    if (w->getVersionView()->currentId() == c.version) {
      expectOkSendsNothing(w);
    } else {
      choose(w->getVersionView(), c.version);
      EXPECT_EQ(sectionRows(w->getVersionSection()), c.rows);
      std::vector<Received> sent = okAndSent(w);
      ASSERT_EQ(sent.size(), 1u);
    }
    // The server gives the number as unsigned decimal text, so 0xFFFFFFFF must come back as
    // 4294967295 and not as -1.
    ASSERT_TRUE(pump([&] { return serverField(PROFILES, PUBLIC_V2C, "version") == c.stored; }))
        << serverField(PROFILES, PUBLIC_V2C, "version");
    // The next case opens its window from the mirror, so the mirror must have this version first.
    ASSERT_TRUE(pump([&] { return static_cast<SnmpProfile*>(profiles->find(PUBLIC_V2C))->version == c.version; }));
  }
}

TEST_F(SnmpWindowsTest, AVersionTheClientDoesNotKnowIsShownAndKept) {
  // Made on the server's side, since the window offers no such choice for a profile that does not
  // have it already.
  control("add 58 id=1190 name=future version=7 community=x");
  ASSERT_TRUE(pump([&] { return profiles->find(1190); }));
  SnmpProfileWindow* w = profile(1190);
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(w->getVersionView()->currentId(), 7u);
  bool shown = false;
  // The button must exist with id 7 and carry the bare number as its text; if there is none, shown
  // stays false.
  for (const RadioView::Button& b : w->getVersionView()->getButtons())
    if (b.id == 7) shown = text(b.button->getWindow()->getText()) == "7";
  EXPECT_TRUE(shown) << "the version's number among the choices";
  // No case is laid out for this version, so the section is empty and none of the profile's other
  // fields is guessed at.
  EXPECT_TRUE(sectionRows(w->getVersionSection()).empty());
  // Opening and confirming must leave the unknown version as it is; falling back to a known one
  // would show up here as a sent change.
  expectOkSendsNothing(w);
  EXPECT_EQ(serverField(PROFILES, 1190, "version"), "7");
}

TEST_F(SnmpWindowsTest, TheRowsOfTheSnmpTablesReadOnly) {
  // One object of each table, with the rows its window must show in this order. Lists 38 and 44
  // have the same rows, while 43 is the one without Updated Before.
  struct Case {
    uint32_t list;
    uint32_t id;
    std::vector<std::string> rows;
  } cases[] = {
      {38, 7480, {"Updated Before", "MAC", "Interface", "Signal Strength", "Bytes tx", "Packets tx", "Rate tx"}},
      {44, 7510, {"Updated Before", "MAC", "Interface", "Signal Strength", "Bytes tx", "Packets tx", "Rate tx"}},
      {37, 7470, {"Updated Before", "Interface", "Rate tx", "Signal Strength", "SSID", "BSSID", "Frequency"}},
      {43, 7500, {"Interface", "Name", "SSID", "Frequency"}},
      {35, 7450, {"Updated Before", "Index", "Type", "Description", "Allocation Units", "Size", "Used",
                  "Allocation Failures"}},
      {39, 7490, {"Updated Before", "Target Address", "Destination", "Interface", "Bytes tx", "Packets tx"}},
      {29, 7420, {"Updated Before", "Destination", "Next Hop", "Interface", "Type", "Proto", "Age", "Metric 1",
                  "Metric 2", "Metric 3", "Metric 4", "Metric 5", "Info"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Taken by list number, because the table mixes types; each mirror is awaited before its
    // object is opened.
    AMirror* mirror = session->getTypeMirror(c.list);
    ASSERT_TRUE(mirror && pump([&] { return mirror->isSynced(); }));
    ObjectWindow* w = open<ObjectWindow>(mirror, {c.id});
    ASSERT_TRUE(w);
    Ptr<ObjectWindow> hold(w);
    EXPECT_EQ(viewrows::rowsOf(w->getForm()->getViewGroup()), c.rows);
    // None of the three buttons may be there, since each would act on a row that the window only
    // displays.
    EXPECT_FALSE(w->getButtons()->findItem(ObjectWindow::BUTTON_COPY));
    EXPECT_FALSE(w->getButtons()->findItem(ObjectWindow::BUTTON_NOTES));
    EXPECT_FALSE(w->getButtons()->findItem(ObjectWindow::BUTTON_REMOVE));
    w->close();
  }
  // Texts: a pair, the interface by name, the queue's "all" interfaces.
  AMirror* registrations = session->getTypeMirror(38);
  // List 38 was synced in the loop above, so no wait is needed; the same holds for list 39 below.
  ObjectWindow* w = open<ObjectWindow>(registrations, {7480});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(info(w, "Interface"), "wlan1");
  // Only this part of the text is compared, so what stands around the two numbers may vary.
  EXPECT_NE(info(w, "Packets tx").find("10 rx:20"), std::string::npos) << info(w, "Packets tx");
  w->close();
  w = open<ObjectWindow>(session->getTypeMirror(39), {7490});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> queue(w);
  EXPECT_EQ(info(w, "Interface"), "all");
  w->close();
  // The interface: three pages.
  AMirror* interfaces = session->getTypeMirror(27);
  // List 27 is not among the cases above, so its mirror has to be awaited here.
  ASSERT_TRUE(pump([&] { return interfaces->isSynced(); }));
  w = open<ObjectWindow>(interfaces, {7400});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> iface(w);
  TabbedPane* tabs = w->getForm()->getTabbedPane();
  ASSERT_TRUE(tabs);
  // Stops the test if the count differs, because the title of page 1 is read next.
  ASSERT_EQ(tabs->getTabCount(), 3);
  EXPECT_EQ(text(tabs->getTitle(1)), "Stats");
  EXPECT_EQ(info(w, "Type"), "ethernet-csmacd");
  EXPECT_EQ(info(w, "Admin Status"), "up");
  w->close();
}

TEST_F(SnmpWindowsTest, AMibNodeReadOnly) {
  AMirror* nodes = session->mirrorOf<MibNode>();
  ASSERT_TRUE(nodes && pump([&] { return nodes->isSynced(); }));
  // The Modules row shows modules by name, and these come from a second list that must be in as
  // well.
  ASSERT_TRUE(session->mirrorOf<MibModule>() && pump([&] { return session->mirrorOf<MibModule>()->isSynced(); }));
  MibNodeWindow* w = open<MibNodeWindow>(nodes, {1976});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> hold(w);
  EXPECT_EQ(viewrows::rowsOf(w->getForm()->getViewGroup()),
            (std::vector<std::string>{"Name", "Parent", "Number", "Modules", "Type", "Access", "Status", "Description",
                                      "Hint", "Unit", "Default Value", "Indexes", "Augments", "Varbinds", "Ranges",
                                      "Enums"}));
  EXPECT_EQ(info(w, "Parent"), "ifEntry");
  EXPECT_EQ(info(w, "Number"), "7");
  EXPECT_EQ(info(w, "Modules"), "IF-MIB");
  EXPECT_EQ(info(w, "Access"), "read write");
  EXPECT_EQ(info(w, "Augments"), "ifEntry");
  EXPECT_EQ(info(w, "Varbinds"), "ifIndex");
  // One value on each line, separated by the carriage return and line feed that a Windows edit box
  // needs.
  EXPECT_EQ(info(w, "Enums"), "up\r\ndown\r\ntesting");
  EXPECT_FALSE(w->getButtons()->findItem(ObjectWindow::BUTTON_COPY));
  w->close();
  w = open<MibNodeWindow>(nodes, {1975});
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> index(w);
  // The row stays and shows a single space, not an empty text, so a comparison with an empty
  // string would fail.
  EXPECT_EQ(info(w, "Augments"), " ") << "no augmented node: a blank";
  EXPECT_EQ(info(w, "Ranges"), "1-2147483647");
  // A node can belong to more than one module; the names are joined by a comma and a space.
  EXPECT_EQ(info(w, "Modules"), "SNMPv2-MIB, IF-MIB");
  w->close();
  // A node in a parent loop opens like any other.
  w = open<MibNodeWindow>(nodes, {1977});
  // The window has to name the direct parent and finish opening: following the parents up to a
  // root would never end for this node.
  ASSERT_TRUE(w);
  Ptr<ObjectWindow> loop(w);
  EXPECT_EQ(info(w, "Parent"), "loopB");
  expectOkSendsNothing(w);
}

}  // namespace
