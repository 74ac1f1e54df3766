// The painted check box and the native radio button in a real window of Wine: sizes,
// clicks and drags with the mouse through xdotool, the check keys (Space, plus, minus,
// held down and released), the focus square of an empty caption, and the pictures drawn.
#include "base/event_records.h"
#include "base/member_listener.h"
#include "gui/checkbox.h"
#include "gui/dc.h"
#include "toolkit_fixture.h"
#include <string>

namespace {

using toolkit::Fixture;
using toolkit::pumpUntil;
using toolkit::shell;

// Counts each event, null ones included, and keeps the object of the last one as a bare pointer
// for comparing identity.
struct Counter : EventListener {
  void onEvent(IEvent* e) override {
    ++count;
    // The cast is unchecked: a non-null event has to be an ObjectEvent over IBase.
    last = e ? static_cast<ObjectEvent<IBase>*>(e)->object.get() : nullptr;
  }
  int count = 0;
  IBase* last = nullptr;
};

class CheckBoxTest : public Fixture {
protected:
  IWindow* top = nullptr;
  void SetUp() override {
    Fixture::SetUp();
    top = openTop("check boxes", Rect(40, 40, 440, 300));
    ASSERT_TRUE(top);
  }
  // Places the widget's window and shows it at once.
  static void place(IWindow* w, Rect r) {
    w->setRect(nullptr, &r, 0);
    // Paints now instead of waiting for the message loop to reach the paint message.
    w->update();
  }
  // The screen point of a client point of the window.
  static Point screen(IWindow* w, int x, int y) { return w->clientToScreen(Point(x, y)); }
  static std::string at(Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); }
  static void xdo(const std::string& args) { shell("xdotool " + args); }
  // Moves the pointer, lets the window see it, then clicks.
  static void clickAt(Point p) {
    // The first pause lets pending layout and painting finish before the pointer moves; the second
    // lets the window handle the move before the button goes down. The click itself is not waited
    // for, so a caller has to pump until its effect shows.
    pumpUntil([] { return false; }, 150);
    xdo("mousemove " + at(p));
    pumpUntil([] { return false; }, 100);
    xdo("click 1");
  }
  // Measures with the default GUI font, so that the expected sizes follow the font installed
  // rather than fixed numbers.
  Size textExtent(IWindow* w, const char* text) {
    Ptr<DC> dc(newWindowDC(w));
    dc->selectFont(getDefaultGuiFont());
    return dc->getTextExtent(string(text));
  }
};

TEST_F(CheckBoxTest, SizesFollowTheCaption) {
  Ptr<CheckBox> empty(newCheckBox(top, string()));
  Ptr<CheckBox> named(newCheckBox(top, "Enabled"));
  ASSERT_TRUE(empty->getWindow() && named->getWindow());
  EXPECT_EQ(empty->getPreferredSize(500, 500), Size(13, 13)) << "offers are ignored";
  Size e = textExtent(named->getWindow(), "Enabled");
  // The caption adds 20 to the text's width, and the height never falls below the box's 13: a text
  // of 45 by 11 gives 65 by 13, one of 45 by 16 gives 65 by 16.
  EXPECT_EQ(named->getPreferredSize(-1, -1), Size(e.width + 20, std::max(e.height, 13)));
  // The mask drops the low word, which holds the bits particular to a window class. What remains
  // is WS_CHILD, WS_VISIBLE and WS_TABSTOP.
  EXPECT_EQ(named->getWindow()->getStyle() & 0xFFFF0000u, 0x50010000u);
  EXPECT_EQ(queryAs<CheckBox>(named, IID_CHECK_BOX), named.get());
  EXPECT_TRUE(named->queryInterface(IID_CAPTION_SOURCE));
  EXPECT_EQ(named->queryInterface(IID_WINDOW), named->getWindow());
  EXPECT_EQ(named->queryInterface(99), nullptr);
}

