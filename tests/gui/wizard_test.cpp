// The wizard on real windows: pages shown one at a time under their title band, "Next"
// validating and saving the page (an invalid view keeps the page, with one message box),
// "Back", "Finish" on the last page, the page changes a subclass sees (every page, the
// finish once, -1 when the window goes early by "Cancel", the title-bar close or Escape),
// Enter through the keyboard hook, a real click on "Next", the page widget's selection and
// sizes, and a screenshot of the title band.
#include "gui/textviews.h"
#include "gui/wizard.h"
#include "model/number_convertors.h"
#include "model/text_convertors.h"
#include "form_test_util.h"
#include "tests/host_tools.h"

namespace wizard_test {

using namespace formtest;

namespace {

// Copies the toolkit's string into a std::string, so that the checks compare it with plain
// literals and print it readably. The copy ends at the first NUL.
std::string s(const string& t) { return std::string(t.c_str()); }

// What the wizard of the tests edits.
struct Link : IBase {
  void* queryInterface(int) override { return nullptr; }
  string name;
  uint32_t speed = 100;
  string comment;
};

// The views get the addresses of the link's fields, not copies: a page that is saved writes
// straight into the Link, which must therefore outlive the wizard. With fewer than two pages
// speedView stays null.
class LinkWizard : public Wizard {
public:
  LinkWizard(Link* link, int pages) : Wizard(nullptr, "Add Link") {
    Form* first = addPage(link, "Name of the link");
    // At least 1 and at most 32 characters: the lower limit is what makes an empty name invalid
    // and lets a test hold the wizard on page 0.
    nameView = new EditView("Name", &link->name, newTextConvertor(1, 32));
    first->addView(nameView);
    if (pages > 1) {
      Form* second = addPage(link, "Speed");
      speedView = new EditView("Speed", &link->speed, newIntegerConvertor(10, 1, 10000, 100));
      second->addView(speedView, string("Mbit/s"));
    }
    if (pages > 2) addPage(link, "Comment")->addView(new EditView("Comment", &link->comment, newTextConvertor(0, 64)));
    // Comes last, when the pages exist. A virtual call made from here already reaches this class's
    // onPageChanged, as its own constructor body is running and changes is built.
    showPage(0, false);
  }
  // Keeps the page number as it stands at each notice, so the list gives the order as well as the
  // count: a page index, the page count after finishing, or -1 after an early close.
  void onPageChanged() override { changes.push_back(getCurrentPage()); }

  std::vector<int32_t> changes;
  Ptr<EditView> nameView, speedView;
};

class WizardTest : public Fixture {
protected:
  void SetUp() override {
    Fixture::SetUp();
    link = new Link;
  }
  // A test may end with the wizard open or closed, so it is closed only when needed. The reference
  // goes before the messages are pumped, and only then are leftover windows looked for; the base
  // fixture comes down last.
  void TearDown() override {
    if (wizard && !wizard->isClosed()) wizard->close();
    wizard = nullptr;
    pumpPlain(nullptr, 30);
    expectNoWindowsLeft();
    Fixture::TearDown();
  }
  // The window gets its rectangle and layout before the messages are pumped, since press() and the
  // real click aim by the button rectangles.
  void make(int pages) {
    wizard = new LinkWizard(link, pages);
    IWindow* w = wizard->getTopWindow()->getWindow();
    ASSERT_TRUE(w);
    Rect r(80, 80, 520, 380);
    w->setRect(nullptr, &r, 0);
    w->show(true);
    w->layout();
    pumpPlain(nullptr, 60);
  }
  IWindow* topWindow() { return wizard->getTopWindow()->getWindow(); }
  ButtonBar* buttons() { return wizard->getButtons(); }
  // The last page's "Finish" is the NEXT item under another text, so press(Wizard::NEXT) also
  // finishes the wizard.
  std::string nextText() { return s(buttons()->findItem(Wizard::NEXT)->text); }
  bool backEnabled() { return buttons()->findItem(Wizard::BACK)->enabled; }
  // Clicks the middle of a button in the bar's client coordinates: a rectangle from 10 to 70
  // across and 4 to 28 down gives (40, 16). The messages are only posted, so nothing happens until
  // the test pumps, usually through waitChanges().
  void press(int32_t id) {
    Rect r = buttons()->itemRect(id);
    LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    buttons()->getWindow()->postMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    buttons()->getWindow()->postMessage(WM_LBUTTONUP, 0, at);
  }
  // The count includes the 0 recorded when the first page was shown, so the first press that
  // changes the page is awaited with 2. More than n also passes, hence the tests compare the whole
  // list afterwards.
  bool waitChanges(size_t n) { return pumpPlain([&] { return wizard->changes.size() >= n; }, 3000); }

