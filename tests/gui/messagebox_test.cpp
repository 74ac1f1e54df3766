// Message boxes on real windows, answered by real input (xdotool) and by the window's own
// messages: the answer values, exactly one answer per box, the parent disabled while the box
// is shown, the main window re-activated after a box without parent, custom buttons, the
// size rules, and Escape through the program's keyboard hook.
#include "base/member_listener.h"
#include "gui/keyboard.h"
#include "gui/messagebox.h"
#include "tests/host_tools.h"
#include "reference_picture.h"
#include "toolkit_fixture.h"
#include <string>
#include <vector>

namespace {

using toolkit::Fixture;
using toolkit::pumpUntil;

// Keeps the values in the order they arrive, so comparing the whole vector checks both the answer
// and that it came once. The cast is unchecked: attach this only where the events fired are
// ValueEvents.
struct Answers : EventListener {
  void onEvent(IEvent* e) override { values.push_back(static_cast<ValueEvent*>(e)->value()); }
  std::vector<int32_t> values;
};

// Pumps like the program's wait loop: the keyboard hook sees each message first.
bool pumpWithHooks(const std::function<bool()>& done, int ms) {
  DWORD end = GetTickCount() + ms;
  while (!done()) {
    // The unsigned difference read as a signed int stays right when the tick count wraps: with end
    // at 5 and now at 0xFFFFFFFB it is 10, so there is time left. At the deadline done() gets one
    // last look.
    if ((int)(end - GetTickCount()) <= 0) return done();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // A message that either hook takes is not dispatched, and one taken by keyboardHook does not
      // reach translateHook.
      if (keyboardHook(&msg) || translateHook(&msg)) continue;
      DispatchMessageW(&msg);
    }
    Sleep(5);
  }
  return true;
}

// Narrows each character by a plain cast, so it suits ASCII class names only. If the call fails,
// the zeroed buffer gives an empty string.
std::string className(HWND h) {
  wchar_t name[64] = {0};
  GetClassNameW(h, name, 64);
  std::string out;
  for (wchar_t* p = name; *p; ++p) out += (char)*p;
  return out;
}

