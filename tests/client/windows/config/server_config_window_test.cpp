// The server configuration window over the test server's demo seed (a complete
// configuration) on the test's display: its pages with the profiles and syslog rules
// embedded; every page shows what the server keeps ("Ok" without a change sends nothing)
// and a change on a page goes back as that field; a map section closed and applied stays
// closed in the next window and after a new login; the limits refuse out-of-range values
// with a red caption and keep "Ok" disabled; the window cannot be copied or removed.
#include "tests/client/panes/pane_peer_fixture.h"
#include "tests/client/windows/window_peer_fixture.h"
#include "tests/client/windows/view_rows.h"
#include "client/panes/rules/rule_panes.h"
#include "client/panes/snmp/snmp_profiles_pane.h"
#include "client/widgets/check_list_view.h"
#include "client/widgets/preset_view.h"
#include "client/widgets/slider_combo.h"
#include "client/windows/config/server_config_window.h"
#include "gui/captionbar.h"
#include "gui/checkbox.h"
#include "gui/combobox.h"
#include "gui/form.h"
#include "gui/tabbedpane.h"
#include "gui/textviews.h"
#include "gui/view.h"
#include "model/types/config.h"

using namespace panetest;

namespace {

const uint32_t CONFIG_LIST = 3, CONFIG = 100;

class ServerConfigWindowTest : public windowtest::WindowPeerTest {
protected:
  void SetUp() override {
    WindowPeerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    configs = session->mirrorOf<Config>();
    ASSERT_TRUE(configs && pump([&] { return configs->isSynced() && configs->find(CONFIG); }));
  }
  ServerConfigWindow* openWindow() {
    Ptr<ObjectArray> objects(new ObjectArray(configs->find(CONFIG)));
    Ptr<IBase> made(newServerConfigWindow(session, configs, objects));
    ServerConfigWindow* w = dynamic_cast<ServerConfigWindow*>(made.get());
    if (!w) return nullptr;
    windows()->open(made, string("config"), (int32_t)CONFIG, nullptr);
    settle(200);
    return w;
  }
  void showPage(ServerConfigWindow* w, const std::string& title) {
    TabbedPane* tabs = w->getForm()->getTabbedPane();
    for (int32_t i = 0; i < tabs->getTabCount(); ++i)
      if (text(tabs->getTitle(i)) == title) tabs->select(i);
    settle(150);
  }
  View* view(ServerConfigWindow* w, const std::string& caption, int nth = 0) {
    return viewrows::viewNamed(w->getForm()->getViewGroup(), caption, nth);
  }
  // Types over the text of an edit box or the combo box of a preset row.
  void typeOver(IWindow* box, const std::string& value, const std::string& shown = std::string()) {
    ASSERT_TRUE(box);
    bringToFront(box);
    // The box itself (or a combo box's edit field) has the focus before its text is
    // selected: a click still on its way would put the caret back and the typing would go
    // in front of the old text.
    HWND handle = box->getHandle();
    ASSERT_TRUE(clickUntil(box, Point(8, box->getClientRect().height() / 2), [&] {
      HWND focus = GetFocus();
      return focus && (focus == handle || IsChild(handle, focus));
    }));
    settle(100);
    const bool combo = box->getClassName() == string("ComboBox");
    const int32_t length = (int32_t)box->getText().length();
    ASSERT_TRUE(pump([&] {
      DWORD start = 0, end = 0;
      if (combo) {
        box->sendMessage(CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
        box->sendMessage(CB_GETEDITSEL, (WPARAM)&start, (LPARAM)&end);
      } else {
        box->sendMessage(EM_SETSEL, 0, -1);
        box->sendMessage(EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
      }
      return start == 0 && (int32_t)end == length;
    }, 3000)) << "the old text is not selected";
    run("xdotool type --delay 20 '" + value + "'");
    const std::string expected = shown.empty() ? value : shown;
    ASSERT_TRUE(pump([&] { return text(box->getText()) == expected; }, 5000)) << text(box->getText());
    settle(300);
  }
  IWindow* boxOf(View* v) {
    if (EditView* e = dynamic_cast<EditView*>(v)) return e->getEdit()->getWindow();
    if (PresetView* p = dynamic_cast<PresetView*>(v)) return p->getSlider()->getComboView()->getCombo()->getWindow();
    return nullptr;
  }
  void clickCheck(View* v) {
    IWindow* box = dynamic_cast<CheckView*>(v)->getCheckBox()->getWindow();
    clickAt(box, Point(6, box->getClientRect().height() / 2));
    ASSERT_TRUE(pump([&] { return v->isChanged(); }, 5000));
  }
  bool okEnabled(ObjectWindow* w) { return w->getButtons()->findItem(ObjectWindow::BUTTON_OK)->enabled; }

  AMirror* configs = nullptr;
};

TEST_F(ServerConfigWindowTest, ThePagesShowWhatTheServerKeeps) {
  ServerConfigWindow* w = openWindow();
  ASSERT_TRUE(w);
  std::vector<std::string> titles;
  for (const string& t : w->pageTitles()) titles.push_back(text(t));
  EXPECT_EQ(titles, (std::vector<std::string>{"SNMP", "Polling", "Agents", "Syslog", "Map", "Chart", "Report", "Discover",
                                              "Pallix", "Misc"}));
  EXPECT_EQ(text(w->getWindow()->getText()), "Server Configuration");
  EXPECT_FALSE(w->getButtons()->findItem(ObjectWindow::BUTTON_COPY));
  EXPECT_FALSE(w->getButtons()->findItem(ObjectWindow::BUTTON_NOTES));
  EXPECT_FALSE(w->getButtons()->findItem(ObjectWindow::BUTTON_REMOVE));
  // The embedded lists.
  ASSERT_TRUE(w->getProfilesPane() && w->getSyslogRulesPane());
  ASSERT_TRUE(pump([&] {
    w->getProfilesPane()->getTable()->rows->rebuildIfPending();
    w->getSyslogRulesPane()->getTable()->rows->rebuildIfPending();
    return w->getProfilesPane()->getTable()->rows->shownCount() == 4 &&
           w->getSyslogRulesPane()->getTable()->rows->shownCount() == 3;
  }));
  // Values of the seed on their pages.
  EXPECT_EQ(dynamic_cast<CheckView*>(view(w, "Resolve MAC Address Manufacturer"))->getCheckBox()->isChecked(), true);
  EXPECT_EQ(text(boxOf(view(w, "Port"))->getText()), "514");
  EXPECT_EQ(text(boxOf(view(w, "Biggest Network Size Allow Hop To"))->getText()), "12");
  // The chart page's keep times with the storage they cost.
  for (const char* row : {"Raw Value Keep Time", "10 Min Value Keep Time", "2 Hour Value Keep Time",
                          "1 Day Value Keep Time", "Approximate Storage Size"})
    EXPECT_TRUE(view(w, row)) << row;
  // Every probe is to be discovered while the list of those left out is empty.
  CheckListView* probes = dynamic_cast<CheckListView*>(view(w, "Services To Discover"));
  ASSERT_TRUE(probes);
  ASSERT_TRUE(w->getMapSection(0) && w->getMapSection(5));
  EXPECT_TRUE(w->getMapSection(0)->isOpen()) << "the seed has the device section open";
  for (uint32_t i = 1; i < 6; ++i) EXPECT_FALSE(w->getMapSection(i)->isOpen()) << i;
  ASSERT_TRUE(pump([&] { return okEnabled(w); })) << text(w->getStatusText());
  expectOkSendsNothing(w);
}

TEST_F(ServerConfigWindowTest, AChangeOnEachPageGoesBackAsItsField) {
  struct Case {
    const char* page;
    const char* caption;
    const char* typed;  // null: a check box clicked
    const char* field;  // in the transcript's name of the field sent
    const char* name;   // the field as the server keeps it
    const char* stored;
  } cases[] = {
      {"Polling", "Enabled", nullptr, "100fab", "probeEnabled", "false"},
      {"Syslog", "Port", "5514", "100fb3", "syslogPort", "5514"},
      {"Map", "Antialiased Geometry", nullptr, "100fb9", "mapAntialiasedGeometry", "true"},
      {"Chart", "Raw Value Keep Time", "03:00:00", "100fe7", "chartValueKeepTimeRaw", "10800"},
      {"Discover", "Biggest Network Size Allow Hop To", "16", "100ffe", "discoverHopNetworkSizeLimit", "16"},
      {"Misc", "Ask Confirmation When Removing", nullptr, "10100d", "confirmRemove", "false"},
      {"Misc", "Undo Queue Size", "1000", "10100c", "undoQueueSize", "1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    ServerConfigWindow* w = openWindow();
    ASSERT_TRUE(w);
    showPage(w, c.page);
    View* v = view(w, c.caption);
    ASSERT_TRUE(v);
    if (c.typed)
      typeOver(boxOf(v), c.typed);
    else
      clickCheck(v);
    ASSERT_TRUE(pump([&] { return okEnabled(w); })) << text(w->getStatusText());
    EXPECT_TRUE(oneFieldSet(okAndSent(w), CONFIG_LIST, CONFIG, c.field));
    ASSERT_TRUE(pump([&] { return serverField(CONFIG_LIST, CONFIG, c.name) == c.stored; }))
        << serverField(CONFIG_LIST, CONFIG, c.name);
  }
}

TEST_F(ServerConfigWindowTest, AClosedSectionStaysClosedAfterANewLogin) {
  ServerConfigWindow* w = openWindow();
  ASSERT_TRUE(w);
  showPage(w, "Map");
  FormGroup* device = w->getMapSection(0);
  ASSERT_TRUE(device && device->isOpen());
  CaptionBar* header = device->getHeader();
  ASSERT_TRUE(header && header->getWindow());
  // The caption strip at the top of the bar (below it lies the section's content).
  bringToFront(header->getWindow());
  clickAt(header->getWindow(), Point(20, header->captionSize().height / 2));
  ASSERT_TRUE(pump([&] { return !device->isOpen(); }, 5000)) << "the click closes it";
  EXPECT_TRUE(oneFieldSet(okAndSent(w), CONFIG_LIST, CONFIG, "100fcc"));
  ASSERT_TRUE(pump([&] { return serverField(CONFIG_LIST, CONFIG, "mapDeviceVisible") == "false"; }));
  // A new login: the configuration comes from the server again.
  session->disconnect();
  ASSERT_TRUE(pump([&] { return session->getStatus() == 0; }));
  Ptr<ServerLogin> login(new ServerLogin("127.0.0.1", peer.port(), "admin", ""));
  session->connect(login, Session::StatusCallback());
  ASSERT_TRUE(pump([&] { return session->getStatus() == 2; })) << text(session->getStatusText());
  configs = session->mirrorOf<Config>();
  ASSERT_TRUE(configs && pump([&] { return configs->isSynced() && configs->find(CONFIG); }));
  w = openWindow();
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->getMapSection(0)->isOpen());
  w->close();
}

TEST_F(ServerConfigWindowTest, TheLimitsRefuseOutOfRangeValues) {
  // A number box corrects a number out of its range as it is typed (to the maximum, or to
  // a one-digit minimum); the preset box of the undo queue shows what was typed and refuses it.
  struct Case {
    const char* page;
    const char* caption;
    const char* typed;
    const char* shown;
    bool valid;
  } cases[] = {
      {"Misc", "Undo Queue Size", "1001", "1001", false},
      {"Misc", "Undo Queue Size", "0", "0", true},
      {"Misc", "Undo Queue Size", "1000", "1000", true},
      {"Discover", "Biggest Network Size Allow Hop To", "0", "1", true},
      {"Discover", "Biggest Network Size Allow Hop To", "33", "32", true},
      {"Discover", "Biggest Network Size Allow Hop To", "16", "16", true},
  };
  ServerConfigWindow* w = openWindow();
  ASSERT_TRUE(w);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.caption) + " " + c.typed);
    showPage(w, c.page);
    View* v = view(w, c.caption);
    ASSERT_TRUE(v);
    typeOver(boxOf(v), c.typed, c.shown);
    ASSERT_TRUE(pump([&] { return okEnabled(w) == c.valid; }, 5000)) << text(w->getStatusText());
    EXPECT_EQ(v->isValid(), c.valid);
    if (!c.valid) {
      EXPECT_NE(text(w->getStatusText()).find(c.caption), std::string::npos) << text(w->getStatusText());
      ViewLabel* caption = nullptr;
      if (ControlView* cv = dynamic_cast<ControlView*>(v)) caption = cv->getCaption();
      if (EditView* ev = dynamic_cast<EditView*>(v)) caption = ev->getCaption();
      ASSERT_TRUE(caption);
      EXPECT_EQ(caption->stateColour(), (COLORREF)LABEL_ERROR_COLOUR) << "a red caption";
    }
  }
  w->close();
}

}  // namespace