  Ptr<Link> link;
  Ptr<LinkWizard> wizard;
};

TEST_F(WizardTest, BuildsTheWindowTree) {
  make(3);
  TopWindow* top = wizard->getTopWindow();
  EXPECT_EQ(wizard->queryInterface(IID_WINDOW), top->getWindow());
  EXPECT_EQ(s(topWindow()->getText()), "Add Link");
  ASSERT_TRUE(wizard->getStatusBar());
  EXPECT_EQ(wizard->getStatusBar()->fieldCount(), 1u);
  EXPECT_TRUE(wizard->getStatusBar()->findField(0));
  EXPECT_EQ(top->getRegion(BORDER_SOUTH), wizard->getStatusBar()->getWindow());
  const auto& items = buttons()->getItems();
  // The separator counts as an item beside Back, Next and Cancel.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(buttons()->getLeadingCount(), 0u) << "all in the trailing group";
  EXPECT_EQ(s(buttons()->findItem(Wizard::BACK)->text), "Back");
  EXPECT_EQ(s(buttons()->findItem(Wizard::CANCEL)->text), "Cancel");
  EXPECT_EQ(buttons()->itemRect(Wizard::SEPARATOR).width(), 4);
  EXPECT_EQ(buttons()->getDefaultId(), Wizard::NEXT);
  EXPECT_EQ(buttons()->getCancelId(), -1) << "Escape presses nothing in the bar";
  EXPECT_EQ(wizard->pageCount(), 3);
  WizardPage* pages = wizard->getPageWidget();
  EXPECT_EQ(pages->queryInterface(IID_WINDOW), pages->getWindow());
  EXPECT_EQ(pages->queryInterface(IID_TAB_PANE), nullptr) << "Ctrl+Tab does not switch pages";
  EXPECT_EQ(pages->getTabCount(), 3);
  EXPECT_EQ(wizard->changes, std::vector<int32_t>{0});
  EXPECT_EQ(nextText(), "Next");
  EXPECT_FALSE(backEnabled());
}

TEST_F(WizardTest, AOnePageWizardShowsFinishAtOnce) {
  make(1);
  // The raw handle is taken while the window exists, because IsWindow() can still be asked about
  // it after the window is destroyed.
  HWND hwnd = topWindow()->getHandle();
  EXPECT_EQ(nextText(), "Finish");
  EXPECT_FALSE(backEnabled());
  wizard->nameView->getEdit()->getWindow()->setText(string("uplink"));
  press(Wizard::NEXT);
  ASSERT_TRUE(waitChanges(2));
  // Finishing reports the page count, one past the last index: 1 for a single page with index 0.
  EXPECT_EQ(wizard->changes, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(s(link->name), "uplink") << "the page was saved";
  ASSERT_TRUE(pumpPlain([&] { return wizard->isClosed() && !IsWindow(hwnd); }, 3000));
  // Gives late messages of the destroyed window time to arrive; a stray -1 would show up in the
  // list.
  pumpPlain(nullptr, 30);
  EXPECT_EQ(wizard->changes, (std::vector<int32_t>{0, 1})) << "the destroyed window after finishing adds nothing";
  EXPECT_EQ(wizard->getCurrentPage(), 1);
}

// Walks the path 0, 1, 0, 1, 2, 3: forward, back, forward again, on to the last page and past it.
// The refused press at the start leaves no entry.
TEST_F(WizardTest, NextValidatesBackReturnsAndFinishCompletes) {
  make(3);
  HWND hwnd = topWindow()->getHandle();
  // Page 0 with an empty name: one message box, the page stays.
  press(Wizard::NEXT);
  Form* first = wizard->getPageForm(0);
  ASSERT_TRUE(pumpPlain([&] { return first->getLastMessageBox() != nullptr; }, 3000));
  MessageBox* box = first->getLastMessageBox();
  ASSERT_TRUE(box->getWindow());
  EXPECT_EQ(s(box->getWindow()->getText()), "Error in Name");
  EXPECT_EQ(wizard->getCurrentPage(), 0);
  EXPECT_EQ(wizard->changes, std::vector<int32_t>{0});
  box->close();
  pumpPlain([&] { return !box->getWindow(); }, 2000);

  wizard->nameView->getEdit()->getWindow()->setText(string("backbone"));
  press(Wizard::NEXT);
  ASSERT_TRUE(waitChanges(2));
  EXPECT_EQ(wizard->getCurrentPage(), 1);
  EXPECT_EQ(s(link->name), "backbone");
  EXPECT_TRUE(backEnabled());
  EXPECT_EQ(nextText(), "Next");
  EXPECT_EQ(wizard->getPageWidget()->getSelected(), 1);
  EXPECT_FALSE(wizard->getPageWidget()->getPage(0)->isVisible());
  EXPECT_TRUE(wizard->getPageWidget()->getPage(1)->isVisible());
  EXPECT_EQ(s(wizard->speedView->getEdit()->getText()), "100") << "the page loaded when shown";

  press(Wizard::BACK);
  ASSERT_TRUE(waitChanges(3));
  EXPECT_EQ(wizard->getCurrentPage(), 0);
  EXPECT_FALSE(backEnabled());
  // Page 0 still has its valid name, so Next passes without typing.
  press(Wizard::NEXT);
  ASSERT_TRUE(waitChanges(4));
  wizard->speedView->getEdit()->getWindow()->setText(string("1000"));
  press(Wizard::NEXT);
  ASSERT_TRUE(waitChanges(5));
  EXPECT_EQ(wizard->getCurrentPage(), 2);
  EXPECT_EQ(nextText(), "Finish");
  EXPECT_EQ(link->speed, 1000u);
  // Lets the page finish painting before the screen is captured.
  pumpPlain(nullptr, 60);
  Screenshot shot;
  ASSERT_TRUE(screenshot("wizard_last_page", shot));
  // The title band: shadow colour at its corner, white title text inside.
  WizardPage* pages = wizard->getPageWidget();
  // The screenshot is read in screen coordinates, so the widget's origin is converted first.
  Point origin = pages->getWindow()->clientToScreen(Point(0, 0));
  Size header = pages->headerSize();
  EXPECT_TRUE(closeColour(shot.at(origin.x + 3, origin.y + 3), GetSysColor(COLOR_BTNSHADOW)));
  int white = 0;
  // Stays inside the band's edges: with a header 23 high the rows are 2 to 16. The tolerance of 40
  // also accepts nearly white pixels of smoothed letters.
  for (int y = origin.y + 2; y < origin.y + header.height - 6; ++y)
    for (int x = origin.x + 6; x < origin.x + 100; ++x)
      if (closeColour(shot.at(x, y), RGB(255, 255, 255), 40)) ++white;
  EXPECT_GT(white, 10) << "the title in white";

  press(Wizard::NEXT);
  ASSERT_TRUE(waitChanges(6));
  EXPECT_EQ(wizard->changes, (std::vector<int32_t>{0, 1, 0, 1, 2, 3}));
  ASSERT_TRUE(pumpPlain([&] { return !IsWindow(hwnd); }, 3000));
  EXPECT_EQ(wizard->changes.size(), 6u);
  // Closed: further requests change nothing.
  wizard->enableButtons(true);
  wizard->close();
  EXPECT_EQ(wizard->changes.size(), 6u);
}

TEST_F(WizardTest, ClosingEarlyReportsMinusOneOnce) {
  make(2);
  // The message that a click on the title bar's close button leads to.
  topWindow()->postMessage(WM_CLOSE, 0, 0);
  ASSERT_TRUE(waitChanges(2));
  EXPECT_EQ(wizard->changes, (std::vector<int32_t>{0, -1}));
  EXPECT_TRUE(wizard->isClosed());
  pumpPlain(nullptr, 30);
  EXPECT_EQ(wizard->changes.size(), 2u);
  wizard->close();
  EXPECT_EQ(wizard->changes.size(), 2u);
}

TEST_F(WizardTest, CancelClosesAndEnableButtonsAfterwardsChangesNothing) {
  make(2);
  wizard->enableButtons(false);
  EXPECT_FALSE(buttons()->findItem(Wizard::NEXT)->enabled);
  wizard->enableButtons(true);
  EXPECT_TRUE(buttons()->findItem(Wizard::NEXT)->enabled);
  EXPECT_FALSE(backEnabled()) << "no way back from the first page";
  // Holds the bar beyond the close, so that its items can still be read afterwards.
  Ptr<ButtonBar> keep(buttons());
  press(Wizard::CANCEL);
  ASSERT_TRUE(waitChanges(2));
  EXPECT_EQ(wizard->changes, (std::vector<int32_t>{0, -1}));
  wizard->enableButtons(false);
  EXPECT_TRUE(keep->findItem(Wizard::NEXT)->enabled) << "closed: unchanged";
}

TEST_F(WizardTest, EnterGoesOnAndEscapeClosesThroughTheKeyboardHook) {
  make(2);
  IWindow* edit = wizard->nameView->getEdit()->getWindow();
  edit->setText(string("trunk"));
  edit->setFocus();
  // The key goes to the focused edit, not to the bar, so only the keyboard handling can turn it
  // into Next.
  edit->postMessage(WM_KEYDOWN, VK_RETURN, 1);
  ASSERT_TRUE(pumpHooked([&] { return wizard->changes.size() >= 2; }, 3000));
  EXPECT_EQ(wizard->getCurrentPage(), 1);
  IWindow* speed = wizard->speedView->getEdit()->getWindow();
  speed->setFocus();
  speed->postMessage(WM_KEYDOWN, VK_ESCAPE, 1);
  ASSERT_TRUE(pumpHooked([&] { return wizard->changes.size() >= 3; }, 3000));
  // Escape ends with -1, like any early close, although the bar has no cancel button set.
  EXPECT_EQ(wizard->changes, (std::vector<int32_t>{0, 1, -1}));
}

TEST_F(WizardTest, ARealClickOnNext) {
  ZELK_REQUIRE_TOOLS("xdotool");
  make(2);
  wizard->nameView->getEdit()->getWindow()->setText(string("wan"));
  Rect r = buttons()->itemRect(Wizard::NEXT);
  Point at = buttons()->getWindow()->clientToScreen(Point((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  // Brings the wizard to the front, as a real click lands on whatever window is uppermost at that
  // point.
  SetForegroundWindow(topWindow()->getHandle());
  xdoMove(at);
  xdo("click 1");
  ASSERT_TRUE(pumpHooked([&] { return wizard->changes.size() >= 2; }, 5000));
  EXPECT_EQ(wizard->getCurrentPage(), 1);
  EXPECT_EQ(nextText(), "Finish");
}

TEST_F(WizardTest, ThePageWidgetSelectsAndMeasures) {
  make(3);
  WizardPage* pages = wizard->getPageWidget();
  Size header = pages->headerSize();
  EXPECT_GT(header.height, 10);
  // The header: the widest title + 14, the tallest + 10, in the default GUI font.
  {
    HDC dc = GetDC(pages->getWindow()->getHandle());
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE sz;
    // Measures the longest of the three titles, 16 characters, independently of the widget. An
    // extent of 82 by 13 would make a header of 96 by 23.
    GetTextExtentPoint32A(dc, "Name of the link", 16, &sz);
    SelectObject(dc, old);
    ReleaseDC(pages->getWindow()->getHandle(), dc);
    EXPECT_EQ(header.width, sz.cx + 14);
    EXPECT_EQ(header.height, sz.cy + 10);
  }
  // Pages sit below the header.
  Rect page = pages->getPage(0)->getRect();
  EXPECT_EQ(page.top, header.height);
  EXPECT_EQ(page.width(), pages->getWindow()->getClientRect().width());
  // The preferred size: header plus the tallest page, at least the header wide.
  Size want = pages->getPreferredSize(-1, -1);
  int32_t tallest = 0, widest = 0;
  for (int i = 0; i < 3; ++i) {
    Size p = pages->getPage(i)->getPreferredSize(-1, -1);
    tallest = std::max(tallest, p.height);
    widest = std::max(widest, p.width);
  }
  EXPECT_EQ(want.height, header.height + tallest);
  // With a header of 96 by 23 and pages at most 80 wide and 40 high, the result is 96 by 63.
  EXPECT_EQ(want.width, std::max(widest, header.width));
  Size unbounded = pages->getPreferredSize(UNBOUNDED_SIZE, UNBOUNDED_SIZE);
  // Adding the header must not push an unbounded size over the limit.
  EXPECT_LE(unbounded.width, UNBOUNDED_SIZE);
  EXPECT_LE(unbounded.height, UNBOUNDED_SIZE);

  pages->selectNext(false);
  EXPECT_EQ(pages->getSelected(), 0) << "no page before the first";
  pages->select(2);
  EXPECT_EQ(pages->getSelected(), 2);
  EXPECT_TRUE(pages->getPage(2)->isVisible());
  EXPECT_FALSE(pages->getPage(0)->isVisible());
  pages->selectNext(true);
  EXPECT_EQ(pages->getSelected(), 2) << "the last page stays";
  // An index outside 0 to 2 clears the selection and hides the page shown before, rather than
  // being ignored.
  pages->select(7);
  EXPECT_EQ(pages->getSelected(), -1);
  EXPECT_FALSE(pages->getPage(2)->isVisible());
  // Objects without a window are not pages; titles that are empty show no band.
  pages->addTab(string("Nothing"), nullptr);
  EXPECT_EQ(pages->getTabCount(), 3);
  Ptr<WizardPage> plain = newWizardPage(wizard->getTopWindow());
  EXPECT_EQ(plain->headerSize().height, 0);
  Ptr<FlowPane> untitled = newFlowPane(plain, 0, true);
  plain->addTab(string(), untitled);
  // The first page added is selected without a call to select().
  EXPECT_EQ(plain->getSelected(), 0);
  EXPECT_EQ(plain->headerSize().height, 0);
  EXPECT_EQ(plain->getPreferredSize(-1, -1).height, untitled->getPreferredSize(-1, -1).height);
}

}  // namespace

}  // namespace wizard_test
