// The button bar on real windows: item order in both groups, item sizes, hit tests and
// gaps, clicks by posted messages and by real mouse input (xdotool), the drop-down point,
// Enter and Escape, the inner focus, the vertical bar, a drop-down item that opens a popup
// menu, and a screenshot of the painted bar.
#include "base/member_listener.h"
#include "gui/buttonbar.h"
#include "gui/menu.h"
#include "tests/host_tools.h"
#include "reference_picture.h"
#include "toolkit_fixture.h"
#include <string>
#include <vector>

namespace {

using toolkit::Fixture;
using toolkit::pumpUntil;

// Keeps one entry per event in three parallel vectors, so index n of each describes the same
// click. The cast to ButtonBarEvent is unchecked, so this listener may only be subscribed to
// sources that send that type, such as the bar's item events.
struct Clicks : EventListener {
  void onEvent(IEvent* e) override {
    ButtonBarEvent* b = static_cast<ButtonBarEvent*>(e);
    ids.push_back(b->getId());
    points.push_back(b->getPoint());
    sources.push_back(b->getSource());
  }
  std::vector<int32_t> ids;
  std::vector<Point> points;
  std::vector<ButtonBar*> sources;
};

// Packs a client point the way mouse messages carry it, x in the low word and y in the high word.
// Each coordinate keeps only 16 bits.
LPARAM at(Point p) { return MAKELPARAM(p.x, p.y); }
// Uses integer division, so an odd sum rounds toward zero. A rectangle from (2, 2) to (62, 30)
// gives (32, 16).
Point centre(const Rect& r) { return Point((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// Holds the bar and its subscriptions for the length of one test. makeBar must come first, because
// the other helper and the tests reach the bar through the member.
class ButtonBarTest : public Fixture {
protected:
  // A horizontal (or vertical) bar filling a visible top-level window.
  ButtonBar* makeBar(bool vertical, Rect client = Rect(0, 0, 500, 32)) {
    IWindow* top = openTop("buttons", Rect(100, 100, 700, 400));
    if (!top) return nullptr;
    bar = newButtonBar(top, vertical);
    // The null result lets the caller stop with ASSERT_TRUE before it uses the bar.
    if (!bar || !bar->getWindow()) return nullptr;
    // The bar gets this client rectangle whatever the size of the top window, so expected
    // positions such as 500 - 2 are derived from it.
    bar->getWindow()->setRect(nullptr, &client, 0);
    return bar;
  }
  void subscribeAll(Clicks* clicks) {
    // Reaches only items that exist at this moment, so call it after the items have been added. An
    // item added later would click without being recorded.
    for (ButtonBarItem* item : bar->getItems()) subs.push_back(subscribe(bar->getItemEvents(item->id), clicks));
  }
  void TearDown() override {
    // Subscriptions go first, then the bar, then the base teardown, so nothing held here outlasts
    // the fixture's own cleanup.
    subs.clear();
    bar = nullptr;
    Fixture::TearDown();
  }
  Ptr<ButtonBar> bar;
  std::vector<Ptr<IBase>> subs;
};

TEST_F(ButtonBarTest, ItemsAreOrderedByIdInsideEachGroup) {
  ASSERT_TRUE(makeBar(false));
  // Both groups are filled out of id order, so sorting by id gives a different result from plain
  // insertion order.
  bar->addItem(5, "Five", nullptr, nullptr, "");
  bar->addItem(1, "One", nullptr, nullptr, "");
  bar->addItem(3, "Three", nullptr, nullptr, "");
  bar->addTrailingItem(9, "Nine", nullptr, nullptr, "");
  bar->addTrailingItem(7, "Seven", nullptr, nullptr, "");
  const vector<ButtonBarItem*>& items = bar->getItems();
  ASSERT_EQ(items.size(), 5u);
  // The list holds the leading group first, so this count is also the index of the first trailing
  // item, here 3 for id 7.
  EXPECT_EQ(bar->getLeadingCount(), 3u);
  std::vector<int32_t> ids;
  for (ButtonBarItem* item : items) ids.push_back(item->id);
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 3, 5, 7, 9}));
  // Leading items from the left edge (margin 2), 2 pixels apart; trailing ones from the
  // right edge with 9 outermost.
  Rect one = bar->itemRect(1), three = bar->itemRect(3), seven = bar->itemRect(7), nine = bar->itemRect(9);
  EXPECT_EQ(one.left, 2);
  EXPECT_EQ(three.left, one.right + 2);
  EXPECT_EQ(nine.right, 500 - 2);
  EXPECT_EQ(seven.right, nine.left - 2);
  EXPECT_EQ(one.top, 2);
  EXPECT_EQ(one.bottom, 32 - 2);
  // Equal ids keep insertion order.
  bar->addItem(3, "Another three", nullptr, nullptr, "");
  // The leading ids are now 1, 3, 3, 5. Index 1 is still "Three" and the new item follows it at
  // index 2.
  EXPECT_EQ(bar->getItems()[2]->text, string("Another three"));
  // Removes just the first item with this id. The leading count drops from 4 to 3 and "Another
  // three" moves up to index 1.
  bar->removeItem(3);
  EXPECT_EQ(bar->getLeadingCount(), 3u);
  EXPECT_EQ(bar->getItems()[1]->text, string("Another three"));
}

TEST_F(ButtonBarTest, ItemExtentsFollowTextIconAndArrow) {
  ASSERT_TRUE(makeBar(false));
  // IDI_APPLICATION is a small resource number dressed as a pointer. Going through uintptr_t first
  // makes the narrowing to 32 bits legal where pointers are 64 bits wide.
  Ptr<Icon> icon(loadIcon(nullptr, (uint32_t)(uintptr_t)IDI_APPLICATION));
  bar->addItem(1, "x", nullptr, nullptr, "");
  bar->addItem(2, "x", icon, nullptr, "");
  bar->addIconItem(3, "tip", icon, nullptr);
  bar->addSeparator(4);
  ButtonBarItem* text = bar->findItem(1);
  ButtonBarItem* withIcon = bar->findItem(2);
  // Each row sets the text width by hand, which keeps the expected extents independent of the
  // font. Without an icon 8 pixels precede the text, with one 24. An arrow adds 8 before it and
  // makes the space after it 14 instead of 12. The first row adds up to 8 + 10 + 12 = 30 and is
  // raised to the minimum of 60.
  struct Case {
    ButtonBarItem* item;
    int32_t textWidth;
    bool arrow;
    int32_t extent;
  } cases[] = {
      {text, 10, false, 60},       // at least 60
      {text, 50, false, 70},       // 8 + 50 + 12
      {withIcon, 50, false, 86},   // 24 + 50 + 12
      {text, 50, true, 80},        // 8 + 8 + 50 + 14
      {withIcon, 50, true, 96},    // 24 + 8 + 50 + 14
  };
  for (const Case& c : cases) {
    c.item->textWidth = c.textWidth;
    c.item->arrow = c.arrow;
    EXPECT_EQ(bar->itemExtent(c.item), c.extent) << c.textWidth << " " << c.arrow;
  }
  EXPECT_EQ(bar->itemExtent(bar->findItem(3)), 24) << "icon only";
  EXPECT_EQ(bar->itemExtent(bar->findItem(4)), 4) << "separator";
  EXPECT_EQ(bar->itemHeight(bar->findItem(4)), 4);
  EXPECT_EQ(bar->itemHeight(text), 24);
  // A height set for the item replaces the usual 24.
  bar->setItemHeight(1, 30);
  EXPECT_EQ(bar->itemHeight(text), 30);
  // Hiding wins over everything set before: the extent falls from 80 to 0, the height from 30 to
  // 0, and the item has no rectangle.
  bar->setItemVisible(1, false);
  EXPECT_EQ(bar->itemExtent(text), 0);
  EXPECT_EQ(bar->itemHeight(text), 0);
  EXPECT_TRUE(bar->itemRect(1).isEmpty());
}

TEST_F(ButtonBarTest, PreferredSizeOfBothDirections) {
  ASSERT_TRUE(makeBar(false));
  bar->addIconItem(1, "", Ptr<Icon>(loadIcon(nullptr, (uint32_t)(uintptr_t)IDI_APPLICATION)), nullptr);
  bar->addSeparator(2);
  bar->addTrailingIconItem(3, "", Ptr<Icon>(loadIcon(nullptr, (uint32_t)(uintptr_t)IDI_APPLICATION)), nullptr);
  // 24 + 2 + 4 + 2 + 24 between the margins 2 + 2; 24 high.
  EXPECT_EQ(bar->getPreferredSize(0, 0), Size(60, 28));
  // Along the bar, a given width larger than needed is taken as it is, and -1 yields 0x4000.
  // Across the bar the height stays 28 for 0, -1 and even the too small 10.
  EXPECT_EQ(bar->getPreferredSize(100, 0), Size(100, 28));
  EXPECT_EQ(bar->getPreferredSize(-1, -1), Size(0x4000, 28));
  EXPECT_EQ(bar->getPreferredSize(0, 10), Size(60, 28));
  bar->setItemVisible(2, false);
  // Only the separator's own 4 pixels disappear, while the gaps on both sides of it stay: 24 + 2 +
  // 0 + 2 + 24 + 4 = 56.
  EXPECT_EQ(bar->getPreferredSize(0, 0), Size(56, 28)) << "a hidden item still adds its gap";
  bar->setMargins(5, 6, 7, 8);
  // The content is 52 by 24. The margins are left, top, right, bottom, so the width is 52 + 5 + 7
  // = 64 and the height 24 + 6 + 8 = 38.
  EXPECT_EQ(bar->getPreferredSize(0, 0), Size(64, 38));
}

TEST_F(ButtonBarTest, VerticalBarGivesEveryItemTheWidestText) {
  ASSERT_TRUE(makeBar(true, Rect(0, 0, 150, 300)));
  bar->addItem(1, "Go", nullptr, nullptr, "");
  bar->addItem(2, "A much longer label", nullptr, nullptr, "");
  bar->addSeparator(3);
  bar->addTrailingItem(4, "Close", nullptr, nullptr, "");
  Size pref = bar->getPreferredSize(0, 0);
  int32_t widest = bar->findItem(2)->textWidth;
  EXPECT_GT(widest, 40);
  // The loop covers the separator and the trailing item too, so the shared width does not depend
  // on an item's kind or group.
  for (ButtonBarItem* item : bar->getItems()) EXPECT_EQ(item->textWidth, widest) << item->id;
  EXPECT_EQ(pref.width, 8 + widest + 12 + 4);
  // Three items of 24, a separator of 4, three gaps of 2 and the margins of 2 + 2 make 86. The 300
  // pixels of the real window play no part in it.
  EXPECT_EQ(pref.height, 24 + 2 + 24 + 2 + 4 + 2 + 24 + 4);
  Rect go = bar->itemRect(1), longer = bar->itemRect(2), close = bar->itemRect(4);
  EXPECT_EQ(go.top, 2);
  EXPECT_EQ(longer.top, go.bottom + 2);
  EXPECT_EQ(go.width(), 150 - 4) << "as wide as the inner rectangle";
  // As on the horizontal bar, the trailing group is placed from the far end, so the free space
  // lies between the two groups.
  EXPECT_EQ(close.bottom, 300 - 2);
  EXPECT_EQ(bar->itemAt(Point(20, close.top + 3))->id, 4);
}

TEST_F(ButtonBarTest, HitTestsGapsAndPostedClicks) {
  ASSERT_TRUE(makeBar(false));
  bar->addItem(1, "One", nullptr, nullptr, "");
  bar->addSeparator(2);
  bar->addItem(3, "Three", nullptr, nullptr, "");
  bar->addTrailingItem(4, "Four", nullptr, nullptr, "");
  Ptr<Clicks> clicks(new Clicks);
  subscribeAll(clicks);
  Rect one = bar->itemRect(1), sep = bar->itemRect(2), three = bar->itemRect(3);
  EXPECT_EQ(sep.width(), 4);
  // The right edge is exclusive: x equal to one.right is already the first pixel of the 2-pixel
  // gap.
  EXPECT_EQ(bar->itemAt(Point(one.right, 10)), nullptr) << "the gap after an item";
  EXPECT_EQ(bar->itemAt(Point(1, 10)), nullptr) << "the margin";
  EXPECT_EQ(bar->itemAt(centre(three))->id, 3);
  IWindow* w = bar->getWindow();
  // A press and release on the same item clicks it.
  w->sendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(centre(one)));
  EXPECT_TRUE(w->hasCapture());
  w->sendMessage(WM_LBUTTONUP, 0, at(centre(one)));
  EXPECT_FALSE(w->hasCapture());
  ASSERT_EQ(clicks->ids, std::vector<int32_t>{1});
  EXPECT_EQ(clicks->sources[0], bar.get());
  // The event carries the item's bottom left corner in screen coordinates, not the place of the
  // mouse, which was at the centre.
  Point bottomLeft = w->clientToScreen(Point(one.left, one.bottom));
  EXPECT_EQ(clicks->points[0], bottomLeft);
  // Press on one, release on another: nothing.
  w->sendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(centre(one)));
  // The release decides whether a press counts. It has to land on the item that was pressed, and
  // item 3 does not inherit the press of item 1.
  w->sendMessage(WM_LBUTTONUP, 0, at(centre(three)));
  EXPECT_EQ(clicks->ids.size(), 1u);
  // The separator cannot be pressed.
  w->sendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(centre(sep)));
  EXPECT_FALSE(w->hasCapture());
  w->sendMessage(WM_LBUTTONUP, 0, at(centre(sep)));
  EXPECT_EQ(clicks->ids.size(), 1u);
  // A disabled item neither by mouse nor by clickItem; a hidden one by clickItem.
  bar->setItemEnabled(3, false);
  w->sendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(centre(three)));
  w->sendMessage(WM_LBUTTONUP, 0, at(centre(three)));
  // clickItem respects the enabled state but not visibility, so this call adds nothing while the
  // one for hidden item 4 below is recorded.
  bar->clickItem(3);
  EXPECT_EQ(clicks->ids.size(), 1u);
  bar->setItemVisible(4, false);
  bar->clickItem(4);
  EXPECT_EQ(clicks->ids, (std::vector<int32_t>{1, 4}));
  // Unknown ids: the shared source that keeps nothing.
  EXPECT_EQ(bar->getItemEvents(77), static_cast<EventSource*>(nullDependee()));
  bar->clickItem(77);
  bar->setItemText(77, string("x"));
  EXPECT_EQ(clicks->ids.size(), 2u);
  // Tool tips of items that have one.
  bar->setItemToolTip(1, string("The first item"));
  Point onOne = centre(one), onThree = centre(three);
  // The point is in client coordinates. The test destroys the returned tip window itself, as
  // releasing the Ptr alone is not relied on here.
  Ptr<IWindow> tip(bar->getToolTip(&onOne));
  ASSERT_TRUE(tip);
  tip->destroy();
  EXPECT_EQ(bar->getToolTip(&onThree), nullptr);
  // A removed item's listeners stay silent.
  bar->removeItem(1);
  bar->clickItem(1);
  EXPECT_EQ(clicks->ids.size(), 2u);
}

