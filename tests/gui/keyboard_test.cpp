// Keyboard navigation and tooltips through the two message hooks, on the X display (Enter
// and Escape in a dropped-down list are the list's): keys
// typed with xdotool reach the program's windows as real input and go through the hooks
// as the wait loop offers them; a few cases post WM_KEYDOWN instead. Tooltips appear over
// a block after the mouse, moved by xdotool, rests on it, and go when it moves on, also where
// this thread gets no move of its own (a caption, a window of another thread, the desktop).
#include "base/handle_manager.h"
#include "gui/keyboard.h"
#include "gui/mainwindow.h"
#include "gui/toplevel.h"
#include "layout_test_util.h"
#include "tests/gui/message_recorder.h"
#include "tests/host_tools.h"
#include <gtest/gtest.h>

namespace keyboard_test {

using namespace layouttest;

namespace {

// The dialog buttons of a window (interface id 22), counting presses.
struct Buttons : Block, IDialogButtons {
  bool okOn = true, cancelOn = true;
  int oks = 0, cancels = 0;
  Buttons() : Block(Size(60, 24), Size(60, 24), RGB(180, 180, 180)) {}
  void addRef() override { Block::addRef(); }
  void release() override { Block::release(); }
  void* queryInterface(int id) override {
    if (id == IID_DIALOG_BUTTONS) return static_cast<IDialogButtons*>(this);
    return Block::queryInterface(id);
  }
  bool isOkEnabled() override { return okOn; }
  bool isCancelEnabled() override { return cancelOn; }
  void pressOk() override { ++oks; }
  void pressCancel() override { ++cancels; }
};

// A tabbed pane's page switch (interface id 23).
struct Tabs : Block, ITabSwitch {
  std::string switches;
  Tabs() : Block(Size(60, 24), Size(60, 24), RGB(120, 120, 200)) {}
  void addRef() override { Block::addRef(); }
  void release() override { Block::release(); }
  void* queryInterface(int id) override {
    if (id == IID_TAB_PANE) return static_cast<ITabSwitch*>(this);
    return Block::queryInterface(id);
  }
  void switchPage(bool forward) override { switches += forward ? '>' : '<'; }
};

template <class T>
T* made(T* widget, IBase* parent, bool tabStop) {
  widget->window = createCanvasWindow(parent, widget, WS_CHILD | WS_VISIBLE | (tabStop ? WS_TABSTOP : 0), 0, false, true);
  return widget;
}

class KeyboardTest : public Fixture {
protected:
  void SetUp() override {
    Fixture::SetUp();
    ZELK_REQUIRE_TOOLS("xdotool");
  }
  void TearDown() override {
    for (auto& t : tops)
      if (t->getWindow()) t->getWindow()->destroy();
    tops.clear();
    pumpMessages();
    expectNoWindowsLeft();
    Fixture::TearDown();
  }
  // A shown, active frame with a row of children made by fill.
  TopWindow* frame(const char* title, Rect r) {
    Ptr<TopWindow> t = newTopWindow(nullptr, string(title), nullptr, 0, 0, true, nullptr);
    t->setMargins(Rect(8, 8, 8, 8));
    tops.push_back(t);
    // Placed without activation: a hidden window that took the focus would not pass it on
    // to a child (it has no visible tab stops yet).
    t->getWindow()->setRect(nullptr, &r, SWP_NOACTIVATE);
    return t.get();
  }
  void activate(TopWindow* t) {
    t->getWindow()->layout();
    t->getWindow()->show(true);
    SetForegroundWindow(t->getWindow()->getHandle());
    SetActiveWindow(t->getWindow()->getHandle());
    pumpHookedFor(50);
    EXPECT_TRUE(xdoFocus(t->getWindow()));
    pumpHookedFor(100);
  }
  // Types keys through xdotool; the hooks see them as the wait loop would.
  void type(const char* keys) {
    ASSERT_TRUE(xdo(std::string("key --delay 30 ") + keys)) << keys;
    pumpHookedFor(200);
  }
  static HWND focus() { return GetFocus(); }
  std::vector<Ptr<TopWindow>> tops;
};

}  // namespace

TEST_F(KeyboardTest, TabAndShiftTabMoveAlongTheTabStops) {
  TopWindow* t = frame("tabs", Rect(100, 100, 600, 260));
  Ptr<FlowPane> row = newFlowPane(t, 6, true);
  t->setCenter(row);
  Ptr<Control> one = newControl(row, "BUTTON", "One", WS_TABSTOP | BS_PUSHBUTTON, Size(60, 24));
  Ptr<Control> two = newControl(row, "BUTTON", "Two", WS_TABSTOP | BS_PUSHBUTTON, Size(60, 24));
  Ptr<Control> skip = newControl(row, "BUTTON", "NoStop", BS_PUSHBUTTON, Size(60, 24));
  Ptr<Control> edit = newControl(row, "EDIT", "text", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, Size(80, 24));
  activate(t);
  ASSERT_EQ(focus(), one->getWindow()->getHandle()) << "a frame that gets the focus gives it to its first child";

  struct Step {
    const char* keys;
    Control* expected;
  } steps[] = {
      {"Tab", two.get()},   {"Tab", edit.get()},       {"Tab", one.get()},  // wraps; skips the non-stop
      {"shift+Tab", edit.get()}, {"shift+Tab", two.get()}, {"shift+Tab", one.get()},
  };
  for (const Step& s : steps) {
    type(s.keys);
    EXPECT_EQ(focus(), s.expected->getWindow()->getHandle()) << s.keys << " -> " << s.expected->getWindow()->getText().c_str();
  }
  // The whole text of an edit that gets the focus is selected.
  type("shift+Tab");
  ASSERT_EQ(focus(), edit->getWindow()->getHandle());
  DWORD from = 0, to = 0;
  edit->getWindow()->sendMessage(EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 4u);
}

TEST_F(KeyboardTest, ShiftTabLeavesAPaneBackwards) {
  // Two rows: tab stops are [row A, a1, a2, row B, b1, b2] (the rows are tab stops too).
  TopWindow* t = frame("panes", Rect(100, 100, 600, 300));
  Ptr<FlowPane> rowA = newFlowPane(t, 6, true);
  Ptr<FlowPane> rowB = newFlowPane(t, 6, true);
  t->setCenter(rowA);
  t->setSouth(rowB);
  Ptr<Control> a1 = newControl(rowA, "BUTTON", "a1", WS_TABSTOP, Size(50, 24));
  Ptr<Control> a2 = newControl(rowA, "BUTTON", "a2", WS_TABSTOP, Size(50, 24));
  Ptr<Control> b1 = newControl(rowB, "BUTTON", "b1", WS_TABSTOP, Size(50, 24));
  Ptr<Control> b2 = newControl(rowB, "BUTTON", "b2", WS_TABSTOP, Size(50, 24));
  activate(t);
  ASSERT_EQ(focus(), a1->getWindow()->getHandle());
  struct Step {
    const char* keys;
    Control* expected;
  } steps[] = {
      {"Tab", a2.get()},       {"Tab", b1.get()},       {"Tab", b2.get()},       {"Tab", a1.get()},
      {"shift+Tab", b2.get()}, {"shift+Tab", b1.get()}, {"shift+Tab", a2.get()}, {"shift+Tab", a1.get()},
  };
  for (const Step& s : steps) {
    type(s.keys);
    EXPECT_EQ(focus(), s.expected->getWindow()->getHandle()) << s.keys << " -> " << s.expected->getWindow()->getText().c_str();
  }
}

TEST_F(KeyboardTest, EnterAndEscapePressTheDialogButtons) {
  TopWindow* t = frame("dialog", Rect(100, 100, 600, 260));
  Ptr<FlowPane> row = newFlowPane(t, 6, true);
  t->setCenter(row);
  Ptr<Control> edit = newControl(row, "EDIT", "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, Size(80, 24));
  Ptr<Control> multi = newControl(row, "EDIT", "", WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_WANTRETURN, Size(120, 60));
  Ptr<Buttons> plainStop = made(new Buttons, row.get(), true);
  plainStop->okOn = plainStop->cancelOn = false;  // answers 22 but nothing is enabled
  Ptr<Buttons> buttons = made(new Buttons, row.get(), true);
  activate(t);
  ASSERT_EQ(focus(), edit->getWindow()->getHandle());

  type("Return");
  EXPECT_EQ(buttons->oks, 1) << "Enter presses the first enabled OK";
  EXPECT_EQ(plainStop->oks, 0);
  type("Escape");
  EXPECT_EQ(buttons->cancels, 1) << "Escape presses the first enabled cancel";
  EXPECT_TRUE(t->getWindow()->getHandle()) << "and the window stays";

  // A multi-line edit wants every key: Enter and Tab go into its text.
  multi->getWindow()->setFocus();
  type("a Return b Tab c");
  EXPECT_EQ(buttons->oks, 1);
  EXPECT_STREQ(multi->getWindow()->getText().c_str(), "a\r\nb\tc");
  EXPECT_EQ(focus(), multi->getWindow()->getHandle());

  // No enabled OK: Enter goes on to the focused control.
  buttons->okOn = false;
  edit->getWindow()->setFocus();
  type("Return");
  EXPECT_EQ(buttons->oks, 1);
  // No enabled cancel: Escape closes the window.
  buttons->cancelOn = false;
  type("Escape");
  EXPECT_EQ(buttons->cancels, 1);
  EXPECT_EQ(t->getWindow()->getHandle(), nullptr) << "Escape closed the window";
}

TEST_F(KeyboardTest, ADroppedDownListTakesEnterAndEscape) {
  TopWindow* t = frame("combo", Rect(100, 100, 600, 300));
  Ptr<FlowPane> row = newFlowPane(t, 6, true);
  t->setCenter(row);
  Ptr<Control> combo = newControl(row, "COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, Size(120, 120));
  for (const char* item : {"first", "second", "third"}) {
    WCHAR wide[16];
    MultiByteToWideChar(CP_UTF8, 0, item, -1, wide, 16);
    combo->getWindow()->sendMessage(CB_ADDSTRING, 0, (LPARAM)wide);
  }
  combo->getWindow()->sendMessage(CB_SETCURSEL, 0, 0);
  Ptr<Buttons> buttons = made(new Buttons, row.get(), true);
  activate(t);
  ASSERT_EQ(focus(), combo->getWindow()->getHandle());
  auto dropped = [&] { return combo->getWindow()->sendMessage(CB_GETDROPPEDSTATE, 0, 0) != 0; };

  // Enter takes the item of the open list; the dialog's OK is not pressed.
  type("alt+Down");
  ASSERT_TRUE(dropped());
  type("Down Return");
  EXPECT_FALSE(dropped());
  EXPECT_EQ(combo->getWindow()->sendMessage(CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(buttons->oks, 0);
  // Escape closes the open list; the dialog's cancel is not pressed and the window stays.
  type("alt+Down");
  ASSERT_TRUE(dropped());
  type("Escape");
  EXPECT_FALSE(dropped());
  EXPECT_EQ(buttons->cancels, 0);
  EXPECT_TRUE(t->getWindow()->getHandle());
  // With the list closed both are the dialog's again.
  type("Return");
  EXPECT_EQ(buttons->oks, 1);
  type("Escape");
  EXPECT_EQ(buttons->cancels, 1);
}

TEST_F(KeyboardTest, ArrowsMoveTheFocusUnlessTheControlWantsThem) {
  TopWindow* t = frame("arrows", Rect(100, 100, 600, 300));
  Ptr<FlowPane> row = newFlowPane(t, 6, true);
  t->setCenter(row);
  Ptr<Control> one = newControl(row, "BUTTON", "One", WS_TABSTOP, Size(60, 24));
  Ptr<Control> two = newControl(row, "BUTTON", "Two", 0, Size(60, 24));  // arrows need no tab stop
  Ptr<Control> list = newControl(row, "LISTBOX", "", WS_TABSTOP | WS_BORDER | LBS_NOTIFY, Size(100, 80));
  for (const wchar_t* item : {L"first", L"second", L"third"}) list->getWindow()->sendMessage(LB_ADDSTRING, 0, (LPARAM)item);
  list->getWindow()->sendMessage(LB_SETCURSEL, 0, 0);
  activate(t);
  ASSERT_EQ(focus(), one->getWindow()->getHandle());
  type("Right");
  EXPECT_EQ(focus(), two->getWindow()->getHandle());
  type("Down");
  EXPECT_EQ(focus(), list->getWindow()->getHandle());
  type("Down");
  EXPECT_EQ(focus(), list->getWindow()->getHandle()) << "a list that wants arrows keeps the focus";
  EXPECT_EQ(list->getWindow()->sendMessage(LB_GETCURSEL, 0, 0), 1) << "and gets the key";
  list->getWindow()->sendMessage(LB_SETCURSEL, 2, 0);
  one->getWindow()->setFocus();
  type("Left");
  EXPECT_EQ(focus(), list->getWindow()->getHandle()) << "backwards, wrapping";
  type("Up");
  EXPECT_EQ(list->getWindow()->sendMessage(LB_GETCURSEL, 0, 0), 1);
}

TEST_F(KeyboardTest, CtrlKeysAndF11GoToTheTopLevelWindow) {
  TopWindow* t = frame("ctrl", Rect(100, 100, 600, 300));
  Ptr<FlowPane> row = newFlowPane(t, 6, true);
  t->setCenter(row);
  Ptr<Tabs> tabs = made(new Tabs, row.get(), true);
  Ptr<Control> edit = newControl(row, "EDIT", "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, Size(100, 24));
  std::string undo;
  LRESULT undoAnswer = 1;
  t->setMessageHandler(TopWindow::Handler([&](uint32_t m, WPARAM, LPARAM, LRESULT* r) {
    if (m != EM_UNDO && m != 1108) return false;
    undo += m == EM_UNDO ? 'z' : 'y';
    *r = undoAnswer;
    return true;
  }));
  activate(t);
  edit->getWindow()->setFocus();
  type("ctrl+Tab ctrl+shift+Tab");
  EXPECT_EQ(tabs->switches, "><");
  EXPECT_EQ(focus(), edit->getWindow()->getHandle());
  // Undo and redo: the window is asked first; a non-zero answer lets the edit have them.
  edit->getWindow()->setText("x");
  type("y ctrl+z");
  EXPECT_EQ(undo, "z");
  EXPECT_STREQ(edit->getWindow()->getText().c_str(), "x") << "the edit undid its last typing";
  undoAnswer = 0;
  type("w ctrl+z ctrl+y");
  EXPECT_EQ(undo, "zzy");
  // setText left the caret at the start.
  EXPECT_STREQ(edit->getWindow()->getText().c_str(), "wx") << "consumed by the window";
  // F11 is passed to the top-level window: full screen and back.
  type("F11");
  EXPECT_TRUE(t->isFullScreen());
  type("F11");
  EXPECT_FALSE(t->isFullScreen());
  type("ctrl+F4");
  EXPECT_EQ(t->getWindow()->getHandle(), nullptr) << "Ctrl+F4 closes the window";
}

// The program's own loop: the hooks installed on the GUI thread's HandleManager and a Tab
// typed with xdotool.
TEST_F(KeyboardTest, HooksInTheWaitLoop) {
  static bool installed = false;
  if (!installed) {
    getHandleManager().addHook(HandleManager::Hook(&keyboardHook));
    getHandleManager().addHook(HandleManager::Hook(&translateHook));
    installed = true;
  }
  TopWindow* t = frame("loop", Rect(100, 100, 500, 220));
  Ptr<FlowPane> row = newFlowPane(t, 6, true);
  t->setCenter(row);
  Ptr<Control> one = newControl(row, "BUTTON", "One", WS_TABSTOP, Size(60, 24));
  Ptr<Control> two = newControl(row, "BUTTON", "Two", WS_TABSTOP, Size(60, 24));
  activate(t);
  ASSERT_EQ(focus(), one->getWindow()->getHandle());
  ASSERT_TRUE(xdo("key Tab"));
  DWORD end = GetTickCount() + 2000;
  MSG peek;
  while (focus() != two->getWindow()->getHandle() && (int)(end - GetTickCount()) > 0) {
    if (!PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
      Sleep(5);
      continue;
    }
    EXPECT_EQ(getHandleManager().runOnce(), -1);
  }
  EXPECT_EQ(focus(), two->getWindow()->getHandle());
}

TEST_F(KeyboardTest, PostedKeysWithoutRealInput) {
  // The same hook with WM_KEYDOWN messages built by hand (no modifier keys are down).
  TopWindow* t = frame("posted", Rect(100, 100, 500, 220));
  Ptr<FlowPane> row = newFlowPane(t, 6, true);
  t->setCenter(row);
  Ptr<Control> one = newControl(row, "BUTTON", "One", WS_TABSTOP, Size(60, 24));
  Ptr<Control> two = newControl(row, "BUTTON", "Two", WS_TABSTOP, Size(60, 24));
  activate(t);
  MSG m = {};
  m.hwnd = one->getWindow()->getHandle();
  m.message = WM_KEYDOWN;
  m.wParam = VK_TAB;
  EXPECT_TRUE(keyboardHook(&m));
  EXPECT_EQ(focus(), two->getWindow()->getHandle());
  m.message = WM_KEYUP;
  EXPECT_FALSE(keyboardHook(&m)) << "only key presses";
  m.message = WM_KEYDOWN;
  m.wParam = 'Q';
  EXPECT_FALSE(keyboardHook(&m));
  m.hwnd = nullptr;
  m.wParam = VK_TAB;
  EXPECT_FALSE(keyboardHook(&m)) << "no window";
  // Escape without dialog buttons closes a window, but never the main window.
  m.hwnd = one->getWindow()->getHandle();
  m.wParam = VK_ESCAPE;
  setMainWindow(t->getWindow());
  EXPECT_TRUE(keyboardHook(&m)) << "consumed";
  EXPECT_TRUE(t->getWindow()->getHandle()) << "the main window stays";
  setMainWindow(nullptr);
  // A window that is not the program's is left alone.
  HWND foreign = CreateWindowExW(0, L"STATIC", L"foreign", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  m.hwnd = foreign;
  m.wParam = VK_ESCAPE;
  EXPECT_FALSE(keyboardHook(&m));
  EXPECT_TRUE(IsWindow(foreign));
  DestroyWindow(foreign);
  m.hwnd = two->getWindow()->getHandle();
  EXPECT_TRUE(keyboardHook(&m));
  EXPECT_EQ(t->getWindow()->getHandle(), nullptr) << "any other window is closed";
}

// --- Tooltips

namespace {

class ToolTipTest : public KeyboardTest {
protected:
  void SetUp() override {
    KeyboardTest::SetUp();
    if (IsSkipped()) return;
    t = frame("tips", Rect(200, 200, 700, 400));
    row = newFlowPane(t, 10, true);
    t->setCenter(row);
    tipped = newBlock(row, Size(120, 80), Size(120, 80), RGB(60, 120, 60));
    tipped->tip = "Router-7\nup 3 days";
    silent = newBlock(row, Size(120, 80), Size(120, 80), RGB(120, 60, 60));
    activate(t);
    pumpHookedFor(100);
  }
  void TearDown() override {
    // The blocks hold their Windows: let them go before the windows are counted.
    closeToolTip();
    row = nullptr;
    tipped = silent = nullptr;
    KeyboardTest::TearDown();
  }
  Point centreOf(Block* b) {
    Rect c = b->getWindow()->getClientRect();
    return b->getWindow()->clientToScreen(Point(c.width() / 2, c.height() / 2));
  }
  static bool shown() { return (bool)getToolTipState().tooltip; }
  TopWindow* t = nullptr;
  Ptr<FlowPane> row;
  Ptr<Block> tipped, silent;
};

}  // namespace

// The rest is timed as the program times it: from the last move the hooks were given while
// no tooltip was up (each such move starts the delay anew, and the tooltip that shows is the
// last one's), not from the test's own move, whose message the hooks may get later, or not at
// all where the pointer already rested when the frame came up under it.
TEST_F(ToolTipTest, AppearsAfterTheMouseRestsAndGoesOnMove) {
  Point p = centreOf(tipped);
  // The pointer first rests on the block without a tooltip, as the hooks see it, with no
  // tooltip up: it may have rested on the tipped block already, even at p, where a move would
  // bring no message. (Two moves: one of them is a move wherever the pointer was.)
  const Point off = centreOf(silent);
  ASSERT_TRUE(xdoMove(off + Point(-20, 0)));
  ASSERT_TRUE(xdoMove(off));
  const HWND silentWindow = silent->getWindow()->getHandle();
  ASSERT_TRUE(pumpHooked([&] { return getToolTipState().hovered == silentWindow && !shown(); }, 10000))
      << "the pointer did not reach the block without a tooltip";
  ASSERT_TRUE(xdoMove(p));
  DWORD lastMove = 0;
  bool moved = false;
  ASSERT_TRUE(pumpHooked([&] { return moved && shown(); }, 10000,
                         [&](const MSG& m) {
                           if (m.message != WM_MOUSEMOVE || shown()) return;
                           lastMove = GetTickCount();
                           moved = true;
                         }))
      << "a tooltip shows over the block after the move";
  DWORD rested = GetTickCount() - lastMove;
  EXPECT_GE(rested, TOOLTIP_DELAY_MS) << "shown before the mouse rested its delay after the last move";
  IWindow* tip = getToolTipState().tooltip.get();
  EXPECT_TRUE(tip->isVisible());
  EXPECT_EQ(tip->getRect().topLeft(), p + Point(3, 16)) << "below right of the arrow cursor";
  EXPECT_EQ(getToolTipState().lastPos, p);
  EXPECT_EQ(getToolTipState().hovered, tipped->getWindow()->getHandle());
  EXPECT_NE(GetActiveWindow(), tip->getHandle()) << "shown without activation";
  pumpHookedFor(100);
  Screenshot shot;
  ASSERT_TRUE(screenshot("keyboard_tooltip", shot));
  Rect r = tip->getRect();
  EXPECT_TRUE(closeColour(shot.at(r.left + 2, r.top + 2), GetSysColor(COLOR_INFOBK)));

  // A repeated move to the same place keeps it.
  PostMessageW(tipped->getWindow()->getHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(60, 40));
  pumpHookedFor(100);
  EXPECT_TRUE(shown());
  // A real move hides it.
  ASSERT_TRUE(xdoMove(p + Point(10, 5)));
  EXPECT_TRUE(pumpHooked([] { return !shown(); }, 1000));
  // Over a block without a tooltip (and a frame without one) nothing shows.
  ASSERT_TRUE(xdoMove(centreOf(silent)));
  pumpHookedFor(1600);
  EXPECT_FALSE(shown());
}

TEST_F(ToolTipTest, KeysAndClicksHideIt) {
  ASSERT_TRUE(xdoMove(centreOf(tipped)));
  ASSERT_TRUE(pumpHooked(shown, 3000));
  type("shift");
  EXPECT_FALSE(shown()) << "a key hides it";
  ASSERT_TRUE(xdoMove(centreOf(tipped) + Point(1, 1)));
  ASSERT_TRUE(pumpHooked(shown, 3000));
  ASSERT_TRUE(xdo("click 1"));
  EXPECT_TRUE(pumpHooked([] { return !shown(); }, 1000)) << "a click hides it";
}

TEST_F(ToolTipTest, MovingOntoTheTooltipClosesIt) {
  ASSERT_TRUE(xdoMove(centreOf(tipped)));
  ASSERT_TRUE(pumpHooked(shown, 3000));
  Rect r = getToolTipState().tooltip->getRect();
  ASSERT_TRUE(xdoMove(Point(r.left + 5, r.top + 5)));
  EXPECT_TRUE(pumpHooked([] { return !shown(); }, 1000)) << "the real move closes it";
  // (The system then reports a move over the block that the closed tooltip uncovered, which
  // starts the delay again: the move itself is checked through the hook alone.)
  ASSERT_TRUE(xdoMove(centreOf(tipped) + Point(-3, -3)));
  ASSERT_TRUE(pumpHooked(shown, 3000));
  IWindow* tip = getToolTipState().tooltip.get();
  Rect at = tip->getRect();
  MSG m = {};
  m.hwnd = tip->getHandle();
  m.message = WM_MOUSEMOVE;
  m.pt = {at.left + 5, at.top + 5};
  EXPECT_TRUE(translateHook(&m)) << "the move onto the tooltip is consumed";
  EXPECT_FALSE(shown());
  EXPECT_EQ(getToolTipState().hovered, nullptr);
  EXPECT_FALSE(getToolTipState().delay) << "no new tooltip is on its way";
}

TEST_F(ToolTipTest, NoneWhileCapturedOrWhenTheMouseLeftEarly) {
  silent->getWindow()->setCapture();
  ASSERT_TRUE(xdoMove(centreOf(tipped)));
  pumpHookedFor(1500);
  EXPECT_FALSE(shown()) << "a window holds the capture";
  silent->getWindow()->releaseCapture();
  // Rest on the block for less than the delay, then leave the program's windows.
  ASSERT_TRUE(xdoMove(centreOf(tipped) + Point(2, 2)));
  pumpHookedFor(300);
  ASSERT_TRUE(xdoMove(Point(20, 20)));
  pumpHookedFor(1300);
  EXPECT_FALSE(shown());
}

TEST_F(ToolTipTest, KeptOnTheMonitorNearItsEdge) {
  // The frame at the bottom right corner: the tooltip is fitted into the work area less 5.
  MONITORINFO info;
  info.cbSize = sizeof info;
  POINT corner = {0, 0};
  GetMonitorInfoW(MonitorFromPoint(corner, MONITOR_DEFAULTTOPRIMARY), &info);
  Rect area(info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom);
  Rect r(area.right - 300, area.bottom - 120, area.right, area.bottom);
  t->getWindow()->setRect(nullptr, &r, 0);
  pumpHookedFor(100);
  Point p = centreOf(tipped) + Point(0, 30);
  ASSERT_TRUE(xdoMove(p));
  ASSERT_TRUE(pumpHooked(shown, 3000));
  Rect tip = getToolTipState().tooltip->getRect();
  EXPECT_LE(tip.bottom, area.bottom - 5) << text(tip);
  EXPECT_LE(tip.right, area.right - 5) << text(tip);
  EXPECT_GE(tip.top, area.top + 5);
}

// --- Tooltips and the moves this thread does not get

namespace {

// A plain window of a thread of its own: the moves over it go to that thread's queue, and
// the hooks of this one never see them.
class OtherThreadWindow {
public:
  explicit OtherThreadWindow(Rect r) : rect(r) {
    ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread = CreateThread(nullptr, 0, &run, this, 0, &id);
    WaitForSingleObject(ready, 10000);
  }
  ~OtherThreadWindow() {
    PostThreadMessageW(id, WM_QUIT, 0, 0);
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    CloseHandle(ready);
  }
  HWND handle = nullptr;
  const Rect rect;

private:
  static DWORD WINAPI run(void* data) {
    OtherThreadWindow* self = static_cast<OtherThreadWindow*>(data);
    WNDCLASSW c = {};
    c.lpfnWndProc = &DefWindowProcW;
    c.hInstance = GetModuleHandleW(nullptr);
    c.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    c.lpszClassName = L"zelk_test_other_thread";
    RegisterClassW(&c);
    const Rect& r = self->rect;
    self->handle = CreateWindowExW(WS_EX_TOOLWINDOW, c.lpszClassName, L"", WS_POPUP | WS_VISIBLE | WS_BORDER, r.left,
                                   r.top, r.width(), r.height(), nullptr, nullptr, c.hInstance, nullptr);
    SetEvent(self->ready);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
    DestroyWindow(self->handle);
    return 0;
  }
  HANDLE ready = nullptr, thread = nullptr;
  DWORD id = 0;
};

// The tooltip's frame and a second frame of the program below it, whose client block and
// both frames log the messages they are offered (tests/gui/message_recorder.h).
class ToolTipMoveTest : public ToolTipTest {
protected:
  void SetUp() override {
    ToolTipTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    other = frame("other", Rect(200, 450, 700, 650));
    otherBlock = new msgseq::Recorder("otherBlock");
    otherBlock->minSize = otherBlock->maxSize = Size(120, 80);
    otherBlock->setWindow(createCanvasWindow(other, otherBlock.get(), WS_CHILD | WS_VISIBLE, 0, false, true));
    other->setCenter(otherBlock.get());
    other->getWindow()->layout();
    other->getWindow()->show(true);
    t->setMessageHandler(logAs("frame"));
    other->setMessageHandler(logAs("other"));
    pumpHookedFor(100);
    msgseq::seq.clear();
  }
  void TearDown() override {
    closeToolTip();
    otherBlock = nullptr;
    ToolTipTest::TearDown();
  }
  static TopWindow::Handler logAs(const char* name) {
    std::string who(name);
    return TopWindow::Handler([who](uint32_t m, WPARAM, LPARAM, LRESULT*) {
      msgseq::seq.push_back({who, m});
      return false;
    });
  }
  // The mouse moves that this thread's windows were offered since the log was cleared, one
  // entry for a run of the same.
  static std::vector<std::string> moves() {
    std::vector<std::string> out;
    for (const msgseq::Entry& e : msgseq::seq) {
      if (e.msg != WM_MOUSEMOVE && e.msg != WM_NCMOUSEMOVE) continue;
      std::string m = e.who + (e.msg == WM_MOUSEMOVE ? " WM_MOUSEMOVE" : " WM_NCMOUSEMOVE");
      if (out.empty() || out.back() != m) out.push_back(m);
    }
    return out;
  }
  // A point of a frame's caption, checked to be one.
  static Point captionOf(TopWindow* frame) {
    HWND h = frame->getWindow()->getHandle();
    RECT r;
    GetWindowRect(h, &r);
    POINT client = {0, 0};
    ClientToScreen(h, &client);
    Point p((r.left + r.right) / 2, (r.top + client.y) / 2);
    EXPECT_EQ(HTCAPTION, (int)SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y))) << "no caption at " << p.x << ", " << p.y;
    return p;
  }
  TopWindow* other = nullptr;
  Ptr<msgseq::Recorder> otherBlock;
};

}  // namespace

// The mouse rests on the block until its tooltip shows, then moves on: wherever it goes the
// tooltip goes, also where the move brings this thread a move of a caption or none at all.
TEST_F(ToolTipMoveTest, GoesWhereverTheMouseMovesOn) {
  // A window of another thread over the right part of the tooltip's frame.
  OtherThreadWindow foreign(Rect(600, 300, 850, 430));
  ASSERT_TRUE(foreign.handle);
  pumpHookedFor(100);
  const Point overFrame(650, 350);
  ASSERT_EQ(foreign.handle, WindowFromPoint(POINT{overFrame.x, overFrame.y})) << "the window of another thread is below the frame";
  ASSERT_TRUE(t->getWindow()->getRect().contains(overFrame));

  struct Case {
    const char* where;
    Point to;
    std::vector<std::string> moves;  // what this thread's windows are offered of the move
  } cases[] = {
      {"the client area of another frame", otherBlock->getWindow()->clientToScreen(Point(60, 40)), {"otherBlock WM_MOUSEMOVE"}},
      {"the caption of another frame", captionOf(other), {"other WM_NCMOUSEMOVE"}},
      {"the caption of its own frame", captionOf(t), {"frame WM_NCMOUSEMOVE"}},
      {"a window of another thread over its frame", overFrame, {}},
      {"the desktop, outside every window", Point(1000, 800), {}},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    ASSERT_TRUE(xdoMove(centreOf(tipped) + Point(2 * i++, 0)));
    ASSERT_TRUE(pumpHooked(shown, 3000)) << "a tooltip shows over the block";
    msgseq::seq.clear();
    ASSERT_TRUE(xdoMove(c.to));
    EXPECT_TRUE(pumpHooked([] { return !shown(); }, 3000)) << "the tooltip stays after the move to " << c.to.x << ", " << c.to.y;
    // (The move's own message may come after the tooltip went.)
    if (!c.moves.empty()) pumpHooked([&] { return moves() == c.moves; }, 3000);
    EXPECT_EQ(c.moves, moves());
  }
}

// A window of another thread that comes up under the resting mouse moves nothing: the tooltip
// stays while the cursor is looked at, and goes with the next real move.
TEST_F(ToolTipMoveTest, StaysWhenAWindowComesUpUnderTheRestingMouse) {
  const Point p = centreOf(tipped);
  ASSERT_TRUE(xdoMove(p));
  ASSERT_TRUE(pumpHooked(shown, 3000));
  OtherThreadWindow foreign(Rect(p.x - 20, p.y - 20, p.x + 20, p.y + 20));
  ASSERT_TRUE(foreign.handle);
  ASSERT_EQ(foreign.handle, WindowFromPoint(POINT{p.x, p.y}));
  // Two looks at the cursor after the window came up (each look sets the next one's time).
  for (int look = 0; look < 2; ++look) {
    ASSERT_TRUE(shown()) << "the tooltip went while the mouse rested";
    ASSERT_TRUE(getToolTipState().watch) << "the cursor is not looked at while the tooltip is shown";
    const uint32_t next = getToolTipState().watch->getDeadline();
    ASSERT_TRUE(pumpHooked([&] { return !getToolTipState().watch || getToolTipState().watch->getDeadline() != next; }, 3000));
  }
  EXPECT_TRUE(shown()) << "the tooltip went while the mouse rested";
  EXPECT_TRUE(getToolTipState().watch);
  ASSERT_TRUE(xdoMove(p + Point(5, 5)));
  EXPECT_TRUE(pumpHooked([] { return !shown(); }, 3000));
  EXPECT_FALSE(getToolTipState().watch) << "the cursor is still looked at without a tooltip";
}

}  // namespace keyboard_test
