// The status bar and the text view on real windows: field rectangles (the last one to the
// right edge), progress bars read back from the screen, tool tips of texts that do not
// fit, a real double click on a field; text views cut with "...", selected with a real
// mouse drag and copied to the X clipboard (checked with xclip) through a real double
// click and through the context menu chosen with real keys.
#include "base/event_records.h"
#include "gui/dc.h"
#include "gui/statusbar.h"
#include "gui/textview.h"
#include "tests/host_tools.h"
#include "reference_picture.h"
#include "toolkit_fixture.h"
#include <atomic>
#include <string>
#include <vector>

namespace {

using toolkit::Fixture;
using toolkit::pumpUntil;

// Exercises a status bar and text views inside a real top-level frame, checking them through their
// return values, through pixels and through the clipboard. Tests create a control under the frame,
// set its window rectangle by hand and then query it or feed it input. Input from xdotool comes in
// from outside the program, so a test pumps messages until the effect shows instead of checking at
// once. Expected sizes are measured with the default GUI font on the control's own window, so they
// follow the font and are not fixed numbers.
struct MessageEvents : EventListener {
  void onEvent(IEvent* e) override {
    // The cast is unchecked, so this recorder may only be attached where the events are IMsgEvent
    // objects.
    IMsgEvent* m = static_cast<IMsgEvent*>(e);
    messages.push_back(m->message);
    sources.push_back(m->source.get());
  }
  std::vector<uint32_t> messages;
  // Raw pointers, kept only to compare identity; they do not keep the source alive.
  std::vector<IBase*> sources;
};

// The clipboard's owner has to answer the request, so timeout caps the wait at five seconds.
// Errors are discarded, so a failed read simply does not match the expected text.
std::string xclipOut() { return toolkit::shell("timeout 5 xclip -o -selection clipboard 2>/dev/null"); }

// The colour on the screen at a client point of the window.
COLORREF pixelAt(IWindow* w, Point p) {
  // Reads the screen and not the window's own DC, so the window must already be painted and
  // uncovered at that point. Callers update the window and pump messages first.
  Point s = w->clientToScreen(p);
  HDC screen = GetDC(nullptr);
  COLORREF c = GetPixel(screen, s.x, s.y);
  ReleaseDC(nullptr, screen);
  return c;
}

int32_t textWidth(IWindow* w, const char* text) {
  Ptr<DC> dc(newWindowDC(w));
  dc->selectFont(getDefaultGuiFont());
  return dc->getTextExtent(string(text)).width;
}

// The unit of field widths and of a framed view's widthChars: a width of n characters means n
// times this many pixels, plus the control's own margins.
int32_t charWidthW(IWindow* w) {
  Ptr<DC> dc(newWindowDC(w));
  dc->selectFont(getDefaultGuiFont());
  return dc->getCharWidth('W');
}

// The text reaches the shell as it stands, so arguments with shell characters would need quoting
// by the caller.
void xdotool(const std::string& commands) { toolkit::shell("xdotool " + commands); }
// Gives the "x y" form that mousemove takes, so Point(12, 40) becomes "12 40". The point has to be
// in screen coordinates already.
std::string pos(Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

// Looks at the open menu (a timer that ticks until a menu is up): whether its first item
// is greyed.
struct MenuProbe {
  // The timer belongs to no window, so whichever message loop is running dispatches it, the menu's
  // modal loop included. Without a menu it returns and waits for the next tick; with one it stops
  // its own timer and records the state once.
  static void CALLBACK tick(HWND, UINT, UINT_PTR id, DWORD) {
    HWND shown = shownMenuWindow();
    HMENU menu = shown ? (HMENU)SendMessageW(shown, MN_GETHMENU, 0, 0) : nullptr;
    if (!menu) return;
    KillTimer(nullptr, id);
    grayed = (GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED) ? 1 : 0;
  }
  // -1 until a menu has been seen, then 1 for a greyed first item and 0 otherwise. The key sender
  // waits for it to leave -1.
  static std::atomic<int> grayed;
  // The id that SetTimer chose, kept so that the test can stop the timer even if no menu ever
  // opened.
  static UINT_PTR timer;
};
std::atomic<int> MenuProbe::grayed{-1};
UINT_PTR MenuProbe::timer = 0;

class StatusBarTest : public Fixture {
protected:
  // Drops the references to the controls before the base class cleans up, so the fixture no longer
  // holds them at that time.
  void TearDown() override {
    status = nullptr;
    view = nullptr;
    Fixture::TearDown();
  }
  // The rectangle is left, top, right, bottom: a frame 600 pixels wide and 300 high, which leaves
  // room for the 580 pixel bars used below.
  IWindow* openFrame() { return openTop("status", Rect(100, 100, 700, 400)); }
  Ptr<StatusBar> status;
  Ptr<TextView> view;
};

TEST_F(StatusBarTest, FieldsAreSizedInCharactersAndTheLastReachesTheRightEdge) {
  IWindow* top = openFrame();
  ASSERT_TRUE(top);
  status = newStatusBar(top);
  IWindow* w = status->getWindow();
  ASSERT_TRUE(w);
  Size pref = status->getPreferredSize(400, 0);
  EXPECT_EQ(pref.width, 400);
  TEXTMETRICW tm;
  {
    Ptr<DC> dc(newWindowDC(w));
    dc->selectFont(getDefaultGuiFont());
    EXPECT_EQ(pref.height, dc->getTextExtent(string("W")).height + 6);
    dc->getTextMetrics(&tm);
  }
  Rect client(0, 0, 580, pref.height);
  w->setRect(nullptr, &client, 0);
  int32_t cw = charWidthW(w);
  ASSERT_GT(cw, 0);
  // Integer division: a part of a character at the right does not count, so a 'W' of 11 pixels
  // gives 52.
  EXPECT_EQ(status->getWidthInChars(), 580 / cw);
  status->addField(1);
  status->addField(2);
  status->addField(3);
  // The setters take the id given to addField, while fieldRect and fieldAt work with the position
  // counted from 0.
  status->setFieldWidth(1, 18);
  status->setFieldWidth(2, 18);
  status->setFieldWidth(3, 30);
  Rect a = status->fieldRect(0), b = status->fieldRect(1), c = status->fieldRect(2);
  // With a 'W' of 10 pixels this is 1 to 185: 18 * 10 plus 4 for the margins. The next field then
  // starts at 187, after a gap of 2.
  EXPECT_EQ(a, Rect(1, 1, 1 + cw * 18 + 4, pref.height - 1));
  EXPECT_EQ(b.left, a.right + 2);
  EXPECT_EQ(c.left, b.right + 2);
  EXPECT_EQ(c.right, 580 - 1) << "the last field reaches the right edge whatever its width";
  status->setFieldWidth(3, 2);
  EXPECT_EQ(status->fieldRect(2).right, 580 - 1);
  // Hit tests: the margins between fields belong to none.
  EXPECT_EQ(status->fieldAt(Point(a.left + 3, 5), true), 0);
  // The right edge is exclusive, so a.right is already the first pixel of the gap.
  EXPECT_EQ(status->fieldAt(Point(a.right, 5), true), -1);
  EXPECT_EQ(status->fieldAt(Point(b.left + 1, 5), true), 1);
  EXPECT_EQ(status->fieldAt(Point(570, 5), true), 2);
  // y is 1, the same as the top of fieldRect(0), so the hit test is expected to be stricter than
  // the rectangle.
  EXPECT_EQ(status->fieldAt(Point(a.left + 3, 1), true), -1) << "above the fields";
  // Replacing, removing and unknown ids.
  status->setFieldText(1, string("connected"));
  // Id 1 exists already: the old field is replaced and not doubled, so the count stays 3, and the
  // order becomes 2, 3, 1.
  status->addField(1);
  EXPECT_EQ(status->fieldCount(), 3u);
  EXPECT_EQ(status->findField(1)->text, string());
  EXPECT_EQ(status->findField(1)->widthChars, 6) << "a re-added field starts afresh";
  EXPECT_EQ(status->fieldRect(1).left, cw * 18 + 4 + 2 + 1) << "field 3 follows field 2; 1 went to the end";
  // An unknown id is ignored by both calls and creates no field.
  status->setFieldText(99, string("nothing"));
  status->removeField(99);
  EXPECT_EQ(status->fieldCount(), 3u);
  status->removeField(2);
  EXPECT_EQ(status->fieldCount(), 2u);
  status->clearFields();
  EXPECT_EQ(status->fieldCount(), 0u);
  // Tells the dialog manager that the bar is a static control, which wants no keyboard input.
  EXPECT_EQ(w->sendMessage(WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

TEST_F(StatusBarTest, ProgressBarsOnTheScreen) {
  IWindow* top = openFrame();
  status = newStatusBar(top);
  IWindow* w = status->getWindow();
  Rect client(0, 0, 580, status->getPreferredSize(580, 0).height);
  w->setRect(nullptr, &client, 0);
  status->addProgressField(1, 200);
  status->setFieldWidth(1, 20);
  // A second field keeps the progress field from being the last one, which would stretch it to the
  // right edge.
  status->addField(2);
  status->setFieldText(2, string("ready"));
  Rect r = status->fieldRect(0);
  // Two probes at mid height, 3 pixels inside each end. At 100 of 200 the bar must cover the first
  // and not the second; at 200 it must cover both.
  Point inside(r.left + 3, (r.top + r.bottom) / 2), nearEnd(r.right - 3, (r.top + r.bottom) / 2);
  const COLORREF bar = RGB(160, 160, 160);
  // The paint has to reach the screen before a pixel is read, so each change of progress is
  // followed by an update and a short pump.
  w->update();
  pumpMessages(100);
  EXPECT_NE(pixelAt(w, inside), bar) << "no bar at 0";
  status->setFieldProgress(1, 100);
  w->update();
  pumpMessages(100);
  EXPECT_EQ(pixelAt(w, inside), bar);
  EXPECT_NE(pixelAt(w, nearEnd), bar) << "half way";
  status->setFieldProgress(1, 200);
  w->update();
  pumpMessages(100);
  EXPECT_EQ(pixelAt(w, nearEnd), bar) << "the maximum fills the field";
  status->setFieldTextColor(2, RGB(255, 0, 0));
  EXPECT_EQ(status->findField(2)->textColor, RGB(255, 0, 0));
}

TEST_F(StatusBarTest, ToolTipsOnlyForTextsThatDoNotFit) {
  IWindow* top = openFrame();
  status = newStatusBar(top);
  IWindow* w = status->getWindow();
  Rect client(0, 0, 580, status->getPreferredSize(580, 0).height);
  w->setRect(nullptr, &client, 0);
  status->addField(1);
  status->setFieldWidth(1, 10);
  status->addField(2);
  status->setFieldText(1, string("ok"));
  Point p(status->fieldRect(0).left + 4, 5);
  EXPECT_EQ(status->getToolTip(&p), nullptr);
  // Ten characters of 'W' plus margins are too narrow for this text, so the same point that gave
  // no tip before must now give one.
  status->setFieldText(1, string("a text far wider than ten characters of W"));
  Ptr<IWindow> tip(status->getToolTip(&p));
  ASSERT_TRUE(tip);
  // The tip is a window of its own and is destroyed explicitly here.
  tip->destroy();
  Point gap(status->fieldRect(0).right, 5);
  EXPECT_EQ(status->getToolTip(&gap), nullptr);
}

TEST_F(StatusBarTest, RealDoubleClickReachesTheFieldListener) {
  ZELK_REQUIRE_TOOLS("xdotool");
  IWindow* top = openFrame();
  status = newStatusBar(top);
  IWindow* w = status->getWindow();
  Rect client(0, 0, 580, status->getPreferredSize(580, 0).height);
  w->setRect(nullptr, &client, 0);
  status->addField(1);
  status->setFieldWidth(1, 12);
  status->addField(2);
  Ptr<MessageEvents> events(new MessageEvents), other(new MessageEvents);
  status->setFieldListener(2, events);
  status->removeFieldListener(2, other);  // not its listener: stays
  // Gives the new windows time to appear before the real pointer is aimed at them.
  pumpMessages(200);
  Rect r = status->fieldRect(1);
  // Two clicks 80 ms apart, short enough to count as a double click. The field's centre line is
  // converted to screen coordinates because xdotool knows nothing of the window.
  xdotool("mousemove " + pos(w->clientToScreen(Point(r.left + 10, (r.top + r.bottom) / 2))) + " click --repeat 2 --delay 80 1");
  ASSERT_TRUE(pumpUntil([&] { return !events->messages.empty(); }, 5000));
  EXPECT_EQ(events->messages[0], (uint32_t)WM_LBUTTONDBLCLK);
  // The event's source is the bar's window, not the StatusBar object.
  EXPECT_EQ(events->sources[0], static_cast<IBase*>(w));
  status->removeFieldListener(2, events);
  // A sent message is handled before the call returns, so the count can be checked at once.
  // Staying at 1 also shows that the real double click was reported just once.
  w->sendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(r.left + 10, 5));
  EXPECT_EQ(events->messages.size(), 1u);
}

TEST_F(StatusBarTest, TextViewMeasuresAndCutsWithEllipsis) {
  IWindow* top = openFrame();
  view = newPlainTextView(top, string(""), false);
  IWindow* w = view->getWindow();
  ASSERT_TRUE(w);
  Size empty = view->getPreferredSize(0, 0);
  EXPECT_EQ(empty.width, textWidth(w, "X")) << "an empty view measures as \"X\"";
  // A width of 0 asks for the text's natural width; a given width comes back unchanged.
  EXPECT_EQ(view->getPreferredSize(300, 0).width, 300);
  EXPECT_EQ(queryAs<ITextLabel>(static_cast<IBase*>(view.get()), IID_CAPTION_SOURCE),
            static_cast<ITextLabel*>(view.get()));
  const char* full = "The device core-router answers on 10.0.0.1 and 10.0.0.2";
  view->setText(string(full));
  EXPECT_EQ(view->getPreferredSize(0, 0).width, textWidth(w, full));
  Rect narrow(0, 0, 120, 20);
  w->setRect(nullptr, &narrow, 0);
  w->update();
  std::string shown = view->getShownText().c_str();
  EXPECT_LT(shown.size(), strlen(full));
  // The view must show at least three characters here, since substr throws when its start lies
  // past the end.
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  EXPECT_LE(textWidth(w, shown.c_str()), 120);
  Point p(10, 10);
  Ptr<IWindow> tip(view->getToolTip(&p));
  ASSERT_TRUE(tip) << "a cut text has its full text as tool tip";
  tip->destroy();
  // The cut is worked out from the full text for the current width, so widening brings the whole
  // text back and the tool tip goes away.
  Rect wide(0, 0, 500, 20);
  w->setRect(nullptr, &wide, 0);
  EXPECT_EQ(view->getShownText(), string(full));
  EXPECT_EQ(view->getToolTip(&p), nullptr);
  // A framed view adds 7 to both sizes; widthChars sizes by "W".
  Ptr<TextView> framed(newFramedTextView(top, string("value"), 10));
  TEXTMETRICW tm;
  Ptr<DC> dc(newWindowDC(w));
  dc->selectFont(getDefaultGuiFont());
  dc->getTextMetrics(&tm);
  // The ten characters decide the width, not the length of "value": with a 'W' of 10 pixels the
  // view asks for 107.
  EXPECT_EQ(framed->getPreferredSize(0, 0), Size(charWidthW(w) * 10 + 7, tm.tmHeight + 7));
  // A multi-line view wraps in 600 pixels.
  Ptr<TextView> block(newPlainTextView(top, string("one two three four five six seven eight nine ten"), true));
  Size wrapped = dc->getWrappedTextSize(string("one two three four five six seven eight nine ten"), 600);
  // The plain multi-line view adds 6 to each size where the framed one adds 7.
  EXPECT_EQ(block->getPreferredSize(0, 0), Size(wrapped.width + 6, wrapped.height + 6));
}

TEST_F(StatusBarTest, SelectionIntoTheEllipsisCopiesToTheEnd) {
  IWindow* top = openFrame();
  const char* full = "alpha beta gamma delta epsilon zeta eta theta";
  view = newFramedTextView(top, string(full), 8);
  IWindow* w = view->getWindow();
  Rect r(0, 0, 110, 24);
  w->setRect(nullptr, &r, 0);
  w->update();
  std::string shown = view->getShownText().c_str();
  ASSERT_EQ(shown.substr(shown.size() - 3), "...");
  // Counts the characters as shown, the three dots included, so n is a position in the cut text
  // and not in the full one.
  int32_t n = (int32_t)shown.size();
  // Positions inside the "..." count as the end.
  EXPECT_EQ(view->charAt(109), n);
  EXPECT_EQ(view->charAt(0), 0);
  // The text starts 3 pixels inside the view, so the right edge of "al" is at 3 plus its width and
  // maps to the position after two characters.
  EXPECT_EQ(view->charAt(3 + textWidth(w, "al")), 2);
  // "alpha " is six characters long. An end at n stands for the end of the full text, so the
  // selection gives "beta" up to "theta" although the view shows less.
  view->setSelection(6, n);
  EXPECT_EQ(std::string(view->selectedText().c_str()), std::string(full).substr(6));
  // The anchor may lie after the caret; the selected text is still read from left to right.
  view->setSelection(2, 0);
  EXPECT_EQ(std::string(view->selectedText().c_str()), "al");
  view->setSelection(3, 3);
  EXPECT_EQ(view->selectedText(), string());
  EXPECT_FALSE(view->copySelection()) << "nothing selected";
}

TEST_F(StatusBarTest, RealDragSelectsAndTheContextMenuCopies) {
  ZELK_REQUIRE_TOOLS("xdotool", "xclip");
  IWindow* top = openFrame();
  const char* full = "10.20.30.40 router-east";
  view = newFramedTextView(top, string(full), 30);
  IWindow* w = view->getWindow();
  // Thirty characters of 'W' are ample for the 23 characters of the text, so nothing is cut and
  // positions match the full text.
  Rect r(20, 20, 20 + view->getPreferredSize(0, 0).width, 20 + view->getPreferredSize(0, 0).height);
  w->setRect(nullptr, &r, 0);
  pumpMessages(300);
  // The drag from before the first character to the end of "10.20.30.40".
  int32_t y = r.height() / 2;
  // The drag ends one pixel past the eleventh character, which puts the caret at 11.
  Point from = w->clientToScreen(Point(3, y)), to = w->clientToScreen(Point(3 + textWidth(w, "10.20.30.40") + 1, y));
  // The stop 20 pixels along gives the view a move with the button held before the pointer reaches
  // its end.
  xdotool("mousemove " + pos(from) + " mousedown 1 mousemove " + pos(Point(from.x + 20, from.y)) + " mousemove " + pos(to) +
          " mouseup 1");
  ASSERT_TRUE(pumpUntil([&] { return view->getCaret() == 11; }, 5000)) << view->getCaret();
  EXPECT_EQ(view->getAnchor(), 0);
  EXPECT_FALSE(w->hasCapture());
  EXPECT_EQ(std::string(view->selectedText().c_str()), "10.20.30.40");

  // The context menu: "Copy" (enabled with a selection), chosen with the keyboard.
  {
    // Set up before the click, because the open menu runs its own message loop. Down goes to the
    // first item and Return chooses it.
    MenuKeys keys("Down Return");
    xdotool("mousemove " + pos(w->clientToScreen(Point(5, y))) + " click 3");
    ASSERT_TRUE(pumpUntil([&] { return xclipOut() == "10.20.30.40"; }, 10000)) << xclipOut();
    EXPECT_TRUE(keys.typed());
  }
  pumpMessages(100);
  EXPECT_EQ(view->getAnchor(), view->getCaret()) << "the selection is cleared after the copy";

  // Without a selection "Copy" is greyed (seen in the open menu); "Copy All" copies
  // everything.
  {
    // The probe looks at the open menu (its timer runs in the menu's loop) before the keys.
    MenuProbe::grayed = -1;
    // Down stops on greyed items too, so the second Down is needed to get from "Copy" to "Copy
    // All".
    MenuKeys keys("Down Down Return", 10000, [] { return MenuProbe::grayed != -1; });
    MenuProbe::timer = SetTimer(nullptr, 0, 50, &MenuProbe::tick);
    xdotool("mousemove " + pos(w->clientToScreen(Point(5, y))) + " click 3");
    ASSERT_TRUE(pumpUntil([&] { return xclipOut() == full; }, 10000)) << xclipOut();
    EXPECT_TRUE(keys.typed());
    // Needed when the probe never saw a menu; otherwise the tick has stopped the timer already.
    KillTimer(nullptr, MenuProbe::timer);
  }
  EXPECT_EQ(MenuProbe::grayed, 1) << "\"Copy\" is greyed without a selection";
}

TEST_F(StatusBarTest, RealDoubleClickSelectsAllAndCopies) {
  ZELK_REQUIRE_TOOLS("xdotool", "xclip");
  IWindow* top = openFrame();
  const char* full = "Zelk: 3 devices down, 12 services unknown";
  view = newFramedTextView(top, string(full), 12);
  IWindow* w = view->getWindow();
  Rect r(20, 20, 20 + view->getPreferredSize(0, 0).width, 20 + view->getPreferredSize(0, 0).height);
  w->setRect(nullptr, &r, 0);
  pumpMessages(300);
  // The text must be cut for this test to mean anything: the clipboard then has to receive the
  // full text and not the shown one.
  ASSERT_NE(view->getShownText(), string(full)) << "cut";
  xdotool("mousemove " + pos(w->clientToScreen(Point(10, r.height() / 2))) + " click --repeat 2 --delay 80 1");
  ASSERT_TRUE(pumpUntil([&] { return xclipOut() == full; }, 8000)) << xclipOut();
  EXPECT_EQ(view->getAnchor(), 0);
}

TEST_F(StatusBarTest, Screenshot) {
  ZELK_REQUIRE_TOOLS("import", "convert");
  IWindow* top = openFrame();
  status = newStatusBar(top);
  Rect sb(0, 250, 580, 250 + status->getPreferredSize(580, 0).height);
  status->getWindow()->setRect(nullptr, &sb, 0);
  status->addField(1);
  status->setFieldWidth(1, 14);
  status->setFieldText(1, string("connected"));
  status->addProgressField(2, 100);
  status->setFieldWidth(2, 10);
  status->setFieldProgress(2, 60);
  status->addField(3);
  status->setFieldText(3, string("3 devices down"));
  status->setFieldTextColor(3, RGB(200, 0, 0));
  view = newFramedTextView(top, string("10.20.30.40 router-east"), 14);
  Rect vr(20, 20, 20 + view->getPreferredSize(0, 0).width, 20 + view->getPreferredSize(0, 0).height);
  view->getWindow()->setRect(nullptr, &vr, 0);
  // Selects "10.20", which the highlight checks at the end look for.
  view->setSelection(0, 5);
  Ptr<TextView> label(newPlainTextView(top, string("Address"), false));
  Rect lr(20, 60, 200, 80);
  label->getWindow()->setRect(nullptr, &lr, 0);
  label->setTextColor(RGB(0, 0, 255));
  // The display shows the frame as it drew itself (kept as build/.../tests/gui/statusbar.png).
  Screenshot shot;
  WindowDrawing drawn;
  // Fills both the screenshot and the window's own drawing and returns how far they agree; the
  // callback keeps messages flowing meanwhile.
  double share = awaitOnScreen(top->getHandle(), std::string(ZELK_BINARY_DIR) + "/statusbar", shot, drawn,
                               [] { pumpMessages(50); });
  EXPECT_GE(share, 0.995) << "the screenshot does not show the frame as it drew itself";
  // The frame's client area as the reference shows it (tests/gui/data/statusbar.png).
  EXPECT_TRUE(reference::clientMatches(shot, top->getHandle(), reference::path("tests/gui", "statusbar"),
                                       std::string(ZELK_BINARY_DIR) + "/statusbar"));
  // Known colours at known places of that drawing.
  auto place = [&](IWindow* w, const Rect& client) {
    Point p = w->clientToScreen(client.topLeft());
    return Rect(p.x - drawn.left, p.y - drawn.top, p.x - drawn.left + client.width(), p.y - drawn.top + client.height());
  };
  IWindow* bar = status->getWindow();
  Rect connected = place(bar, status->fieldRect(0)), progress = place(bar, status->fieldRect(1)),
       down = place(bar, status->fieldRect(2));
  EXPECT_GT(darkPixelsOf(drawn, connected.left, connected.top, connected.right, connected.bottom), 20) << "\"connected\"";
  // The progress field filled six tenths with the bar's grey, the rest not.
  const COLORREF grey = RGB(160, 160, 160);
  const int filled = progress.width() * 6 / 10;
  // Leaves out 2 pixels on each side and asks for nine tenths of the rest. A field of 104 by 18
  // has filled = 62, so the area is 58 * 14 = 812 and more than 730 pixels must be grey.
  EXPECT_GT(pixelsOf(drawn, progress.left + 2, progress.top + 2, progress.left + filled - 2, progress.bottom - 2, grey, 0),
            (filled - 4) * (progress.height() - 4) * 9 / 10);
  // Starts 3 pixels past the computed end of the bar, so rounding of that edge cannot fail the
  // check.
  EXPECT_EQ(pixelsOf(drawn, progress.left + filled + 3, progress.top + 2, progress.right - 2, progress.bottom - 2, grey, 0), 0);
  EXPECT_GT(pixelsOf(drawn, down.left, down.top, down.right, down.bottom, RGB(200, 0, 0), 0), 20) << "the red text";
  // The view's first five characters on the selection's colour; the label in blue.
  Rect text = place(view->getWindow(), view->getWindow()->getClientRect());
  // The left third must show the highlight and the right half none; the part between is not
  // checked, since where the selection ends depends on the font.
  EXPECT_GT(pixelsOf(drawn, text.left, text.top, text.left + text.width() / 3, text.bottom, GetSysColor(COLOR_HIGHLIGHT), 0), 50)
      << "the selection";
  EXPECT_EQ(pixelsOf(drawn, text.left + text.width() / 2, text.top, text.right, text.bottom, GetSysColor(COLOR_HIGHLIGHT), 0), 0)
      << "the unselected part";
  Rect address = place(label->getWindow(), label->getWindow()->getClientRect());
  EXPECT_GT(pixelsOf(drawn, address.left, address.top, address.right, address.bottom, RGB(0, 0, 255), 0), 20) << "the blue label";
}

}  // namespace