TEST_F(ButtonBarTest, DropDownPointFollowsAFarRightClick) {
  ASSERT_TRUE(makeBar(false));
  bar->addItem(1, "A rather long drop-down button label for the test", nullptr, nullptr, "");
  bar->setItemArrow(1, true);
  Ptr<Clicks> clicks(new Clicks);
  subscribeAll(clicks);
  Rect r = bar->itemRect(1);
  // The second click lands 150 pixels into the item. With a narrower label it would miss the
  // button and the point checks would prove nothing.
  ASSERT_GT(r.width(), 160);
  IWindow* w = bar->getWindow();
  Point nearLeft(r.left + 50, 10), farRight(r.left + 150, 10);
  w->sendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(nearLeft));
  w->sendMessage(WM_LBUTTONUP, 0, at(nearLeft));
  w->sendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(farRight));
  w->sendMessage(WM_LBUTTONUP, 0, at(farRight));
  ASSERT_EQ(clicks->points.size(), 2u);
  EXPECT_EQ(clicks->points[0], w->clientToScreen(Point(r.left, r.bottom)));
  // The far click moves the point to 20 pixels left of the mouse, here 130 from the item's left
  // edge, while its y stays at the item's bottom. The click at 50 above keeps the plain bottom
  // left corner.
  EXPECT_EQ(clicks->points[1], w->clientToScreen(Point(r.left + 150 - 20, r.bottom)));
}

