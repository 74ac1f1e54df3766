// Captioned panes and counter panes on real windows: header size and header widget, the
// buttons on the line (placement, press, drag off, click by real input), the label column
// passed through to the content, and the counter's steps, bounds and events.
#include "gui/captionedpane.h"
#include "gui/resource.h"
#include "layout_test_util.h"
#include "tests/host_tools.h"

namespace captionedpane_test {

using namespace layouttest;
using layouttest::Fixture;

namespace {

// Counts the events it hears and keeps the source of the last one as a bare pointer, which the
// tests compare for identity only. A null event is counted too and sets the source back to null.
struct Clicks : EventListener {
  int count = 0;
  IBase* source = nullptr;
  void onEvent(IEvent* e) override {
    ++count;
    // The cast is unchecked, so this listener may be subscribed only where a non-null event is a
    // PaneSourceEvent.
    source = e ? static_cast<PaneSourceEvent*>(e)->source.get() : nullptr;
  }
};

// Records the order in which the counter's events arrive.
struct Journal : EventListener {
  // Several journals share one string, each with its own mark, so the string shows the order of
  // events across different event sources. The pointer is not owned: the string has to outlive the
  // subscriptions.
  std::string* log;
  char mark;
  Journal(std::string* log, char mark) : log(log), mark(mark) {}
  void onEvent(IEvent* e) override {
    *log += mark;
    EXPECT_TRUE(e && static_cast<PaneSourceEvent*>(e)->source);
  }
};

class CaptionedPaneTest : public Fixture {
protected:
  // The resource images are made before any test asks resourceImages for an icon. The top window
  // is 320 by 200 on the screen, with the pane as its center.
  void SetUp() override {
    Fixture::SetUp();
    createResourceImages(getModuleInstance());
    top = newTopWindow(nullptr, "Captioned", nullptr, 0, 0, true, nullptr);
    // A failed assertion here leaves SetUp at once with the pane still unset, and the test body is
    // skipped, yet TearDown runs all the same. That is why TearDown checks top before it uses it.
    ASSERT_TRUE(top);
    pane = newCaptionedPane(top.get(), "Signal");
    top->setCenter(pane);
    Rect r(40, 40, 360, 240);
    top->getWindow()->setRect(nullptr, &r, 0);
    top->getWindow()->show(true);
    pumpPlain(nullptr, 50);
  }
  // The pane reference goes first, then the window is destroyed and the last reference to it
  // dropped. The messages this leaves behind are pumped before the check that no window remains.
  void TearDown() override {
    pane = nullptr;
    if (top && top->getWindow()) top->getWindow()->destroy();
    top = nullptr;
    pumpPlain(nullptr, 20);
    expectNoWindowsLeft();
    Fixture::TearDown();
  }
  // Sends the message straight to the pane's window with client coordinates. The handler has
  // finished when this returns, so a test can check the state without pumping; the real pointer
  // does not move.
  LRESULT mouse(UINT message, Point p, WPARAM keys) {
    return pane->getWindow()->sendMessage(message, keys, MAKELPARAM(p.x, p.y));
  }
  Ptr<TopWindow> top;
  Ptr<CaptionedPane> pane;
};

// A content that takes whatever width it is offered (a form layout, say) leaves the pane as
// wide as its offer: the content is offered the width beside its indent. (Offered the whole
// width it answered the indent wider, and a flow of forms holding such panes failed.)
TEST_F(CaptionedPaneTest, AContentThatFillsItsOfferLeavesThePaneNoWiderThanOffered) {
  Ptr<FormLayout> content(newFormLayout(pane));
  content->addRow(newPlainTextView(content, string("Label"), false), fixedBlock(content, Size(40, 20)), nullptr, nullptr);
  pane->setContent(content);
  for (int32_t offer : {300, 420, 1000}) EXPECT_EQ(pane->getPreferredSize(offer, 0).width, offer) << offer;
  Size natural = pane->getPreferredSize(0, 0);
  // The natural width, offered back, has to come out unchanged; an indent added twice would show
  // here as a wider answer.
  EXPECT_EQ(pane->getPreferredSize(natural.width, 0).width, natural.width);
}

TEST_F(CaptionedPaneTest, AHiddenContentLeavesOnlyTheHeader) {
  Ptr<Block> content(fixedBlock(pane, Size(200, 80)));
  Ptr<Block> check(fixedBlock(pane, Size(13, 13), RGB(0, 0, 200)));
  pane->setContent(content);
  pane->setHeaderWidget(check);
  Size head = pane->headerSize(true);
  // The height is 6 above the header, the header, 5 more and the content's 80: a header 20 high
  // gives 111. The width is the larger of the header's and 208, the content's 200 plus its indent
  // of 8.
  EXPECT_EQ(pane->getPreferredSize(0, 0), Size(std::max(head.width, 200 + 8), 6 + head.height + 5 + 80));
  content->getWindow()->show(false);
  // The header widget's visibility is read only after a layout, both when the content is hidden
  // and when it is shown again.
  pane->getWindow()->layout();
  Size bare = pane->headerSize(false);
  EXPECT_EQ(pane->getPreferredSize(0, 0), Size(bare.width + 8, bare.height));
  EXPECT_EQ(pane->getPreferredSize(300, 0).width, 300) << "at least the offered width";
  EXPECT_FALSE(check->getWindow()->hasVisibleStyle()) << "the header widget goes with the content";
  content->getWindow()->show(true);
  pane->getWindow()->layout();
  EXPECT_TRUE(check->getWindow()->hasVisibleStyle());
  EXPECT_EQ(rectOf(check).left, 8);
  EXPECT_EQ(rectOf(content).top, 6 + head.height);
  EXPECT_EQ(rectOf(content).left, 6 + 2) << "indented as the label column assumes";
}

// Button 0 has the rightmost place and each following visible one stands 14 further left, 12 wide
// with a gap of 2. With the client edge at 300, button 0 starts at 279 and button 1 covers 265 to
// 277.
TEST_F(CaptionedPaneTest, ButtonsStandAtTheRightEndOfTheLine) {
  Ptr<Clicks> first = new Clicks, second = new Clicks;
  pane->addButton(resourceImages->getIcon(311), first);
  pane->addButton(resourceImages->getIcon(312), second);
  int32_t right = pane->getWindow()->getClientRect().right;
  EXPECT_EQ(pane->buttonRect(0).left, right - 21);
  EXPECT_EQ(pane->buttonRect(1).left, right - 21 - 14);
  EXPECT_EQ(pane->buttonRect(1).width(), 12);
  pane->setButtonVisible(0, false);
  // A hidden button has an empty rectangle; the counter tests below use this to tell whether a
  // button is shown.
  EXPECT_TRUE(pane->buttonRect(0).isEmpty());
  EXPECT_EQ(pane->buttonRect(1).left, right - 21) << "the second moves to the rightmost place";
  // Only the indices 0 and 1 exist here, so 7 is out of range.
  pane->setButtonVisible(7, false);  // ignored
  // Each visible button widens the header by 14.
  Size one = pane->headerSize(false);
  pane->setButtonVisible(0, true);
  EXPECT_EQ(pane->headerSize(false).width, one.width + 14);
}

TEST_F(CaptionedPaneTest, APressDraggedOffTheButtonCallsNothing) {
  Ptr<Clicks> clicks = new Clicks;
  pane->addButton(resourceImages->getIcon(311), clicks);
  Rect b = pane->buttonRect(0);
  // The second point lies 30 to the left of the button and 40 below its top, clear of it in both
  // directions.
  Point in(b.left + 5, b.top + 5), out(b.left - 30, b.top + 40);
  mouse(WM_LBUTTONDOWN, in, MK_LBUTTON);
  // The pressed button is given by its index, and -1 stands for none, as the check after the
  // release shows.
  EXPECT_EQ(pane->getPressed(), 0);
  EXPECT_TRUE(pane->getWindow()->hasCapture());
  mouse(WM_MOUSEMOVE, out, MK_LBUTTON);
  mouse(WM_LBUTTONUP, out, 0);
  EXPECT_EQ(clicks->count, 0);
  EXPECT_EQ(pane->getPressed(), -1);
  EXPECT_FALSE(pane->getWindow()->hasCapture());
  // Dragged off and back on: the click counts.
  mouse(WM_LBUTTONDOWN, in, MK_LBUTTON);
  mouse(WM_MOUSEMOVE, out, MK_LBUTTON);
  mouse(WM_MOUSEMOVE, in, MK_LBUTTON);
  mouse(WM_LBUTTONUP, in, 0);
  EXPECT_EQ(clicks->count, 1);
  EXPECT_EQ(clicks->source, static_cast<IBase*>(pane.get()));
}

TEST_F(CaptionedPaneTest, ARealClickOnAButtonReachesItsListener) {
  ZELK_REQUIRE_TOOLS("xdotool");
  Ptr<Clicks> clicks = new Clicks;
  pane->addButton(resourceImages->getIcon(311), clicks);
  // Real input goes to whatever lies under the pointer, so the window is brought to the front and
  // given time to settle before the click.
  SetForegroundWindow(top->getWindow()->getHandle());
  pumpPlain(nullptr, 100);
  Rect b = pane->buttonRect(0);
  // Button rectangles are in client coordinates while xdotool takes screen coordinates. The offset
  // of 6 is the middle of the 12 pixel wide button.
  Point screen = pane->getWindow()->clientToScreen(Point(b.left + 6, b.top + 6));
  ASSERT_TRUE(xdoMove(screen));
  pumpPlain(nullptr, 50);
  ASSERT_TRUE(xdo("click 1"));
  EXPECT_TRUE(pumpPlain([&] { return clicks->count == 1; }, 3000));
}

TEST_F(CaptionedPaneTest, PassesTheLabelColumnToItsContent) {
  // The answer depends on the content: null now, and the pane itself once a content with a label
  // column is set.
  EXPECT_EQ(pane->queryInterface(IID_LAYOUT_PANE), nullptr) << "no column without a content that has one";
  Ptr<FormLayout> content(newFormLayout(pane));
  // Without margins, the column checked below is made up of the label's width and the pane's
  // indent of 6 + 2 alone.
  content->setMargins(Rect(0, 0, 0, 0));
  pane->setContent(content);
  ASSERT_EQ(labelColumnOf(pane.get()), static_cast<ILabelColumn*>(pane.get()));
  Ptr<TextView> l(newPlainTextView(content, string("Rate:"), false));
  content->addRow(l, fixedBlock(content, Size(40, 20)), nullptr, nullptr);
  EXPECT_EQ(pane->getLabelColumnWidth(), l->getPreferredSize(0, 0).width + 6 + 2);
  // The pane takes its indent of 8 off before it passes the width on: 5 would give -3 and becomes
  // 0, while 100 gives 92.
  pane->setLabelColumnWidth(5);
  EXPECT_EQ(content->getMinimumLabelWidth(), 0);
  pane->setLabelColumnWidth(100);
  EXPECT_EQ(content->getMinimumLabelWidth(), 92);
  // The text-label interface recolours the caption.
  ITextLabel* text = queryAs<ITextLabel>(pane.get(), IID_CAPTION_SOURCE);
  ASSERT_TRUE(text);
  text->setTextColor(RGB(255, 0, 0));
  text->setText(string("Strength"));
  EXPECT_EQ(pane->getTextColor(), RGB(255, 0, 0));
  EXPECT_EQ(std::string(pane->getCaption().c_str()), "Strength");
  EXPECT_EQ(pane->queryInterface(IID_CAPTIONED_PANE), pane.get());
}

// Puts a counter pane in the center in place of the captioned pane and records its four event
// sources in one log: + and - for steps, 0 and n for reaching and leaving zero.
class CounterPaneTest : public CaptionedPaneTest {
protected:
  void SetUp() override {
    CaptionedPaneTest::SetUp();
    counter = newCounterPane(top.get(), "Antennas");
    top->setCenter(counter);
    top->getWindow()->layout();
    subs.push_back(subscribe(counter->getIncrementEvents(), new Journal(&log, '+')));
    subs.push_back(subscribe(counter->getDecrementEvents(), new Journal(&log, '-')));
    subs.push_back(subscribe(counter->getZeroEvents(), new Journal(&log, '0')));
    subs.push_back(subscribe(counter->getNonZeroEvents(), new Journal(&log, 'n')));
  }
  void TearDown() override {
    // The journals write to log through a bare pointer, and log is declared after subs, so it
    // would be destroyed first. Clearing subs here drops the subscriptions while the string still
    // exists.
    subs.clear();
    counter = nullptr;
    CaptionedPaneTest::TearDown();
  }
  // Button 0 is minus and button 1 is plus.
  bool minusShown() { return !counter->getPane()->buttonRect(0).isEmpty(); }
  bool plusShown() { return !counter->getPane()->buttonRect(1).isEmpty(); }
  Ptr<CounterPane> counter;
  std::vector<Ptr<IBase>> subs;
  std::string log;
};

TEST_F(CounterPaneTest, StepsBetweenItsBoundsWithItsEvents) {
  EXPECT_EQ(counter->getCount(), 0u);
  EXPECT_FALSE(minusShown());
  EXPECT_TRUE(plusShown());
  counter->increment();
  // The zero or non-zero event comes before the event of the step itself.
  EXPECT_EQ(log, "n+");
  EXPECT_TRUE(minusShown());
  EXPECT_FALSE(plusShown()) << "count 1 = maximum 1";
  log.clear();
  counter->decrement();
  EXPECT_EQ(log, "0-");
  log.clear();
  counter->increment();
  counter->setMaximum(3);
  EXPECT_EQ(log, "n+") << "a new bound fires nothing";
  EXPECT_TRUE(minusShown());
  EXPECT_TRUE(plusShown());
  counter->increment();
  counter->increment();
  EXPECT_FALSE(plusShown());
  log.clear();
  counter->reset();
  EXPECT_EQ(counter->getCount(), 0u);
  // From 3 the count goes to 2 and 1 with a minus each, then to 0 with the zero event ahead of the
  // last minus.
  EXPECT_EQ(log, "--0-") << "each step down, the last one reaching zero";
  log.clear();
  counter->decrement();
  EXPECT_EQ(counter->getCount(), 0u) << "no wrap below zero";
  EXPECT_EQ(log, "");
  counter->setMinimum(1);
  EXPECT_EQ(counter->getCount(), 0u) << "bounds do not clamp";
}

TEST_F(CounterPaneTest, ItsButtonsStepIt) {
  CaptionedPane* p = counter->getPane();
  Rect plus = p->buttonRect(1);
  Point at(plus.left + 4, plus.top + 4);
  p->getWindow()->sendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  p->getWindow()->sendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  EXPECT_EQ(counter->getCount(), 1u);
  // Read only after the click on plus: at count 0 the minus button is hidden and its rectangle
  // empty. At count 1, the maximum, plus is gone and minus has taken the rightmost place.
  Rect minus = p->buttonRect(0);
  EXPECT_EQ(minus.left, p->getWindow()->getClientRect().right - 21);
  at = Point(minus.left + 4, minus.top + 4);
  p->getWindow()->sendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  p->getWindow()->sendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  EXPECT_EQ(counter->getCount(), 0u);
}

TEST_F(CounterPaneTest, AnswersForItsPaneAndColoursItsCaption) {
  EXPECT_EQ(counter->queryInterface(IID_SECTION_HEADER), counter.get());
  EXPECT_EQ(counter->queryInterface(IID_WINDOW), counter->getPane()->getWindow());
  EXPECT_EQ(counter->queryInterface(IID_CAPTIONED_PANE), counter->getPane());
  ViewLabel* label = getViewLabel(counter.get());
  ASSERT_TRUE(label);
  EXPECT_EQ(counter->queryInterface(IID_VIEW_LABEL), label) << "made once and kept";
  uint32_t id = label->addView();
  label->setState(id, LABEL_CHANGED_INVALID);
  // A COLORREF holds red in its lowest byte, so this is pure red.
  EXPECT_EQ(counter->getPane()->getTextColor(), 0x000000FFu);
  FormLayout* content = counter->getContent();
  EXPECT_EQ(content->getMargins(), Rect(0, 0, 0, 0));
  EXPECT_FALSE(content->getExpand());
  EXPECT_EQ(counter->getPane()->getContent(), content->getWindow());
}

}  // namespace

}  // namespace captionedpane_test
