// Layout panes on real windows: children are coloured blocks with chosen minimum and
// maximum sizes; where each pane puts them is read back from the native windows and
// compared with rectangles worked out by hand from the size protocol.
#include "gui/layout.h"
#include "gui/toplevel.h"
#include "layout_test_util.h"
#include <gtest/gtest.h>
#include <vector>

namespace layout_test {

using namespace layouttest;

namespace {

// As a maximum, this lets a block fill whatever room it is given. As an offer to getPreferredSize,
// it asks how large the pane would like to be with no limit.
const int32_t U = UNBOUNDED_SIZE;

// A block with a label column of its own (interface id 13).
struct LabelBlock : Block, ILabelColumn {
  // The starting width is what the tests trace through a pane: a deck reports 70 unchanged, while
  // a border pane with a left margin of 2 reports 72.
  int32_t column = 70;
  LabelBlock() : Block(Size(10, 10), Size(U, U), RGB(200, 200, 0)) {}
  // The result is a void pointer, so the cast must select the ILabelColumn base first. That base
  // has its own address inside the object, and returning plain this would hand the caller the
  // wrong one.
  void* queryInterface(int id) override {
    if (id == IID_LAYOUT_PANE) return static_cast<ILabelColumn*>(this);
    return Block::queryInterface(id);
  }
  int32_t getLabelColumnWidth() override { return column; }
  void setLabelColumnWidth(int32_t w) override { column = w; }
};

// Creating the window under the parent is what makes the block a child of the pane. The returned
// pointer is raw, so callers put it into a Ptr at once.
LabelBlock* newLabelBlock(IBase* parent) {
  LabelBlock* b = new LabelBlock;
  b->window = createCanvasWindow(parent, b, WS_CHILD | WS_VISIBLE, 0, false, true);
  return b;
}

class LayoutTest : public Fixture {
protected:
  void SetUp() override {
    Fixture::SetUp();
    top = newTopWindow(nullptr, string("layout"), nullptr, 0, 0, true, nullptr);
    // A failed assertion leaves SetUp at this point, but TearDown still runs, which is why
    // TearDown tests top and its window before using them.
    ASSERT_TRUE(top->getWindow());
    Rect r(60, 60, 760, 560);
    top->getWindow()->setRect(nullptr, &r, 0);
    top->getWindow()->show(true);
    pumpMessages(20);
  }
  void TearDown() override {
    // The order matters: the window is destroyed while top still holds the object, then the
    // reference is dropped, and the messages are pumped so that destruction has finished before
    // the check for leftover windows.
    if (top && top->getWindow()) top->getWindow()->destroy();
    top = nullptr;
    pumpMessages();
    expectNoWindowsLeft();
    Fixture::TearDown();
  }
  // Gives the pane's window a rectangle in the top window; the move lays it out.
  void placePane(IBase* pane, Rect r) {
    // The rectangle is in the parent's client coordinates. Tests read the children's rectangles
    // only after the pump below, so a layout that arrives by message is already done.
    queryAs<IWindow>(pane, IID_WINDOW)->setRect(nullptr, &r, 0);
    pumpMessages();
  }
  Ptr<TopWindow> top;
};

// Rectangles are relative to the pane, not to the top window. The size check stops the loop from
// indexing past the shorter vector, but it returns only from this helper, so the calling test
// carries on.
void expectRects(const std::vector<Ptr<Block>>& blocks, const std::vector<Rect>& expected, const char* context) {
  ASSERT_EQ(blocks.size(), expected.size());
  for (size_t i = 0; i < blocks.size(); ++i)
    EXPECT_EQ(rectOf(blocks[i]), expected[i])
        << context << ": child " << i << " at " << text(rectOf(blocks[i])) << ", expected " << text(expected[i]);
}

}  // namespace

// A packed row starts at the left and lets the children grow in order. The minimum row is 40 + 50
// + 60 + 2 * 6 = 162, leaving 138 of 300: the first takes 60 to reach 100, the second 50, and the
// third gets the last 28, ending at 88 wide. Packed right, only the last child grows, to 100, so
// the row is 202 wide and starts at 98.
TEST_F(LayoutTest, FlowPanePlacesItsRow) {
  struct Case {
    const char* name;
    bool leftPacked;
    Rect margins;
    int32_t growTo;  // the children's largest width; 0: they never grow
    std::vector<Rect> expected;
  };
  // Minimum widths 40, 50, 60, height 20, gap 6, in a 300 x 40 pane.
  const Case cases[] = {
      {"packed, fixed", true, Rect(), 0, {{0, 10, 40, 30}, {46, 10, 96, 30}, {102, 10, 162, 30}}},
      {"packed, margins", true, Rect(6, 6, 5, 5), 0, {{6, 10, 46, 30}, {52, 10, 102, 30}, {108, 10, 168, 30}}},
      {"right, fixed", false, Rect(), 0, {{138, 10, 178, 30}, {184, 10, 234, 30}, {240, 10, 300, 30}}},
      {"packed, growing", true, Rect(), 100, {{0, 10, 100, 30}, {106, 10, 206, 30}, {212, 10, 300, 30}}},
      {"right, last grows", false, Rect(), 100, {{98, 10, 138, 30}, {144, 10, 194, 30}, {200, 10, 300, 30}}},
  };
  for (const Case& c : cases) {
    Ptr<FlowPane> flow = newFlowPane(top, 6, c.leftPacked);
    ASSERT_TRUE(flow->getWindow());
    EXPECT_TRUE(flow->getWindow()->isVisible()) << "the factory shows the pane";
    // With top margin 6 and bottom margin 5 the free height is 29, and a child of 20 centred in it
    // starts at 6 + 4 = 10, the same y as without margins.
    flow->setMargins(c.margins);
    std::vector<Ptr<Block>> blocks;
    for (int32_t w : {40, 50, 60})
      blocks.push_back(newBlock(flow, Size(w, 20), Size(c.growTo ? c.growTo : w, 20)));
    EXPECT_EQ(flow->getChildren().size(), 3u) << "children join by creation";
    placePane(flow, Rect(0, 0, 300, 40));
    expectRects(blocks, c.expected, c.name);
    // Each case builds its own pane, so the old one goes before the next is placed over the same
    // rectangle.
    flow->getWindow()->destroy();
  }
}

TEST_F(LayoutTest, FlowPaneSizeProtocol) {
  // Three children of at most 100 and two gaps give 312 as the widest answer. A bound between the
  // minimum 162 and 312 is answered in full, and the height stays at the children's fixed 20.
  Ptr<FlowPane> growing = newFlowPane(top, 6, true);
  std::vector<Ptr<Block>> keep;
  for (int32_t w : {40, 50, 60}) keep.push_back(newBlock(growing, Size(w, 20), Size(100, 20)));
  struct Case {
    int32_t w, h;
    Size expected;
  } cases[] = {
      {0, 0, Size(162, 20)},   // the minimum
      {-1, -1, Size(162, 20)}, // no offer
      {300, 40, Size(300, 20)},// a real bound the children would grow past
      {400, 40, Size(312, 20)},// a real bound wider than they grow
      {U, U, Size(312, 20)},   // unbounded
  };
  for (const auto& c : cases)
    EXPECT_EQ(growing->getPreferredSize(c.w, c.h), c.expected) << c.w << " x " << c.h;

  Ptr<FlowPane> empty = newFlowPane(top, 6, true);
  empty->setMargins(Rect(6, 6, 5, 5));
  EXPECT_EQ(empty->getPreferredSize(0, 0), Size()) << "margins count only with a child";
  EXPECT_EQ(empty->getPreferredSize(300, 40), Size());
  // The pane's window answers for it (IWidget).
  EXPECT_EQ(growing->getWindow()->getPreferredSize(0, 0), Size(162, 20));
  // A destroyed child stays in the row.
  keep[1]->getWindow()->destroy();
  // Pumping first gives the pane its chance to react to the destroyed window, so the count of 3
  // shows that it keeps the entry. The grid and the side pane drop theirs.
  pumpMessages();
  EXPECT_EQ(growing->getChildren().size(), 3u);
  growing->getWindow()->destroy();
  empty->getWindow()->destroy();
}

TEST_F(LayoutTest, GridPanePlacesCellsRowByRow) {
  Ptr<GridPane> grid = newGridPane(top, 6, 6, false);
  grid->setColumns(2);
  std::vector<Ptr<Block>> blocks;
  // A cell of 100 x 29 is larger than the maximum of 80 x 20, so each block stops at its maximum
  // in the cell's top left corner. The second column starts at 100 + 6 = 106 and the rows at 0, 35
  // and 70.
  for (int i = 0; i < 5; ++i) blocks.push_back(newBlock(grid, Size(30, 10), Size(80, 20), RGB(40 * i, 100, 50)));
  // 5 children in 2 columns: 3 rows; cells (206 - 6) / 2 = 100 wide, (100 - 12) / 3 = 29 high.
  placePane(grid, Rect(0, 0, 206, 100));
  expectRects(blocks, {{0, 0, 80, 20}, {106, 0, 186, 20}, {0, 35, 80, 55}, {106, 35, 186, 55}, {0, 70, 80, 90}},
              "grid");
  // The minimum is 2 * 30 + 6 = 66 by 3 * 10 + 2 * 6 = 42. With room to grow, the blocks' maximum
  // gives 2 * 80 + 6 = 166 by 3 * 20 + 12 = 72.
  struct Case {
    int32_t w, h;
    Size expected;
  } cases[] = {
      {0, 0, Size(66, 42)},
      {206, 100, Size(166, 72)},
      {U, U, Size(U, 72)},  // the unbounded cell offer is the width's floor
  };
  for (const auto& c : cases) EXPECT_EQ(grid->getPreferredSize(c.w, c.h), c.expected) << c.w << " x " << c.h;

  // insertChild moves a window; an object without one is ignored; -1 appends.
  grid->insertChild(blocks[4], 0);
  // The count stays at 5 because the window was already in the grid: inserting it again changes
  // its place and adds no second entry.
  ASSERT_EQ(grid->getChildren().size(), 5u);
  EXPECT_EQ(grid->getChildren()[0].get(), blocks[4]->getWindow());
  EXPECT_EQ(grid->getChildren()[1].get(), blocks[0]->getWindow());
  Ptr<IBase> windowless = new IBase;
  grid->insertChild(windowless, 0);
  EXPECT_EQ(grid->getChildren().size(), 5u);
  grid->insertChild(blocks[4], -1);
  EXPECT_EQ(grid->getChildren()[4].get(), blocks[4]->getWindow());
  // A destroyed child leaves the grid.
  blocks[2]->getWindow()->destroy();
  pumpMessages();
  EXPECT_EQ(grid->getChildren().size(), 4u);
  // The last argument of the factory decides whether the window gets a static edge.
  Ptr<GridPane> edged = newGridPane(top, 0, 0, true);
  EXPECT_TRUE(edged->getWindow()->getExStyle() & WS_EX_STATICEDGE);
  EXPECT_EQ(newGridPane(top, 0, 0, false)->getPreferredSize(100, 100), Size()) << "an empty grid";
}

TEST_F(LayoutTest, BorderPanePlacesFiveRegions) {
  Ptr<BorderPane> border = newBorderPane(top, 4, 2);
  // The margins are left, top, right, bottom, which leaves 2..396 by 3..295 of the 400 x 300
  // client for the regions.
  border->setMargins(Rect(2, 3, 4, 5));
  Ptr<Block> north = newBlock(border, Size(50, 20), Size(U, 20), RGB(255, 0, 0));
  Ptr<Block> south = fixedBlock(border, Size(60, 10), RGB(0, 255, 0));
  Ptr<Block> west = newBlock(border, Size(30, 10), Size(40, U), RGB(0, 0, 255));
  Ptr<Block> east = newBlock(border, Size(20, 5), Size(20, 100), RGB(255, 255, 0));
  Ptr<Block> centre = newBlock(border, Size(100, 50), Size(U, U), RGB(0, 255, 255));
  Ptr<Block> stray = fixedBlock(border, Size(33, 33));
  border->setNorth(north);
  border->setSouth(south);
  border->setWest(west);
  border->setEast(east);
  border->setCenter(centre);
  placePane(border, Rect(0, 0, 400, 300));
  // North ends at 23 and south starts at 285, so with gaps of 2 the band between is 25..283. West
  // gets its minimum width of 30, not its maximum of 40; east sits at the right edge and stops at
  // its maximum height of 100. The centre takes the rest between the horizontal gaps of 4, from 32
  // + 4 = 36 to 376 - 4 = 372.
  expectRects({north, south, west, east, centre},
              {{2, 3, 396, 23}, {2, 285, 62, 295}, {2, 25, 32, 283}, {376, 25, 396, 125}, {36, 25, 372, 283}}, "border");
  EXPECT_EQ(rectOf(stray).size(), Size()) << "a child without a region is not placed";
  // Width: 30 + 4 + 100 + 4 + 20 plus margins of 6 is 164. Height: 20 + 2 + 50 + 2 + 10 plus
  // margins of 8 is 92. The stray child adds nothing.
  EXPECT_EQ(border->getPreferredSize(0, 0), Size(164, 92));
  EXPECT_EQ(border->getPreferredSize(400, 300), Size(400, 300));

  // Only a centre that takes everything: the client less the margins.
  border->setNorth(nullptr);
  border->setSouth(nullptr);
  border->setWest(nullptr);
  border->setEast(nullptr);
  EXPECT_EQ(border->getRegion(BORDER_NORTH), nullptr);
  border->getWindow()->layout();
  pumpMessages();
  // The gaps go with their regions: with no neighbours left, nothing but the margins is taken off.
  EXPECT_EQ(rectOf(centre), Rect(2, 3, 396, 295));

  // The label column goes through to a centre that has one.
  EXPECT_EQ(border->getLabelColumnWidth(), 0);
  Ptr<LabelBlock> form = newLabelBlock(border);
  border->setCenter(form);
  EXPECT_EQ(labelColumnOf(border), static_cast<ILabelColumn*>(border.get()));
  EXPECT_EQ(labelColumnOf(border->getWindow()), static_cast<ILabelColumn*>(border.get()));
  // The pane adds the centre's offset to its column, here the left margin: 70 + 2 = 72. Setting
  // takes it off again, so 80 becomes 78, and 1 would become -1 but is held at 0.
  EXPECT_EQ(border->getLabelColumnWidth(), 72);
  border->setLabelColumnWidth(80);
  EXPECT_EQ(form->column, 78);
  border->setLabelColumnWidth(1);
  EXPECT_EQ(form->column, 0);
}

TEST_F(LayoutTest, DeckPaneShowsOneChild) {
  Ptr<DeckPane> deck = newDeckPane(top);
  std::vector<Ptr<Block>> cards;
  cards.push_back(fixedBlock(deck, Size(50, 80)));
  cards.push_back(fixedBlock(deck, Size(120, 30)));
  cards.push_back(newLabelBlock(deck));
  placePane(deck, Rect(10, 10, 210, 110));
  // Gives one digit per card in creation order, so "010" means that only card 1 is visible.
  auto shown = [&] {
    std::string s;
    for (auto& c : cards) s += c->getWindow()->isVisible() ? '1' : '0';
    return s;
  };
  EXPECT_EQ(deck->getSelected(), -1);
  EXPECT_EQ(shown(), "000") << "a layout shows only the selected child";
  deck->select(1);
  EXPECT_EQ(shown(), "010");
  // Hidden cards are placed as well, and a card's maximum size is ignored: the fixed 50 x 80 block
  // also fills the 200 x 100 client.
  for (auto& c : cards) EXPECT_EQ(rectOf(c), Rect(0, 0, 200, 100));
  deck->select(1);
  EXPECT_EQ(shown(), "010");
  deck->select(-1);
  EXPECT_EQ(shown(), "000");
  EXPECT_EQ(deck->getSelected(), -1);
  // A valid card is selected first so that there is something to hide. Index 3 is past the last of
  // the three cards, and it clears the selection just as -1 does.
  deck->select(2);
  deck->select(3);
  EXPECT_EQ(shown(), "000");
  EXPECT_EQ(deck->getSelected(), -1);
  // Width and height are each the largest among the cards: 120 from the second, 80 from the first.
  EXPECT_EQ(deck->getPreferredSize(0, 0), Size(120, 80)) << "hidden children count too";
  // The label column: visible children only when asked, every child when set.
  EXPECT_EQ(deck->getLabelColumnWidth(), 0);
  deck->select(2);
  EXPECT_EQ(deck->getLabelColumnWidth(), 70);
  deck->setLabelColumnWidth(90);
  EXPECT_EQ(static_cast<LabelBlock*>(cards[2].get())->column, 90);
  // WM_SETFOCUS stays with the deck (no child is focused for it).
  Ptr<Control> edit = newControl(deck, "EDIT", "", WS_TABSTOP, Size(50, 20));
  deck->getWindow()->setFocus();
  EXPECT_TRUE(deck->getWindow()->hasFocus());
}

TEST_F(LayoutTest, SidePaneSplitsTheRestBetweenTwoSides) {
  Ptr<SidePane> side = newSidePane(top, 5);
  Ptr<Block> left = newBlock(side, Size(30, 20), Size(200, 20), RGB(255, 0, 0));
  Ptr<Block> middle = fixedBlock(side, Size(40, 20), RGB(0, 255, 0));
  Ptr<Block> right = newBlock(side, Size(30, 20), Size(200, 20), RGB(0, 0, 255));
  Ptr<Block> fourth = fixedBlock(side, Size(10, 10));
  // Slots are filled in the order the children are created, with no setter call.
  EXPECT_EQ(side->getSlot(SIDE_LEFT), left->getWindow());
  EXPECT_EQ(side->getSlot(SIDE_MIDDLE), middle->getWindow());
  EXPECT_EQ(side->getSlot(SIDE_RIGHT), right->getWindow());
  // rest = 300 - 40 - 10 = 250: 125 on each side, the middle after the left half and the border.
  placePane(side, Rect(0, 0, 300, 60));
  expectRects({left, middle, right}, {{0, 20, 125, 40}, {130, 20, 170, 40}, {175, 20, 300, 40}}, "side");
  EXPECT_EQ(rectOf(fourth).size(), Size()) << "a fourth child is ignored";
  // The minimum is 30 + 5 + 40 + 5 + 30 = 110. At 300 the sides, which may grow to 200 each, can
  // use the whole width, while the height stays at the tallest child's 20.
  EXPECT_EQ(side->getPreferredSize(0, 0), Size(110, 20));
  EXPECT_EQ(side->getPreferredSize(300, 60), Size(300, 20));
  middle->getWindow()->destroy();
  pumpMessages();
  // Destroying the child empties its slot.
  EXPECT_EQ(side->getSlot(SIDE_MIDDLE), nullptr);
}

TEST_F(LayoutTest, PaneHolderDocksAStripWhileItHoldsPanes) {
  Ptr<BorderPane> border = newBorderPane(top, 0, 0);
  Ptr<Block> centre = newBlock(border, Size(10, 10), Size(U, U));
  border->setCenter(centre);
  placePane(border, Rect(0, 0, 300, 200));
  Ptr<PaneHolder> holder = newPaneHolder(border, true);
  // The pointer is raw and must not be used once the last pane is removed, because the strip goes
  // with it.
  GridPane* strip = holder->getStrip();
  ASSERT_TRUE(strip);
  // The strip is docked as soon as the holder is created, before it holds a pane.
  EXPECT_EQ(border->getRegion(BORDER_SOUTH), strip->getWindow());
  Ptr<Block> a = newBlock(strip, Size(50, 20), Size(U, 20), RGB(255, 0, 0));
  Ptr<Block> b = newBlock(strip, Size(50, 30), Size(U, 30), RGB(0, 0, 255));
  holder->add(a);
  holder->add(b);
  pumpMessages();
  EXPECT_EQ(holder->heldCount(), 2u);
  // The strip (two rows of 30: the taller child sets the cell) sits at the south edge.
  EXPECT_EQ(rectOf(strip), Rect(0, 140, 300, 200));
  EXPECT_EQ(rectOf(centre), Rect(0, 0, 300, 140));
  holder->remove(a);
  pumpMessages();
  // The Ptr keeps the block object alive after removal, so its window object can still be asked
  // for the handle, which is now null.
  EXPECT_EQ(a->getWindow()->getHandle(), nullptr) << "the pane's window is destroyed";
  EXPECT_EQ(border->getRegion(BORDER_SOUTH), strip->getWindow());
  holder->remove(b);
  pumpMessages();
  EXPECT_EQ(border->getRegion(BORDER_SOUTH), nullptr) << "the last pane takes the strip with it";
  EXPECT_EQ(rectOf(centre), Rect(0, 0, 300, 200));
}

TEST_F(LayoutTest, PanesPassTheFocusToTheirFirstChild) {
  Ptr<FlowPane> flow = newFlowPane(top, 6, true);
  Ptr<Block> plain = fixedBlock(flow, Size(20, 20));  // no tab stop, but focusable
  Ptr<Control> edit = newControl(flow, "EDIT", "text", WS_TABSTOP | WS_BORDER, Size(80, 22));
  placePane(flow, Rect(0, 0, 300, 40));
  // Creation order decides who gets the focus: the plain block comes before the edit control. A
  // deck, in contrast, keeps the focus itself.
  flow->getWindow()->setFocus();
  EXPECT_FALSE(flow->getWindow()->hasFocus());
  EXPECT_TRUE(plain->getWindow()->hasFocus()) << "the first focusable child, tab stop or not";
}

// Every kind of pane in one frame, looked at on the screen: each block's colour is found
// where its window is.
TEST_F(LayoutTest, AllPanesOnScreen) {
  Ptr<TopWindow> frame = newTopWindow(nullptr, string("panes"), nullptr, 0, 0, true, nullptr);
  frame->setMargins(Rect(4, 4, 4, 4));
  frame->setGaps(4, 4);
  Ptr<FlowPane> row = newFlowPane(frame, 6, true);
  // Holds just the blocks whose colour must be found on the screen. The second card of the deck
  // stays out because it is hidden.
  std::vector<Ptr<Block>> all;
  const COLORREF flowColours[] = {RGB(220, 40, 40), RGB(40, 160, 40), RGB(40, 40, 220)};
  for (int i = 0; i < 3; ++i) all.push_back(newBlock(row, Size(60 + 20 * i, 30), Size(60 + 20 * i, 30), flowColours[i]));
  Ptr<GridPane> grid = newGridPane(frame, 6, 6, false);
  grid->setColumns(2);
  for (int i = 0; i < 4; ++i) all.push_back(newBlock(grid, Size(40, 20), Size(U, U), RGB(200, 120 + 30 * i, 0)));
  Ptr<DeckPane> deck = newDeckPane(frame);
  all.push_back(newBlock(deck, Size(120, 60), Size(U, U), RGB(120, 0, 160)));
  Ptr<Block> hiddenCard = newBlock(deck, Size(120, 60), Size(U, U), RGB(255, 255, 255));
  deck->select(0);
  Ptr<SidePane> side = newSidePane(frame, 8);
  all.push_back(newBlock(side, Size(40, 40), Size(U, 40), RGB(0, 150, 150)));
  all.push_back(fixedBlock(side, Size(30, 30), RGB(90, 90, 90)));
  all.push_back(newBlock(side, Size(40, 40), Size(U, 40), RGB(150, 150, 0)));
  Ptr<BorderPane> centre = newBorderPane(frame, 0, 0);
  all.push_back(newBlock(centre, Size(50, 50), Size(U, U), RGB(250, 180, 200)));
  centre->setCenter(all.back());
  frame->setNorth(row);
  frame->setSouth(grid);
  frame->setWest(deck);
  frame->setEast(side);
  frame->setCenter(centre);
  Size client(600, 400);
  // setRect takes the outer size, so the wanted client size of 600 x 400 is converted to include
  // the window's frame first.
  Size outer = frame->getWindow()->getFrameSize(&client);
  Rect r(Point(300, 200), outer);
  frame->getWindow()->setRect(nullptr, &r, 0);
  frame->getWindow()->show(true);
  // The colours are read from the screen, where a window lying in front would be captured instead
  // of the panes.
  SetForegroundWindow(frame->getWindow()->getHandle());
  // Waits for the first and the last block to paint; the further pump gives the blocks between
  // them time to do the same.
  pumpPlain([&] { return all.back()->paints > 0 && all[0]->paints > 0; }, 2000);
  pumpMessages(200);

  Screenshot shot;
  ASSERT_TRUE(screenshot("layout_panes", shot));
  for (size_t i = 0; i < all.size(); ++i) {
    IWindow* w = all[i]->getWindow();
    Rect c = w->getClientRect();
    // An empty block has no pixel of its own, so its midpoint would show the colour of something
    // else.
    ASSERT_FALSE(c.isEmpty()) << "block " << i << " was given room";
    // The screenshot is read by screen position, while the midpoint is in the block's client
    // coordinates.
    Point mid = w->clientToScreen(Point(c.width() / 2, c.height() / 2));
    EXPECT_TRUE(closeColour(shot.at(mid.x, mid.y), all[i]->colour))
        << "block " << i << " at " << mid.x << "," << mid.y << " shows " << std::hex << shot.at(mid.x, mid.y);
  }
  EXPECT_FALSE(hiddenCard->getWindow()->isVisible());
  // The frame's own answers: the regions' needs plus margins and gaps, as a window size.
  Size least = frame->getPreferredSize(0, 0);
  // The answer is an outer window size, so the frame is taken off before comparing. The middle
  // band sets the width: its 304 exceeds the north row's 60 + 80 + 100 + 12 = 252 and the south
  // grid's 86.
  Size leastClient = frame->getWindow()->getClientSizeFor(&least);
  // west deck 120 + 4, east side (2 x 40 + 30 + 16) + 4, centre 50, margins 8
  EXPECT_EQ(leastClient.width, 124 + 130 + 50 + 8);
  // TearDown destroys only top, so this second top window has to be destroyed here before the
  // check for leftover windows.
  frame->getWindow()->destroy();
}

}  // namespace layout_test
