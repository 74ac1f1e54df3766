// The caption bar in a real window of Wine: the etched line with and without caption and
// icon (on a screenshot), the content laid out below the caption, the preferred size with
// visible and hidden content, the label column of the content, and clicks on the caption
// strip through xdotool.
#include "base/event_records.h"
#include "gui/captionbar.h"
#include "gui/dc.h"
#include "gui/framedbutton.h"
#include "gui/resource.h"
#include "toolkit_fixture.h"
#include <string>

namespace captionbar_test {

namespace {

using toolkit::Clicks;
using toolkit::Fixture;
using toolkit::pumpUntil;
using toolkit::shell;

// Content with a label column and a fixed preferred size.
struct Column : WidgetBase, ILabelColumn {
  explicit Column(IBase* parent, Size s) : size(s) {
    window = createCanvasWindow(parent, this, 0x50000000, 0, false, true);
  }
  void* queryInterface(int id) override {
    if (id == IID_LAYOUT_PANE) return static_cast<ILabelColumn*>(this);
    return WidgetBase::queryInterface(id);
  }
  int32_t getLabelColumnWidth() override { return labelWidth; }
  void setLabelColumnWidth(int32_t w) override { labelWidth = w; }
  Size getPreferredSize(int32_t w, int32_t h) override {
    offers.push_back(h);
    return size;
  }
  Size size;
  int32_t labelWidth = 42;
  std::vector<int32_t> offers;
};

class CaptionBarTest : public Fixture {
protected:
  IWindow* top = nullptr;
  void SetUp() override {
    Fixture::SetUp();
    top = openTop("caption bars", Rect(40, 40, 540, 400));
    ASSERT_TRUE(top);
  }
  static void pause(int ms) {
    pumpUntil([] { return false; }, ms);
  }
  static std::string at(Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); }
};

TEST_F(CaptionBarTest, CaptionSizeAndLine) {
  Ptr<CaptionBar> bar(newCaptionBar(top, "Advanced"));
  ASSERT_TRUE(bar->getWindow());
  EXPECT_EQ(bar->getWindow()->getExStyle() & WS_EX_CONTROLPARENT, (uint32_t)WS_EX_CONTROLPARENT);
  Ptr<DC> dc(newWindowDC(bar->getWindow()));
  dc->selectFont(getDefaultGuiFont());
  TEXTMETRICW tm;
  dc->getTextMetrics(&tm);
  Size caption(dc->getTextExtent(string(" Advanced ")).width + 8, tm.tmHeight);
  EXPECT_EQ(bar->captionSize(), caption);
  EXPECT_EQ(bar->lineHeight(), tm.tmInternalLeading + (tm.tmAscent - tm.tmInternalLeading) / 2 - 1);
  // Without content: the caption and 8 more pixels by the caption's height.
  EXPECT_EQ(bar->getPreferredSize(0, 0), Size(caption.width + 8, caption.height));
  EXPECT_EQ(bar->getPreferredSize(900, -1), Size(900, caption.height));
  EXPECT_EQ(bar->getPreferredSize(-1, UNBOUNDED_SIZE).height, caption.height);
  EXPECT_EQ(bar->queryInterface(IID_LAYOUT_PANE), nullptr) << "no content, no label column";
}

TEST_F(CaptionBarTest, ContentBelowTheCaption) {
  Ptr<CaptionBar> bar(newCaptionBar(top, "Group"));
  Ptr<Column> content(new Column(bar, Size(150, 60)));
  Ptr<FramedButton> second(newFramedButton(bar, Size(5, 5), nullptr));
  EXPECT_EQ(bar->getContent(), content->getWindow()) << "the first child only";
  Size caption = bar->captionSize();
  EXPECT_EQ(bar->getPreferredSize(0, 0), Size(std::max(150, caption.width), caption.height + 60));
  EXPECT_EQ(bar->getPreferredSize(400, 0).width, 400);
  content->offers.clear();
  bar->getPreferredSize(0, 100);
  ASSERT_EQ(content->offers.size(), 1u);
  EXPECT_EQ(content->offers[0], 100 - caption.height) << "the content is offered the rest";
  bar->getPreferredSize(0, 5);
  EXPECT_EQ(content->offers[1], 0) << "not below 0";
  bar->getPreferredSize(0, -1);
  EXPECT_EQ(content->offers[2], -1) << "no offer stays no offer";
  // The label column is the content's.
  ILabelColumn* column = static_cast<ILabelColumn*>(bar->queryInterface(IID_LAYOUT_PANE));
  ASSERT_TRUE(column);
  EXPECT_EQ(column->getLabelColumnWidth(), 42);
  column->setLabelColumnWidth(77);
  EXPECT_EQ(content->labelWidth, 77);
  // Layout: the content fills the client area below the caption.
  Rect r(10, 10, 310, 200);
  bar->getWindow()->setRect(nullptr, &r, 0);
  pause(100);
  EXPECT_EQ(content->getWindow()->getRect(), Rect(0, caption.height, 300, 190));
  // Hidden content: the caption size only.
  content->getWindow()->show(false);
  EXPECT_EQ(bar->getPreferredSize(0, 0), Size(caption.width + 8, caption.height));
}

TEST_F(CaptionBarTest, EtchedLineIconAndTextAreDrawn) {
  Ptr<CaptionBar> empty(newCaptionBar(top, string()));
  Ptr<CaptionBar> named(newCaptionBar(top, "Named"));
  Rect r1(10, 10, 310, 40), r2(10, 60, 310, 90);
  empty->getWindow()->setRect(nullptr, &r1, 0);
  named->getWindow()->setRect(nullptr, &r2, 0);
  Ptr<Icon> icon(loadIconFromBitmap(getModuleInstance(), 202));
  ASSERT_TRUE(icon);
  named->setIcon(icon);
  pause(200);
  Screenshot shot;
  ASSERT_TRUE(shot.take(std::string(ZELK_BINARY_DIR) + "/captionbar.ppm", std::string(ZELK_BINARY_DIR) + "/captionbar.png"));
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
  int line = empty->lineHeight();
  Point e = empty->getWindow()->clientToScreen(Point(0, 0));
  // Without text and icon the etched line still runs across: shadow over highlight.
  for (int x : {2, 100, 290}) {
    EXPECT_EQ(shot.at(e.x + x, e.y + line), shadow) << x;
    EXPECT_EQ(shot.at(e.x + x, e.y + line + 1), light) << x;
  }
  Point n = named->getWindow()->clientToScreen(Point(0, 0));
  // The line is interrupted by the icon (at x 6..21) and the text; it goes on after them.
  EXPECT_EQ(shot.at(n.x + 280, n.y + line), shadow);
  int green = 0;
  for (int y = line - 2; y < line + 14; ++y)
    for (int x = 6; x < 22; ++x) {
      COLORREF c = shot.at(n.x + x, n.y + y);
      if (GetGValue(c) > GetRValue(c) + 40) ++green;
    }
  EXPECT_GT(green, 10) << "the icon";
  int black = 0;
  Size caption = named->captionSize();
  for (int y = 0; y < caption.height; ++y)
    for (int x = 22; x < 22 + caption.width; ++x)
      if (shot.at(n.x + x, n.y + y) == RGB(0, 0, 0)) ++black;
  EXPECT_GT(black, 20) << "the caption in black";
}

TEST_F(CaptionBarTest, ClicksOnTheCaptionStrip) {
  Ptr<CaptionBar> bar(newCaptionBar(top, "Click"));
  Rect r(10, 10, 310, 100);
  bar->getWindow()->setRect(nullptr, &r, 0);
  Ptr<Clicks> clicks(new Clicks);
  Ptr<IBase> sub(subscribe(bar->getEvents(), clicks));
  pause(200);
  Point strip = bar->getWindow()->clientToScreen(Point(150, 4));
  Point below = bar->getWindow()->clientToScreen(Point(150, 60));
  shell("xdotool mousemove " + at(strip));
  pause(100);
  shell("xdotool click 1");
  ASSERT_TRUE(pumpUntil([&] { return clicks->count == 1; }, 3000));
  EXPECT_EQ(clicks->source, static_cast<IBase*>(static_cast<WidgetBase*>(bar.get())));
  // Pressed on the strip, released below it: no click.
  shell("xdotool mousedown 1");
  pause(100);
  shell("xdotool mousemove " + at(below));
  pause(100);
  shell("xdotool mouseup 1");
  pause(200);
  EXPECT_EQ(clicks->count, 1);
  // Pressed below the strip: not the bar's click.
  shell("xdotool click 1");
  pause(200);
  EXPECT_EQ(clicks->count, 1);
}

}  // namespace

}  // namespace captionbar_test
