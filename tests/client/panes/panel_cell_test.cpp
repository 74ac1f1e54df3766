// The panel cell on the test's display: which edit buttons show at which sizes, for which
// content, in the root cell and in a read-only panel, and which a long caption hides, each
// case checked on a screenshot by the buttons' frames (one-pixel lines of exact colours,
// no text involved); "Empty" against the same GDI call drawn into a bitmap here and against
// the plain face around it; clicks on the buttons and the caption with real input, the
// content chooser, tooltips and the content's settings.
#include "base/globals.h"
#include "base/member_listener.h"
#include "client/panes/ipane.h"
#include "client/panes/panel_cell.h"
#include "gui/dc.h"
#include "gui/gdi.h"
#include "gui/layout.h"
#include "gui/menu.h"
#include "gui/resource.h"
#include "gui/toplevel.h"
#include "model/enum.h"
#include "tests/client/drawing_test_util.h"
#include "tests/gui/canvas.h"
#include "tests/gui/gui_test_util.h"
#include "tests/host_tools.h"
#include <gtest/gtest.h>
#include <ole2.h>
#include <string>
#include <vector>

using namespace drawtest;

namespace {

// A content pane: a plain pane window of its own, a title and the cell actions it forbids.
class StandInPane : public IPane {
public:
  StandInPane(IWindow* parent, const char* title, uint32_t forbidden) : title(title), forbidden(forbidden) {
    pane = newBorderPane(parent, 0, 0);
  }
  void* queryInterface(int id) override { return pane ? pane->queryInterface(id) : nullptr; }
  string getTitle() override { return title; }
  uint32_t getForbiddenCellActions() override { return forbidden; }
  void setActive(bool) override {}
  void setDragListener(EventListener*) override {}
  void setOpenListener(EventListener*) override {}
  void setSettingsListener(EventListener* l) override { settingsListener = l; }
  void setNavigateListener(EventListener*) override {}
  void setChangeListener(EventListener*) override {}
  IPane* getCompanionPane(IWindow*) override { return nullptr; }
  void loadSettings(const StringMap&) override {}
  void saveSettings(StringMap::Holder&) override {}

  Ptr<BorderPane> pane;
  string title;
  uint32_t forbidden;
  Ptr<EventListener> settingsListener;
};

// The panel view: a borderless top-level window that paints its root node and hands it
// the mouse, and records what the cells ask of it.
class StandInPanel : public TopWidget, public IPanelView {
public:
  bool editing = true, locked = false, cellIsRoot = true;
  Ptr<PanelElementView> cell;
  Ptr<PanelElementView> otherRoot;
  std::vector<int32_t> splits;
  int settingsSaved = 0;
  std::vector<uint32_t> placed;
  Ptr<IEnum> choices;

  Rect cellRect() { return window->getClientRect(); }
  bool onMessage(uint32_t m, WPARAM wParam, LPARAM lParam, LRESULT* r) override {
    Point p((int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam));
    switch (m) {
      case WM_ERASEBKGND:
        *r = 1;
        return true;
      case WM_PAINT: {
        Ptr<DC> dc(newPaintDC(window));
        if (cell) cell->paint(dc, cellRect());
        *r = 0;
        return true;
      }
      case WM_LBUTTONDOWN: cell->onMouseDown(cellRect(), p); break;
      case WM_LBUTTONUP: cell->onMouseUp(cellRect(), p); break;
      case WM_MOUSEMOVE: cell->onMouseMove(cellRect(), p); break;
      default: return false;
    }
    *r = 0;
    return true;
  }
  // IPanelView.
  bool isEditing() override { return editing; }
  bool isLocked() override { return locked; }
  PanelElementView* rootNode() override { return cellIsRoot ? cell.get() : otherRoot.get(); }
  IWindow* getWindow() override { return window; }
  void splitCell(PanelElementView*, int32_t action) override { splits.push_back(action); }
  void saveElementSettings(IPane*, PanelElement*) override { ++settingsSaved; }
  IEnum* contentChoices() override { return choices; }
  void placeChosen(PanelElementView*, BaseObject* chosen) override { placed.push_back(chosen->getId()); }
};

const MapEntry CHOICES[] = {{31, "Devices"}, {32, "Main Map"}, {0, nullptr}};

COLORREF face() { return GetSysColor(COLOR_BTNFACE); }
COLORREF frameLight() { return scaleColor(face(), 105); }
COLORREF frameDark() { return scaleColor(face(), 49); }

class PanelCellTest : public ::testing::Test {
protected:
  BaseGlobals* globals = nullptr;
  Ptr<StandInPanel> panel;
  Rect frame;

