// The terminal window on a real window of Wine: its size in cells, painting (colours,
// cursor, selection, checked on a screenshot), keys typed with xdotool and posted, the
// history scrolled with Shift keys, the scroll bar and the wheel, mouse selection in both
// directions, and Copy, Copy Screen, Copy All and Paste against the X clipboard (xclip).
#include "base/event_records.h"
#include "base/member_listener.h"
#include "gui/terminal.h"
#include "tests/host_tools.h"
#include "toolkit_fixture.h"
#include "xclip_input.h"
#include <string>

namespace terminal_test {

namespace {

using toolkit::Fixture;
using toolkit::pumpUntil;
using toolkit::shell;

struct Output : EventListener {
  void onEvent(IEvent* e) override {
    if (e) text += static_cast<TextEvent*>(e)->text().c_str();
  }
  std::string text;
};

struct Counter : EventListener {
  void onEvent(IEvent*) override { ++count; }
  int count = 0;
};

// Wine hands CF_TEXT to X clients with LF line ends.
std::string unixLines(std::string s) {
  for (size_t i; (i = s.find("\r\n")) != std::string::npos;) s.erase(i, 1);
  return s;
}

// The CF_TEXT block of the clipboard, up to its NUL.
std::string clipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    if (const char* p = (const char*)GlobalLock(h)) {
      text = p;
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return text;
}

class TerminalTest : public Fixture {
protected:
  IWindow* top = nullptr;
  Ptr<TerminalView> term;
  Ptr<Output> out;
  Ptr<Counter> resized;

