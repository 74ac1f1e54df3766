// The tray icon under Wine's notification area: the icon is added, changed, hidden and
// shown again under its id, raises a balloon and goes with its object. Whether the system
// holds an icon is probed with a modification of its own (it fails for an unknown icon).
#include "client/system/tray_icon.h"
#include "gui/gdi.h"
#include "tests/gui/toolkit_fixture.h"
#include <gtest/gtest.h>
#include <shellapi.h>
#include <string>

namespace {

using toolkit::pumpUntil;

// Whether the system knows the window's icon of that id.
bool iconExists(IWindow* window, uint32_t id) {
  NOTIFYICONDATAW data;
  memset(&data, 0, sizeof data);
  data.cbSize = sizeof data;
  data.hWnd = window->getHandle();
  data.uID = id;
  data.uFlags = NIF_TIP;
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

class TrayIconTest : public ::testing::Test {
protected:
  void SetUp() override {
    top = toolkit::Top::open("tray owner", Rect(Point(40, 40), Size(200, 100)));
    ASSERT_TRUE(top && top->getWindow());
    icon = new Icon(LoadIconW(nullptr, (LPCWSTR)IDI_APPLICATION), false);
  }
  void TearDown() override {
    if (top && top->getWindow()) top->getWindow()->destroy();
    top = nullptr;
    pumpMessages(20);
  }
  IWindow* window() { return top->getWindow(); }
  Ptr<toolkit::Top> top;
  Ptr<Icon> icon;
};

TEST_F(TrayIconTest, AddedChangedAndRemoved) {
  ASSERT_FALSE(iconExists(window(), 0));
  {
    Ptr<TrayIcon> tray = new TrayIcon(window(), icon, 0);
    EXPECT_TRUE(tray->isAdded());
    EXPECT_EQ(tray->getId(), 0u);
    EXPECT_TRUE(iconExists(window(), 0));
    EXPECT_FALSE(iconExists(window(), 1)) << "only the id given";
    EXPECT_TRUE(tray->setCallbackMessage(WM_APP + 7));
    EXPECT_TRUE(tray->setIcon(icon));
    EXPECT_TRUE(tray->setTooltip(string(std::string(200, 't').c_str())));
    EXPECT_TRUE(tray->setTooltip("The Zelk"));
    EXPECT_TRUE(tray->showBalloon("title", "text of the balloon"));
    EXPECT_TRUE(tray->showBalloon(string(std::string(100, 'T').c_str()), string(std::string(400, 'x').c_str())));
    pumpMessages(20);
  }
  EXPECT_FALSE(iconExists(window(), 0)) << "the destructor removes the icon";
}

TEST_F(TrayIconTest, HiddenAndShownAgainUnderTheSameId) {
  Ptr<TrayIcon> tray = new TrayIcon(window(), icon, 3);
  ASSERT_TRUE(tray->isAdded());
  EXPECT_TRUE(tray->setHidden(true));
  EXPECT_TRUE(iconExists(window(), 3)) << "a hidden icon is still the window's";
  EXPECT_TRUE(tray->setHidden(false));
  EXPECT_TRUE(iconExists(window(), 3));
  EXPECT_TRUE(tray->setTooltip("again"));
  tray = nullptr;
  EXPECT_FALSE(iconExists(window(), 3));
}

TEST_F(TrayIconTest, TheProcessGlobalHoldsOne) {
  EXPECT_EQ(getTrayIcon(), nullptr);
  Ptr<TrayIcon> tray = new TrayIcon(window(), icon, 0);
  setTrayIcon(tray);
  EXPECT_EQ(getTrayIcon(), tray.get());
  EXPECT_EQ(tray->refCount(), 2u);
  tray = nullptr;
  EXPECT_TRUE(iconExists(window(), 0)) << "the global keeps it";
  setTrayIcon(nullptr);
  EXPECT_EQ(getTrayIcon(), nullptr);
  EXPECT_FALSE(iconExists(window(), 0));
}

}  // namespace