TEST_F(ButtonBarTest, EnterEscapeAndTheInnerFocus) {
  ASSERT_TRUE(makeBar(false));
  bar->addItem(1, "Back", nullptr, nullptr, "");
  bar->addSeparator(2);
  bar->addItem(3, "Next", nullptr, nullptr, "");
  bar->addTrailingItem(4, "Close", nullptr, nullptr, "");
  Ptr<Clicks> clicks(new Clicks);
  subscribeAll(clicks);
  IWindow* w = bar->getWindow();
  // No default and no cancel item: Enter and Escape press nothing.
  EXPECT_FALSE(bar->isOkEnabled());
  EXPECT_FALSE(bar->isCancelEnabled());
  // The keys go straight to the bar's window and do not pass through a message loop, so only the
  // bar's own key handling is tested.
  w->sendMessage(WM_KEYDOWN, VK_RETURN, 0);
  w->sendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(clicks->ids.empty());
  bar->setDefaultId(3);
  bar->setCancelId(4);
  w->sendMessage(WM_KEYDOWN, VK_RETURN, 0);
  w->sendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(clicks->ids, (std::vector<int32_t>{3, 4}));
  // The dialog-buttons and focus-group interfaces.
  IDialogButtons* buttons = queryAs<IDialogButtons>(static_cast<IBase*>(bar.get()), IID_DIALOG_BUTTONS);
  ASSERT_TRUE(buttons);
  EXPECT_TRUE(buttons->isOkEnabled());
  buttons->pressCancel();
  EXPECT_EQ(clicks->ids.back(), 4);
  // Asking for the window interface hands out the bar's window object itself, whereas an unknown
  // id gives null.
  EXPECT_EQ(bar->queryInterface(IID_WINDOW), (void*)w);
  EXPECT_EQ(bar->queryInterface(99), nullptr);
  // WM_GETDLGCODE asks for Enter and Escape only while they have an item.
  MSG enter = {w->getHandle(), WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  MSG letter = {w->getHandle(), WM_KEYDOWN, 'A', 0, 0, {0, 0}};
  EXPECT_EQ(w->sendMessage(WM_GETDLGCODE, VK_RETURN, (LPARAM)&enter), DLGC_WANTALLKEYS);
  EXPECT_EQ(w->sendMessage(WM_GETDLGCODE, 'A', (LPARAM)&letter), 0);
  // An id of -1 takes the default item away. Enter is no longer wanted even though the cancel item
  // is still set, so the answer is given per key.
  bar->setDefaultId(-1);
  EXPECT_EQ(w->sendMessage(WM_GETDLGCODE, VK_RETURN, (LPARAM)&enter), 0);
  // The inner focus skips the separator, does not wrap, and Space clicks the focused item.
  IFocusGroup* group = queryAs<IFocusGroup>(static_cast<IBase*>(bar.get()), IID_FOCUS_TARGETS);
  ASSERT_TRUE(group);
  // With nothing focused, moving forward starts at the first item. The result tells whether an
  // item was found in that direction.
  EXPECT_TRUE(group->moveInside(true));
  EXPECT_EQ(bar->getFocused()->id, 1);
  EXPECT_TRUE(w->hasFocus()) << "the bar takes the keyboard focus with its first item";
  EXPECT_TRUE(group->moveInside(true));
  EXPECT_EQ(bar->getFocused()->id, 3);
  w->sendMessage(WM_KEYDOWN, VK_SPACE, 0);
  // The last recorded click was item 4 from pressCancel, so a 3 here can only come from Space.
  EXPECT_EQ(clicks->ids.back(), 3);
  EXPECT_TRUE(group->moveInside(true));
  EXPECT_EQ(bar->getFocused()->id, 4);
  // Moving past the last item returns false and clears the inner focus, which leaves the caller
  // free to go on to another target.
  EXPECT_FALSE(group->moveInside(true));
  EXPECT_EQ(bar->getFocused(), nullptr);
  EXPECT_TRUE(group->moveInside(false));
  EXPECT_EQ(bar->getFocused()->id, 4) << "backward starts from the end";
  bar->removeItem(4);
  // Removing the focused item also clears the inner focus, so getFocused never hands out the
  // removed item here.
  EXPECT_EQ(bar->getFocused(), nullptr);
}

// Real mouse input: xdotool clicks an item of the bar; a drop-down item opens a popup menu
// at its drop-down point, and a key chooses from it.
TEST_F(ButtonBarTest, RealClicksAndADropDownMenu) {
  ZELK_REQUIRE_TOOLS("xdotool");
  ASSERT_TRUE(makeBar(false));
  bar->addItem(1, "Start", nullptr, nullptr, "");
  bar->addItem(2, "Tools", nullptr, nullptr, "");
  bar->setItemArrow(2, true);
  bar->addTrailingItem(3, "Close", nullptr, nullptr, "");
  bar->setDefaultId(1);
  Ptr<Clicks> clicks(new Clicks);
  subscribeAll(clicks);
  // Gives the window time to handle its waiting messages before its screen position is read and
  // the real pointer moves there.
  pumpMessages(200);
  IWindow* w = bar->getWindow();
  Point start = w->clientToScreen(centre(bar->itemRect(1)));
  toolkit::shell("xdotool mousemove " + std::to_string(start.x) + " " + std::to_string(start.y) + " click 1");
  // Real input arrives through the message queue some time after the tool has run, so the test
  // pumps until the listener has seen the click or the time is up.
  ASSERT_TRUE(pumpUntil([&] { return clicks->ids.size() == 1; }, 5000));
  EXPECT_EQ(clicks->ids[0], 1);

  // The drop-down item's click opens a menu below the item.
  Ptr<IMenu> menu(newMenu());
  menu->addItem(10, "Ping", false);
  menu->addItem(11, "Trace", false);
  // Opens the menu from inside the click event, at the point the event carries. The handle is
  // stored in a member so that it outlives onEvent.
  struct Opener : EventListener {
    void onEvent(IEvent* e) override {
      ButtonBarEvent* b = static_cast<ButtonBarEvent*>(e);
      if (b->getId() != 2) return;
      Point p = b->getPoint();
      handle = showPopupMenu(menu, chosen, &p, 2);
    }
    Ptr<IMenu> menu;
    Ptr<EventListener> chosen;
    Ptr<PopupMenuHandle> handle;
  };
  // The value -1 means that nothing has been chosen yet. The wait below depends on it, so no menu
  // item may use that id.
  struct Chosen : EventListener {
    void onEvent(IEvent* e) override { item = (int32_t)static_cast<MenuChoiceEvent*>(e)->itemId(); }
    int32_t item = -1;
  };
  Ptr<Chosen> chosen(new Chosen);
  Ptr<Opener> opener(new Opener);
  opener->menu = menu;
  opener->chosen = chosen;
  // Item 2 now has two listeners, the recorder and the opener. Both get the same click, which is
  // why clicks still ends with 2 after the menu was used.
  Ptr<IBase> sub(subscribe(bar->getItemEvents(2), opener));
  Point tools = w->clientToScreen(centre(bar->itemRect(2)));
  // In the menu: Down twice reaches "Trace".
  MenuKeys keys("Down Down Return");
  toolkit::shell("xdotool mousemove " + std::to_string(tools.x) + " " + std::to_string(tools.y) + " click 1");
  ASSERT_TRUE(pumpUntil([&] { return chosen->item != -1; }, 10000));
  EXPECT_TRUE(keys.typed());
  EXPECT_EQ(chosen->item, 11);
  EXPECT_EQ(clicks->ids.back(), 2);
  // The item is clicked at its centre, not far enough to the right to shift the drop-down point,
  // so the plain bottom left corner is expected.
  EXPECT_EQ(clicks->points.back(), w->clientToScreen(Point(bar->itemRect(2).left, bar->itemRect(2).bottom)));
}

TEST_F(ButtonBarTest, Screenshot) {
  ZELK_REQUIRE_TOOLS("import", "convert");
  ASSERT_TRUE(makeBar(false));
  bar->addItem(1, "Prev", nullptr, nullptr, "");
  bar->addItem(2, "Next", nullptr, nullptr, "");
  bar->addSeparator(3);
  // From here on the items differ in state, so one picture covers an arrow, a disabled item, a
  // held one, a trailing one, the default and the inner focus, which goes to item 1.
  bar->addItem(4, "Tools", nullptr, nullptr, "");
  bar->setItemArrow(4, true);
  bar->addItem(5, "Off", nullptr, nullptr, "");
  bar->setItemEnabled(5, false);
  bar->addItem(6, "Held", nullptr, nullptr, "");
  bar->setItemDown(6, true);
  bar->addTrailingItem(7, "Close", nullptr, nullptr, "");
  bar->setDefaultId(2);
  bar->moveInside(true);
  // The display shows the window as it drew itself (kept as build/.../tests/gui/buttonbar.png).
  HWND frame = GetAncestor(bar->getWindow()->getHandle(), GA_ROOT);
  Screenshot shot;
  WindowDrawing drawn;
  // Fills both the screenshot and the window's own drawing and returns the share that agrees. The
  // callback pumps messages, without which the window could not paint while waiting.
  double share = awaitOnScreen(frame, std::string(ZELK_BINARY_DIR) + "/buttonbar", shot, drawn, [] { pumpMessages(50); });
  EXPECT_GE(share, 0.995) << "the screenshot does not show the bar as it drew itself";
  // The window's client area as the reference shows it (tests/gui/data/buttonbar.png).
  EXPECT_TRUE(reference::clientMatches(shot, frame, reference::path("tests/gui", "buttonbar"),
                                       std::string(ZELK_BINARY_DIR) + "/buttonbar"));
  // Known colours at known places of that drawing: the enabled labels in the button text's
  // colour, the disabled one in the grey text's only; a raised button's inner light edge,
  // which the held one lacks; the default one's black outline.
  auto place = [&](int32_t id) {
    Rect client = bar->itemRect(id);
    Point p = bar->getWindow()->clientToScreen(client.topLeft());
    return Rect(p.x - drawn.left, p.y - drawn.top, p.x - drawn.left + client.width(), p.y - drawn.top + client.height());
  };
  const COLORREF text = GetSysColor(COLOR_BTNTEXT), grey = GetSysColor(COLOR_GRAYTEXT), light = GetSysColor(COLOR_BTNHIGHLIGHT);
  // The separator 3 has no label and item 5 is disabled, so both are left out of this list.
  for (int32_t id : {1, 2, 4, 6, 7}) {
    Rect r = place(id);
    // The 3-pixel inset keeps edges and the default outline out of the count, so that only the
    // inside of the button is searched.
    EXPECT_GT(pixelsOf(drawn, r.left + 3, r.top + 3, r.right - 3, r.bottom - 3, text, 0), 10) << "the label of " << id;
  }
  Rect off = place(5);
  EXPECT_EQ(pixelsOf(drawn, off.left + 3, off.top + 3, off.right - 3, off.bottom - 3, text, 0), 0) << "the disabled label";
  EXPECT_GT(pixelsOf(drawn, off.left + 3, off.top + 3, off.right - 3, off.bottom - 3, grey, 0), 10) << "the disabled label";
  Rect prev = place(1), held = place(6), next = place(2);
  // Looks at a column one pixel wide, just inside the left edge and without 2 pixels at each end.
  // A 28-pixel button has 24 pixels there, and all of them must be light.
  EXPECT_GE(pixelsOf(drawn, prev.left + 1, prev.top + 2, prev.left + 2, prev.bottom - 2, light, 0), prev.height() - 4)
      << "a raised button's light edge";
  EXPECT_EQ(pixelsOf(drawn, held.left + 1, held.top + 2, held.left + 2, held.bottom - 2, light, 0), 0) << "the held button";
  // The outline lies on the outermost column, one pixel further left than the light edge checked
  // above.
  EXPECT_GE(pixelsOf(drawn, next.left, next.top + 2, next.left + 1, next.bottom - 2, RGB(0, 0, 0), 0), next.height() - 4)
      << "the default button's outline";
}

}  // namespace