  void SetUp() override {
    ZELK_REQUIRE_TOOLS("xdotool", "import");
    if (!base) globals = new BaseGlobals;
    OleInitialize(nullptr);
    createResourceImages(GetModuleHandleW(nullptr));
    panel = new StandInPanel;
    panel->choices = getArrayEnum(CHOICES);
    panel->otherRoot = new PanelCell(panel, nullptr);
    frame = Rect(120, 120, 520, 420);
    ASSERT_TRUE(openTopWindow(panel, "zelk_test_panel_top", "panel", frame, WS_EX_TOPMOST, SWP_NOACTIVATE));
    panel->getWindow()->show(true);
    SetForegroundWindow(panel->getWindow()->getHandle());
  }
  void TearDown() override {
    if (panel && panel->getWindow()) panel->getWindow()->destroy();
    if (panel) panel->cell = panel->otherRoot = nullptr;
    panel = nullptr;
    pumpUntil([] { return false; }, 50);
    releasePanelResources();
    releaseResourceImages();
    OleUninitialize();
    delete globals;
  }
  // Resizes the panel window to the cell size, lays the cell out and lets it paint.
  void show(int32_t width, int32_t height) {
    Rect r(frame.left, frame.top, frame.left + width, frame.top + height);
    panel->getWindow()->setRect(nullptr, &r, SWP_NOACTIVATE);
    panel->cell->layout(panel->getWindow(), panel->cellRect());
    panel->getWindow()->invalidate(false);
    panel->getWindow()->update();
    pumpUntil([] { return false; }, 150);
  }
  bool shoot(Screenshot& shot, const char* name) {
    return shot.take(unixPath(std::string(name) + ".ppm"), unixPath(std::string(name) + ".png"));
  }
  // The x of every button frame on the screen: its top line, 12 pixels of the frame's
  // light colour ended by one of its dark colour, on the row of the buttons' tops.
  std::vector<int32_t> framesOnScreen(const Screenshot& shot, int32_t width) {
    std::vector<int32_t> xs;
    int32_t y = frame.top + 2;
    COLORREF light = frameLight(), dark = frameDark();
    for (int32_t x = frame.left; x < frame.left + width;) {
      int32_t run = 0;
      while (x + run < frame.left + width && shot.at(x + run, y) == light) ++run;
      if (run == 12 && x + run < frame.left + width && shot.at(x + run, y) == dark) xs.push_back(x - frame.left);
      x += run ? run : 1;
    }
    return xs;
  }
  std::vector<int32_t> expectedFrames(PanelCell* cell) {
    std::vector<int32_t> xs;
    for (int32_t i = 0; i < PanelCell::BUTTON_COUNT; ++i) {
      Rect b = cell->buttonRect(panel->cellRect(), i);
      if (!b.isEmpty()) xs.push_back(b.left);
    }
    return xs;
  }
};

uint32_t bits(std::initializer_list<int> on) {
  uint32_t m = 0;
  for (int i : on) m |= 1u << i;
  return m;
}

}  // namespace