// Points the X pointer at the window (Xvfb has no window manager: keys go to the window
// under the pointer) and runs the xdotool commands.
void xdotoolAt(IWindow* w, const std::string& commands) {
  Rect r = w->getRect();
  // The centre is a screen position only for a top-level window, since a child's rectangle is
  // relative to its parent. The move comes first in the same xdotool run, so the pointer is in
  // place before the keys are sent.
  Point c((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  toolkit::shell("xdotool mousemove " + std::to_string(c.x) + " " + std::to_string(c.y) + " " + commands);
}

class MessageBoxTest : public Fixture {
protected:
  // A test that stops at a failed ASSERT can leave its box open, so the box is closed and released
  // before the fixture's own teardown runs. After a normal close getWindow() is null and close()
  // is skipped.
  void TearDown() override {
    if (box && box->getWindow()) box->close();
    box = nullptr;
    Fixture::TearDown();
  }
  Ptr<MessageBox> box;
};

TEST_F(MessageBoxTest, AskYesNoShowsYesAndNoAndDisablesTheParent) {
  IWindow* top = openTop("parent", Rect(100, 100, 600, 400));
  ASSERT_TRUE(top);
  Ptr<Answers> answers(new Answers);
  box = askYesNo(top, "Remove", "Remove the device \"core\"?", answers);
  ASSERT_TRUE(box && box->getWindow());
  HWND h = box->getWindow()->getHandle();
  EXPECT_EQ(className(h), "pallix_mbox");
  EXPECT_EQ(box->getWindow()->getText(), string("Remove"));
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_FALSE(IsWindowEnabled(top->getHandle())) << "the parent is disabled while the box is shown";
  ButtonBar* bar = box->getButtons();
  // The standard buttons not asked for are still in the bar, only hidden, so findItem can be
  // dereferenced for them too.
  EXPECT_FALSE(bar->findItem(1)->visible);
  EXPECT_FALSE(bar->findItem(2)->visible);
  EXPECT_TRUE(bar->findItem(4)->visible);
  EXPECT_TRUE(bar->findItem(8)->visible);
  EXPECT_EQ(bar->getDefaultId(), 4);
  EXPECT_EQ(bar->getCancelId(), -1);
  EXPECT_LT(bar->itemRect(4).right, bar->itemRect(8).left) << "Yes left of No, both at the right";
  // Centred on the desktop, its size the preferred one.
  Rect r = box->getWindow()->getRect();
  EXPECT_EQ(r.size(), box->getPreferredSize(-1, -1));
  // One pixel of tolerance covers integer halving: a box 301 wide on a 1024 screen at left 361
  // ends at 662, and its centre comes out as 511 against 512.
  EXPECT_NEAR((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
  EXPECT_NEAR((r.top + r.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
  // The layout: the text at (12, 12), the bar 12 below it over the available width.
  // (A child's rectangle is in its parent's client coordinates.)
  Rect text = box->getTextView()->getWindow()->getRect();
  EXPECT_EQ(text.topLeft(), Point(12, 12));
  Rect barRect = bar->getWindow()->getRect();
  EXPECT_EQ(barRect.topLeft(), Point(12, 12 + text.height() + 12));
  // The bar starts at x 12, so a width of the client less 17 leaves 5 free at its right.
  EXPECT_EQ(barRect.width(), box->getWindow()->getClientRect().width() - 17);
  EXPECT_TRUE(answers->values.empty());
}

TEST_F(MessageBoxTest, NoClickedWithTheMouseAnswersZeroOnce) {
  ZELK_REQUIRE_TOOLS("xdotool");
  IWindow* top = openTop("parent", Rect(100, 100, 600, 400));
  ASSERT_TRUE(top);
  Ptr<Answers> answers(new Answers);
  box = askYesNo(top, "Disconnect", "Disconnect from the server?", answers);
  ASSERT_TRUE(box);
  pumpMessages(300);
  ButtonBar* bar = box->getButtons();
  Rect no = bar->itemRect(8);
  // itemRect is in the bar's client coordinates, while xdotool needs screen coordinates.
  Point p = bar->getWindow()->clientToScreen(Point((no.left + no.right) / 2, (no.top + no.bottom) / 2));
  toolkit::shell("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
  ASSERT_TRUE(pumpUntil([&] { return !box->getWindow(); }, 5000)) << "the box closes";
  // Pumps on after the close so that a second, late answer would show up in the vector compared
  // next.
  pumpMessages(100);
  EXPECT_EQ(answers->values, std::vector<int32_t>{0});
  EXPECT_TRUE(box->isAnswered());
  EXPECT_TRUE(IsWindowEnabled(top->getHandle())) << "the parent is enabled again";
  EXPECT_EQ(GetActiveWindow(), top->getHandle());
}

TEST_F(MessageBoxTest, YesClickedWithTheMouseAnswersOne) {
  ZELK_REQUIRE_TOOLS("xdotool");
  IWindow* top = openTop("parent", Rect(100, 100, 600, 400));
  Ptr<Answers> answers(new Answers);
  box = askYesNo(top, "Remove", "Remove?", answers);
  pumpMessages(300);
  ButtonBar* bar = box->getButtons();
  Rect yes = bar->itemRect(4);
  Point p = bar->getWindow()->clientToScreen(Point((yes.left + yes.right) / 2, (yes.top + yes.bottom) / 2));
  toolkit::shell("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
  // Waits for the answer here rather than for the window to go, then pumps on to catch a repeated
  // one.
  ASSERT_TRUE(pumpUntil([&] { return !answers->values.empty(); }, 5000));
  pumpMessages(100);
  EXPECT_EQ(answers->values, std::vector<int32_t>{1});
}

// Return is not aimed at a button by position: it relies on OK being the default item and on the
// bar having the focus, so both are checked before the key is sent.
TEST_F(MessageBoxTest, EnterPressesOkOfANotice) {
  ZELK_REQUIRE_TOOLS("xdotool");
  IWindow* top = openTop("parent", Rect(100, 100, 600, 400));
  Ptr<Answers> answers(new Answers);
  box = showMessageBox(top, "Error", "The server refused the change.", answers);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->getButtons()->getDefaultId(), 1);
  EXPECT_TRUE(box->getButtons()->findItem(1)->visible);
  EXPECT_FALSE(box->getButtons()->findItem(8)->visible);
  pumpMessages(300);
  EXPECT_EQ(GetFocus(), box->getButtons()->getWindow()->getHandle()) << "the focus moves on to the bar";
  xdotoolAt(box->getWindow(), "key Return");
  ASSERT_TRUE(pumpWithHooks([&] { return !answers->values.empty(); }, 5000));
  pumpMessages(100);
  EXPECT_EQ(answers->values, std::vector<int32_t>{1});
  EXPECT_FALSE(box->getWindow()) << "closed";
}

// A yes/no box has no cancel item (its cancel id is -1), so Escape presses no button. The box
// closes unanswered, and that is reported as 0, the same value as No.
TEST_F(MessageBoxTest, EscapeClosesTheBoxWhichAnswersZero) {
  ZELK_REQUIRE_TOOLS("xdotool");
  IWindow* top = openTop("parent", Rect(100, 100, 600, 400));
  Ptr<Answers> answers(new Answers);
  box = askYesNo(top, "Remove", "Remove?", answers);
  pumpMessages(300);
  xdotoolAt(box->getWindow(), "key Escape");
  ASSERT_TRUE(pumpWithHooks([&] { return !box->getWindow(); }, 5000));
  pumpMessages(100);
  EXPECT_EQ(answers->values, std::vector<int32_t>{0});
  EXPECT_TRUE(IsWindowEnabled(top->getHandle()));
}

TEST_F(MessageBoxTest, ClosedWithoutAButtonAnswersZeroExactlyOnce) {
  IWindow* top = openTop("parent", Rect(100, 100, 600, 400));
  Ptr<Answers> answers(new Answers);
  box = askYesNo(top, "Question", "Close me?", answers);
  pumpMessages(100);
  // The caption's close command.
  box->getWindow()->sendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  pumpMessages(100);
  EXPECT_FALSE(box->getWindow());
  EXPECT_EQ(answers->values, std::vector<int32_t>{0});
  // The Ptr keeps the box object alive after its window is gone, so close() can be called again;
  // it must not fire a second answer.
  box->close();  // nothing more
  EXPECT_EQ(answers->values.size(), 1u);
}

TEST_F(MessageBoxTest, WithoutParentTheMainWindowIsActivatedAfterwards) {
  IWindow* main = openTop("main", Rect(100, 100, 600, 400));
  ASSERT_TRUE(main);
  Ptr<Answers> answers(new Answers);
  box = showMessageBox(nullptr, "Version", "The server is newer than the client.", answers);
  ASSERT_TRUE(box);
  pumpMessages(200);
  EXPECT_EQ(GetActiveWindow(), box->getWindow()->getHandle());
  EXPECT_TRUE(IsWindowEnabled(main->getHandle())) << "no parent: nothing is disabled";
  // Pressing the item through the bar needs no pointer, so this test runs without xdotool.
  box->getButtons()->clickItem(1);
  pumpMessages(200);
  EXPECT_EQ(answers->values, std::vector<int32_t>{1});
  EXPECT_EQ(GetActiveWindow(), main->getHandle());
}

TEST_F(MessageBoxTest, CustomButtonsAnswerTheirOwnListener) {
  IWindow* top = openTop("parent", Rect(100, 100, 600, 400));
  Ptr<Answers> main(new Answers), first(new Answers), second(new Answers);
  // Constructed directly rather than by a helper, because the custom buttons are added before
  // show().
  box = new MessageBox(top, "Choose", "Which one?", MB_FLAG_CANCEL);
  box->setListener(main);
  box->addButton("First", first);
  box->addButton("Second", second);
  ButtonBar* bar = box->getButtons();
  EXPECT_EQ(bar->getLeadingCount(), 2u);
  // Custom ids count up from 16 in the order added, clear of the standard ids 1, 2, 4 and 8.
  EXPECT_EQ(bar->getItems()[0]->id, 16);
  EXPECT_EQ(bar->getItems()[1]->id, 17);
  // Custom buttons do not become the default; it stays with Cancel, the one standard button asked
  // for.
  EXPECT_EQ(bar->getDefaultId(), 2);
  box->show();
  pumpMessages(100);
  bar->clickItem(17);
  pumpMessages(100);
  // A custom button sends 1 to its own listener only. The box's main listener still gets its
  // single answer, the 0 of a box closed without a standard button.
  EXPECT_EQ(second->values, std::vector<int32_t>{1});
  EXPECT_TRUE(first->values.empty());
  EXPECT_EQ(main->values, std::vector<int32_t>{0}) << "the question itself was not answered";
  EXPECT_TRUE(IsWindowEnabled(top->getHandle()));
}

TEST_F(MessageBoxTest, SizeRules) {
  IWindow* top = openTop("parent", Rect(100, 100, 600, 400));
  box = new MessageBox(top, "Sizes", "Short", MB_FLAG_OK);
  Size text = box->getTextView()->getPreferredSize(0, 0), bar = box->getButtons()->getPreferredSize(0, 0);
  // The 29 in height is 12 above the text, 12 between text and bar and 5 below. For a text of 100
  // by 16 and a bar of 150 by 30 the client is max(112, 150) + 17 = 167 wide and 16 + 30 + 29 = 75
  // high, which leaves the bar exactly its 150.
  Size client(std::max(text.width + 12, bar.width) + 17, text.height + bar.height + 29);
  // The window exists before show(), so its frame can already be added to the client size.
  EXPECT_EQ(box->getPreferredSize(-1, -1), box->getWindow()->getFrameSize(&client));
  box->show();
  pumpMessages(100);
  // A new text resizes the box and keeps its place.
  Rect before = box->getWindow()->getRect();
  box->setText("A longer text\nover two lines, which makes the box larger than it was");
  pumpMessages(100);
  Rect after = box->getWindow()->getRect();
  // The box grows to the right and downwards; it is not centred again, so a box the user has moved
  // stays where it is.
  EXPECT_EQ(after.topLeft(), before.topLeft());
  EXPECT_EQ(after.size(), box->getPreferredSize(-1, -1));
  EXPECT_GT(after.height(), before.height());
  // Closed by hand because box is reused below, and TearDown closes only the box it holds last.
  box->close();
  // A text wider than the desktop: no wider than the desktop less 10.
  std::string wide(600, 'W');
  Ptr<Answers> answers(new Answers);
  box = showMessageBox(top, "Wide", wide.c_str(), answers);
  ASSERT_TRUE(box);
  // The preferred size itself is not limited; only the window as shown is. On a 1024 wide screen
  // the window gets 1014, and centring it leaves (1024 - 1014) / 2 = 5 at the left.
  EXPECT_GT(box->getPreferredSize(-1, -1).width, GetSystemMetrics(SM_CXSCREEN));
  Rect r = box->getWindow()->getRect();
  EXPECT_EQ(r.width(), GetSystemMetrics(SM_CXSCREEN) - 10);
  EXPECT_EQ(r.left, 5);
}

TEST_F(MessageBoxTest, Screenshot) {
  ZELK_REQUIRE_TOOLS("import", "convert");
  IWindow* top = openTop("parent", Rect(100, 100, 600, 400));
  // No listener is given: this test looks only at the picture and leaves the box for TearDown to
  // close.
  box = askYesNo(top, "Remove", "Remove the device \"core-router\" and its 12 services?", nullptr);
  ASSERT_TRUE(box && box->getWindow());
  // The display shows the box as it drew itself (kept as build/.../tests/gui/messagebox.png).
  Screenshot shot;
  WindowDrawing drawn;
  // The callback keeps messages flowing while the screen is awaited, so the box can go on
  // painting.
  double share = awaitOnScreen(box->getWindow()->getHandle(), std::string(ZELK_BINARY_DIR) + "/messagebox", shot, drawn,
                               [] { pumpMessages(50); });
  EXPECT_GE(share, 0.995) << "the screenshot does not show the box as it drew itself";
  // The box's client area as the reference shows it (tests/gui/data/messagebox.png).
  EXPECT_TRUE(reference::clientMatches(shot, box->getWindow()->getHandle(), reference::path("tests/gui", "messagebox"),
                                       std::string(ZELK_BINARY_DIR) + "/messagebox"));
  // Known colours at known places of that drawing: the question in dark ink, each button's
  // label in dark ink on the button face.
  auto place = [&](IWindow* w, const Rect& client) {
    // Goes from client to screen coordinates and then to those of the drawing: a point at screen
    // (412, 310) in a drawing whose corner is at (400, 300) lies at (12, 10).
    Point p = w->clientToScreen(client.topLeft());
    return Rect(p.x - drawn.left, p.y - drawn.top, p.x - drawn.left + client.width(), p.y - drawn.top + client.height());
  };
  IWindow* textWindow = box->getTextView()->getWindow();
  Rect text = place(textWindow, textWindow->getClientRect());
  EXPECT_GT(darkPixelsOf(drawn, text.left, text.top, text.right, text.bottom), 150) << "no text in the box";
  ButtonBar* bar = box->getButtons();
  for (int32_t id : {4, 8}) {
    Rect item = place(bar->getWindow(), bar->itemRect(id));
    // The rectangle is drawn in by 3 on each side so that the dark lines of the button's edge do
    // not count as label ink.
    EXPECT_GT(darkPixelsOf(drawn, item.left + 3, item.top + 3, item.right - 3, item.bottom - 3), 15) << "button " << id;
    // At least a third of the button's area must be face colour: a 75 by 24 button has 1800
    // pixels, so more than 600 are needed.
    EXPECT_GT(pixelsOf(drawn, item.left, item.top, item.right, item.bottom, GetSysColor(COLOR_BTNFACE), 4),
              item.width() * item.height() / 3)
        << "button " << id;
  }
}

}  // namespace
