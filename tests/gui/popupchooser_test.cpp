// The popup chooser in real windows of Wine: opened at the mouse cursor with the focus in
// its table, a chosen row reported and the popup closed, a click beside the rows, closing on
// focus loss without a report, the chooser kept alive by itself, fitting onto the monitor
// near the screen's edge, saving the table's settings into a store, and one real click.
#include "gui/popupchooser.h"
#include "gui/resource.h"
#include "gui/table_cells.h"
#include "model/collection.h"
#include "model/text_convertors.h"
#include "tests/host_tools.h"
#include "toolkit_fixture.h"
#include <string>

namespace {

using toolkit::Fixture;
using toolkit::pumpUntil;
using toolkit::shell;

// Each test opens a chooser over six named objects, clicks in its table or takes the focus away,
// and reads from this listener how many reports came and for which id. Reports arrive while the
// click is being handled, but the popup's window goes later, so the tests copy its handle first
// and pump messages until that handle is dead. The event is cast unchecked, so the listener fits
// only sources that send TableRowEvent.
struct Chosen : EventListener {
  int count = 0;
  uint32_t id = 0;
  void onEvent(IEvent* e) override {
    ++count;
    id = static_cast<TableRowEvent*>(e)->object->getId();
  }
};

// Measures the byte distance from the object's start to its name on a live instance; FieldCell is
// given this offset to find the text in each row's object.
int32_t nameOffset() {
  BaseObject probe;
  return (int32_t)(reinterpret_cast<char*>(&probe.name) - reinterpret_cast<char*>(&probe));
}

class PopupChooserTest : public Fixture {
protected:
  IWindow* topWindow = nullptr;
  Ptr<TypedCollection<BaseObject>> items{new TypedCollection<BaseObject>};
  Ptr<Chosen> chosen{new Chosen};