// The masks at the sizes where buttons hide, each checked on the screen.
TEST_F(PanelCellTest, ButtonMasksBySizeContentRootAndLock) {
  struct Case {
    const char* what;
    bool content;
    uint32_t forbidden;
    bool root, locked;
    int32_t width, height;
    uint32_t mask;
  } cases[] = {
      {"empty cell", false, 0, false, false, 400, 300, bits({4, 5, 6, 7})},
      {"empty and low", false, 0, false, false, 400, 32, bits({4, 6, 7})},
      {"list pane", true, 48, false, false, 400, 300, bits({0, 1, 2, 3, 6, 7})},
      {"list pane, low", true, 48, false, false, 400, 32, bits({0, 1, 6, 7})},
      {"list pane, 33 high", true, 48, false, false, 400, 33, bits({0, 1, 2, 3, 6, 7})},
      {"every action", true, 0, false, false, 400, 300, bits({0, 1, 2, 3, 4, 5, 6, 7})},
      {"root cell", true, 0, true, false, 400, 300, bits({0, 1, 2, 3, 4, 5})},
      {"root and empty", false, 0, true, false, 400, 300, bits({4, 5})},
      {"read-only", true, 0, false, true, 400, 300, 0},
      {"no action", true, 255, false, false, 400, 300, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ptr<StandInPane> pane(c.content ? new StandInPane(panel->getWindow(), "P", c.forbidden) : nullptr);
    panel->cell = new PanelCell(panel, pane);
    panel->cellIsRoot = c.root;
    panel->locked = c.locked;
    show(c.width, c.height);
    PanelCell* cell = static_cast<PanelCell*>(panel->cell.get());
    EXPECT_EQ(cell->getButtonMask(), c.mask);
    Screenshot shot;
    ASSERT_TRUE(shoot(shot, "panel_masks"));
    EXPECT_EQ(framesOnScreen(shot, c.width), expectedFrames(cell));
    // The buttons stand at the right edge: the last one ends 3 pixels before it.
    std::vector<int32_t> xs = expectedFrames(cell);
    if (!xs.empty()) {
      EXPECT_EQ(xs.back() + 13, c.width - 3);
    }
    if (pane && pane->pane->getWindow()) pane->pane->getWindow()->destroy();
  }
}

// Narrow cells lose the buttons of the width, and a caption that would overlap the buttons
// hides them in the fixed order (0, 1, 2, 3 with 6, 4, 5 with 6) and at last gets no width.
TEST_F(PanelCellTest, NarrowCellsAndLongCaptionsHideButtons) {
  const uint32_t steps[] = {bits({0}), bits({1}), bits({2}), bits({3, 6}), bits({4}), bits({5, 6})};
  const char* titles[] = {"A", "A somewhat longer title", "A title long enough to push the buttons away",
                          "A title so long that not even the close button leaves it room on the strip"};
  for (int32_t width : {32, 33, 200, 260, 400}) {
    for (const char* title : titles) {
      SCOPED_TRACE(std::to_string(width) + " " + title);
      Ptr<StandInPane> pane(new StandInPane(panel->getWindow(), "P", 0));
      panel->cell = new PanelCell(panel, pane);
      panel->cellIsRoot = false;
      PanelCell* cell = static_cast<PanelCell*>(panel->cell.get());
      cell->setTitle(title);
      show(width, 300);
      // The mask before the caption: all but the width's buttons when 32 or narrower.
      uint32_t mask = width > 32 ? 0xFFu : bits({2, 3, 5, 6, 7});
      // The caption's own edge, then the steps until it clears the buttons.
      Rect caption = cell->getCaptionRect();
      int32_t right = caption.left + (caption.width() > 0 ? caption.width() : 0);
      auto left = [&](uint32_t m) {
        int32_t total = 0;
        for (int32_t i = 0; i < 8; ++i)
          if (m & (1u << i)) total += i == 6 ? 4 : 14;
        return total ? width - total - 2 : width;
      };
      bool collapsed = caption.width() == 0;
      if (collapsed) {
        // Every step was taken and it still overlapped: only Close remains.
        mask = bits({7});
      } else {
        for (uint32_t step : steps) {
          if (right <= left(mask)) break;
          mask &= ~step;
        }
      }
      EXPECT_EQ(cell->getButtonMask(), mask);
      EXPECT_TRUE(cell->getButtonMask() & bits({7})) << "Close is never hidden by the caption";
      Screenshot shot;
      ASSERT_TRUE(shoot(shot, "panel_narrow"));
      EXPECT_EQ(framesOnScreen(shot, width), expectedFrames(cell));
      if (pane->pane->getWindow()) pane->pane->getWindow()->destroy();
    }
  }
}

// "Empty" of a cell without content: the body is the plain face with the word drawn the
// way the same GDI call draws it into a bitmap here; no word where it does not fit.
TEST_F(PanelCellTest, AnEmptyCellShowsEmpty) {
  for (bool editing : {true, false}) {
    SCOPED_TRACE(editing);
    panel->editing = editing;
    panel->cell = new PanelCell(panel, nullptr);
    panel->cellIsRoot = false;
    show(300, 200);
    PanelCell* cell = static_cast<PanelCell*>(panel->cell.get());
    int32_t top = cell->getCaptionRect().height();
    if (!editing) {
      EXPECT_EQ(top, 0) << "outside edit mode the caption has no height";
    }
    Rect body(0, top, 300, 200);
    // The reference: the same font, colours and call into a bitmap of the body's size.
    DibCanvas reference(body.width(), body.height());
    RECT all = {0, 0, body.width(), body.height()};
    HBRUSH brush = CreateSolidBrush(face());
    FillRect(reference.mem, &all, brush);
    DeleteObject(brush);
    HGDIOBJ oldFont = SelectObject(reference.mem, panelResources()->emptyFont->getHandle());
    SIZE extent;
    GetTextExtentPoint32W(reference.mem, L"Empty", 5, &extent);
    SetBkMode(reference.mem, TRANSPARENT);
    SetTextColor(reference.mem, GetSysColor(COLOR_WINDOW));
    TextOutW(reference.mem, (body.width() - extent.cx) / 2, (body.height() - extent.cy) / 2, L"Empty", 5);
    GdiFlush();
    SelectObject(reference.mem, oldFont);
    Screenshot shot;
    ASSERT_TRUE(shoot(shot, "panel_empty"));
    int differing = 0, ink = 0, outsideNotFace = 0;
    Rect word((body.width() - extent.cx) / 2, (body.height() - extent.cy) / 2, 0, 0);
    word.right = word.left + extent.cx;
    word.bottom = word.top + extent.cy;
    for (int32_t y = 0; y < body.height(); ++y)
      for (int32_t x = 0; x < body.width(); ++x) {
        uint32_t ref = reference.at(x, y);
        COLORREF expected = RGB((ref >> 16) & 0xFF, (ref >> 8) & 0xFF, ref & 0xFF);
        COLORREF got = shot.at(frame.left + x, frame.top + top + y);
        differing += got != expected;
        ink += got != face();
        if (!word.contains(Point(x, y))) outsideNotFace += got != face();
      }
    EXPECT_EQ(differing, 0) << "the body differs from the same GDI call";
    EXPECT_GT(ink, 20) << "the word is there";
    EXPECT_EQ(outsideNotFace, 0) << "the face around it is plain";
  }
  // A body lower than the word: the plain face only.
  panel->editing = false;
  panel->cell = new PanelCell(panel, nullptr);
  show(300, 12);
  Screenshot shot;
  ASSERT_TRUE(shoot(shot, "panel_empty_low"));
  int notFace = 0;
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 300; ++x) notFace += shot.at(frame.left + x, frame.top + y) != face();
  EXPECT_EQ(notFace, 0);
}

