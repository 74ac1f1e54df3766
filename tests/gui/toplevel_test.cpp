// Top-level, popup and tooltip windows on the X display: styles, the shared default icon,
// full screen and back, the initial size, windows kept on the monitor, and the tooltip's
// size and painting.
#include "gui/monitor.h"
#include "gui/toplevel.h"
#include "layout_test_util.h"
#include "canvas.h"
#include <gtest/gtest.h>

namespace toplevel_test {

using namespace layouttest;

namespace {

// Creates top-level, popup and tooltip windows and compares their styles, rectangles and painted
// pixels with values worked out from Windows metrics or written as style bits. Expected positions
// are derived from the work area or monitor rectangle, so they hold at other display sizes. Tests
// destroy their own windows, since TearDown pumps pending messages and then expects none to be
// left before the base fixture closes down. Messages are mostly sent straight to a window, and
// pumping follows where the display has to catch up.
class TopLevelTest : public Fixture {
protected:
  void TearDown() override {
    pumpMessages();
    expectNoWindowsLeft();
    Fixture::TearDown();
  }
};

// Answers the part of the monitor that panels and task bars leave free. The nearest monitor is
// taken even for a point outside all of them, and cbSize must be set or GetMonitorInfoW refuses
// the structure.
Rect workArea(Point p) {
  MONITORINFO info;
  info.cbSize = sizeof info;
  POINT pt = {p.x, p.y};
  GetMonitorInfoW(MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &info);
  return Rect(info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom);
}

// Answers the whole monitor, including what workArea leaves out; a full-screen window has to cover
// this one.
Rect monitorArea(Point p) {
  MONITORINFO info;
  info.cbSize = sizeof info;
  POINT pt = {p.x, p.y};
  GetMonitorInfoW(MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &info);
  return Rect(info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom);
}

// An icon of our own (the holder destroys it).
Icon* makeIcon(COLORREF colour) {
  HDC screen = GetDC(nullptr);
  // Made compatible with the screen and not with the memory context, which starts with a
  // monochrome bitmap and would give a bitmap without colour.
  HBITMAP colourBits = CreateCompatibleBitmap(screen, 16, 16);
  HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, colourBits);
  HBRUSH b = CreateSolidBrush(colour);
  RECT r = {0, 0, 16, 16};
  FillRect(dc, &r, b);
  // The bitmap has to leave the device context before the icon is built from it and before it is
  // deleted.
  SelectObject(dc, old);
  DeleteObject(b);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  ICONINFO info = {TRUE, 0, 0, mask, colourBits};
  HICON h = CreateIconIndirect(&info);
  // CreateIconIndirect copies both bitmaps, so these originals are still ours to delete.
  DeleteObject(colourBits);
  DeleteObject(mask);
  return new Icon(h, false);
}

HICON iconOf(IWindow* w, WPARAM which) { return (HICON)w->sendMessage(WM_GETICON, which, 0); }

}  // namespace

TEST_F(TopLevelTest, StylesByKind) {
  Ptr<TopWindow> owner = newTopWindow(nullptr, string("owner"), nullptr, 0, 0, true, nullptr);
  // The bits add up from popup 0x80000000, clip children 0x02000000, caption 0x00C00000, system
  // menu 0x00080000, sizing border 0x00040000, minimize box 0x00020000 and maximize box
  // 0x00010000. A resizable dialog lacks just the minimize box, so cf becomes cd; a fixed window
  // lacks the last three, which leaves c8.
  struct Case {
    const char* name;
    bool withParent, resizable;
    uint32_t style;
  } cases[] = {
      {"resizable frame", false, true, 0x82cf0000},
      {"dialog", true, true, 0x82cd0000},
      {"fixed", false, false, 0x82c80000},
      {"fixed dialog", true, false, 0x82c80000},
  };
  for (const Case& c : cases) {
    Ptr<TopWindow> t = newTopWindow(c.withParent ? owner->getWindow() : nullptr, string(c.name), nullptr, 0, 0,
                                    c.resizable, nullptr);
    IWindow* w = t->getWindow();
    ASSERT_TRUE(w) << c.name;
    EXPECT_STREQ(w->getClassName().c_str(), "zelk_top");
    // Visibility and sibling clipping are masked out, since the system may set the latter by
    // itself and visibility has its own check below.
    EXPECT_EQ(w->getStyle() & ~(uint32_t)(WS_VISIBLE | WS_CLIPSIBLINGS), c.style) << c.name;
    // 0x10101 is the control-parent, window-edge and dialog-frame bits together; other extended
    // bits may be set as well.
    EXPECT_EQ(w->getExStyle() & 0x10101u, 0x10101u) << c.name;
    EXPECT_STREQ(w->getText().c_str(), c.name);
    EXPECT_FALSE(w->isVisible()) << "the window manager shows it";
    EXPECT_TRUE(w->isTopLevel());
    EXPECT_EQ(w->getParent(), c.withParent ? owner->getWindow() : nullptr);
    if (c.withParent) { EXPECT_EQ(GetWindow(w->getHandle(), GW_OWNER), owner->getWindow()->getHandle()); }
    // minimize box only without a parent; sizing border and maximize box only resizable
    EXPECT_EQ((w->getStyle() & WS_MINIMIZEBOX) != 0, c.resizable && !c.withParent) << c.name;
    EXPECT_EQ((w->getStyle() & WS_THICKFRAME) != 0, c.resizable) << c.name;
    w->destroy();
  }
  owner->getWindow()->destroy();
}