TEST_F(CheckBoxTest, AClickTogglesAndFiresOnce) {
  Ptr<CheckBox> box(newCheckBox(top, "Click me"));
  place(box->getWindow(), Rect(10, 10, 200, 30));
  Ptr<Counter> heard(new Counter);
  Ptr<IBase> sub(subscribe(box->getEvents(), heard));
  box->setChecked(true);
  EXPECT_EQ(heard->count, 0) << "setChecked fires nothing";
  // Back to unchecked, so that the first click below has to turn the box on.
  box->setChecked(false);
  clickAt(screen(box->getWindow(), 5, 10));
  ASSERT_TRUE(pumpUntil([&] { return heard->count == 1; }, 3000));
  EXPECT_TRUE(box->isChecked());
  // The cast through WidgetBase picks the IBase part of the box that the event carries; pointers
  // to different base parts of one object need not be equal.
  EXPECT_EQ(heard->last, static_cast<IBase*>(static_cast<WidgetBase*>(box.get())));
  EXPECT_TRUE(box->getWindow()->hasFocus()) << "a press takes the focus";
  // No move is needed, as the pointer still rests on the box from the first click.
  xdo("click 1");
  ASSERT_TRUE(pumpUntil([&] { return heard->count == 2; }, 3000));
  EXPECT_FALSE(box->isChecked());
}

TEST_F(CheckBoxTest, ReleasingOutsideChangesNothingComingBackDoes) {
  Ptr<CheckBox> box(newCheckBox(top, "Drag me"));
  place(box->getWindow(), Rect(10, 10, 200, 30));
  Ptr<Counter> heard(new Counter);
  Ptr<IBase> sub(subscribe(box->getEvents(), heard));
  xdo("mousemove " + at(screen(box->getWindow(), 5, 10)) + " mousedown 1");
  // Each press and move is confirmed through the pressed look before the next input goes out, so
  // that a slow message loop cannot blur the steps of the drag.
  ASSERT_TRUE(pumpUntil([&] { return box->isPressedLook(); }, 3000));
  // The box's window is 20 high, so y 120 is 100 pixels below its lower edge.
  xdo("mousemove " + at(screen(box->getWindow(), 5, 120)));
  ASSERT_TRUE(pumpUntil([&] { return !box->isPressedLook(); }, 3000)) << "outside: the box looks raised again";
  xdo("mouseup 1");
  // An event that must not come cannot be waited for; the pause gives a wrong one time to arrive
  // before the count is checked.
  pumpUntil([] { return false; }, 300);
  EXPECT_EQ(heard->count, 0);
  EXPECT_FALSE(box->isChecked());

  xdo("mousemove " + at(screen(box->getWindow(), 5, 10)) + " mousedown 1");
  ASSERT_TRUE(pumpUntil([&] { return box->isPressedLook(); }, 3000));
  xdo("mousemove " + at(screen(box->getWindow(), 5, 120)));
  ASSERT_TRUE(pumpUntil([&] { return !box->isPressedLook(); }, 3000));
  // This point lies on the caption, to the right of the 13 pixel square: the whole window counts
  // as inside.
  xdo("mousemove " + at(screen(box->getWindow(), 50, 8)));
  ASSERT_TRUE(pumpUntil([&] { return box->isPressedLook(); }, 3000)) << "back inside before the release";
  xdo("mouseup 1");
  ASSERT_TRUE(pumpUntil([&] { return heard->count == 1; }, 3000));
  EXPECT_TRUE(box->isChecked());
}