  void SetUp() override {
    Fixture::SetUp();
    createResourceImages(GetModuleHandleW(nullptr));
    // Ids start at 1 while rows start at 0, so row 2 holds id 3 and row 4 holds id 5.
    for (int i = 1; i <= 6; ++i) items->add(new BaseObject(i, ("choice " + std::to_string(i)).c_str()));
    topWindow = openTop("owner", Rect(40, 40, 300, 200));
    ASSERT_TRUE(topWindow);
  }
  void TearDown() override {
    items = nullptr;
    Fixture::TearDown();
    releaseResourceImages();
  }
  PopupChooser* open(int x, int y, StringMap::Holder* settings = nullptr) {
    SetCursorPos(x, y);
    // The chooser opens where the cursor is, so the new position must be readable before it is
    // created.
    pumpUntil([&] {
      POINT p;
      GetCursorPos(&p);
      return p.x == x && p.y == y;
    }, 2000);
    TableCell* name = new FieldCell(nameOffset(), newTextConvertor(0, 0xFFFFFFFFu), true);
    PopupChooser* c = settings ? newPopupChooser(topWindow, items, chosen, name, settings)
                               : newPopupChooser(topWindow, items, chosen, name);
    // The condition is never true, so this just handles messages for the full 100 ms.
    pumpUntil([] { return false; }, 100);
    return c;
  }
  // A point 7 pixels below the top of row i, in the table's client coordinates. The index is not
  // checked against the row count, which lets a test aim below the last row.
  Point rowPoint(PopupChooser* c, int i) { return Point(60, c->getTable()->headerHeight() + Table::ROW_HEIGHT * i + 7); }
  // SendMessageW returns only after the table has handled the message, so the listener's count can
  // be checked right after a click.
  void click(PopupChooser* c, Point p) {
    HWND h = c->getTable()->getWindow()->getHandle();
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
};

TEST_F(PopupChooserTest, OpensAtTheCursorAndReportsTheClickedRow) {
  Ptr<PopupChooser> c(open(200, 150));
  ASSERT_TRUE(c->getPopup() && c->getPopup()->getWindow());
  HWND popup = c->getPopup()->getWindow()->getHandle();
  RECT r;
  GetWindowRect(popup, &r);
  EXPECT_EQ(r.left, 200);
  EXPECT_EQ(r.top, 150);
  EXPECT_TRUE(IsWindowVisible(popup));
  EXPECT_TRUE(c->getTable()->getWindow()->hasFocus());
  EXPECT_EQ(c->getTable()->getSource(), static_cast<IEnum*>(items.get()));
  click(c, rowPoint(c, 2));
  EXPECT_EQ(chosen->count, 1);
  EXPECT_EQ(chosen->id, 3u);
  EXPECT_TRUE(c->isClosing());
  ASSERT_TRUE(pumpUntil([&] { return !IsWindow(popup); }, 3000)) << "closed on the next turn";
  // Still one: closing the popup must not report the row a second time.
  EXPECT_EQ(chosen->count, 1);
}

TEST_F(PopupChooserTest, ClickBesideTheRowsNeitherReportsNorCloses) {
  Ptr<PopupChooser> c(open(220, 160));
  HWND popup = c->getPopup()->getWindow()->getHandle();
  // Six items fill rows 0 to 5, so row 20 lies well below them.
  click(c, rowPoint(c, 20));
  // Closing is delayed, so a wrongly started close needs this time to show up.
  pumpUntil([] { return false; }, 200);
  EXPECT_EQ(chosen->count, 0);
  EXPECT_FALSE(c->isClosing());
  EXPECT_TRUE(IsWindow(popup));
  c->getPopup()->getWindow()->destroy();
}

TEST_F(PopupChooserTest, FocusLossClosesWithoutReportAndTheChooserKeepsItself) {
  PopupChooser* raw = open(230, 170);
  HWND popup = raw->getPopup()->getWindow()->getHandle();
  // Nobody but the chooser holds it now.
  raw->addRef();
  // If the chooser held no reference to itself, this release would drop the last one and destroy
  // it. After the focus moves, raw is not used again, since the chooser may be gone.
  raw->release();
  EXPECT_TRUE(IsWindow(popup));
  SetFocus(topWindow->getHandle());
  ASSERT_TRUE(pumpUntil([&] { return !IsWindow(popup); }, 3000));
  EXPECT_EQ(chosen->count, 0);
}

TEST_F(PopupChooserTest, NearTheScreenEdgeItIsMovedOntoTheMonitor) {
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // Only 5 pixels remain to the right and below, so a popup left at the cursor would stick out.
  Ptr<PopupChooser> c(open(sw - 5, sh - 5));
  RECT r;
  GetWindowRect(c->getPopup()->getWindow()->getHandle(), &r);
  EXPECT_LE(r.right, sw);
  EXPECT_LE(r.bottom, sh);
  EXPECT_GE(r.left, 0);
  EXPECT_GE(r.top, 0);
  EXPECT_LT(r.left, sw - 5) << "moved left";
  c->getPopup()->getWindow()->destroy();
}

TEST_F(PopupChooserTest, SettingsAreSavedIntoTheStoreOnClosing) {
  StringMap::Holder store;
  Ptr<PopupChooser> c(open(200, 150, &store));
  HWND popup = c->getPopup()->getWindow()->getHandle();
  // Choosing a row is what closes the popup here, and the store is read only once the window is
  // gone.
  click(c, rowPoint(c, 0));
  ASSERT_TRUE(pumpUntil([&] { return !IsWindow(popup); }, 3000));
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->find("table-column-widths") != nullptr) << "the table's columns went into the store";
  // A second chooser loads them.
  Ptr<PopupChooser> again(open(210, 150, &store));
  EXPECT_TRUE(again->getPopup()->getWindow());
  again->getPopup()->getWindow()->destroy();
}

TEST_F(PopupChooserTest, RealClickWithXdotool) {
  ZELK_REQUIRE_TOOLS("xdotool");
  Ptr<PopupChooser> c(open(250, 120));
  HWND popup = c->getPopup()->getWindow()->getHandle();
  // xdotool works in screen coordinates, while rowPoint gives client ones.
  Point p = c->getTable()->getWindow()->clientToScreen(rowPoint(c, 4));
  shell("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
  // Unlike the sent messages, this click comes through the X server and arrives later, so the
  // report has to be awaited.
  ASSERT_TRUE(pumpUntil([&] { return chosen->count == 1; }, 3000));
  EXPECT_EQ(chosen->id, 5u);
  EXPECT_TRUE(pumpUntil([&] { return !IsWindow(popup); }, 3000));
  shell("xdotool mousemove 5 5");
}

}  // namespace
