// The separator, the banner text and the progress bar drawn in a real window of Wine
// (checked on a screenshot), the service-port enumeration and the listener joiner.
#include "gui/dc.h"
#include "gui/smallcontrols.h"
#include "toolkit_fixture.h"
#include <string>
#include <vector>

namespace {

using toolkit::Fixture;
using toolkit::pumpUntil;

// Gives each test an empty top-level window to put controls in. Tests place the controls by hand,
// so the expected pixels follow from the rectangles they pass.
class SmallControlsTest : public Fixture {
protected:
  IWindow* top = nullptr;
  void SetUp() override {
    Fixture::SetUp();
    top = openTop("small controls", Rect(40, 40, 540, 400));
    ASSERT_TRUE(top);
  }
  static void pause(int ms) {
    // The predicate never holds, so this pumps messages for the whole time.
    pumpUntil([] { return false; }, ms);
  }
  static void place(IWindow* w, Rect r) { w->setRect(nullptr, &r, 0); }
};

TEST_F(SmallControlsTest, SeparatorsBannerAndProgressBarAreDrawn) {
  Ptr<Separator> across(newSeparator(top, false)), down(newSeparator(top, true));
  // A separator is 4 pixels thick and takes its length from the proposal; a negative length
  // becomes 0.
  EXPECT_EQ(across->getPreferredSize(120, 50), Size(120, 4));
  EXPECT_EQ(across->getPreferredSize(-1, -1), Size(0, 4));
  EXPECT_EQ(down->getPreferredSize(50, 80), Size(4, 80));
  const char* words = "Banner text that is long enough to wrap over more than one line of the box";
  Ptr<BannerText> banner(newBannerText(top, words));
  Ptr<ProgressBar> bar(newProgressBar(top, 200));
  // 100 by 20 is the least a progress bar asks for; a larger proposal is kept, as the next check
  // shows.
  EXPECT_EQ(bar->getPreferredSize(0, 0), Size(100, 20));
  EXPECT_EQ(bar->getPreferredSize(300, 0), Size(300, 20));
  Size wrapped;
  {
    Ptr<DC> dc(newWindowDC(banner->getWindow()));
    // The text must be measured in the same font as the banner uses, or the expected size below
    // would not match.
    dc->selectFont(getDefaultGuiFont());
    wrapped = dc->getWrappedTextSize(string(words), 250);
  }
  EXPECT_GT(wrapped.height, 20) << "more than one line";
  Size b = banner->getPreferredSize(0, 0);
  // The margins are 5 pixels left and right and 3 above and below, which add 10 to the width and 6
  // to the height. The search for white pixels below skips the same margins.
  EXPECT_EQ(b, Size(wrapped.width + 10, wrapped.height + 6));
  EXPECT_EQ(banner->getPreferredSize(400, 300), Size(400, 300));
  place(across->getWindow(), Rect(10, 10, 210, 14));
  place(down->getWindow(), Rect(230, 10, 234, 110));
  place(banner->getWindow(), Rect(Point(10, 130), b));
  place(bar->getWindow(), Rect(10, 250, 210, 270));
  int32_t v = 50;
  bar->setValue(&v);
  int32_t out = 0;
  bar->getValue(&out);
  EXPECT_EQ(out, 50);
  pause(300);
  Screenshot shot;
  ASSERT_TRUE(shot.take(std::string(ZELK_BINARY_DIR) + "/smallcontrols.ppm", std::string(ZELK_BINARY_DIR) + "/smallcontrols.png"));
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  Point a = across->getWindow()->clientToScreen(Point(0, 0));
  // Of the four rows only the middle two are drawn, a lighter one above a darker one; rows 0 and 3
  // keep the face colour.
  EXPECT_EQ(shot.at(a.x + 50, a.y + 1), scaleColor(face, 110));
  EXPECT_EQ(shot.at(a.x + 50, a.y + 2), scaleColor(face, 92));
  EXPECT_EQ(shot.at(a.x + 50, a.y + 0), face);
  EXPECT_EQ(shot.at(a.x + 50, a.y + 3), face);
  Point d = down->getWindow()->clientToScreen(Point(0, 0));
  EXPECT_EQ(shot.at(d.x + 1, d.y + 50), scaleColor(face, 110));
  EXPECT_EQ(shot.at(d.x + 2, d.y + 50), scaleColor(face, 92));
  // The banner: white letters on the shadow colour.
  Point n = banner->getWindow()->clientToScreen(Point(0, 0));
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  EXPECT_EQ(shot.at(n.x + 1, n.y + 1), shadow);
  int white = 0;
  // Only pure white counts, so softened edges of letters are left out; the limit of 100 asks for
  // visible text and not for exact glyphs.
  for (int y = 3; y < b.height - 3; ++y)
    for (int x = 5; x < b.width - 5; ++x)
      if (shot.at(n.x + x, n.y + y) == RGB(255, 255, 255)) ++white;
  EXPECT_GT(white, 100);
  // 50 of 200 fills the first quarter of the 200-pixel bar.
  Point p = bar->getWindow()->clientToScreen(Point(0, 0));
  COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  int filled = 0;
  // Columns 0 and 199 belong to the frame and are skipped. The filled part is 200 * 50 / 200 = 50
  // columns, 0 to 49, and the frame covers column 0, which leaves 49.
  for (int x = 1; x < 199; ++x)
    if (shot.at(p.x + x, p.y + 10) == highlight) ++filled;
  EXPECT_EQ(filled, 49) << "columns 1 to 49 inside the frame";
  EXPECT_EQ(shot.at(p.x + 100, p.y + 10), face);
  EXPECT_EQ(shot.at(p.x, p.y + 10), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(shot.at(p.x + 199, p.y + 10), GetSysColor(COLOR_BTNHIGHLIGHT));
}

TEST_F(SmallControlsTest, ProgressBarWidths) {
  // The width is width * value / maximum rounded down, so 1 of 3 in 100 pixels gives 33. A value
  // above the maximum fills the bar (400 of 200 gives 200), and a negative value or a maximum of 0
  // or less gives 0.
  struct {
    int32_t maximum, value, width, bar;
  } cases[] = {{200, 50, 200, 50}, {200, 0, 200, 0}, {200, 200, 200, 200}, {3, 1, 100, 33},
               {200, 400, 200, 200}, {0, 5, 200, 0}, {-1, 5, 200, 0}, {100, -5, 200, 0}};
  for (auto& c : cases) {
    Ptr<ProgressBar> bar(newProgressBar(top, c.maximum));
    bar->setValue(&c.value);
    EXPECT_EQ(bar->barWidth(c.width), c.bar) << c.maximum << " " << c.value;
  }
  // A bar without a maximum paints without dividing by zero.
  Ptr<ProgressBar> zero(newProgressBar(top, 0));
  int32_t v = 7;
  zero->setValue(&v);
  place(zero->getWindow(), Rect(10, 10, 110, 30));
  zero->getWindow()->update();
  zero->setEnabled(false);
  EXPECT_TRUE(zero->isValid());
}

TEST_F(SmallControlsTest, TheTableOfWellKnownServicePorts) {
  IEnum* ports = getServicePortEnum();
  ASSERT_TRUE(ports);
  // The same pointer comes back on each call, so callers must not treat the table as their own
  // copy.
  EXPECT_EQ(getServicePortEnum(), ports) << "built once";
  std::vector<uint32_t> ids;
  // next(nullptr) gives the first entry, next(o) the one after o, and a null result ends the walk.
  for (BaseObject* o = ports->next(nullptr); o; o = ports->next(o)) ids.push_back(o->getId());
  EXPECT_EQ(ids.size(), 232u);
  // Strictly rising ids also rule out duplicate ports.
  for (size_t i = 1; i < ids.size(); ++i) EXPECT_LT(ids[i - 1], ids[i]);
  struct {
    uint32_t port;
    const char* name;
  } rows[] = {{1, "tcpmux"}, {22, "ssh"}, {53, "dns"}, {161, "snmp"}, {443, "https"},
              {3389, "ms-wbt-server"}, {6667, "ircu"}, {8291, "jandor"}, {27960, "quake3"}};
  for (auto& r : rows) EXPECT_EQ(IEnum::nameOf(ports, r.port), string(r.name)) << r.port;
  // An id without an entry gives an empty string, so a caller cannot tell it from an entry with an
  // empty name.
  EXPECT_EQ(IEnum::nameOf(ports, 2), string()) << "not in the table";
  EXPECT_EQ(ports->subscribe(EnumCallback()), nullptr) << "never changes";
}

struct Log : EventListener {
  Log(std::string* s, char c) : out(s), mark(c) {}
  void onEvent(IEvent* e) override {
    *out += mark;
    events.push_back(e);
  }
  // Shared by several listeners so that the order of their calls shows; the string must outlive
  // them.
  std::string* out;
  char mark;
  // Plain pointers, kept for comparison only; null events are recorded too.
  std::vector<IEvent*> events;
};

TEST_F(SmallControlsTest, JoinListenersCallsBothInOrderOrTheOneGiven) {
  std::string order;
  Ptr<Log> a(new Log(&order, 'a')), b(new Log(&order, 'b'));
  // With one listener missing the other is returned itself, without a wrapper around it.
  EXPECT_EQ(joinListeners(a.get(), (EventListener*)nullptr), a.get());
  EXPECT_EQ(joinListeners((EventListener*)nullptr, b.get()), b.get());
  EXPECT_EQ(joinListeners((EventListener*)nullptr, (EventListener*)nullptr), nullptr);
  Ptr<EventListener> both(joinListeners(a.get(), b.get()));
  ASSERT_TRUE(both);
  EXPECT_NE(both.get(), a.get());
  IEvent event;
  both->onEvent(&event);
  // A null event is passed on like any other and not filtered out.
  both->onEvent(nullptr);
  // Each event reaches a and then b before the next one is sent.
  EXPECT_EQ(order, "abab");
  ASSERT_EQ(a->events.size(), 2u);
  EXPECT_EQ(a->events[0], &event);
  EXPECT_EQ(b->events[0], &event);
  EXPECT_EQ(b->events[1], nullptr);
}

}  // namespace