  void SetUp() override {
    Fixture::SetUp();
    top = openTop("terminal", Rect(40, 40, 760, 560));
    ASSERT_TRUE(top);
    term = new TerminalView(top);
    ASSERT_TRUE(term->getWindow());
    out = new Output;
    resized = new Counter;
    term->setOutputListener(out);
    term->setResizeListener(resized);
  }
  void TearDown() override {
    if (term && term->getWindow()) term->getWindow()->destroy();
    term = nullptr;
    Fixture::TearDown();
  }
  void place(Rect r) {
    term->getWindow()->setRect(nullptr, &r, 0);
    term->getWindow()->update();
    pumpUntil([] { return false; }, 50);
  }
  void feed(const std::string& s) { term->feed(strview(s.data(), (uint32_t)s.size())); }
  static void xdo(const std::string& args) { shell("xdotool " + args); }
  static std::string at(Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); }
  Point screenOfCell(int col, int row, int dx = 0, int dy = 0) {
    return term->getWindow()->clientToScreen(
        Point(col * term->getCellWidth() + dx, row * term->getCellHeight() + dy));
  }
  // A click that gives the window the focus of the display, then waits for it.
  void focusByClick() {
    pumpUntil([] { return false; }, 100);
    xdo("mousemove " + at(screenOfCell(0, 0, 2, 2)) + " click 1");
    ASSERT_TRUE(pumpUntil([&] { return term->getWindow()->hasFocus(); }, 3000));
  }
  bool waitOutput(const std::string& expected, int ms = 3000) {
    return pumpUntil([&] { return out->text == expected; }, ms);
  }
  void post(UINT message, WPARAM w, LPARAM l) {
    term->getWindow()->postMessage(message, w, l);
    pumpUntil([] { return false; }, 30);
  }
  LPARAM cellLParam(int col, int row) {
    return MAKELPARAM(col * term->getCellWidth() + 1, row * term->getCellHeight() + 1);
  }
};

TEST_F(TerminalTest, WindowAndPreferredSize) {
  IWindow* w = term->getWindow();
  EXPECT_EQ(w->getStyle() & (WS_CHILD | WS_VISIBLE | WS_VSCROLL), (uint32_t)(WS_CHILD | WS_VISIBLE | WS_VSCROLL));
  EXPECT_EQ(term->queryInterface(1), w);
  Size s = term->getPreferredSize(-1, -1);
  ASSERT_GT(term->getCellWidth(), 0);
  ASSERT_GT(term->getCellHeight(), 0);
  EXPECT_EQ(s.width, 80 * term->getCellWidth() + GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(s.height, 24 * term->getCellHeight());
  EXPECT_EQ(term->getPreferredSize(300, 200), Size(300, 200)) << "real offers are answered unchanged";
  EXPECT_EQ(term->getPreferredSize(10, 0), Size(64, 64));
  // The font is a fixed-pitch one of 11 pixels.
  EXPECT_EQ(term->getCellHeight() <= 14 && term->getCellHeight() >= 11, true) << term->getCellHeight();
}

TEST_F(TerminalTest, ResizeGivesTheEngineWhatFitsAndTellsTheOwner) {
  Size pref = term->getPreferredSize(-1, -1);
  place(Rect(0, 0, pref.width, pref.height));
  // The preferred size makes room for the scroll bar: exactly 80 x 24 cells.
  EXPECT_EQ(term->getRows(), 24);
  EXPECT_EQ(term->getCols(), 80);
  Rect client = term->getWindow()->getClientRect();
  EXPECT_GE(resized->count, 1);
  int before = resized->count;
  place(Rect(0, 0, pref.width / 2, pref.height / 2));
  EXPECT_GT(resized->count, before);
  client = term->getWindow()->getClientRect();
  EXPECT_EQ(term->getRows(), client.height() / term->getCellHeight());
  EXPECT_EQ(term->getCols(), client.width() / term->getCellWidth());
  // A window without a client area is not resized.
  int rows = term->getRows(), cols = term->getCols();
  before = resized->count;
  place(Rect(0, 0, 0, 0));
  EXPECT_EQ(term->getRows(), rows);
  EXPECT_EQ(term->getCols(), cols);
  EXPECT_EQ(resized->count, before);
}

TEST_F(TerminalTest, PaintsColoursCursorAndSelection) {
  Size pref = term->getPreferredSize(-1, -1);
  place(Rect(0, 0, pref.width, pref.height));
  ASSERT_EQ(term->getRows(), 24);
  ASSERT_EQ(term->getCols(), 80);
  feed("\x1b[2J\x1b[H\x1b[41m    \x1b[0m plain \x1b[1;34mbold blue\x1b[0m\r\n");
  feed("\x1b[7minverse\x1b[0m \x1b[4munderlined\x1b[0m \x1b[42;30m green \x1b[0m\r\n");
  feed("\x1b(0lqqqqk\x1b(B\r\n\x1b(0x\x1b(B    \x1b(0x\x1b(B\r\n\x1b(0mqqqqj\x1b(B\r\n");
  for (int i = 0; i < 8; ++i) feed("line " + std::to_string(i) + " of the terminal test\r\n");
  feed("$ ");
  // A selection of "line 1" to "line 2".
  post(WM_LBUTTONDOWN, MK_LBUTTON, cellLParam(0, 6));
  post(WM_MOUSEMOVE, MK_LBUTTON, cellLParam(4, 7));
  post(WM_LBUTTONUP, 0, cellLParam(4, 7));
  term->getWindow()->update();
  pumpUntil([] { return false; }, 300);

  Screenshot shot;
  std::string png = std::string(ZELK_BINARY_DIR) + "/terminal_paint.png";
  ASSERT_TRUE(shot.take("/tmp/zelk-terminal-" + std::to_string(GetCurrentProcessId()) + ".ppm", png));
  auto pixel = [&](int col, int row, int dx, int dy) {
    Point p = screenOfCell(col, row, dx, dy);
    return shot.at(p.x, p.y);
  };
  int cw = term->getCellWidth(), ch = term->getCellHeight();
  // Red background (palette 1) behind the first four blanks.
  EXPECT_EQ(pixel(1, 0, cw / 2, ch / 2), RGB(155, 0, 0));
  // The window colour behind plain text's blanks and after the content.
  EXPECT_EQ(pixel(4, 0, cw / 2, ch / 2), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(pixel(70, 0, cw / 2, ch / 2), GetSysColor(COLOR_WINDOW));
  // Inverse: the default foreground (black) becomes the background.
  EXPECT_EQ(pixel(0, 1, 0, 0), RGB(0, 0, 0));
  // Green background with black text.
  EXPECT_EQ(pixel(20, 1, 0, 0), RGB(0, 155, 0));
  // The cursor after "$ ": a box in the cursor colour.
  EXPECT_EQ(pixel(2, 13, cw / 2, ch / 2), RGB(255, 130, 198));
  // Selected cells: swapped colours (the window colour's index 15 text on black).
  EXPECT_EQ(pixel(4, 6, cw / 2, 1), RGB(0, 0, 0)) << "the blank after \"line\" of a selected line";
  // The rest of a selected line is black too, of a line past the selection the window colour.
  EXPECT_EQ(pixel(60, 6, cw / 2, ch / 2), RGB(0, 0, 0));
  EXPECT_EQ(pixel(60, 8, cw / 2, ch / 2), GetSysColor(COLOR_WINDOW));
  // Some ink in the line drawing.
  int ink = 0;
  for (int x = 0; x < 6 * cw; ++x)
    for (int y = 0; y < ch; ++y) ink += pixel(0, 2, x, y) != GetSysColor(COLOR_WINDOW);
  EXPECT_GT(ink, 6 * cw / 2) << "the top line of the box";
  std::string identify = shell("identify -format '%m %w' " + png);
  EXPECT_EQ(identify.substr(0, 4), "PNG ");
}

TEST_F(TerminalTest, TypedKeysReachTheOutput) {
  Size pref = term->getPreferredSize(-1, -1);
  place(Rect(0, 0, pref.width, pref.height));
  focusByClick();
  xdo("type --delay 20 'ls -l'");
  ASSERT_TRUE(waitOutput("ls -l")) << out->text;
  out->text.clear();
  xdo("key Return Tab Escape BackSpace");
  ASSERT_TRUE(waitOutput("\r\t\x1b\b")) << out->text;
  out->text.clear();
  xdo("key ctrl+c");
  ASSERT_TRUE(waitOutput("\x03")) << out->text;
  struct Case {
    const char* key;
    const char* sent;
  } cases[] = {
      {"Up", "\x1b[A"},      {"Down", "\x1b[B"},  {"Right", "\x1b[C"},   {"Left", "\x1b[D"},
      {"Prior", "\x1b[5~"},  {"Next", "\x1b[6~"}, {"Home", "\x1b[1~"},   {"End", "\x1b[4~"},
      {"Delete", "\x1b[3~"}, {"F1", "\x1bOP"},    {"F4", "\x1bOS"},      {"F5", "\x1bOt"},
      {"F6", "\x1b[17~"},    {"F9", "\x1bOw"},    {"F10", "\x1bOx"},
  };
  for (const Case& c : cases) {
    out->text.clear();
    xdo(std::string("key ") + c.key);
    EXPECT_TRUE(waitOutput(c.sent)) << c.key << ": " << out->text;
  }
  // The host switches to application cursor keys.
  feed("\x1b[?1h");
  out->text.clear();
  xdo("key Up Left");
  EXPECT_TRUE(waitOutput("\x1bOA\x1bOD")) << out->text;
  feed("\x1b[?1l");
  out->text.clear();
  xdo("key Up");
  EXPECT_TRUE(waitOutput("\x1b[A")) << out->text;
}

TEST_F(TerminalTest, PostedCharactersAndTheDialogCodes) {
  place(Rect(0, 0, 400, 300));
  post(WM_CHAR, 'x', 1);
  post(WM_CHAR, 0x1E9, 1);  // only the low 8 bits travel
  post(WM_CHAR, 'y', 0x80000001);  // a release sends nothing
  EXPECT_EQ(out->text, "x\xE9");
  MSG tab = {term->getWindow()->getHandle(), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  MSG enter = {term->getWindow()->getHandle(), WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  MSG letter = {term->getWindow()->getHandle(), WM_KEYDOWN, 'A', 0, 0, {0, 0}};
  EXPECT_EQ(term->getWindow()->sendMessage(WM_GETDLGCODE, VK_TAB, (LPARAM)&tab) & DLGC_WANTALLKEYS,
            DLGC_WANTALLKEYS);
  EXPECT_EQ(term->getWindow()->sendMessage(WM_GETDLGCODE, VK_RETURN, (LPARAM)&enter) & DLGC_WANTALLKEYS,
            DLGC_WANTALLKEYS);
  EXPECT_EQ(term->getWindow()->sendMessage(WM_GETDLGCODE, 'A', (LPARAM)&letter) & DLGC_WANTALLKEYS, 0);
  // A device status report goes out through the same listener.
  out->text.clear();
  feed("\x1b[3;5H\x1b[6n");
  EXPECT_EQ(out->text, "\x1b[3;5R");
}

TEST_F(TerminalTest, ShiftKeysScrollTheHistoryWithoutSending) {
  Size pref = term->getPreferredSize(-1, -1);
  place(Rect(0, 0, pref.width, pref.height));
  int rows = term->getRows();
  for (int i = 0; i < 100; ++i) feed("output line " + std::to_string(i) + "\r\n");
  int history = term->getEngine()->historyCount();
  ASSERT_EQ(history, 100 - rows + 1);
  EXPECT_EQ(term->getScrollPos(), history);
  EXPECT_EQ(term->getWindow()->getVScrollPos(), history);
  focusByClick();
  out->text.clear();
  // Shift held down through the scrolling keys (a new press of Shift alone would return
  // to the bottom).
  xdo("keydown shift key Prior");
  ASSERT_TRUE(pumpUntil([&] { return term->getScrollPos() == history - rows; }, 3000)) << term->getScrollPos();
  EXPECT_TRUE(term->isHistoryMode());
  xdo("key Up Up");
  ASSERT_TRUE(pumpUntil([&] { return term->getScrollPos() == history - rows - 2; }, 3000))
      << term->getScrollPos() << " of " << history;
  xdo("key Home");
  ASSERT_TRUE(pumpUntil([&] { return term->getScrollPos() == 0; }, 3000));
  xdo("key Down");
  ASSERT_TRUE(pumpUntil([&] { return term->getScrollPos() == 1; }, 3000));
  xdo("key Next");
  ASSERT_TRUE(pumpUntil([&] { return term->getScrollPos() == 1 + rows; }, 3000));
  xdo("key End key Prior keyup shift");
  ASSERT_TRUE(pumpUntil([&] { return term->getScrollPos() == history - rows; }, 3000));
  pumpUntil([] { return false; }, 200);
  EXPECT_EQ(out->text, "") << "scrolling sends nothing";
  // New output leaves the view where it is.
  feed("more output\r\n");
  EXPECT_EQ(term->getScrollPos(), history - rows);
  EXPECT_EQ(term->getEngine()->historyCount(), history + 1);
  // A key returns to the bottom before its character is sent.
  xdo("key a");
  ASSERT_TRUE(waitOutput("a"));
  EXPECT_FALSE(term->isHistoryMode());
  EXPECT_EQ(term->getScrollPos(), term->getEngine()->historyCount());
  // Shift alone returns to the bottom as well.
  xdo("key shift+Prior");
  ASSERT_TRUE(pumpUntil([&] { return term->isHistoryMode(); }, 3000));
  xdo("key shift");
  ASSERT_TRUE(pumpUntil([&] { return !term->isHistoryMode(); }, 3000));
  EXPECT_EQ(term->getScrollPos(), term->getEngine()->historyCount());
  EXPECT_EQ(out->text, "a");
}

TEST_F(TerminalTest, ScrollBarAndWheel) {
  Size pref = term->getPreferredSize(-1, -1);
  place(Rect(0, 0, pref.width, pref.height));
  int rows = term->getRows();
  SCROLLINFO si = {sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(term->getWindow()->getHandle(), SB_VERT, &si);
  EXPECT_EQ(si.nMin, -1) << "no history: the range is disabled";
  EXPECT_EQ(si.nMax, -1);
  for (int i = 0; i < 60; ++i) feed(std::to_string(i) + "\r\n");
  int history = term->getEngine()->historyCount();
  GetScrollInfo(term->getWindow()->getHandle(), SB_VERT, &si);
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, rows + history - 1);
  EXPECT_EQ((int)si.nPage, rows);
  EXPECT_EQ(si.nPos, history);
  post(WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(term->getScrollPos(), history - 1);
  post(WM_VSCROLL, SB_PAGEUP, 0);
  EXPECT_EQ(term->getScrollPos(), history - 1 - rows);
  post(WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(term->getScrollPos(), 0);
  post(WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(term->getScrollPos(), 0) << "clamped at the top";
  post(WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(term->getScrollPos(), rows);
  post(WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(term->getScrollPos(), history);
  post(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(term->getScrollPos(), history) << "clamped at the bottom";
  // Half a notch does nothing; the second half scrolls one line up.
  post(WM_MOUSEWHEEL, MAKEWPARAM(0, 60), 0);
  EXPECT_EQ(term->getScrollPos(), history);
  post(WM_MOUSEWHEEL, MAKEWPARAM(0, 60), 0);
  EXPECT_EQ(term->getScrollPos(), history - 1);
  post(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-360), 0);
  EXPECT_EQ(term->getScrollPos(), history);
  // The content moved with the scroll: the top row shows the first history line.
  post(WM_VSCROLL, SB_TOP, 0);
  std::string screen = term->screenText().c_str();
  EXPECT_EQ(screen.substr(0, 5), "0\r\n1\r") << screen;
}

TEST_F(TerminalTest, MouseSelectionInBothDirectionsAndCopy) {
  Size pref = term->getPreferredSize(-1, -1);
  place(Rect(0, 0, pref.width, pref.height));
  feed("alpha beta gamma\r\ndelta epsilon\r\n$ ");
  pumpUntil([] { return false; }, 100);
  int cw = term->getCellWidth(), ch = term->getCellHeight();
  // Left to right with the real mouse: from "beta" to the "l" of "delta".
  xdo("mousemove " + at(screenOfCell(6, 0, cw / 2, ch / 2)) + " mousedown 1");
  pumpUntil([] { return false; }, 100);
  xdo("mousemove " + at(screenOfCell(20, 0, cw / 2, ch / 2)));
  pumpUntil([] { return false; }, 100);
  xdo("mousemove " + at(screenOfCell(2, 1, cw / 2, ch / 2)) + " mouseup 1");
  ASSERT_TRUE(pumpUntil([&] { return term->getSelectionEnd() == TerminalPos(2, 1); }, 3000));
  EXPECT_TRUE(term->getSelectionStart() == TerminalPos(6, 0));
  EXPECT_EQ(std::string(term->selectionText().c_str()), "beta gamma\r\nde");
  EXPECT_TRUE(term->getWindow()->hasFocus());
  // Right to left gives the same selection.
  xdo("mousemove " + at(screenOfCell(2, 1, cw / 2, ch / 2)) + " mousedown 1");
  pumpUntil([] { return false; }, 100);
  xdo("mousemove " + at(screenOfCell(6, 0, cw / 2, ch / 2)) + " mouseup 1");
  ASSERT_TRUE(pumpUntil([&] { return term->getSelectionStart() == TerminalPos(6, 0); }, 3000));
  EXPECT_TRUE(term->getSelectionEnd() == TerminalPos(2, 1));
  EXPECT_EQ(std::string(term->selectionText().c_str()), "beta gamma\r\nde");

  ZELK_REQUIRE_TOOLS("xclip");
  // Copy through the real context menu: right click, the first item.
  // The menu's loop runs inside the test's message pump: the keys come from outside.
  MenuKeys keys("Down Return");
  xdo("mousemove " + at(screenOfCell(10, 3)) + " click 3");
  ASSERT_TRUE(pumpUntil([&] { return clipboardText() == "beta gamma\r\nde"; }, 8000)) << clipboardText();
  EXPECT_TRUE(keys.typed());
  std::string seen;
  EXPECT_TRUE(pumpUntil([&] { return (seen = xclip::out()) == "beta gamma\nde"; }, 8000)) << seen;
  // Copy Screen: every row of the window; the last one ends at the cell under the
  // bottom-right corner, beyond its (empty) content, so a line end follows it too.
  std::string screen;
  for (int r = 0; r < term->getRows(); ++r)
    screen += r == 0 ? "alpha beta gamma\r\n" : r == 1 ? "delta epsilon\r\n" : r == 2 ? "$ \r\n" : "\r\n";
  EXPECT_EQ(std::string(term->screenText().c_str()), screen);
  term->runCommand(2);
  EXPECT_TRUE(pumpUntil([&] { return clipboardText() == screen; }, 8000)) << clipboardText();
  EXPECT_TRUE(pumpUntil([&] { return (seen = xclip::out()) == unixLines(screen); }, 8000)) << seen;
  // Copy All: every line of the history and the screen ends with CRLF.
  for (int i = 0; i < 30; ++i) feed("more " + std::to_string(i) + "\r\n");
  std::string all = "alpha beta gamma\r\ndelta epsilon\r\n$ more 0\r\n";
  for (int i = 1; i < 30; ++i) all += "more " + std::to_string(i) + "\r\n";
  for (int r = 3 + 29; r < term->getEngine()->historyCount() + term->getRows(); ++r) all += "\r\n";
  EXPECT_EQ(std::string(term->allText().c_str()), all);
  term->runCommand(3);
  EXPECT_TRUE(pumpUntil([&] { return clipboardText() == all; }, 8000)) << clipboardText();
  EXPECT_TRUE(pumpUntil([&] { return (seen = xclip::out()) == unixLines(all); }, 8000)) << seen;
}

TEST_F(TerminalTest, PasteSendsTheClipboardText) {
  ZELK_REQUIRE_TOOLS("xclip");
  place(Rect(0, 0, 400, 300));
  std::string text;
  ASSERT_TRUE(xclip::putUntilNoticed("echo pasted; ls\n", [&] {
    return (text = clipboardText()).find("echo pasted") == 0;
  })) << text;
  EXPECT_EQ(unixLines(text), "echo pasted; ls\n");
  term->runCommand(5);
  EXPECT_EQ(out->text, text) << "the CF_TEXT bytes, unchanged, as one text";
}

}  // namespace

}  // namespace terminal_test