TEST_F(TopLevelTest, FirstIconBecomesTheDefault) {
  Ptr<Icon> first = makeIcon(RGB(255, 0, 0));
  Ptr<Icon> second = makeIcon(RGB(0, 0, 255));
  // The default icon is shared by the whole process, so an earlier test may already have set it.
  // Then the first icon made here does not replace it, and the expected default is the older one.
  Icon* before = getDefaultTopIcon();
  Ptr<TopWindow> a = newTopWindow(nullptr, string("a"), first, 0, 0, true, nullptr);
  Icon* expectedDefault = before ? before : first.get();
  EXPECT_EQ(getDefaultTopIcon(), expectedDefault);
  EXPECT_EQ(iconOf(a->getWindow(), ICON_SMALL), first->getHandle());
  EXPECT_EQ(iconOf(a->getWindow(), ICON_BIG), first->getHandle());
  Ptr<TopWindow> b = newTopWindow(nullptr, string("b"), second, 0, 0, true, nullptr);
  EXPECT_EQ(getDefaultTopIcon(), expectedDefault) << "only the first icon becomes the default";
  EXPECT_EQ(iconOf(b->getWindow(), ICON_BIG), second->getHandle());
  Ptr<TopWindow> c = newTopWindow(nullptr, string("c"), nullptr, 0, 0, true, nullptr);
  // A window made without an icon of its own answers the shared default.
  EXPECT_EQ(iconOf(c->getWindow(), ICON_BIG), expectedDefault->getHandle());
  for (auto* t : {a.get(), b.get(), c.get()}) t->getWindow()->destroy();
}

TEST_F(TopLevelTest, InitialSizeAndBorderAnswer) {
  Size initial(320, 200);
  Ptr<TopWindow> sized = newTopWindow(nullptr, string("sized"), nullptr, 0, 0, true, &initial);
  Ptr<TopWindow> plain = newTopWindow(nullptr, string("plain"), nullptr, 0, 0, true, nullptr);
  Ptr<Block> content = fixedBlock(plain, Size(100, 50));
  plain->setCenter(content);
  // The initial size is answered as given, 320 by 200, with no frame added to it.
  EXPECT_EQ(sized->getPreferredSize(-1, -1), initial);
  Size none;
  // The frame is measured and not written as numbers, because caption height and border width
  // depend on the system settings. The content of 100 by 50 plus this frame is the expected answer
  // below.
  Size frame = plain->getWindow()->getFrameSize(&none);
  EXPECT_GT(frame.width, 0);
  EXPECT_GT(frame.height, 0) << "caption and borders";
  // without an initial size -1 x -1 is the border pane's answer: the content plus the frame
  EXPECT_EQ(plain->getPreferredSize(-1, -1), Size(100 + frame.width, 50 + frame.height));
  // with one, any other offer still goes to the border pane
  EXPECT_EQ(sized->getPreferredSize(0, 0), frame);
  sized->getWindow()->destroy();
  plain->getWindow()->destroy();
}

