// The preferences window: six check boxes in the order of the preferences, "Ok" saves the
// toggled ones and closes, "Cancel" closes and leaves the record as it was; clicks with
// real input (xdotool), each confirmed by its effect (the box toggled, the window gone)
// before the record is judged.
#include "base/globals.h"
#include "base/handle_manager.h"
#include "base/widestring.h"
#include "client/frame/preferences_window.h"
#include "gui/buttonbar.h"
#include "gui/checkbox.h"
#include "gui/textviews.h"
#include "gui/form.h"
#include "gui/persist_manager.h"
#include "gui/toplevel.h"
#include "model/types/registry.h"
#include "tests/client/drawing_test_util.h"
#include "tests/gui/layout_test_util.h"
#include "tests/host_tools.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace preferences_window_test {

using namespace drawtest;

namespace {

std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

struct Box {
  HWND handle;
  CheckBox* box;
};

std::string flags(const ClientPreferences& p) {
  std::string out;
  for (bool b : {p.autoConnect, p.autoReconnect, p.autoUpdate, p.hideOnMinimize, p.hideTrayIcon, p.statusBar})
    out += b ? '1' : '0';
  return out;
}

class PreferencesWindowTest : public layouttest::Fixture {
protected:
  Ptr<ClientPreferences> preferences;
  Ptr<WindowManager> windows;
  Ptr<PreferencesWindow> window;

  void SetUp() override {
    Fixture::SetUp();
    ZELK_REQUIRE_TOOLS("xdotool");
    registerObjectTypes();
    preferences = new ClientPreferences;
    windows = newWindowManager();
    window = new PreferencesWindow(preferences);
    ASSERT_TRUE(window->getWindow());
    windows->open(window, "preferences", 0, nullptr);
    HWND frame = window->getWindow()->getHandle();
    ASSERT_TRUE(layouttest::pumpHooked(
        [&] {
          if (!IsWindowVisible(frame)) return false;
          std::vector<Box> b = boxes();
          for (const Box& x : b)
            if (!IsWindowVisible(x.handle)) return false;
          return b.size() == 6;
        },
        10000))
        << "the window and its six boxes show";
  }
  void TearDown() override {
    if (window && window->getWindow() && IsWindow(window->getWindow()->getHandle())) window->getWindow()->destroy();
    window = nullptr;
    windows = nullptr;
    layouttest::pumpHookedFor(50);
    Fixture::TearDown();
  }
  // The form's check boxes, in the order of its rows.
  std::vector<Box> boxes() {
    std::vector<Box> out;
    for (const Ptr<View>& v : window->getForm()->getViewGroup()->getViews()) {
      CheckView* check = dynamic_cast<CheckView*>(v.get());
      if (check && check->getCheckBox() && check->getCheckBox()->getWindow())
        out.push_back(Box{check->getCheckBox()->getWindow()->getHandle(), check->getCheckBox()});
    }
    return out;
  }
  // Clicks the box with real input; done when the box shows the other state.
  void click(const Box& b) {
    const bool before = b.box->isChecked();
    RECT r;
    GetWindowRect(b.handle, &r);
    ASSERT_TRUE(layouttest::xdoFocus(window->getWindow()));
    run("xdotool mousemove " + std::to_string(r.left + 6) + " " + std::to_string((r.top + r.bottom) / 2) + " click 1");
    ASSERT_TRUE(layouttest::pumpHooked([&] { return b.box->isChecked() != before; }, 10000))
        << s(b.box->getText()) << ": the click did not toggle the box";
  }
  // Clicks the item of the button row with real input; done when the window has gone.
  void clickButton(int32_t id) {
    ButtonBar* bar = window->getButtons();
    Rect item = bar->itemRect(id);
    Point p = bar->getWindow()->clientToScreen(Point((item.left + item.right) / 2, (item.top + item.bottom) / 2));
    run("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
    ASSERT_TRUE(layouttest::pumpHooked([&] { return gone(); }, 10000)) << "the click on button " << id << " did not close";
  }
  bool gone() { return !window->getWindow() || !IsWindow(window->getWindow()->getHandle()); }
};

TEST_F(PreferencesWindowTest, TheSixSwitches) {
  std::vector<Box> b = boxes();
  ASSERT_EQ(b.size(), 6u);
  const char* captions[] = {"Auto Connect At Startup", "Auto Reconnect If Connection Lost", "Auto Update To Server Version",
                            "Appear Only On Tray When Minimized", "Hide Tray Icon", "Status Bar"};
  const bool checked[] = {true, true, true, true, false, true};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(s(b[i].box->getText()), captions[i]);
    EXPECT_EQ(b[i].box->isChecked(), checked[i]) << captions[i];
    EXPECT_TRUE(IsWindowVisible(b[i].handle)) << captions[i];
  }
  EXPECT_EQ(s(window->getWindow()->getText()), "Preferences");
}

TEST_F(PreferencesWindowTest, OkSavesTheToggledSwitches) {
  std::vector<Box> b = boxes();
  ASSERT_EQ(b.size(), 6u);
  ASSERT_NO_FATAL_FAILURE(click(b[0]));
  ASSERT_NO_FATAL_FAILURE(click(b[4]));
  EXPECT_FALSE(b[0].box->isChecked());
  EXPECT_TRUE(b[4].box->isChecked());
  EXPECT_EQ(flags(*preferences), "111101") << "nothing changes before Ok";
  ASSERT_NO_FATAL_FAILURE(clickButton(PreferencesWindow::BUTTON_OK));
  EXPECT_EQ(flags(*preferences), "011111");
}

TEST_F(PreferencesWindowTest, CancelLeavesTheRecord) {
  std::vector<Box> b = boxes();
  ASSERT_EQ(b.size(), 6u);
  // The toggle is seen on the box before Cancel: the record must not take it.
  ASSERT_NO_FATAL_FAILURE(click(b[5]));
  EXPECT_FALSE(b[5].box->isChecked());
  ASSERT_NO_FATAL_FAILURE(clickButton(PreferencesWindow::BUTTON_CANCEL));
  EXPECT_EQ(flags(*preferences), "111101");
}

}  // namespace

}  // namespace preferences_window_test
