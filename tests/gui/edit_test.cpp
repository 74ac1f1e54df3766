// The edit controls in real windows of Wine: styles, sizes, typed text with its change
// and character events, Enter and Escape left to the dialog, the kept selection and first
// line, read-only and disabled colours, the rich edit; the address edit's tool tip (with
// the reverse look-up of 127.0.0.1), its context menu, and the look-up of a typed host
// name through the menu with real input, also when the name does not resolve.
#include "base/event_records.h"
#include "base/member_listener.h"
#include "base/widestring.h"
#include "gui/dc.h"
#include "gui/edit.h"
#include "gui/indicator.h"
#include "gui/toplevel.h"
#include "toolkit_fixture.h"
#include <string>
#include <strings.h>

namespace {

using toolkit::Fixture;
using toolkit::pumpUntil;
using toolkit::shell;

// Makes edit controls inside one top-level window and drives them in two ways: by direct calls and
// sent messages, whose effect is checked at once, and by keys and clicks that xdotool sends from
// another process, whose effect has to be pumped for before it is checked. The fixture opens the
// window for each test and holds the helpers that place, click and ask for dialog codes. The
// listener here copies the control's text during the character event, because that text has moved
// on by the time the test looks. The menu tests add a timer callback that ends an open menu from
// inside its own loop.
struct Chars : EventListener {
  void onEvent(IEvent* e) override {
    CharEvent* c = static_cast<CharEvent*>(e);
    typed += (char)c->character;
    // The control has not handled the character yet.
    textBefore.push_back(static_cast<EditBox*>(static_cast<WidgetBase*>(c->source.get()))->getText().c_str());
  }
  std::string typed;
  std::vector<std::string> textBefore;
};

struct Count : EventListener {
  void onEvent(IEvent*) override { ++count; }
  int count = 0;
};

// Passes the length along, so a zero byte inside the text would not cut it short, and gives gtest
// a type it can compare and print.
std::string text(const string& s) { return std::string(s.c_str(), s.length()); }

// Tests that click into a box call place first, since clickInto aims at a fixed point inside it;
// the tests of styles and preferred sizes do without a place.
class EditTest : public Fixture {
protected:
  IWindow* top = nullptr;
  void SetUp() override {
    Fixture::SetUp();
    top = openTop("edits", Rect(40, 40, 540, 400));
    ASSERT_TRUE(top);
  }
  static void place(IWindow* w, Rect r) {
    w->setRect(nullptr, &r, 0);
    w->update();
  }
  // The predicate stays false, so the wait runs its full time while messages are still handled. A
  // plain sleep would leave the windows unpainted and the input unread.
  static void pause(int ms) {
    pumpUntil([] { return false; }, ms);
  }
  // A real click into the window (it also gives the display's keyboard focus to it).
  static void clickInto(IWindow* w, int button = 1) {
    // Client point (8, 8) has to lie inside the window, so the box must already have been placed
    // and be larger than that. The pauses let the window settle before the pointer moves and let
    // the move arrive before the button goes down. Nothing is pumped after the click: the caller's
    // next pumpUntil handles it.
    Point p = w->clientToScreen(Point(8, 8));
    pause(150);
    shell("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y));
    pause(100);
    shell("xdotool click " + std::to_string(button));
  }
  static LRESULT dlgCode(IWindow* w, WPARAM key) {
    // A dialog asks with the key message itself in lParam, so that a control can answer
    // differently for single keys. The MSG may live on the stack because sendMessage returns only
    // after the control has answered. An answer of 0 means the control makes no claim to the key
    // and the dialog may use it.
    MSG msg = {};
    msg.hwnd = w->getHandle();
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    return w->sendMessage(WM_GETDLGCODE, key, (LPARAM)&msg);
  }
};

TEST_F(EditTest, StylesOfTheFlags) {
  // The rows show what each flag changes: password turns 0x50010080 into 0x500100A0, and noReturn
  // takes 0x1000 out of the multi-line style, 0x50211044 against 0x50210044. The edge flag shows
  // up in the extended style alone.
  struct {
    bool multi, noReturn, password, edge;
    uint32_t style, exStyle;
  } cases[] = {
      {false, false, false, false, 0x50010080, 0},     {false, false, true, true, 0x500100A0, 0x200},
      {true, false, false, true, 0x50211044, 0x200},   {true, true, false, false, 0x50210044, 0},
  };
  for (auto& c : cases) {
    Ptr<EditBox> e(newEditBox(top, c.multi, c.noReturn, c.password, c.edge, nullptr));
    ASSERT_TRUE(e->getWindow());
    EXPECT_EQ(e->getWindow()->getStyle(), c.style) << c.multi << c.password;
    // Masked to the one bit that edge controls, so that other extended bits cannot fail the row.
    EXPECT_EQ(e->getWindow()->getExStyle() & 0x200, c.exStyle);
    // Compared without regard to case, because window class names are case-insensitive.
    EXPECT_EQ(strcasecmp(e->getWindow()->getClassName().c_str(), "EDIT"), 0) << e->getWindow()->getClassName().c_str();
    // Both sides are raw addresses: the interface pointer must equal the EditBox pointer itself.
    EXPECT_EQ(e->queryInterface(IID_TEXT_EDIT), static_cast<void*>(e.get()));
  }
}

TEST_F(EditTest, PreferredSizeInColumnsAndLines) {
  Ptr<EditBox> single(newEditBox(top, false, false, false, true, nullptr));
  Ptr<EditBox> multi(newEditBox(top, true, false, false, true, nullptr));
  // The expected sizes are measured here in the default GUI font. With another font selected, both
  // the width of 'W' and tmHeight would differ from what the boxes compute.
  Ptr<DC> dc(newWindowDC(single->getWindow()));
  dc->selectFont(getDefaultGuiFont());
  TEXTMETRICW tm;
  dc->getTextMetrics(&tm);
  int32_t w = dc->getCharWidth('W');
  // Width is columns times the width of 'W' plus 7, height is lines times tmHeight plus 7, with 5
  // columns and one line until set otherwise. With a 'W' of 11 pixels that gives 11 * 5 + 7 = 62,
  // and 227 after setColumns(20). An offer of 0 is smaller than this, so the box's own size wins.
  EXPECT_EQ(single->getPreferredSize(0, 0), Size(w * 5 + 7, tm.tmHeight + 7));
  EXPECT_EQ(single->getPreferredSize(300, 300), Size(300, tm.tmHeight + 7)) << "one line keeps its height";
  single->setColumns(20);
  EXPECT_EQ(single->getPreferredSize(0, 0).width, w * 20 + 7);
  multi->setLines(4);
  EXPECT_EQ(multi->getPreferredSize(0, 0), Size(w * 5 + 7, tm.tmHeight * 4 + 7));
  // The offered 500 is returned as it is, without the 7 pixels added to it.
  EXPECT_EQ(multi->getPreferredSize(0, 500).height, 500) << "a multi-line box takes the offered height";
  Ptr<AddressEdit> address(newAddressEdit(top));
  EXPECT_EQ(address->getColumns(), 8);
  EXPECT_EQ(address->getPreferredSize(0, 0).width, w * 8 + 7);
}

TEST_F(EditTest, TypedTextFiresCharAndChangeEvents) {
  Ptr<EditBox> e(newEditBox(top, false, false, false, true, nullptr));
  place(e->getWindow(), Rect(10, 10, 300, 34));
  Ptr<Chars> chars(new Chars);
  Ptr<Count> changes(new Count);
  // The subscriptions are made before the click and held to the end of the test, so the first
  // typed character is already counted.
  Ptr<IBase> s1(subscribe(e->getCharEvents(), chars)), s2(subscribe(e->getChangeEvents(), changes));
  clickInto(e->getWindow());
  shell("xdotool type --delay 30 'ab c'");
  ASSERT_TRUE(pumpUntil([&] { return e->getText() == string("ab c"); }, 3000)) << text(e->getText());
  EXPECT_EQ(chars->typed, "ab c");
  // The four entries are the empty text, "a", "ab" and "ab ", one step behind the typed
  // characters.
  ASSERT_EQ(chars->textBefore.size(), 4u);
  EXPECT_EQ(chars->textBefore[1], "a") << "the event comes before the control takes the character";
  // One change event per character; a repeated or missing notification would show up here.
  EXPECT_EQ(changes->count, 4);
  shell("xdotool type --delay 30 '  '");
  ASSERT_TRUE(pumpUntil([&] { return e->getText() == string("ab c  "); }, 3000));
  // Trimming takes the two blanks at the end and leaves the one between "ab" and "c".
  EXPECT_EQ(e->getTrimmedText(), string("ab c"));
  // The clipboard commands and undo.
  e->setSelection(0, 2);
  int32_t s, end;
  e->getSelection(&s, &end);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(end, 2);
  e->cut();
  EXPECT_EQ(e->getText(), string(" c  "));
  // Equal ends make a bare caret, here behind the fourth and last character, so the paste appends
  // "ab" and replaces nothing.
  e->setSelection(4, 4);
  e->paste();
  EXPECT_EQ(e->getText(), string(" c  ab"));
  // Takes back the paste alone; the cut before it stays done.
  e->undo();
  EXPECT_EQ(e->getText(), string(" c  "));
  e->setSelection(0, 2);
  e->copy();
  // Deletes without touching the clipboard. The paste further down proves it by bringing back the
  // copied " c".
  e->clear();
  EXPECT_EQ(e->getText(), string("  "));
  // An end of -1 reaches to the end of the text, so the paste replaces everything that is left.
  e->setSelection(0, -1);
  e->paste();
  EXPECT_EQ(e->getText(), string(" c"));
}

TEST_F(EditTest, EnterAndEscapeReachTheDialog) {
  Ptr<EditBox> single(newEditBox(top, false, false, false, true, nullptr));
  Ptr<EditBox> multi(newEditBox(top, true, false, false, true, nullptr));
  // Multi-line, yet made with noReturn: it must give Enter up to the dialog just as the
  // single-line box does.
  Ptr<EditBox> noReturn(newEditBox(top, true, true, false, true, nullptr));
  EXPECT_EQ(dlgCode(single->getWindow(), VK_RETURN), 0);
  EXPECT_EQ(dlgCode(single->getWindow(), VK_ESCAPE), 0);
  EXPECT_EQ(dlgCode(multi->getWindow(), VK_ESCAPE), 0);
  EXPECT_EQ(dlgCode(noReturn->getWindow(), VK_RETURN), 0);
  EXPECT_NE(dlgCode(multi->getWindow(), VK_RETURN), 0) << "the native answer";
  // An ordinary letter must still be claimed, otherwise the special answer for Enter and Escape
  // would have swallowed typing as well.
  EXPECT_NE(dlgCode(single->getWindow(), 'A'), 0);
  // Enter starts a new line in the multi-line box.
  place(multi->getWindow(), Rect(10, 10, 300, 100));
  clickInto(multi->getWindow());
  // Return is a key and not text, so it needs its own xdotool call. The && keeps the three steps
  // in order and stops at the first that fails.
  shell("xdotool type --delay 30 one && xdotool key Return && xdotool type --delay 30 two");
  ASSERT_TRUE(pumpUntil([&] { return multi->getText() == string("one\r\ntwo"); }, 3000)) << text(multi->getText());
}

TEST_F(EditTest, SetTextKeepsTheSelectionAndTheFirstVisibleLine) {
  Ptr<EditBox> e(newEditBox(top, true, false, false, true, nullptr));
  // 70 pixels of height are far too few for 40 lines, so the view really has something to scroll.
  place(e->getWindow(), Rect(10, 10, 300, 80));
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += "line " + std::to_string(i) + "\r\n";
  e->getWindow()->setText(string(lines.c_str()));
  pause(100);
  // A selection on line 13, seen with the view scrolled down to it.
  int32_t at = (int32_t)e->getWindow()->sendMessage(EM_LINEINDEX, 13, 0);
  e->setSelection(at + 1, at + 4);
  EXPECT_TRUE(e->getWindow()->sendMessage(EM_LINESCROLL, 0, 3));
  // The line is read back instead of assumed, because setting the selection may have scrolled the
  // view too. It must be at least 3, or a view thrown back to the top would go unnoticed.
  LRESULT first = e->getWindow()->sendMessage(EM_GETFIRSTVISIBLELINE, 0, 0);
  EXPECT_GE(first, 3);
  // The added line comes after the selection, so the same offsets must still mark the same
  // characters. Setting the text of an edit control normally resets both caret and scroll
  // position.
  e->setTextKeepSelection(string((lines + "more\r\n").c_str()));
  EXPECT_EQ(e->getText().length(), lines.size() + 6);
  EXPECT_EQ(e->getWindow()->sendMessage(EM_GETFIRSTVISIBLELINE, 0, 0), first);
  int32_t s, end;
  e->getSelection(&s, &end);
  EXPECT_EQ(s, at + 1);
  EXPECT_EQ(end, at + 4);
}

TEST_F(EditTest, ReadOnlyAndDisabledColours) {
  Ptr<EditBox> e(newEditBox(top, false, false, false, true, nullptr));
  // The chosen colour is reported only while the box is editable and enabled; in either other
  // state the button face colour takes its place.
  e->setBackground(RGB(255, 255, 200));
  EXPECT_EQ(e->getBackgroundColor(), RGB(255, 255, 200));
  EXPECT_TRUE(e->isEditable());
  e->setEditable(false);
  EXPECT_FALSE(e->isEditable());
  EXPECT_EQ(e->getBackgroundColor(), GetSysColor(COLOR_BTNFACE));
  // Made editable again before it is disabled, so that the grey background below comes from
  // disabling alone.
  e->setEditable(true);
  e->enable(false);
  EXPECT_FALSE(e->isEnabled());
  EXPECT_EQ(e->getBackgroundColor(), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(e->getWidgetTextColor(), GetSysColor(COLOR_GRAYTEXT));
  e->enable(true);
  EXPECT_EQ(e->getWidgetTextColor(), GetSysColor(COLOR_BTNTEXT));
  // Asked through EM_GETMODIFY, so the flag has to reach the native control and not just the
  // wrapper.
  e->setModified(true);
  EXPECT_TRUE(e->getWindow()->sendMessage(EM_GETMODIFY, 0, 0));
  e->setModified(false);
  EXPECT_FALSE(e->getWindow()->sendMessage(EM_GETMODIFY, 0, 0));
}

TEST_F(EditTest, RichEditTakesTypedText) {
  Ptr<RichEdit> r(newRichEdit(top, true));
  ASSERT_TRUE(r->getWindow()) << "RichEdit20W is registered once the library is loaded";
  EXPECT_EQ(strcasecmp(r->getWindow()->getClassName().c_str(), "RichEdit20W"), 0);
  // The mask drops bits 12 to 15, so the comparison leaves those style bits open.
  EXPECT_EQ(r->getWindow()->getStyle() & 0xFFFF0FFFu, 0x50210044u);
  EXPECT_EQ(r->getWindow()->getExStyle() & 0x200, 0x200u);
  place(r->getWindow(), Rect(10, 10, 300, 100));
  clickInto(r->getWindow());
  shell("xdotool type --delay 30 rich");
  ASSERT_TRUE(pumpUntil([&] { return r->getText() == string("rich"); }, 3000)) << text(r->getText());
  Size s = r->getPreferredSize(0, 200);
  EXPECT_EQ(s.height, 200) << "a rich edit takes the offered height";
  r->setModified(true);  // nothing in a rich edit
}

TEST_F(EditTest, AddressToolTipAndReverseLookup) {
  Ptr<AddressEdit> a(newAddressEdit(top));
  place(a->getWindow(), Rect(10, 10, 200, 34));
  struct {
    const char* text;
    bool tip;
    bool lookup;
  } cases[] = {{"hello", false, false},          {"", false, false},
               {"255.255.255.255", true, false}, {"0.0.0.0", true, false},
               {"10.1.1.1", true, true}};
  for (auto& c : cases) {
    a->getWindow()->setText(string(c.text));
    Ptr<IWindow> tip(a->getToolTip(nullptr));
    EXPECT_EQ(tip != nullptr, c.tip) << c.text;
    // Read straight after getToolTip with no pumping between, so a look-up must already be under
    // way when the call returns.
    EXPECT_EQ(a->isAddressLookupRunning(), c.lookup) << c.text;
    if (tip) {
      EXPECT_EQ(a->getShownToolTip()->getText(), string(c.text));
      // Closing the tip has to end the look-up and clear the shown tip before destroy returns,
      // since the next two checks do not pump.
      tip->destroy();
      EXPECT_FALSE(a->isAddressLookupRunning()) << "closing the tool tip cancels the look-up";
      EXPECT_EQ(a->getShownToolTip(), nullptr);
    }
  }
  // inet_addr reads 010 as octal: the tool tip shows what glibc's inet_aton makes of it.
  std::string expected = shell("python3 -c \"import socket; print(socket.inet_ntoa(socket.inet_aton('010.1.1.1')))\"");
  while (!expected.empty() && expected.back() == '\n') expected.pop_back();
  // Octal 010 is 8, so the tip is expected to read 8.1.1.1. The expected text comes from Python,
  // with the line end that print adds taken off.
  a->getWindow()->setText(string("010.1.1.1"));
  Ptr<IWindow> tip(a->getToolTip(nullptr));
  ASSERT_TRUE(tip);
  EXPECT_EQ(text(a->getShownToolTip()->getText()), expected);
  tip->destroy();
  // 127.0.0.1 resolves through the hosts file.
  a->getWindow()->setText(string("127.0.0.1"));
  tip = a->getToolTip(nullptr);
  ASSERT_TRUE(tip);
  // The tip first shows the address itself; the host name replaces it when the look-up ends.
  EXPECT_EQ(a->getShownToolTip()->getText(), string("127.0.0.1"));
  ASSERT_TRUE(pumpUntil([&] { return !a->isAddressLookupRunning(); }, 5000));
  std::string host = text(a->getShownToolTip()->getText());
  EXPECT_NE(host, "127.0.0.1");
  // The name is searched for in the resolver's own answer and not fixed here, because the hosts
  // file of the machine decides it.
  EXPECT_NE(shell("getent hosts 127.0.0.1").find(host), std::string::npos) << host;
  tip->destroy();
}

int menusEnded = 0;
void CALLBACK endMenuSoon(HWND, UINT, UINT_PTR id, DWORD) {
  // A timer without a window gets its id from the system, and the callback receives it here.
  // Killing it first makes it fire once; otherwise it would go on ending later menus. EndMenu
  // works because the menu's loop dispatches timers on the same thread.
  KillTimer(nullptr, id);
  ++menusEnded;
  EndMenu();
}

TEST_F(EditTest, ContextMenuOfAnEmptyAddressEdit) {
  Ptr<AddressEdit> a(newAddressEdit(top));
  place(a->getWindow(), Rect(10, 10, 200, 34));
  // The call returns with getMenu set and the menu not yet dismissed, so its items can be read at
  // leisure. It is taken down later, while the test pumps.
  a->getWindow()->sendMessage(WM_CONTEXTMENU, (WPARAM)a->getWindow()->getHandle(), MAKELPARAM(100, 100));
  ASSERT_TRUE(a->getMenu());
  EXPECT_TRUE(a->getWindow()->hasFocus());
  HMENU m = a->getMenu()->getHandle();
  ASSERT_EQ(GetMenuItemCount(m), 10);
  // The empty names are the separators at positions 1, 6 and 8; their state is not checked.
  const char* names[] = {"Undo", "", "Cut", "Copy", "Paste", "Delete", "", "Select All", "", "Lookup Address"};
  // Undo is grey as nothing was typed, and Cut, Copy and Delete as nothing is selected. Select All
  // stays available even with an empty text.
  bool greyed[] = {true, false, true, true, false, true, false, false, false, false};
  for (int i = 0; i < 10; ++i) {
    wchar_t buffer[64] = {0};
    GetMenuStringW(m, i, buffer, 64, MF_BYPOSITION);
    EXPECT_EQ(text(utf16ToUtf8((const wchar16*)buffer)), names[i]);
    if (names[i][0]) {
      EXPECT_EQ((GetMenuState(m, i, MF_BYPOSITION) & MF_GRAYED) != 0, greyed[i]) << names[i];
    }
  }
  // Must be set before the pump starts: once the menu's own loop runs, only something dispatched
  // inside it can end the menu.
  SetTimer(nullptr, 0, 300, endMenuSoon);
  ASSERT_TRUE(pumpUntil([&] { return !a->getMenu(); }, 5000)) << "dismissed";
  // With the whole text selected "Select All" is greyed, the rest of the selection items not.
  a->getWindow()->setText(string("10.0.0.1"));
  a->setSelection(0, -1);
  a->getWindow()->sendMessage(WM_CONTEXTMENU, 0, MAKELPARAM(100, 100));
  m = a->getMenu()->getHandle();
  // By position in the list above, 7 is Select All, 2 is Cut and 5 is Delete.
  EXPECT_TRUE(GetMenuState(m, 7, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(m, 2, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(m, 5, MF_BYPOSITION) & MF_GRAYED);
  SetTimer(nullptr, 0, 300, endMenuSoon);
  ASSERT_TRUE(pumpUntil([&] { return !a->getMenu(); }, 5000));
  EXPECT_EQ(a->getText(), string("10.0.0.1")) << "a dismissed menu does nothing";
}

TEST_F(EditTest, LookupAddressThroughTheMenuWithRealInput) {
  Ptr<AddressEdit> a(newAddressEdit(top));
  place(a->getWindow(), Rect(10, 10, 200, 34));
  clickInto(a->getWindow());
  shell("xdotool type --delay 30 localhost");
  ASSERT_TRUE(pumpUntil([&] { return a->getText() == string("localhost"); }, 3000));
  // The context menu from the right button; Up from nothing picks the last item.
  MenuKeys keys("Up Return");
  // The keys are prepared before the right click, because the menu may take over message handling
  // as soon as it opens. "Lookup Address" is the last item, so Up and Return choose it.
  clickInto(a->getWindow(), 3);
  ASSERT_TRUE(pumpUntil([&] { return a->getMenu() != nullptr; }, 3000));
  // The answer replaces the typed name in the box itself, so the text shows when the look-up is
  // done.
  ASSERT_TRUE(pumpUntil([&] { return a->getText() == string("127.0.0.1"); }, 8000)) << text(a->getText());
  EXPECT_TRUE(keys.typed());
  EXPECT_FALSE(a->isNameLookupRunning());
}

TEST_F(EditTest, AHostNameThatDoesNotResolveKeepsTheTextAndSaysSo) {
  Ptr<AddressEdit> a(newAddressEdit(top));
  // The top-level domain "invalid" is reserved and never delegated, so the failure does not depend
  // on who registers names.
  a->getWindow()->setText(string("no-such-host.invalid"));
  LogCapture log;
  // Command 10 starts the look-up, the same action as the tenth item of the context menu.
  a->runMenuCommand(10);
  ASSERT_TRUE(a->isNameLookupRunning());
  // The wait is generous, because a resolver may run into its own timeouts before it reports
  // failure.
  ASSERT_TRUE(pumpUntil([&] { return !a->isNameLookupRunning(); }, 15000));
  std::string out = log.stop();
  EXPECT_EQ(a->getText(), string("no-such-host.invalid")) << "the typed text stays";
  // Compared up to "error=" and no further, since the number behind it depends on the resolver.
  EXPECT_NE(out.find("AddressEdit: no address found for \"no-such-host.invalid\" error="), std::string::npos) << out;
  // A second look-up cancels a running one: only the newer answer counts.
  a->getWindow()->setText(string("no-such-host.invalid"));
  a->runMenuCommand(10);
  // The text changes and the second look-up starts without pumping, so the first has had no chance
  // to deliver its answer in between.
  a->getWindow()->setText(string("localhost"));
  a->runMenuCommand(10);
  ASSERT_TRUE(pumpUntil([&] { return a->getText() == string("127.0.0.1"); }, 8000));
}

TEST_F(EditTest, IndicatorLabelLamp) {
  Ptr<IndicatorLabel> empty(newIndicatorLabel(top, string()));
  Ptr<IndicatorLabel> named(newIndicatorLabel(top, "Running"));
  EXPECT_EQ(empty->getPreferredSize(100, 100), Size(16, 16));
  Ptr<DC> dc(newWindowDC(named->getWindow()));
  dc->selectFont(getDefaultGuiFont());
  Size e = dc->getTextExtent(string("Running"));
  // A text of 45 by 13 pixels gives 63 by 16: 18 pixels are added for the lamp's side, and the
  // height does not fall below 16.
  EXPECT_EQ(named->getPreferredSize(-1, -1), Size(e.width + 18, std::max(e.height, 16)));
  place(named->getWindow(), Rect(10, 10, 120, 30));
  named->setOn(true);
  EXPECT_TRUE(named->isOn());
  // Gives the label time to paint, since the screenshot reads what is really on the screen.
  pause(200);
  Screenshot shot;
  ASSERT_TRUE(shot.take(std::string(ZELK_BINARY_DIR) + "/indicator.ppm", std::string(ZELK_BINARY_DIR) + "/indicator.png"));
  Point p = named->getWindow()->clientToScreen(Point(0, 0));
  // Captures the screenshot by reference, so the second call reads the picture taken after the
  // lamp went off. The rows 2 to 17 are where a 16-pixel square lies when centred in the window's
  // height of 20.
  auto greenish = [&]() {
    int n = 0;
    for (int y = 2; y < 18; ++y)
      for (int x = 0; x < 16; ++x) {
        COLORREF c = shot.at(p.x + x, p.y + y);
        // Green must lead both other channels by more than 40: (0, 128, 0) counts, while grey and
        // white, with equal channels, do not.
        if (GetGValue(c) > GetRValue(c) + 40 && GetGValue(c) > GetBValue(c) + 40) ++n;
      }
    return n;
  };
  EXPECT_GT(greenish(), 10) << "the green lamp";
  named->setOn(false);
  pause(200);
  ASSERT_TRUE(shot.take(std::string(ZELK_BINARY_DIR) + "/indicator.ppm", std::string(ZELK_BINARY_DIR) + "/indicator-off.png"));
  EXPECT_EQ(greenish(), 0) << "the grey lamp";
}

}  // namespace
