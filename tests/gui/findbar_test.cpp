// The find bar on real windows: searches asked for by the buttons, by Enter and Shift+Enter
// through the program's keyboard hook and by real keys (xdotool), the status the listener
// leaves, the refusal of an empty text with one message box, closing by "Close" and
// Escape, the plain and the extended options, and a screenshot.
#include "base/member_listener.h"
#include "gui/findbar.h"
#include "gui/textviews.h"
#include "form_test_util.h"
#include "tests/host_tools.h"
#include <functional>

namespace findbar_test {

using namespace formtest;
using layouttest::Fixture;

namespace {

// Searches through a find bar docked in a window and records what its listener is told. A request
// starts at a button, a key or a direct call; the bar fills its settings and fires one event, the
// listener copies them and writes its answer into the status, and the bar then shows that status.
// The same settings object serves for closing, marked by a flag, and the listener may remove the
// bar during that event. Posted clicks and keys need pumping, keys through the pump that offers
// them to the keyboard hook. The last test checks the text match on its own, without windows.
std::string s(const string& t) { return std::string(t.c_str()); }

// What a listener saw of one event.
struct Seen {
  // Values are copied because the settings object lives on in the bar: the listener changes its
  // status right after, and the next search fills it anew.
  bool backward, caseSensitive, findInLabels, findInTooltips, closed;
  std::string text, statusShown;
  uint32_t status;
};

struct Finder : EventListener {
  std::vector<Seen> seen;
  // Points into the bar's form without owning it. It is null until makeBar has run, and the
  // listener then records an empty text.
  InfoView* statusView = nullptr;
  // Set by the test before it asks for a search, since the listener writes it during the event.
  uint32_t answer = FIND_IDLE;
  std::function<void()> onClose;
  void onEvent(IEvent* e) override {
    FindSettings* f = static_cast<FindEvent*>(e)->getSettings();
    // Recorded before the answer is written, so status and shown text are those the bar had set
    // when it fired.
    seen.push_back(Seen{f->backward, f->caseSensitive, f->findInLabels, f->findInTooltips, f->closed, s(f->text),
                        statusView ? s(statusView->shownText()) : std::string(), f->status});
    // A close is not a search: it gets no answer, and the callback may already have taken the bar
    // away, so nothing more is done here.
    if (f->closed) {
      if (onClose) onClose();
      return;
    }
    f->status = answer;
  }
};

class FindBarTest : public Fixture {
protected:
  void SetUp() override {
    Fixture::SetUp();
    top = openTop("List", 640, 200);
    ASSERT_TRUE(top);
    finder = new Finder;
  }
  void TearDown() override {
    // Goes from the inside out: first the subscription, then the bar, then the holder it sits in,
    // and last the window. The pump lets the destruction finish before the windows are counted.
    sub = nullptr;
    bar = nullptr;
    holder = nullptr;
    if (top && top->getWindow()) top->getWindow()->destroy();
    top = nullptr;
    pumpPlain(nullptr, 30);
    expectNoWindowsLeft();
    Fixture::TearDown();
  }
  // Docked below the window's content as a list docks it: in the strip of a pane holder.
  void makeBar(bool extended) {
    holder = newPaneHolder(top.get(), true);
    bar = newFindBar(holder->getStrip(), extended);
    // Inside a helper a failed ASSERT leaves the helper alone, and the test itself would run on.
    ASSERT_TRUE(bar->getPane());
    holder->add(bar);
    sub = subscribe(bar, finder);
    // Looked up after the bar is built, because the status view belongs to the bar's own form.
    finder->statusView = statusView();
    pumpPlain(nullptr, 40);
  }
  InfoView* statusView() {
    // Relies on the status view being the first in its form; the cast does not check the type.
    return static_cast<InfoView*>(bar->getStatusForm()->getViewGroup()->getViews()[0].get());
  }
  EditView* whatView() { return static_cast<EditView*>(bar->getWhatForm()->getViewGroup()->getViews()[0].get()); }
  IWindow* whatEdit() { return whatView()->getEdit()->getWindow(); }
  void setWhat(const char* text) {
    // Sets the native text directly, without key messages, so it cannot start a search by itself.
    whatEdit()->setText(string(text));
    pumpPlain(nullptr, 10);
  }
  // A click of a button by posted mouse messages.
  void press(int32_t id) {
    ButtonBar* b = bar->getButtons();
    // Clicks the middle of the button: a rectangle from 10 to 70 is hit at 40. The ids are 1 for
    // Prev, 2 for Next and 3 for Close.
    Rect r = b->itemRect(id);
    LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    b->getWindow()->postMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    b->getWindow()->postMessage(WM_LBUTTONUP, 0, at);
  }
  // The number is the total since the start of the test and not the number of new events, so a
  // test raises it with each search.
  bool waitEvents(size_t n) { return pumpPlain([&] { return finder->seen.size() >= n; }, 3000); }
  // A key posted to the focused window, offered to the program's hooks as the wait loop does.
  void postKey(IWindow* w, UINT key) {
    // The low word 1 is the repeat count, and the two top bits of the second message mark a key
    // that was down and is being released.
    w->postMessage(WM_KEYDOWN, key, 1);
    w->postMessage(WM_KEYUP, key, 0xC0000001);
  }

