// The "Attention" window on the test display: hidden until shown, its table of time and
// text (the time in the server's zone), events that raise the window without activating
// it, and, while the main window is minimised, the balloon at the tray icon instead. One
// screenshot is kept as build/.../tests/client/notification_popup.png. Over a session of the
// test server (demo seed), a right click on the row of an event of a known device offers
// that device's menu, and "Device Settings" opens the device's settings.
#include "tests/client/system/system_test_util.h"  // first: Winsock's headers before the C library's
#include "client/panes/table_view.h"
#include "client/system/notification_popup.h"
#include "client/system/tray_icon.h"
#include "gui/gdi.h"
#include "gui/mainwindow.h"
#include "gui/table.h"
#include "gui/toplevel.h"
#include "gui/menu.h"
#include "model/collection.h"
#include "tests/client/menu_picker.h"
#include "tests/client/system/recording_tray.h"
#include "tests/gui/layout_test_util.h"
#include "tests/gui/toolkit_fixture.h"
#include "tests/model/session_standin.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace notification_popup_test {

namespace {

using systemtest::RecordingTray;
using toolkit::pumpUntil;

std::string str(const string& s) { return std::string(s.c_str(), s.length()); }

// Whether `upper` lies above `lower` in the z-order of top-level windows.
bool above(HWND upper, HWND lower) {
  for (HWND h = GetWindow(lower, GW_HWNDPREV); h; h = GetWindow(h, GW_HWNDPREV))
    if (h == upper) return true;
  return false;
}

class NotificationPopupTest : public ::testing::Test {
protected:
  void SetUp() override {
    config->offset = 3600;  // the server's zone is an hour ahead of UTC
    config->now = 1700000000;
    session.config = config.get();
    popup = new NotificationPopup(&session);
    ASSERT_NE(popup->getWindow(), nullptr);
  }
  void TearDown() override {
    setTrayIcon(nullptr);
    setMainWindow(nullptr);
    if (popup && popup->getWindow()) popup->getWindow()->destroy();
    popup = nullptr;
    for (Ptr<toolkit::Top>& t : tops)
      if (t->getWindow()) t->getWindow()->destroy();
    tops.clear();
    pumpMessages(20);
  }
  IWindow* openTop(const char* title, int x) {
    Ptr<toolkit::Top> t = toolkit::Top::open(title, Rect(Point(x, 80), Size(300, 200)));
    tops.push_back(t);
    return t ? t->getWindow() : nullptr;
  }
  void showPopup() {
    HWND h = popup->getWindow()->getHandle();
    SetWindowPos(h, HWND_TOP, 100, 100, 640, 420, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    popup->getWindow()->layout();
    pumpMessages(30);
  }
  // Counted: the date convertor keeps a reference to it.
  Ptr<ConfigStandIn> config{new ConfigStandIn};
  SessionStandIn session;
  Ptr<NotificationPopup> popup;
  std::vector<Ptr<toolkit::Top>> tops;
};

TEST_F(NotificationPopupTest, HiddenWindowWithATableOfTimeAndEvent) {
  EXPECT_FALSE(IsWindowVisible(popup->getWindow()->getHandle())) << "a window manager shows it";
  EXPECT_EQ(str(popup->getWindow()->getText()), "Attention");
  Table* table = popup->getTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->getSource(), popup->getEvents());
  TableHeader* header = table->rows->header.get();
  ASSERT_EQ(header->count(), 3u) << "the row-number column and two of the popup's";
  EXPECT_EQ(str(header->column(1)->title), "Time");
  EXPECT_EQ(header->column(1)->width, 110);
  EXPECT_EQ(str(header->column(2)->title), "Event");
  EXPECT_EQ(header->column(2)->width, 450);
  Size preferred = table->getPreferredSize(-1, -1);
  EXPECT_GE(preferred.width, 600);
  EXPECT_GE(preferred.height, 20 * 15);