TEST_F(CheckBoxTest, CheckKeysActOnRelease) {
  Ptr<CheckBox> box(newCheckBox(top, "Keys"));
  place(box->getWindow(), Rect(10, 10, 200, 30));
  Ptr<Counter> heard(new Counter);
  Ptr<IBase> sub(subscribe(box->getEvents(), heard));
  IWindow* w = box->getWindow();
  // A click gives the window the keyboard focus of the display too.
  clickAt(screen(w, 5, 10));
  ASSERT_TRUE(pumpUntil([&] { return heard->count == 1; }, 3000));
  // The click that brought the focus also checked the box and was counted, so both are set back
  // before the keys are tried.
  box->setChecked(false);
  heard->count = 0;
  ASSERT_TRUE(w->hasFocus());
  // Space held down (with auto-repeat) shows the pressed box until it is released.
  xdo("keydown space");
  ASSERT_TRUE(pumpUntil([&] { return box->heldKeys() == 1; }, 3000));
  EXPECT_TRUE(box->isPressedLook());
  EXPECT_FALSE(box->isChecked());
  // Bit 30 of lParam says that the key was already down, which is how Windows marks an
  // auto-repeat.
  w->postMessage(WM_KEYDOWN, VK_SPACE, 1 | (1 << 30));  // a repeat: not counted again
  pumpUntil([] { return false; }, 100);
  EXPECT_EQ(box->heldKeys(), 1);
  xdo("keyup space");
  ASSERT_TRUE(pumpUntil([&] { return heard->count == 1; }, 3000));
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(box->heldKeys(), 0);
  EXPECT_FALSE(box->isPressedLook());

  // Plus on a checked box: the event fires although nothing changed.
  xdo("key plus");
  // Space left the box checked, so plus has nothing to change here, yet the count still goes from
  // 1 to 2.
  ASSERT_TRUE(pumpUntil([&] { return heard->count == 2; }, 3000));
  EXPECT_TRUE(box->isChecked());
  xdo("key minus");
  ASSERT_TRUE(pumpUntil([&] { return heard->count == 3; }, 3000));
  EXPECT_FALSE(box->isChecked());
  // The keypad keys and VK_OEM_PLUS as posted messages.
  struct {
    WPARAM key;
    // The order matters for the last case: Space toggles, and it gives true only because
    // VK_OEM_MINUS has just cleared the box.
    bool checked;
  } cases[] = {{VK_ADD, true}, {VK_SUBTRACT, false}, {VK_OEM_PLUS, true}, {VK_OEM_MINUS, false}, {VK_SPACE, true}};
  // Space, plus and minus have fired three events so far; each case below adds exactly one.
  int expected = 3;
  for (auto& c : cases) {
    w->postMessage(WM_KEYDOWN, c.key, 1);
    // Bits 30 and 31 are set as in a real key release: the key was down before and is now going
    // up.
    w->postMessage(WM_KEYUP, c.key, 1 | (3u << 30));
    ++expected;
    ASSERT_TRUE(pumpUntil([&] { return heard->count == expected; }, 3000)) << c.key;
    EXPECT_EQ(box->isChecked(), c.checked) << c.key;
  }
  // Other keys are not the box's.
  LRESULT r = 0;
  // The handler is called directly, since its return value tells whether the box took the message;
  // false leaves the key to others.
  EXPECT_FALSE(box->onMessage(WM_KEYDOWN, 'A', 1, &r));
  EXPECT_FALSE(box->onMessage(WM_KEYUP, 'A', 1, &r));
  EXPECT_EQ(heard->count, expected);
}