TEST_F(TopLevelTest, F11TogglesFullScreenAndBack) {
  Ptr<TopWindow> t = newTopWindow(nullptr, string("full"), nullptr, 0, 0, true, nullptr);
  IWindow* w = t->getWindow();
  Rect r(200, 150, 600, 450);
  w->setRect(nullptr, &r, 0);
  w->show(true);
  pumpMessages(20);
  // Read after the window is shown, so the visible bit is already in it and the style can be
  // compared exactly after the return from full screen.
  uint32_t style = w->getStyle();
  Rect before = w->getRect();
  EXPECT_EQ(before, r);
  w->sendMessage(WM_KEYDOWN, VK_F11, 0);
  pumpMessages(20);
  EXPECT_TRUE(t->isFullScreen());
  EXPECT_EQ(w->getStyle() & (WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);
  // the client area covers the whole monitor
  Rect monitor = monitorArea(r.topLeft());
  // Moves the client corner to screen coordinates; with the client size it gives the area that the
  // content really covers, whatever border the window has.
  Point origin = w->clientToScreen(Point(0, 0));
  EXPECT_EQ(Rect(origin, w->getClientRect().size()), monitor);
  w->sendMessage(WM_KEYDOWN, VK_F11, 0);
  pumpMessages(20);
  EXPECT_FALSE(t->isFullScreen());
  EXPECT_EQ(w->getStyle(), style);
  // Both style and rectangle must come back, so the window has to remember them before it goes to
  // full screen.
  EXPECT_EQ(w->getRect(), before);

  Ptr<TopWindow> fixed = newTopWindow(nullptr, string("fixed"), nullptr, 0, 0, false, nullptr);
  uint32_t fixedStyle = fixed->getWindow()->getStyle();
  fixed->getWindow()->sendMessage(WM_KEYDOWN, VK_F11, 0);
  EXPECT_FALSE(fixed->isFullScreen());
  EXPECT_EQ(fixed->getWindow()->getStyle(), fixedStyle) << "F11 does nothing to a fixed-size window";
  fixed->getWindow()->destroy();
  w->destroy();
}

TEST_F(TopLevelTest, CloseDestroysAndTheHandlerGetsTheRest) {
  Ptr<TopWindow> t = newTopWindow(nullptr, string("handled"), nullptr, 0, 0, true, nullptr);
  int seen = 0;
  // Returning false leaves a message to the window's own handling, as WM_CLOSE below needs;
  // returning true makes *r the answer. The lambda refers to the local seen, so the window must be
  // gone before the test function ends.
  t->setMessageHandler(TopWindow::Handler([&seen](uint32_t m, WPARAM, LPARAM, LRESULT* r) {
    // Numbers from WM_APP up are left to applications, so the system does not send this one by
    // itself.
    if (m != WM_APP + 7) return false;
    ++seen;
    *r = 42;
    return true;
  }));
  EXPECT_EQ(t->getWindow()->sendMessage(WM_APP + 7, 0, 0), 42);
  EXPECT_EQ(seen, 1);
  t->getWindow()->sendMessage(WM_CLOSE, 0, 0);
  // The window object is still reachable through t after the close; its handle being null is the
  // sign that the real window is gone.
  EXPECT_EQ(t->getWindow()->getHandle(), nullptr) << "WM_CLOSE destroys the window";
}

TEST_F(TopLevelTest, FrameAndPopupStayOnTheMonitor) {
  // A frame that sticks out at the bottom right is moved back by fitToPreferredSize.
  Ptr<TopWindow> frame = newTopWindow(nullptr, string("frame"), nullptr, 0, 0, true, nullptr);
  Ptr<Block> content = newBlock(frame, Size(200, 150), Size(UNBOUNDED_SIZE, UNBOUNDED_SIZE));
  frame->setCenter(content);
  Rect area = workArea(Point(1100, 900));
  // A rectangle of 400 by 300 that reaches 300 pixels past the right edge and 220 past the bottom.
  Rect off(area.right - 100, area.bottom - 80, area.right + 300, area.bottom + 220);
  frame->getWindow()->setRect(nullptr, &off, 0);
  frame->getWindow()->show(true);
  frame->getWindow()->fitToPreferredSize();
  pumpMessages(20);
  Rect fitted = frame->getWindow()->getRect();
  // Moved left by 300 and up by 220 until it touches both edges. It keeps 400 by 300, as the
  // content asks for at least 200 by 150 and has no upper limit.
  EXPECT_EQ(fitted, Rect(area.right - 400, area.bottom - 300, area.right, area.bottom)) << text(fitted);

  // A popup placed half off the screen, clamped with a margin of 5.
  Ptr<PopupWindow> popup = newPopupWindow(frame->getWindow(), true);
  IWindow* p = popup->getWindow();
  ASSERT_TRUE(p);
  // 0x84800000 is popup, sibling clipping and a thin border. The bare popup further down passes
  // false and lacks the border bit 0x00800000.
  EXPECT_EQ(p->getStyle() & ~(uint32_t)WS_VISIBLE, 0x84800000u);
  EXPECT_EQ(p->getExStyle() & WS_EX_TOOLWINDOW, (uint32_t)WS_EX_TOOLWINDOW);
  EXPECT_TRUE(p->isTopLevel());
  EXPECT_EQ(popup->getBackgroundColor(), GetSysColor(COLOR_INFOBK));
  Ptr<Block> inner = newBlock(popup, Size(10, 10), Size(UNBOUNDED_SIZE, UNBOUNDED_SIZE), GetSysColor(COLOR_INFOBK));
  popup->setCenter(inner);
  Rect wanted(area.right - 100, area.bottom - 70, area.right + 100, area.bottom + 80);
  clampToMonitor(wanted, 5);
  // The size stays 200 by 150. The right edge goes to 5 pixels inside the area, which puts the
  // left edge at 205 from it, and in the same way the top at 155 from the bottom.
  EXPECT_EQ(wanted, Rect(area.right - 205, area.bottom - 155, area.right - 5, area.bottom - 5)) << text(wanted);
  SetWindowPos(p->getHandle(), nullptr, wanted.left, wanted.top, wanted.width(), wanted.height(),
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  pumpMessages(20);
  EXPECT_EQ(p->getRect(), wanted);
  EXPECT_TRUE(p->isVisible());
  // the border pane inside fills the popup's client area
  EXPECT_EQ(inner->getWindow()->getRect(), p->getClientRect());
  Ptr<PopupWindow> bare = newPopupWindow(nullptr, false);
  EXPECT_EQ(bare->getWindow()->getStyle() & ~(uint32_t)WS_VISIBLE, 0x84000000u);
  bare->getWindow()->destroy();
  // The popup is owned by this window, and Windows destroys owned windows along with their owner,
  // so it needs no destroy of its own.
  frame->getWindow()->destroy();
}

TEST_F(TopLevelTest, ToolTipSizeAndPaint) {
  string words("Device router-7: up since 3 days");
  Ptr<ToolTip> tip = newToolTip(nullptr, words);
  IWindow* w = tip->getWindow();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->getStyle() & ~(uint32_t)WS_VISIBLE, 0x84800000u);
  EXPECT_EQ(w->getExStyle() & WS_EX_TOOLWINDOW, (uint32_t)WS_EX_TOOLWINDOW);
  EXPECT_FALSE(w->isVisible()) << "the tooltip hook shows it";
  EXPECT_TRUE(w->isTopLevel());

  // The size: the text's extent in the default GUI font, 6 more each way, plus the border.
  HDC screen = GetDC(nullptr);
  // The extent depends on the font selected into the context, so the tooltip's font goes in first,
  // and the old one is put back before the context is released.
  HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
  SIZE extent;
  // 32 is the number of characters in the text and must follow it if the words change.
  GetTextExtentPoint32W(screen, L"Device router-7: up since 3 days", 32, &extent);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  Size none;
  Size border = w->getFrameSize(&none);
  EXPECT_EQ(border, Size(2, 2));
  // With an extent of 180 by 13, for example, the answer is 188 by 21: 6 for the padding and 2 for
  // the border of one pixel on each side.
  EXPECT_EQ(tip->getPreferredSize(-1, -1), Size(extent.cx + 6 + 2, extent.cy + 6 + 2));

  // A long text wraps at 600 pixels.
  std::string many;
  for (int i = 0; i < 60; ++i) many += "word ";
  tip->setText(string(many.c_str()));
  Size wrapped = tip->getPreferredSize(-1, -1);
  // The limit of 600 applies to the text; the 8 is padding and border again. The height must hold
  // at least two lines.
  EXPECT_LE(wrapped.width, 600 + 8);
  EXPECT_GE(wrapped.height, 2 * extent.cy + 8);
  // setText resizes the window to the text and shows it without activating it.
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->getRect().size(), wrapped);
  EXPECT_NE(GetActiveWindow(), w->getHandle());

  tip->setText(words);
  Rect at(Point(100, 100), tip->getPreferredSize(-1, -1));
  // Topmost keeps other windows from covering the tooltip in the screenshot, and it is shown
  // without taking the activation.
  SetWindowPos(w->getHandle(), HWND_TOPMOST, at.left, at.top, at.width(), at.height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
  pumpMessages(50);
  Screenshot shot;
  ASSERT_TRUE(screenshot("toplevel_tooltip", shot));
  COLORREF back = GetSysColor(COLOR_INFOBK), ink = GetSysColor(COLOR_INFOTEXT);
  EXPECT_TRUE(closeColour(shot.at(at.left + 2, at.top + 2), back)) << "inside the border, outside the text";
  // Counts pixels near the text colour, each match adding 1. The inset of 4 keeps the border out
  // of the count, and the tolerance of 60 lets in the softened edges of letters.
  int inked = 0;
  for (int y = at.top + 4; y < at.bottom - 4; ++y)
    for (int x = at.left + 4; x < at.right - 4; ++x) inked += closeColour(shot.at(x, y), ink, 60);
  EXPECT_GT(inked, 30) << "the text is drawn";

  // WM_PRINTCLIENT paints into the given device context.
  {
    DibCanvas canvas(at.width(), at.height());
    // Starts from zeroed pixels, so a background colour found later must come from the printing.
    memset(canvas.bits, 0, (size_t)at.width() * at.height() * 4);
    w->sendMessage(WM_PRINTCLIENT, (WPARAM)canvas.mem, PRF_CLIENT);
    // GDI may hold drawing calls back in a batch; they have to be carried out before the bits are
    // read directly from memory.
    GdiFlush();
    uint32_t px = canvas.at(1, 1);
    // The canvas keeps red in the high byte and a COLORREF keeps it in the low one, so the
    // channels are swapped: COLORREF 0x00E1FFFF is the pixel 0xFFFFE1. The unused top byte is
    // masked out.
    EXPECT_EQ(px & 0xFFFFFF, (uint32_t)((GetRValue(back) << 16) | (GetGValue(back) << 8) | GetBValue(back)));
  }

  // makeToolTip answers the window, which holds its tooltip until it is destroyed.
  IWindow* made = makeToolTip(string("made"));
  ASSERT_TRUE(made);
  // Keeps the window object alive across destroy.
  Ptr<IWindow> keep(made);
  EXPECT_FALSE(made->isVisible());
  made->destroy();
  w->destroy();
}

// A tooltip whose text changes once it is shown is sized to the new text from where it
// stands, and one that grows is kept inside the work area less the tooltip margin, as it was
// when it showed: near the bottom it moves up, near the right edge it moves left, and where
// it has room it stays.
TEST_F(TopLevelTest, AToolTipThatGrowsStaysInsideTheWorkArea) {
  const Rect area = workArea(Point(0, 0));
  std::string lines, words;
  for (int i = 0; i < 12; ++i) lines += "line " + std::to_string(i) + "\n";
  for (int i = 0; i < 60; ++i) words += "word ";
  // The first case leaves 40 pixels below the tooltip, too few for twelve lines, and the second
  // 150 to its right, too few for a text that wraps at 600. In the third there is room, and the
  // corner must not move.
  struct Case {
    const char* where;
    Point at;
    std::string grown;
    bool stays;
  } cases[] = {
      {"near the bottom", Point(area.left + 100, area.bottom - 40), lines, false},
      {"near the right edge", Point(area.right - 150, area.top + 100), words, false},
      {"with room", Point(area.left + 100, area.top + 100), lines, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Ptr<ToolTip> tip = newToolTip(nullptr, string("short"));
    IWindow* w = tip->getWindow();
    ASSERT_TRUE(w);
    placeToolTip(w, c.at);
    // If the short text were already moved, the later check on whether the corner stayed would
    // prove nothing, so the test stops here.
    ASSERT_EQ(w->getRect().topLeft(), c.at) << "the first text fits where it was put";
    EXPECT_TRUE(w->isVisible());
    tip->setText(string(c.grown.c_str()));
    Rect r = w->getRect();
    EXPECT_EQ(r.size(), tip->getPreferredSize(-1, -1)) << "sized to the new text";
    EXPECT_GE(r.left, area.left + TOOLTIP_MARGIN) << text(r);
    EXPECT_GE(r.top, area.top + TOOLTIP_MARGIN) << text(r);
    EXPECT_LE(r.right, area.right - TOOLTIP_MARGIN) << text(r);
    EXPECT_LE(r.bottom, area.bottom - TOOLTIP_MARGIN) << text(r);
    // Checked both ways: a tooltip that lacks room has to move, and one that has room must not be
    // shifted needlessly.
    EXPECT_EQ(r.topLeft() == c.at, c.stays) << text(r);
    w->destroy();
  }
}

}  // namespace toplevel_test