  // The time column shows the server's local time.
  popup->addEvent(1699990000, "router1 is down", 0xff, 12);
  NotificationEvent* e = static_cast<NotificationEvent*>(popup->getEvents()->find(1));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(str(header->column(1)->cell->text(e)), "20:26:40") << "19:26:40 UTC, an hour ahead, on the server's day";
  EXPECT_EQ(str(header->column(2)->cell->text(e)), "router1 is down");
  EXPECT_EQ(e->deviceId, 12u);
  EXPECT_EQ(e->colour, 0xffu);
}

TEST_F(NotificationPopupTest, EventRaisesTheWindowWithoutActivatingIt) {
  showPopup();
  IWindow* other = openTop("in front", 200);
  ASSERT_NE(other, nullptr);
  pumpMessages(30);
  HWND popupHandle = popup->getWindow()->getHandle();
  ASSERT_TRUE(above(other->getHandle(), popupHandle));
  HWND active = GetActiveWindow();
  for (int i = 0; i < 30; ++i) popup->addEvent(1700000000 + i, string(("event " + std::to_string(i)).c_str()), 0, 1);
  pumpMessages(30);
  EXPECT_TRUE(above(popupHandle, other->getHandle())) << "the popup came to the top";
  EXPECT_EQ(GetActiveWindow(), active) << "without taking the activation";
  EXPECT_EQ(popup->getEvents()->size(), 30u);
  // The table scrolled to the last row: it is the one drawn at the table's bottom.
  HWND tableHandle = popup->getTable()->getWindow()->getHandle();
  RECT client;
  GetClientRect(tableHandle, &client);
  uint32_t last = 0;
  pumpUntil(
      [&] {
        UpdateWindow(tableHandle);
        // The lowest row on screen.
        last = 0xFFFFFFFFu;
        for (int y = client.bottom - 1; y > 0 && last == 0xFFFFFFFFu; y -= 3) {
          Point p(20, y);
          last = popup->getTable()->idAt(&p, false);
        }
        return last == 30u;
      },
      5000);
  EXPECT_EQ(last, 30u) << "table height " << client.bottom;

  Screenshot shot;
  ASSERT_TRUE(layouttest::screenshot("notification_popup", shot));
  Rect r = popup->getWindow()->getRect();
  EXPECT_GT(shot.darkPixels(r.left, r.top, r.right, r.bottom, 100), 500) << "rows are drawn";
}

TEST_F(NotificationPopupTest, MinimisedMainWindowGetsTheBalloon) {
  showPopup();
  IWindow* main = openTop("main", 300);
  ASSERT_NE(main, nullptr);
  setMainWindow(main);
  Ptr<Icon> icon = new Icon(LoadIconW(nullptr, (LPCWSTR)IDI_APPLICATION), false);
  Ptr<RecordingTray> tray = new RecordingTray(main, icon);
  setTrayIcon(tray.get());
  IWindow* other = openTop("in front", 200);
  ShowWindow(main->getHandle(), SW_MINIMIZE);
  ASSERT_TRUE(pumpUntil([&] { return IsIconic(main->getHandle()) != FALSE; }, 3000));
  HWND popupHandle = popup->getWindow()->getHandle();
  bool wasAbove = above(popupHandle, other->getHandle());
  HWND foreground = GetForegroundWindow();

  popup->addEvent(1699990000, "link down", 0, 3);
  pumpMessages(30);
  EXPECT_EQ(popup->getEvents()->size(), 1u) << "a row is added";
  ASSERT_EQ(tray->balloons.size(), 1u);
  EXPECT_EQ(tray->balloons[0], "The Zelk wants to notify you|Nov/14/2023 20:26:40: link down");
  EXPECT_EQ(above(popupHandle, other->getHandle()), wasAbove) << "no window comes to the front";
  EXPECT_EQ(GetForegroundWindow(), foreground);
  EXPECT_TRUE(IsIconic(main->getHandle()));

  // Restored: the next event raises the window and shows no balloon.
  ShowWindow(main->getHandle(), SW_RESTORE);
  pumpUntil([&] { return !IsIconic(main->getHandle()); }, 3000);
  popup->addEvent(1699990001, "link up", 0, 3);
  EXPECT_EQ(tray->balloons.size(), 1u);
}

TEST_F(NotificationPopupTest, WithoutTrayIconTheMinimisedCaseOnlyAddsTheRow) {
  IWindow* main = openTop("main", 300);
  setMainWindow(main);
  ShowWindow(main->getHandle(), SW_MINIMIZE);
  pumpUntil([&] { return IsIconic(main->getHandle()) != FALSE; }, 3000);
  popup->addEvent(5, "x", 0, 0);
  EXPECT_EQ(popup->getEvents()->size(), 1u);
}

// The popup over the client's session: the rows name their event's device.
class NotificationPopupDeviceMenuTest : public systemtest::LiveSessionTest {
protected:
  void SetUp() override {
    ZELK_REQUIRE_TOOLS("xdotool");
    start({"--control-port", "0", "--seed-file", std::string(ZELK_SOURCE_DIR) + "/tests/peer/seeds/demo.seed"}, 2);
    if (HasFatalFailure()) return;
    calls().clear();
    TableViewOpeners::openObjectWindow = [](Session* s, IEnum* list, uint32_t id, IWindow* parent) {
      calls().push_back("settings " + std::to_string(id) + (list == s->getDeviceMirror() ? " of the devices" : "") +
                        (parent ? " from a window" : ""));
    };
    TableViewOpeners::showObjectOnMap = [](Session*, uint32_t id) { calls().push_back("map " + std::to_string(id)); };
    popup = new NotificationPopup(session.get());
    ASSERT_NE(popup->getWindow(), nullptr);
    HWND h = popup->getWindow()->getHandle();
    SetWindowPos(h, HWND_TOP, 120, 120, 640, 420, SWP_SHOWWINDOW);
    popup->getWindow()->layout();
    loop->idle(100);
  }
  void TearDown() override {
    TableViewOpeners::openObjectWindow = nullptr;
    TableViewOpeners::showObjectOnMap = nullptr;
    if (popup && popup->getWindow()) popup->getWindow()->destroy();
    popup = nullptr;
    LiveSessionTest::TearDown();
  }
  static std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
  }
  // The entries of the row menu built for the event, as the table's context menu asks.
  std::vector<std::string> menuOf(uint32_t event) {
    Ptr<IMenu> menu(newMenu());
    TableMenuEvent e(menu, popup->getEvents()->find(event), 1);
    popup->getTableView()->fillTableMenu(&e);
    std::vector<std::string> out;
    HMENU h = menu->getHandle();
    for (int i = 0; i < GetMenuItemCount(h); ++i) {
      WCHAR caption[64] = {0};
      GetMenuStringW(h, i, caption, 63, MF_BYPOSITION);
      std::string narrow;
      for (const WCHAR* c = caption; *c; ++c) narrow += (char)*c;
      out.push_back(narrow);
    }
    return out;
  }
  Ptr<NotificationPopup> popup;
};