  Ptr<TopWindow> top;
  Ptr<PaneHolder> holder;
  Ptr<FindBar> bar;
  Ptr<Finder> finder;
  Ptr<IBase> sub;
};

TEST_F(FindBarTest, BuildsItsFormsAndButtons) {
  makeBar(false);
  EXPECT_EQ(bar->queryInterface(IID_WINDOW), bar->getPane()->getWindow());
  ButtonBar* b = bar->getButtons();
  ASSERT_TRUE(b);
  EXPECT_EQ(s(b->findItem(1)->text), "Prev");
  EXPECT_EQ(s(b->findItem(2)->text), "Next");
  EXPECT_EQ(s(b->findItem(3)->text), "Close");
  // Next is the default button and Close the cancel button, which is how Enter and Escape find
  // their action.
  EXPECT_EQ(b->getDefaultId(), 2);
  EXPECT_EQ(b->getCancelId(), 3);
  EXPECT_EQ(bar->getPane()->getRegion(BORDER_EAST), b->getWindow());
  EXPECT_EQ(s(whatView()->getName()), "What");
  EXPECT_EQ(bar->getOptionsForm()->getViewGroup()->getViews().size(), 1u) << "only Case Sensitive";
  EXPECT_EQ(s(statusView()->shownText()), "               ") << "fifteen blanks";
  EXPECT_TRUE(whatEdit()->hasFocus() || GetFocus() == whatEdit()->getHandle()) << "the What text has the focus";
  // The options form sits 9 pixels lower without the extended options.
  FormLayout* options = bar->getOptionsForm()->getLayout();
  EXPECT_EQ(options->getMargins().top, 9);
}

TEST_F(FindBarTest, AnEmptyTextShowsAnErrorAndFiresNothing) {
  makeBar(false);
  press(2);
  // The box is reachable while the test pumps, so it does not block the caller; the form remembers
  // it as its last one.
  ASSERT_TRUE(pumpPlain([&] { return bar->getWhatForm()->getLastMessageBox() != nullptr; }, 3000));
  MessageBox* box = bar->getWhatForm()->getLastMessageBox();
  ASSERT_TRUE(box->getWindow());
  EXPECT_EQ(s(box->getWindow()->getText()), "Error in What");
  // An event might still be on its way when the box appears, so the test pumps a little longer
  // before it trusts the empty list.
  pumpPlain(nullptr, 50);
  EXPECT_TRUE(finder->seen.empty());
  box->close();
  // The box has to be gone before TearDown counts the windows that are left.
  pumpPlain([&] { return !box->getWindow(); }, 2000);
}

TEST_F(FindBarTest, NextPrevAndTheStatusTheListenerLeaves) {
  makeBar(false);
  setWhat("router");
  // Set before the click, because the listener gives this answer as soon as the event comes.
  finder->answer = FIND_NOT_FOUND;
  press(2);
  ASSERT_TRUE(waitEvents(1));
  // A reference into the vector: it holds only until the next event is added, so the checks on it
  // come before the next click.
  const Seen& first = finder->seen[0];
  EXPECT_FALSE(first.backward);
  EXPECT_EQ(first.text, "router");
  EXPECT_EQ(first.status, (uint32_t)FIND_SEARCHING);
  EXPECT_EQ(first.statusShown, "searching...") << "shown while the listener searches";
  EXPECT_TRUE(first.findInLabels);
  EXPECT_FALSE(first.closed);
  EXPECT_EQ(s(statusView()->shownText()), "not found") << "right after the event";

  // An idle answer must clear "not found" back to the blanks.
  finder->answer = FIND_IDLE;
  press(1);
  ASSERT_TRUE(waitEvents(2));
  EXPECT_TRUE(finder->seen[1].backward) << "Prev searches backward";
  EXPECT_EQ(s(statusView()->shownText()), "               ");

  // Next while Shift is held searches backward.
  BYTE keys[256];
  // Changes the key table of this thread, where the top bit 0x80 means held down. The old value is
  // put back right after the call, or the plain Next below would also count as shifted.
  GetKeyboardState(keys);
  BYTE saved = keys[VK_SHIFT];
  keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  bar->searchForward();
  keys[VK_SHIFT] = saved;
  SetKeyboardState(keys);
  // The direct call fires its event before it returns, so no pumping is needed here.
  ASSERT_EQ(finder->seen.size(), 3u);
  EXPECT_TRUE(finder->seen[2].backward);
  bar->searchForward();
  ASSERT_EQ(finder->seen.size(), 4u);
  EXPECT_FALSE(finder->seen[3].backward) << "plain Next searches forward";

  // The case box is read at each search; findInLabels stays true without the extended flag.
  CheckView* caseView = static_cast<CheckView*>(bar->getOptionsForm()->getViewGroup()->getViews()[0].get());
  // Toggled by a click between two searches, so the next event shows that the bar reads the box
  // when it searches and not when it is built.
  IWindow* box = caseView->getCheckBox()->getWindow();
  box->postMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 6));
  box->postMessage(WM_LBUTTONUP, 0, MAKELPARAM(6, 6));
  ASSERT_TRUE(pumpPlain([&] { return caseView->isChecked(); }, 2000));
  press(2);
  ASSERT_TRUE(waitEvents(5));
  EXPECT_TRUE(finder->seen[4].caseSensitive);
  EXPECT_TRUE(finder->seen[4].findInLabels);
  EXPECT_FALSE(finder->seen[4].findInTooltips);
}