TEST_F(CheckBoxTest, PicturesAndFocusSquareAreDrawn) {
  Ptr<CheckBox> plain(newCheckBox(top, string()));
  Ptr<CheckBox> ticked(newCheckBox(top, "Ticked"));
  Ptr<CheckBox> off(newCheckBox(top, "Disabled"));
  place(plain->getWindow(), Rect(10, 10, 23, 23));
  place(ticked->getWindow(), Rect(10, 40, 200, 60));
  place(off->getWindow(), Rect(10, 70, 200, 90));
  ticked->setChecked(true);
  off->setChecked(true);
  off->enable(false);
  EXPECT_FALSE(off->isEnabled());
  // The focus square is drawn for the box that has the focus, so the plain box gets it before the
  // screenshot.
  plain->getWindow()->setFocus();
  pumpUntil([] { return false; }, 300);
  Screenshot shot;
  ASSERT_TRUE(shot.take(std::string(ZELK_BINARY_DIR) + "/checkbox.ppm", std::string(ZELK_BINARY_DIR) + "/checkbox.png"));
  // The box of the plain one: a white interior; its focus square at (3, 3) - (10, 10)
  // dots the interior.
  Point p = screen(plain->getWindow(), 0, 0);
  int white = 0, dark = 0;
  // Columns and rows 2 to 10 of the 13 pixel box, 81 pixels in all, leave out its border. White
  // and dark are counted apart, and a pixel between the two counts for neither.
  for (int y = 2; y < 11; ++y)
    for (int x = 2; x < 11; ++x) {
      COLORREF c = shot.at(p.x + x, p.y + y);
      if (c == RGB(255, 255, 255)) ++white;
      if (GetRValue(c) < 100) ++dark;
    }
  EXPECT_GT(white, 20);
  EXPECT_GT(dark, 4) << "the dotted focus square";
  // The ticked one: black pixels of the tick inside the box; the disabled one: grey ones
  // on the grey interior, and no black.
  auto count = [&](IWindow* w, COLORREF (*)(void), bool wantBlack) {
    Point q = screen(w, 0, 0);
    int n = 0;
    // The box is centred in the window's height: in a window 20 high it starts at (20 - 13) / 2 =
    // 3, and rows 5 to 14 are searched.
    int top = (w->getClientRect().height() - 13) / 2;
    for (int y = top + 2; y < top + 12; ++y)
      for (int x = 2; x < 12; ++x) {
        COLORREF c = shot.at(q.x + x, q.y + y);
        bool black = GetRValue(c) < 60 && GetGValue(c) < 60 && GetBValue(c) < 60;
        if (black == wantBlack) ++n;
      }
    return n;
  };
  EXPECT_GT(count(ticked->getWindow(), nullptr, true), 5);
  EXPECT_EQ(count(off->getWindow(), nullptr, true), 0);
  // The box covers rows 3 to 15 and columns 0 to 12 of its window, so this point lies inside it
  // near the right edge, clear of the middle.
  COLORREF inside = shot.at(screen(off->getWindow(), 0, 0).x + 11, screen(off->getWindow(), 0, 0).y + 10);
  EXPECT_NE(inside, RGB(255, 255, 255)) << "disabled: the grey box";
}

TEST_F(CheckBoxTest, RadioButtonsOfOneGroup) {
  Ptr<RadioButton> a(newRadioButton(top, "First", true));
  Ptr<RadioButton> b(newRadioButton(top, "Second", false));
  ASSERT_TRUE(a->getWindow() && b->getWindow());
  // Both styles hold WS_CHILD, WS_VISIBLE and BS_AUTORADIOBUTTON. The first button adds WS_GROUP
  // and WS_TABSTOP; the second has no WS_GROUP and so belongs to the group the first one opens.
  EXPECT_EQ(a->getWindow()->getStyle(), 0x50030009u);
  EXPECT_EQ(b->getWindow()->getStyle(), 0x50000009u);
  // Unlike the check box, the radio button does not hand out its window through queryInterface.
  EXPECT_EQ(a->queryInterface(IID_WINDOW), nullptr);
  Size s = b->getPreferredSize(-1, -1);
  Size e = textExtent(b->getWindow(), "Second");
  // Only lower bounds are checked, as the space a native button needs beside its text is not fixed
  // here.
  EXPECT_GT(s.width, e.width + 6);
  EXPECT_GE(s.height, e.height);
  EXPECT_EQ(b->getPreferredSize(999, 999), s) << "measured once";
  Rect ra(10, 10, 10 + s.width, 10 + s.height), rb(10, 40, 10 + s.width, 40 + s.height);
  a->getWindow()->setRect(nullptr, &ra, 0);
  b->getWindow()->setRect(nullptr, &rb, 0);
  a->setChecked(true);
  EXPECT_TRUE(a->isChecked());
  // Subscribed to the second button alone, so the first one being cleared is seen from its state
  // and not from an event.
  Ptr<Counter> clicks(new Counter);
  Ptr<IBase> sub(subscribe(b->getClickEvents(), clicks));
  pumpUntil([] { return false; }, 200);
  clickAt(screen(b->getWindow(), 6, s.height / 2));
  ASSERT_TRUE(pumpUntil([&] { return clicks->count == 1; }, 3000));
  EXPECT_TRUE(b->isChecked());
  EXPECT_FALSE(a->isChecked()) << "the automatic radio button clears its group";
}

}  // namespace