TEST_F(NotificationPopupDeviceMenuTest, TheRowOfAKnownDeviceOffersItsMenu) {
  ASSERT_TRUE(loop->run([&] { return session->getDeviceMirror()->find(2009) != nullptr; }, 10000));
  popup->addEvent(1700000000, "server-01 is down", 0, 2009);
  popup->addEvent(1700000001, "a notification of no device", 0, 0xFFFFFFFFu);
  popup->addEvent(1700000002, "a device the server no longer has", 0, 987654);
  struct Case {
    uint32_t event;
    std::vector<std::string> entries;
  } cases[] = {
      {1, {"Device Settings", "Show On Map", "Tools"}},
      {2, {}},
      {3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    EXPECT_EQ(menuOf(c.event), c.entries);
  }
  EXPECT_TRUE(calls().empty());

  // The operator right-clicks the first row and chooses "Device Settings".
  Table* table = popup->getTable();
  table->rows->rebuildIfPending();
  TableRow* row = table->rows->rowOf(1);
  ASSERT_TRUE(row);
  Rect r = table->rowRect(row);
  Point at = table->getWindow()->clientToScreen(Point(r.left + 60, (r.top + r.bottom) / 2));
  SetForegroundWindow(popup->getWindow()->getHandle());
  loop->idle(100);
  clienttest::MenuPicker pick({"Device Settings"});
  std::system(("xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " sleep 0.2 click 3").c_str());
  ASSERT_TRUE(loop->run([&] { return pick.done() && !calls().empty(); }, 15000))
      << "last menu seen: " << ::testing::PrintToString(pick.lastSeen());
  EXPECT_EQ(calls(), (std::vector<std::string>{"settings 2009 of the devices from a window"}));
}

}  // namespace

}  // namespace notification_popup_test