// Real clicks: a button pressed and released on it asks the panel for its action; released
// elsewhere, nothing. The caption opens the content chooser; the chosen entry goes to the
// panel. In a read-only panel the caption does not react.
TEST_F(PanelCellTest, ButtonsAndTheContentChooserByRealClicks) {
  Ptr<StandInPane> pane(new StandInPane(panel->getWindow(), "Devices", 48));
  panel->cell = new PanelCell(panel, pane);
  panel->cellIsRoot = false;
  show(400, 300);
  PanelCell* cell = static_cast<PanelCell*>(panel->cell.get());
  auto screen = [&](Point p) { return std::to_string(frame.left + p.x) + " " + std::to_string(frame.top + p.y); };
  auto middle = [](const Rect& r) { return Point((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
  for (int32_t i : {0, 3, 7}) {
    run("xdotool mousemove " + screen(middle(cell->buttonRect(panel->cellRect(), i))) + " click 1");
    ASSERT_TRUE(pumpUntil([&] { return !panel->splits.empty() && panel->splits.back() == i; }, 5000)) << i;
  }
  // Pressed on a button, released off it: no action.
  size_t before = panel->splits.size();
  run("xdotool mousemove " + screen(middle(cell->buttonRect(panel->cellRect(), 1))) +
      " mousedown 1 mousemove " + screen(Point(200, 150)) + " mouseup 1");
  pumpUntil([] { return false; }, 400);
  EXPECT_EQ(panel->splits.size(), before);
  EXPECT_EQ(cell->getPressedButton(), -1);

  // The caption: hot under the pointer, the chooser on a click, the second entry chosen.
  Rect caption = cell->getCaptionRect();
  run("xdotool mousemove " + screen(middle(caption)));
  ASSERT_TRUE(pumpUntil([&] { return cell->isCaptionHot(); }, 3000));
  run("( sleep 1; xdotool key Down Down Return ) >/dev/null 2>&1 &");
  run("xdotool click 1");
  ASSERT_TRUE(pumpUntil([&] { return !panel->placed.empty(); }, 8000)) << "the chooser did not answer";
  EXPECT_EQ(panel->placed, std::vector<uint32_t>{32});

  // Read-only: no buttons and no chooser.
  panel->locked = true;
  show(400, 300);
  EXPECT_EQ(cell->getButtonMask(), 0u);
  run("xdotool mousemove " + screen(middle(cell->getCaptionRect())) + " click 1");
  pumpUntil([] { return false; }, 1200);
  EXPECT_EQ(panel->placed.size(), 1u);
  EXPECT_FALSE(isPopupMenuPending());
}

TEST_F(PanelCellTest, TooltipsTitlesSettingsAndTheTree) {
  Ptr<StandInPane> pane(new StandInPane(panel->getWindow(), "Devices", 48));
  panel->cell = new PanelCell(panel, pane);
  panel->cellIsRoot = false;
  show(400, 300);
  PanelCell* cell = static_cast<PanelCell*>(panel->cell.get());
  Rect r = panel->cellRect();
  // The buttons' tooltips: each the size of a tooltip of its text (the texts differ in
  // width).
  const char* tips[] = {"Insert On Left", "Insert On Right", "Insert Above", "Insert Below"};
  for (int32_t i = 0; i < 4; ++i) {
    Rect b = cell->buttonRect(r, i);
    Ptr<IWindow> tip(cell->getToolTip(r, Point(b.left + 3, b.top + 3)));
    ASSERT_TRUE(tip) << i;
    Ptr<IWindow> reference(makeToolTip(tips[i]));
    Ptr<IWindow> other(makeToolTip(tips[(i + 1) % 4]));
    EXPECT_EQ(tip->getPreferredSize(0, 0), reference->getPreferredSize(0, 0)) << tips[i];
    EXPECT_NE(tip->getPreferredSize(0, 0), other->getPreferredSize(0, 0)) << tips[i];
    tip->destroy();
    reference->destroy();
    other->destroy();
  }
  EXPECT_EQ(std::string(PanelCell::buttonToolTip(4)), "Split Horizontaly");
  EXPECT_EQ(std::string(PanelCell::buttonToolTip(5)), "Split Vertically");
  EXPECT_EQ(std::string(PanelCell::buttonToolTip(7)), "Close");
  // The caption's tooltip only when its text is cut.
  Rect caption = cell->getCaptionRect();
  EXPECT_FALSE(cell->getToolTip(r, Point(caption.left + 2, caption.top + 2)));
  // Titles: its own, else the content's, else "(unknown)".
  EXPECT_EQ(std::string(cell->titleText().c_str()), "Devices");
  cell->setTitle("Routers");
  EXPECT_EQ(std::string(cell->titleText().c_str()), "Routers");
  Ptr<PanelCell> bare(new PanelCell(panel, nullptr));
  EXPECT_EQ(std::string(bare->titleText().c_str()), "(unknown)");

  // The content's settings are stored only for an element that exists on the server.
  ASSERT_TRUE(pane->settingsListener);
  pane->settingsListener->onEvent(nullptr);
  EXPECT_EQ(panel->settingsSaved, 0);
  cell->getElement()->id = 77;
  pane->settingsListener->onEvent(nullptr);
  EXPECT_EQ(panel->settingsSaved, 1);

  // The tree: found by id and by content; collected by the object shown (-1: empty cells).
  EXPECT_EQ(cell->findById(77), cell);
  EXPECT_EQ(cell->findById(78), nullptr);
  EXPECT_EQ(cell->findByContent(pane), cell);
  cell->getElement()->objID = 5;
  vector<PanelElementView*> found;
  cell->collectCells(5, found);
  bare->collectCells(0xFFFFFFFFu, found);
  cell->collectCells(0xFFFFFFFFu, found);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], cell);
  EXPECT_EQ(found[1], bare.get());

  // A new content destroys the old one's window.
  IWindow* old = queryAs<IWindow>(pane, IID_WINDOW);
  ASSERT_TRUE(old);
  HWND oldHandle = old->getHandle();
  Ptr<StandInPane> next(new StandInPane(panel->getWindow(), "Map", 0));
  cell->setContent(next);
  EXPECT_FALSE(IsWindow(oldHandle));
  EXPECT_FALSE(pane->settingsListener) << "the old content is no longer followed";
  // The preferred size: the content's plus the caption.
  Size s = cell->getPreferredSize(300, 200);
  EXPECT_EQ(s.height, queryAs<IWindow>(next, IID_WINDOW)->getPreferredSize(300, 200 - caption.height()).height +
                          caption.height());
}