TEST_F(FindBarTest, EnterShiftEnterAndEscapeThroughTheKeyboardHook) {
  makeBar(false);
  setWhat("switch");
  whatEdit()->setFocus();
  postKey(whatEdit(), VK_RETURN);
  // The hooked pump is essential: the key is meant for the bar's hook, and a plain pump would hand
  // it straight to the edit control.
  ASSERT_TRUE(pumpHooked([&] { return finder->seen.size() >= 1; }, 3000));
  EXPECT_FALSE(finder->seen[0].backward);
  EXPECT_FALSE(finder->seen[0].closed);

  // Escape closes: the listener takes the bar away during the event.
  finder->onClose = [&] { holder->remove(bar); };
  whatEdit()->setFocus();
  postKey(whatEdit(), VK_ESCAPE);
  ASSERT_TRUE(pumpHooked([&] { return finder->seen.size() >= 2; }, 3000));
  EXPECT_TRUE(finder->seen[1].closed);
  EXPECT_TRUE(bar->getSettings()->closed);
  EXPECT_TRUE(IsWindow(top->getWindow()->getHandle())) << "Escape went to the bar, not to the window";
  EXPECT_EQ(holder->heldCount(), 0u);
  // Either the button bar has no window object any more, or its handle no longer names a window;
  // both mean the bar is gone.
  IWindow* gone = bar->getButtons()->getWindow();
  EXPECT_TRUE(!gone || !IsWindow(gone->getHandle())) << "the listener took the bar away";
  pumpPlain(nullptr, 30);
}

