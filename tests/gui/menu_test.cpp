// Popup menus on real menus of Wine: command numbers per item and their wrap, the deferred
// runner (superseded and cancelled requests, the debug lines), items greyed, checked,
// renamed and removed, submenus that outlive their parent, and a menu chosen from with
// the keyboard and with the mouse through xdotool.
#include "base/member_listener.h"
#include "base/widestring.h"
#include "gui/menu.h"
#include "tests/host_tools.h"
#include "toolkit_fixture.h"
#include <string>
#include <vector>

namespace menu_test {

namespace {

using toolkit::Fixture;
using toolkit::pumpUntil;

struct Choices : EventListener {
  void onEvent(IEvent* e) override {
    MenuChoiceEvent* c = static_cast<MenuChoiceEvent*>(e);
    items.push_back((int32_t)c->itemId());
    commands.push_back(c->commandId());
    flags.push_back(c->flags());
  }
  std::vector<int32_t> items;
  std::vector<uint32_t> commands, flags;
};

// Ends any menu loop of this thread shortly after it starts (no input needed).
int menusEnded = 0;
void CALLBACK endMenuSoon(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  ++menusEnded;
  EndMenu();
}
UINT_PTR endNextMenu(UINT ms = 300) { return SetTimer(nullptr, 0, ms, endMenuSoon); }

std::string itemText(HMENU menu, uint32_t command) {
  wchar_t buffer[64] = {0};
  GetMenuStringW(menu, command, buffer, 64, MF_BYCOMMAND);
  return utf16ToUtf8((const wchar16*)buffer).c_str();
}

UINT itemState(HMENU menu, uint32_t command) {
  MENUITEMINFOW mii = {};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_STATE;
  GetMenuItemInfoW(menu, command, FALSE, &mii);
  return mii.fState;
}

class MenuTest : public Fixture {};

TEST_F(MenuTest, ItemsAppendInCallOrderWithTheirOwnCommandNumbers) {
  Ptr<IMenu> a(newMenu()), b(newMenu());
  ASSERT_TRUE(a && b);
  a->addItem(1, "One", false);
  a->addSeparator(7);
  a->addItem(2, "Two", true);
  b->addItem(1, "Other one", false);
  EXPECT_EQ(a->count(), 3);
  EXPECT_EQ(GetMenuItemCount(a->getHandle()), 3);
  uint32_t a1 = GetMenuItemID(a->getHandle(), 0), sep = GetMenuItemID(a->getHandle(), 1),
           a2 = GetMenuItemID(a->getHandle(), 2), b1 = GetMenuItemID(b->getHandle(), 0);
  EXPECT_NE(a1, b1);
  EXPECT_EQ(a2, a1 + 2) << "the separator takes a command number too";
  EXPECT_EQ(sep, a1 + 1);
  EXPECT_EQ(menuItemOfCommand(a1), 1);
  EXPECT_EQ(menuItemOfCommand(b1), 1);
  EXPECT_EQ(menuItemOfCommand(a2), 2);
  EXPECT_TRUE(a->hasCommand(a1));
  EXPECT_FALSE(a->hasCommand(b1));
  EXPECT_EQ(itemText(a->getHandle(), a1), "One");
  EXPECT_TRUE(itemState(a->getHandle(), a2) & MFS_CHECKED);
  EXPECT_FALSE(itemState(a->getHandle(), a1) & MFS_CHECKED);
  MENUINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = MIM_STYLE;
  ASSERT_TRUE(GetMenuInfo(a->getHandle(), &info));
  EXPECT_TRUE(info.dwStyle & MNS_CHECKORBMP);
}

TEST_F(MenuTest, CommandNumbersWrapFrom65535ToOne) {
  setLastMenuCommand(65534);
  Ptr<IMenu> m(newMenu());
  m->addItem(10, "a", false);
  m->addItem(11, "b", false);
  m->addItem(12, "c", false);
  EXPECT_EQ(GetMenuItemID(m->getHandle(), 0), 65535u);
  EXPECT_EQ(GetMenuItemID(m->getHandle(), 1), 1u);
  EXPECT_EQ(GetMenuItemID(m->getHandle(), 2), 2u);
  EXPECT_EQ(menuItemOfCommand(65535), 10);
  EXPECT_EQ(menuItemOfCommand(1), 11);
}

TEST_F(MenuTest, TextEnableCheckAndUnknownIds) {
  Ptr<IMenu> m(newMenu());
  m->addItem(1, "Copy", false);
  m->addItem(2, "Copy All", false);
  uint32_t c1 = GetMenuItemID(m->getHandle(), 0);
  m->setText(1, "Copy selection");
  EXPECT_EQ(itemText(m->getHandle(), c1), "Copy selection");
  m->enable(1, false);
  EXPECT_TRUE(itemState(m->getHandle(), c1) & MFS_GRAYED);
  // A check mark leaves the greyed state alone.
  m->check(1, true);
  EXPECT_TRUE(itemState(m->getHandle(), c1) & MFS_CHECKED);
  EXPECT_TRUE(itemState(m->getHandle(), c1) & MFS_GRAYED);
  m->check(1, false);
  EXPECT_FALSE(itemState(m->getHandle(), c1) & MFS_CHECKED);
  m->enable(1, true);
  EXPECT_FALSE(itemState(m->getHandle(), c1) & MFS_GRAYED);
  // Ids the menu does not know change nothing.
  m->setText(99, "nothing");
  m->enable(99, false);
  m->check(99, true);
  m->remove(99);
  EXPECT_EQ(m->count(), 2);
  EXPECT_EQ(GetMenuItemCount(m->getHandle()), 2);
  m->remove(1);
  EXPECT_EQ(m->count(), 1);
  EXPECT_EQ(GetMenuItemCount(m->getHandle()), 1);
  EXPECT_EQ(menuItemOfCommand(c1), 0);
  EXPECT_FALSE(m->hasCommand(c1));
}

TEST_F(MenuTest, ClearForgetsEveryIdAndSubmenusOutliveTheirParent) {
  Ptr<IMenu> sub(newMenu());
  sub->addItem(5, "Inner", false);
  HMENU subHandle = sub->getHandle();
  uint32_t subCommand = GetMenuItemID(subHandle, 0);
  Ptr<IMenu> m(newMenu());
  m->addItem(1, "One", false);
  m->addSubmenu(2, "More", sub, nullptr);
  uint32_t c1 = GetMenuItemID(m->getHandle(), 0);
  EXPECT_EQ(GetSubMenu(m->getHandle(), 1), subHandle);
  m->clear();
  EXPECT_EQ(m->count(), 0);
  EXPECT_EQ(GetMenuItemCount(m->getHandle()), 0);
  EXPECT_EQ(menuItemOfCommand(c1), 0);
  EXPECT_FALSE(m->hasCommand(c1));
  EXPECT_TRUE(IsMenu(subHandle)) << "clear detaches the submenu instead of destroying it";
  EXPECT_EQ(menuItemOfCommand(subCommand), 5);
  m->addSubmenu(3, "Again", sub, nullptr);
  m = nullptr;
  EXPECT_TRUE(IsMenu(subHandle)) << "the parent's destruction leaves the submenu to its holder";
  EXPECT_EQ(GetMenuItemCount(subHandle), 1);
  sub = nullptr;
  EXPECT_FALSE(IsMenu(subHandle));
  EXPECT_EQ(menuItemOfCommand(subCommand), 0);
}

TEST_F(MenuTest, ImageItemsKeepTheirBitmaps) {
  Ptr<IMenu> m(newMenu());
  HDC screen = GetDC(nullptr);
  Ptr<Bitmap> picture(newBitmap(CreateCompatibleBitmap(screen, 16, 16)));
  ReleaseDC(nullptr, screen);
  HBITMAP h = picture->getHandle();
  m->addImageItem(1, "Picture", picture);
  picture = nullptr;
  MENUITEMINFOW mii = {};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_BITMAP;
  ASSERT_TRUE(GetMenuItemInfoW(m->getHandle(), 0, TRUE, &mii));
  EXPECT_EQ(mii.hbmpItem, h);
  BITMAP info;
  EXPECT_EQ(GetObjectW(h, sizeof info, &info), (int)sizeof info) << "the bitmap lives as long as the menu";
}

TEST_F(MenuTest, DismissedMenuAnswersItemZeroOnce) {
  ASSERT_TRUE(openTop("menus", Rect(100, 100, 400, 300)));
  Ptr<IMenu> m(newMenu());
  m->addItem(1, "One", false);
  Ptr<Choices> choices(new Choices);
  Point at(150, 150);
  LogCapture log;
  Ptr<PopupMenuHandle> handle(showPopupMenu(m, choices, &at, 42));
  EXPECT_TRUE(isPopupMenuPending());
  EXPECT_TRUE(choices->items.empty()) << "never shown from inside the request";
  endNextMenu();
  menusEnded = 0;
  ASSERT_TRUE(pumpUntil([&] { return !choices->items.empty(); }, 5000));
  pumpMessages(100);
  ASSERT_EQ(choices->items.size(), 1u);
  EXPECT_EQ(choices->items[0], 0);
  EXPECT_EQ(choices->commands[0], 0u);
  EXPECT_EQ(choices->flags[0], 42u);
  EXPECT_EQ(menusEnded, 1);
  std::string out = log.stop();
  EXPECT_NE(out.find("DEBUG: sm:backtrace:["), std::string::npos) << out;
}

TEST_F(MenuTest, ANewerRequestSupersedesThePendingOne) {
  ASSERT_TRUE(openTop("menus", Rect(100, 100, 400, 300)));
  Ptr<IMenu> first(newMenu()), second(newMenu());
  first->addItem(1, "First", false);
  second->addItem(1, "Second", false);
  Ptr<Choices> a(new Choices), b(new Choices);
  Point at(150, 150);
  Ptr<PopupMenuHandle> ha(showPopupMenu(first, a, &at, 1));
  Ptr<PopupMenuHandle> hb(showPopupMenu(second, b, &at, 2));
  menusEnded = 0;
  endNextMenu();
  ASSERT_TRUE(pumpUntil([&] { return !b->items.empty(); }, 5000));
  pumpMessages(300);
  EXPECT_TRUE(a->items.empty());
  EXPECT_EQ(b->items.size(), 1u);
  EXPECT_EQ(menusEnded, 1) << "only one menu was shown";
  // Releasing the older handle now cancels nothing.
  ha = nullptr;
  EXPECT_EQ(b->items.size(), 1u);
}

TEST_F(MenuTest, ReleasingTheHandleBeforeTheTimerCancels) {
  Ptr<IMenu> m(newMenu());
  m->addItem(1, "One", false);
  Ptr<Choices> choices(new Choices);
  Point at(150, 150);
  LogCapture log;
  Ptr<PopupMenuHandle> handle(showPopupMenu(m, choices, &at, 0));
  handle = nullptr;
  EXPECT_FALSE(isPopupMenuPending());
  menusEnded = 0;
  endNextMenu(100);
  pumpMessages(400);
  EXPECT_TRUE(choices->items.empty());
  EXPECT_EQ(menusEnded, 1) << "the timer found no menu loop to end";
  std::string out = log.stop();
  EXPECT_NE(out.find("DEBUG: cm:backtrace:["), std::string::npos) << out;
}

TEST_F(MenuTest, ReusedListenerIsNotCancelledByAnOlderHandle) {
  ASSERT_TRUE(openTop("menus", Rect(100, 100, 400, 300)));
  Ptr<IMenu> m(newMenu());
  m->addItem(1, "One", false);
  Ptr<Choices> choices(new Choices);
  Point at(150, 150);
  Ptr<PopupMenuHandle> handle(showPopupMenu(m, choices, &at, 0));
  handle = showPopupMenu(m, choices, &at, 5);  // the old handle goes after the new request
  endNextMenu();
  ASSERT_TRUE(pumpUntil([&] { return !choices->items.empty(); }, 5000));
  EXPECT_EQ(choices->flags[0], 5u);
}

// Finds the open menu's window, and has xdotool click the item at the position.
struct ClickProbe {
  static void CALLBACK tick(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND menuWindow = FindWindowW(L"#32768", nullptr);
    HMENU menu = menuWindow ? (HMENU)SendMessageW(menuWindow, MN_GETHMENU, 0, 0) : nullptr;
    RECT rc = {};
    if (menu && GetMenuItemRect(nullptr, menu, position, &rc)) {
      found = true;
      toolkit::later("xdotool mousemove " + std::to_string((rc.left + rc.right) / 2) + " " +
                     std::to_string((rc.top + rc.bottom) / 2) + " sleep 0.3 click 1");
    } else {
      EndMenu();
    }
  }
  static bool found;
  static UINT position;
};
bool ClickProbe::found = false;
UINT ClickProbe::position = 0;

// Real input: the menu opens at a point of a visible window and is answered by xdotool,
// once with the keyboard and once with a mouse click on the second item.
TEST_F(MenuTest, ChosenWithRealKeyboardAndMouse) {
  ZELK_REQUIRE_TOOLS("xdotool");
  IWindow* w = openTop("menus", Rect(100, 100, 500, 400));
  ASSERT_TRUE(w);
  Ptr<IMenu> m(newMenu());
  m->addItem(1, "Open", false);
  m->addItem(2, "Rename", false);
  m->addSeparator(3);
  m->addItem(4, "Remove", false);
  Ptr<Choices> choices(new Choices);
  Point at(200, 200);

  // Keyboard: Down twice selects "Rename", Return chooses it. Xvfb has no window manager:
  // keys go to the window under the pointer, so the pointer rests on the top window beside
  // the menu.
  toolkit::shell("xdotool mousemove 150 150");
  Ptr<PopupMenuHandle> handle;
  {
    MenuKeys keys("Down Down Return");
    handle = showPopupMenu(m, choices, &at, 0);
    ASSERT_TRUE(pumpUntil([&] { return !choices->items.empty(); }, 10000));
    EXPECT_TRUE(keys.typed());
  }
  EXPECT_EQ(choices->items[0], 2);
  EXPECT_EQ(menuItemOfCommand(choices->commands[0]), 2);
  EXPECT_TRUE(m->hasCommand(choices->commands[0]));

  // Mouse: a click on the last item ("Remove"), whose rectangle the menu loop reports.
  handle = showPopupMenu(m, choices, &at, 0);
  ClickProbe::found = false;
  ClickProbe::position = 3;
  SetTimer(nullptr, 0, 800, ClickProbe::tick);
  UINT_PTR backstop = endNextMenu(8000);
  ASSERT_TRUE(pumpUntil([&] { return choices->items.size() == 2; }, 10000));
  KillTimer(nullptr, backstop);
  EXPECT_TRUE(ClickProbe::found) << "the menu window was found while the menu was open";
  EXPECT_EQ(choices->items[1], 4);
}

// The tests' keys for a menu (MenuKeys) wait for the menu however late it opens, and a menu
// that the keys do not end is closed for the test instead of holding it in the menu's loop.
TEST_F(MenuTest, TestKeysWaitForTheMenuAndNeverLeaveItOpen) {
  ZELK_REQUIRE_TOOLS("xdotool");
  IWindow* w = openTop("menus", Rect(100, 100, 500, 400));
  ASSERT_TRUE(w);
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 7, "First");
  AppendMenuA(menu, MF_STRING, 8, "Second");
  toolkit::shell("xdotool mousemove 150 150");
  {
    MenuKeys keys("Down Down Return");
    pumpUntil([] { return false; }, 1500);  // later than a fixed wait would have typed them
    UINT_PTR backstop = endNextMenu(8000);   // keys typed too early would leave the menu open
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, w->getHandle(), nullptr), 8);
    KillTimer(nullptr, backstop);
    keys.join();
    EXPECT_TRUE(keys.typed());
    EXPECT_FALSE(keys.forced());
  }
  {
    MenuKeys keys("shift", 2000);  // a key the menu does not take
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, w->getHandle(), nullptr), 0);
    keys.join();
    EXPECT_TRUE(keys.typed());
    EXPECT_TRUE(keys.forced());
  }
  DestroyMenu(menu);
}

}  // namespace

}  // namespace menu_test