TEST_F(FindBarTest, RealShiftEnterSearchesBackward) {
  ZELK_REQUIRE_TOOLS("xdotool");
  makeBar(false);
  setWhat("core");
  click(top->getWindow(), whatEdit(), 8);
  // Real keys go to whatever has the focus, so the test waits for it before typing.
  ASSERT_TRUE(pumpHooked([&] { return GetFocus() == whatEdit()->getHandle(); }, 2000));
  xdo("key shift+Return");
  ASSERT_TRUE(pumpHooked([&] { return finder->seen.size() >= 1; }, 5000));
  EXPECT_TRUE(finder->seen[0].backward) << "Shift+Enter";
  xdo("key Return");
  ASSERT_TRUE(pumpHooked([&] { return finder->seen.size() >= 2; }, 5000));
  EXPECT_FALSE(finder->seen[1].backward) << "Enter";
}

TEST_F(FindBarTest, TheExtendedBarOffersAllOptions) {
  makeBar(true);
  const auto& views = bar->getOptionsForm()->getViewGroup()->getViews();
  ASSERT_EQ(views.size(), 3u);
  // The order in the form is case, labels, tooltips, and the casts rely on it.
  CheckView* labels = static_cast<CheckView*>(views[1].get());
  CheckView* tooltips = static_cast<CheckView*>(views[2].get());
  // The labels are searched by default and the tooltips only on request, which matches what the
  // plain bar reports without showing these options.
  EXPECT_TRUE(labels->isChecked());
  EXPECT_FALSE(tooltips->isChecked());
  IWindow* box = tooltips->getCheckBox()->getWindow();
  box->postMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 6));
  box->postMessage(WM_LBUTTONUP, 0, MAKELPARAM(6, 6));
  ASSERT_TRUE(pumpPlain([&] { return tooltips->isChecked(); }, 2000));
  setWhat("eth0");
  finder->answer = FIND_NOT_FOUND;
  press(2);
  ASSERT_TRUE(waitEvents(1));
  EXPECT_TRUE(finder->seen[0].findInTooltips);
  EXPECT_TRUE(finder->seen[0].findInLabels);
  // Lets the status text be painted before the screen is read.
  pumpPlain(nullptr, 80);
  Screenshot shot;
  ASSERT_TRUE(screenshot("findbar_extended", shot));
  // The status text is drawn: dark pixels inside the status view's window.
  IWindow* statusWindow = queryAs<IWindow>(statusView(), IID_WINDOW);
  ASSERT_TRUE(statusWindow);
  Rect r = statusWindow->getRect();
  // The rectangle is relative to the parent, so the parent converts it; the screenshot is
  // addressed in screen coordinates.
  Point tl = statusWindow->getParent()->clientToScreen(Point(r.left, r.top));
  EXPECT_GT(shot.darkPixels(tl.x, tl.y, tl.x + r.width(), tl.y + r.height(), 100), 10) << "\"not found\" drawn";
}

}  // namespace

// The text test that the owners of the bar search with.
TEST(FindSettingsText, MatchesByCaseOrAnyCase) {
  // Worth noting among the rows: an empty needle matches, a needle longer than the text does not,
  // and "aab" is found in "aaab" only if the search starts again at the second character after
  // failing at the first. "grü" matches "Grüße" because just the G has to be folded, while "GRÜ"
  // fails at its last letter.
  struct Case {
    const char* haystack;
    const char* needle;
    bool caseSensitive;
    bool matches;
  } cases[] = {
      {"core-router", "router", false, true},  {"core-router", "ROUTER", false, true},
      {"core-router", "ROUTER", true, false},  {"core-router", "Router", true, false},
      {"Core-Router", "core", false, true},    {"core-router", "core-router", true, true},
      {"core", "core-router", false, false},   {"", "a", false, false},
      {"abc", "", false, true},                {"Grüße", "GRÜ", false, false},  // letters beyond A-Z as they are
      {"Grüße", "grü", false, true},           {"a,b", ",", true, true},
      {"10.1.0.1", "0.1", false, true},        {"aaab", "aab", true, true},
  };
  for (const Case& c : cases) {
    // New settings for each row, so nothing carries over from the row before.
    FindSettings s;
    s.text = c.needle;
    s.caseSensitive = c.caseSensitive;
    EXPECT_EQ(s.matches(c.haystack), c.matches) << c.haystack << " / " << c.needle << " / " << c.caseSensitive;
  }
}

}  // namespace findbar_test
