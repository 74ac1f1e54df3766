/*
 * Ties native window handles to counted Window objects that share their messages with an owner
 * widget. createWindow makes the object first and the native window second; GWLP_USERDATA points
 * back to the object, and liveWindows tells such a pointer from a foreign one. windowProc offers a
 * message to the owner, then to processMsg, and last to the procedure kept in defProc. On
 * WM_DESTROY the listeners, owner, handle and parent are let go in that order, so a Window can
 * outlive its handle. Deferred moves, window classes registered on first use, sizing and focus
 * build on this.
 */
#include "gui/window.h"
#include "base/diag.h"
#include "base/map.h"
#include "base/ostream.h"
#include "base/stringstream.h"
#include "base/widestring.h"
#include "gui/mainwindow.h"
#include "gui/monitor.h"
#include "gui/scroll_bar_interior.h"
#include "gui/window_event_registry.h"
#include "gui/windowevents.h"
#include <algorithm>
#include <cstdio>

namespace {

// Null until setModuleInstance is called; getModuleInstance then falls back to the executable. Set
// it before the first window is made, because a class registered under one instance is not found
// under another.
HINSTANCE moduleInstance = nullptr;

// A class that is not registered: Windows reports 1407, Wine 1411.
bool isMissingClass(DWORD error) { return error == ERROR_CANNOT_FIND_WND_CLASS || error == ERROR_CLASS_DOES_NOT_EXIST; }

class Window;

// Every Window from construction to destruction, by address. No references held.
map<const void*, uint8_t> liveWindows;

// Compares the address only and never reads through it, so it can be asked about a pointer to a
// deleted object or to something that was never a Window.
bool isLive(const void* w) { return liveWindows.contains(w); }
void addLive(Window* w) { liveWindows.insert((const void*)w, (uint8_t)1); }
void removeLive(Window* w) { liveWindows.erase((const void*)w); }

// "backtrace:[a, b, ...]": up to n return addresses in hexadecimal, the first one in the
// caller (the capture's own frame and this function's are dropped).
__attribute__((noinline)) string backtraceText(uint32_t n) {
  // Two frames more than asked for, as the loop below starts at index 2. Five captured frames give
  // three addresses; two or fewer give an empty list. The noinline above keeps this function a
  // frame of its own, which that count relies on.
  vector<uintptr_t> frames = captureBacktrace(n + 2);
  ostringstream text;
  text << "backtrace:[" << hex;
  for (uint32_t i = 2; i < frames.size(); ++i) text << (i > 2 ? ", " : "") << (unsigned long long)frames[i];
  text << "]";
  return text.str();
}

// Answers 0 when no sink is installed, which callers cannot tell from a listener's 0.
int32_t fireEvent(IWindow* w, uint32_t message, int32_t code, uint64_t wordParam, uint64_t pointerParam) {
  IWindowEventSink* sink = getWindowEventSink();
  if (!sink) return 0;
  Ptr<IWindow> source(w);  // the event's source stays alive while listeners run
  return sink->fire(w, message, code, wordParam, pointerParam);
}

class Window : public IWindow {
public:
  Window(IWidget* owner, IWindow* parent) : owner(owner), handle(nullptr), defProc(DefWindowProcW), parent(parent) {
    addLive(this);
  }
  ~Window() override {
    // Unlisted first, so that from here on a GWLP_USERDATA still holding this address no longer
    // resolves to a Window. The handle must be gone by now, through onDestroy or an explicit
    // detach.
    removeLive(this);
    ZELK_ASSERT(handle == 0);
  }

  // Binds the native handle: GWLP_USERDATA holds this Window.
  void attach(HWND h) {
    // Binding the same handle again changes nothing. createWindow relies on this: windowProc may
    // already have attached the window during WM_NCCREATE.
    if (h == handle) return;
    if (handle) detach();
    handle = h;
    if (h) SetWindowLongPtrW(h, GWLP_USERDATA, (LONG_PTR)this);
  }
  // Forgets the handle; GWLP_USERDATA is cleared only while our procedure still runs.
  void detach() {
    if (handle && (WNDPROC)GetWindowLongPtrW(handle, GWLP_WNDPROC) == windowProc)
      SetWindowLongPtrW(handle, GWLP_USERDATA, 0);
    handle = nullptr;
  }
  // Counts the owner and puts windowProc in front of the window's own procedure.
  void bind() {
    // This reference is given back in onDestroy, not in the destructor.
    if (owner) owner->addRef();
    if (!handle) return;
    WNDPROC current = (WNDPROC)GetWindowLongPtrW(handle, GWLP_WNDPROC);
    // For a class registered by registerWindowClass the current procedure is windowProc itself;
    // defProc then stays DefWindowProcW. Storing windowProc there would make processDefaultMsg
    // call itself without end.
    if (current != windowProc) defProc = current;
    SetWindowLongPtrW(handle, GWLP_WNDPROC, (LONG_PTR)windowProc);
  }
  IWidget* getOwner() { return owner; }
  // Lets go of a reference without deleting (the creating call's own hold).
  void dropHold() { --count; }

  void* queryInterface(int id) override {
    // Converted to IWindow before it becomes a void pointer, because the caller casts it straight
    // back to IWindow. Every other interface is the owner's to answer.
    if (id == IID_WINDOW) return static_cast<IWindow*>(this);
    return owner ? owner->queryInterface(id) : nullptr;
  }
  void destroy() override {
    // A program that quits leaves its windows to the end of the process.
    if (handle && !isQuitting()) DestroyWindow(handle);
  }
  HWND getHandle() override { return handle; }
  LRESULT sendMessage(UINT m, WPARAM w, LPARAM l) override { return handle ? SendMessageW(handle, m, w, l) : 0; }
  bool postMessage(UINT m, WPARAM w, LPARAM l) override { return handle && PostMessageW(handle, m, w, l); }
  bool processMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  bool processDefaultMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  string getClassName() override {
    if (!handle) return string();
    // Room for 63 characters and the terminator; a longer class name comes back cut.
    WCHAR name[64];
    int n = GetClassNameW(handle, name, 64);
    return n > 0 ? utf16ToUtf8(name, n) : string();
  }
  IWindow* getParent() override { return parent.get(); }
  // Null means no child or a first child that is not one of our Windows, so it does not prove that
  // there are no children. collectTabStops walks the native handles for that reason.
  IWindow* getFirstChild() override { return handle ? windowFromHandle(GetWindow(handle, GW_CHILD)) : nullptr; }
  IWindow* getNextSibling() override { return handle ? windowFromHandle(GetWindow(handle, GW_HWNDNEXT)) : nullptr; }
  void collectTabStops(vector<Ptr<IWindow>>& list) override;
  Dependee* getDestroyEvent() override { return event(WM_DESTROY); }
  Dependee* getSetFocusEvent() override { return event(WM_SETFOCUS); }
  Dependee* getKillFocusEvent() override { return event(WM_KILLFOCUS); }
  void onChildAdded(IWindow* child) override {
    if (owner) owner->onChildAdded(child);
  }
  void onChildRemoved(IWindow* child) override {
    if (owner) owner->onChildRemoved(child);
  }
  bool isTopLevel() override { return owner && owner->isTopLevel(); }
  IWindow* getToolTip(Point* p) override { return owner ? owner->getToolTip(p) : nullptr; }
  bool getDragImage(DragImage* image, const Point* p) override { return owner && owner->getDragImage(image, p); }
  void layout() override {
    if (owner) owner->layout();
  }
  Size getPreferredSize(int32_t w, int32_t h) override { return owner ? owner->getPreferredSize(w, h) : Size(); }
  void fitToPreferredSize() override;
  uint32_t getStyle() override { return handle ? (uint32_t)GetWindowLongW(handle, GWL_STYLE) : 0; }
  void setStyle(uint32_t style) override {
    if (handle) SetWindowLongW(handle, GWL_STYLE, (LONG)style);
  }
  uint32_t getExStyle() override { return handle ? (uint32_t)GetWindowLongW(handle, GWL_EXSTYLE) : 0; }
  void invalidateRect(const Rect* r, bool erase) override {
    if (!handle) return;
    RECT rc;
    if (r) rc = {r->left, r->top, r->right, r->bottom};
    InvalidateRect(handle, r ? &rc : nullptr, erase);
  }
  void invalidate(bool erase) override {
    if (handle) InvalidateRect(handle, nullptr, erase);
  }
  void update() override {
    if (handle) UpdateWindow(handle);
  }
  bool isEnabled() override { return handle && IsWindowEnabled(handle); }
  void enable(bool on) override {
    if (handle) EnableWindow(handle, on);
  }
  Rect getRect() override;
  Rect getClientRect() override {
    RECT rc;
    if (!handle || !GetClientRect(handle, &rc)) return Rect();
    return Rect(rc.left, rc.top, rc.right, rc.bottom);
  }
  bool setRect(WindowPosBatch* batch, Rect* rect, uint32_t flags) override;
  // A null after, or one without a handle, passes HWND_TOP and so brings the window to the front
  // of its siblings.
  void setZOrder(IWindow* after) override {
    if (handle)
      SetWindowPos(handle, after ? after->getHandle() : nullptr, 0, 0, 0, 0,
                   SWP_NOSENDCHANGING | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE);
  }
  Size getFrameSize(const Size* clientSize) override;
  Size getClientSizeFor(const Size* windowSize) override {
    Size empty;
    // The frame around an empty client area is the pure border. A window 10 wide with a border of
    // 16 gives 0, not -6.
    Size frame = getFrameSize(&empty);
    return Size(std::max(0, windowSize->width - frame.width), std::max(0, windowSize->height - frame.height));
  }
  bool isChild(IWindow* other) override { return handle && other && IsChild(handle, other->getHandle()); }
  void show(bool on) override {
    if (handle) ShowWindow(handle, on ? SW_SHOW : SW_HIDE);
  }
  bool isVisible() override { return handle && IsWindowVisible(handle); }
  bool hasVisibleStyle() override { return (getStyle() & WS_VISIBLE) != 0; }
  void setIcon(Icon* icon) override {
    if (!handle) return;
    HICON h = icon ? icon->getHandle() : nullptr;
    // Each size is sent only when it differs from the icon in use, which spares a repaint of the
    // caption.
    if ((HICON)SendMessageW(handle, WM_GETICON, ICON_SMALL, 0) != h) SendMessageW(handle, WM_SETICON, ICON_SMALL, (LPARAM)h);
    if ((HICON)SendMessageW(handle, WM_GETICON, ICON_BIG, 0) != h) SendMessageW(handle, WM_SETICON, ICON_BIG, (LPARAM)h);
  }
  Font* getFont() override {
    if (!handle) return nullptr;
    HFONT f = (HFONT)SendMessageW(handle, WM_GETFONT, 0, 0);
    // A new Font object at each call. Null also means that the control draws with the system font,
    // for which WM_GETFONT answers null.
    return f ? new Font(f, false) : nullptr;
  }
  void setFont(Font* font) override {
    // The FALSE asks for no redraw: the caller invalidates the window when the new font should
    // show.
    if (handle) SendMessageW(handle, WM_SETFONT, (WPARAM)(font ? font->getHandle() : nullptr), FALSE);
  }
  void setCursor(Icon* cursor) override { SetCursor(cursor ? cursor->getHandle() : nullptr); }
  // The system keeps a display counter, not a switch, so each hide needs one matching show.
  void showCursor(bool on) override { ShowCursor(on); }
  void setCapture() override {
    if (handle) SetCapture(handle);
  }
  void releaseCapture() override {
    if (handle) ReleaseCapture();
  }
  bool hasCapture() override { return handle && GetCapture() == handle; }
  void lockUpdate() override {
    // Only one window at a time can be locked in the whole system, so keep the span up to
    // unlockUpdate short.
    if (handle) LockWindowUpdate(handle);
  }
  void unlockUpdate() override {
    if (handle) LockWindowUpdate(nullptr);
  }
  string getText() override;
  string getTrimmedText() override;
  void setText(const string& text) override {
    if (!handle) return;
    WideString w(text);
    SetWindowTextW(handle, w.c_str());
  }
  Point clientToScreen(Point p) override {
    POINT pt = {p.x, p.y};
    if (handle) ClientToScreen(handle, &pt);
    return Point(pt.x, pt.y);
  }
  Point screenToClient(Point p) override {
    POINT pt = {p.x, p.y};
    if (handle) ScreenToClient(handle, &pt);
    return Point(pt.x, pt.y);
  }
  bool setFocus() override { return handle && SetFocus(handle) != nullptr; }
  bool hasFocus() override { return handle && GetFocus() == handle; }
  void setTabStop(bool on) override {
    uint32_t s = getStyle();
    setStyle(on ? (s | WS_TABSTOP) : (s & ~(uint32_t)WS_TABSTOP));
  }
  int getVScrollPos() override { return handle ? GetScrollPos(handle, SB_VERT) : 0; }
  int getVTrackPos() override { return trackPos(SB_VERT); }
  void setVScrollPos(int pos) override { setScrollPos(SB_VERT, pos); }
  void setVTrackPos(int pos) override { setTrackPos(SB_VERT, pos); }
  void setVScrollRange(int min, int max, bool hide) override { setRange(SB_VERT, min, max, hide); }
  void setVScrollPage(uint32_t page) override { setPage(SB_VERT, page); }
  int getHScrollPos() override { return handle ? GetScrollPos(handle, SB_HORZ) : 0; }
  int getHTrackPos() override { return trackPos(SB_HORZ); }
  void setHScrollPos(int pos) override { setScrollPos(SB_HORZ, pos); }
  void setHTrackPos(int pos) override { setTrackPos(SB_HORZ, pos); }
  void setHScrollRange(int min, int max, bool hide) override { setRange(SB_HORZ, min, max, hide); }
  void setHScrollPage(uint32_t page) override { setPage(SB_HORZ, page); }
  int scrollVertically(int dy, const Rect* r, uint32_t flags) override {
    if (!handle) return 0;
    RECT rc;
    if (r) rc = {r->left, r->top, r->right, r->bottom};
    return ScrollWindowEx(handle, 0, dy, r ? &rc : nullptr, nullptr, nullptr, nullptr, flags);
  }

  // The destruction sequence of WM_DESTROY.
  void onDestroy(WPARAM wParam, LPARAM lParam, LRESULT* result);

private:
  // The event source of one of this window's messages: from the installed sink, else from
  // the registry, which installs itself as the sink for the window's later fires.
  Dependee* event(uint32_t message) {
    IWindowEventSink* sink = getWindowEventSink();
    if (!sink) sink = getWindowEventRegistry();
    return sink->getEvent(this, message, 0);
  }
  int trackPos(int bar) {
    if (!handle) return 0;
    SCROLLINFO si;
    si.cbSize = sizeof si;
    // Asked of the bar rather than taken from the scroll message, which carries only 16 bits:
    // beyond 65535 the message's position would wrap.
    si.fMask = SIF_TRACKPOS;
    if (!GetScrollInfo(handle, bar, &si)) return 0;
    return si.nTrackPos;
  }
  void setTrackPos(int bar, int pos) {
    if (!handle) return;
    SCROLLINFO si;
    si.cbSize = sizeof si;
    si.fMask = SIF_TRACKPOS;
    si.nTrackPos = pos;
    SetScrollInfo(handle, bar, &si, TRUE);
  }
  // Moves the bar's thumb, redrawing the bar only when that changes its picture, and then
  // only its inside where the arrows stay as they were. A redraw of the whole bar costs more
  // than most paints of the window itself; over a long range (a line in a table of a million
  // rows) a step leaves the thumb on the same pixels, and over a short one (a page in ten
  // thousand rows) it moves the thumb alone.
  void setScrollPos(int bar, int pos) {
    if (!handle) return;
    const LONG object = bar == SB_VERT ? OBJID_VSCROLL : OBJID_HSCROLL;
    SCROLLBARINFO before = {}, after = {};
    before.cbSize = after.cbSize = sizeof(SCROLLBARINFO);
    // Kept for the fallback at the end, which puts the old position back silently so that the
    // redrawing call sees a real change from old to new.
    const int old = GetScrollPos(handle, bar);
    const bool known = GetScrollBarInfo(handle, object, &before);
    // Without a redraw, so that the second GetScrollBarInfo describes the new state while the
    // screen still shows the old one; comparing the two tells how much has to be painted.
    SetScrollPos(handle, bar, pos, FALSE);
    if (known && GetScrollBarInfo(handle, object, &after)) {
      if (sameBarPicture(before, after)) return;
      if (sameArrows(before, after) && drawScrollBarInterior(handle, bar, after)) return;
    }
    // The bar's own redraw, from the old place to the new.
    SetScrollPos(handle, bar, old, FALSE);
    SetScrollPos(handle, bar, pos, TRUE);
  }
  // Whether the bar stayed in place with its arrow buttons as they were.
  static bool sameArrows(const SCROLLBARINFO& a, const SCROLLBARINFO& b) {
    // In rgstate, 0 is the bar itself, 1 and 5 are the arrow buttons. They may change when the
    // thumb reaches or leaves an end, and then painting the inside alone is not enough.
    return EqualRect(&a.rcScrollBar, &b.rcScrollBar) && a.rgstate[0] == b.rgstate[0] && a.rgstate[1] == b.rgstate[1] &&
           a.rgstate[5] == b.rgstate[5];
  }
  // With a million rows on a track of 300 pixels, one pixel stands for more than 3000 rows, so a
  // step of one row mostly leaves the thumb edges equal and nothing is drawn.
  static bool sameBarPicture(const SCROLLBARINFO& a, const SCROLLBARINFO& b) {
    if (!EqualRect(&a.rcScrollBar, &b.rcScrollBar) || a.dxyLineButton != b.dxyLineButton ||
        a.xyThumbTop != b.xyThumbTop || a.xyThumbBottom != b.xyThumbBottom)
      return false;
    // The page areas (2 above the thumb, 4 below) are called invisible where they have no
    // pixels, which the places compared above already tell; the system says so by the
    // position, not the pixels (at the top, but not a line further down, on the same pixels).
    for (int i = 0; i <= CCHILDREN_SCROLLBAR; ++i) {
      const DWORD ignored = i == 2 || i == 4 ? STATE_SYSTEM_INVISIBLE : 0;
      if ((a.rgstate[i] & ~ignored) != (b.rgstate[i] & ~ignored)) return false;
    }
    // The loop above ran to CCHILDREN_SCROLLBAR inclusive, since rgstate holds the bar's own state
    // in front of those of its children.
    return true;
  }
  void setRange(int bar, int min, int max, bool hide) {
    if (!handle) return;
    SCROLLINFO si;
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE;
    // An empty range normally makes the system remove the bar. For -1 to -1 with hide false this
    // flag keeps it in place, disabled, so the client area does not change its width or height.
    if (min == -1 && max == -1 && !hide) si.fMask |= SIF_DISABLENOSCROLL;
    si.nMin = min;
    si.nMax = max;
    SetScrollInfo(handle, bar, &si, TRUE);
  }
  void setPage(int bar, uint32_t page) {
    if (!handle) return;
    SCROLLINFO si;
    si.cbSize = sizeof si;
    // A page that covers the whole range, such as 100 for 0 to 99, disables the bar instead of
    // removing it.
    si.fMask = SIF_PAGE | SIF_DISABLENOSCROLL;
    si.nPage = page;
    SetScrollInfo(handle, bar, &si, TRUE);
  }

  // Counted by hand: bind adds the reference, onDestroy releases it and sets null. Every use after
  // the destruction must therefore test it.
  IWidget* owner;
  HWND handle;
  // Where unhandled messages go: the control's own procedure for a system control, DefWindowProcW
  // for our own classes.
  WNDPROC defProc;
  // Holds the parent's Window object until onDestroy, though the parent's native handle may be
  // gone earlier.
  Ptr<IWindow> parent;
};

// Any program code may store something of its own in GWLP_USERDATA, so the value is looked up in
// liveWindows before it is used as a Window.
Window* ourWindow(HWND hwnd) {
  if (!hwnd) return nullptr;
  void* p = (void*)GetWindowLongPtrW(hwnd, GWLP_USERDATA);
  return p && isLive(p) ? static_cast<Window*>(p) : nullptr;
}

// True means that the message is answered in *result; false makes windowProc pass it on to
// processDefaultMsg, which overwrites *result.
bool Window::processMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_DESTROY:
      // Answered with true, because onDestroy has already called the default procedure at the
      // right point of its sequence.
      onDestroy(wParam, lParam, result);
      return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Only announced: the false below lets the control's own procedure see the focus change too,
      // which an edit needs for its caret.
      fireEvent(this, message, 0, 0, 0);
      return false;
    case WM_SYSCOLORCHANGE: {
      if (owner) owner->onSysColorChange();
      invalidate(true);
      // The system sends this message to top-level windows only, so it is handed down here; a
      // child that is our Window repeats it for its own children. Hidden children are skipped.
      for (HWND child = handle ? GetWindow(handle, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child)) SendMessageW(child, WM_SYSCOLORCHANGE, wParam, lParam);
      *result = 0;
      return true;
    }
    case WM_GETMINMAXINFO:
      if (isTopLevel()) {
        MINMAXINFO* info = (MINMAXINFO*)lParam;
        // Asking for size 0 yields the smallest acceptable size, asking for UNBOUNDED_SIZE the
        // largest. A minimum width of 1200 on a work area of 1024 becomes 1024; the maximum is
        // applied last and wins over the minimum.
        Size min = getPreferredSize(0, 0), max = getPreferredSize(UNBOUNDED_SIZE, UNBOUNDED_SIZE);
        // The system holds a window at least this large whenever it is sized: content larger
        // than the screen asks for no more than the screen.
        Rect area = monitorWorkArea(getRect());
        if (!area.isEmpty()) {
          min.width = std::min(min.width, area.width());
          min.height = std::min(min.height, area.height());
        }
        info->ptMinTrackSize.x = std::min(max.width, std::max(min.width, (int32_t)info->ptMinTrackSize.x));
        info->ptMinTrackSize.y = std::min(max.height, std::max(min.height, (int32_t)info->ptMinTrackSize.y));
      }
      return false;
    case WM_DRAWITEM: {
      DRAWITEMSTRUCT* item = (DRAWITEMSTRUCT*)lParam;
      if (Window* control = item ? ourWindow(item->hwndItem) : nullptr)
        fireEvent(control, WM_DRAWITEM, 0, 0, (uint64_t)lParam);
      return false;
    }
    case WM_WINDOWPOSCHANGED:
      // The default procedure still has to run after this, since it is what derives WM_SIZE and
      // WM_MOVE from this message.
      layout();
      return false;
    case WM_NOTIFY: {
      NMHDR* header = (NMHDR*)lParam;
      Window* from = header ? ourWindow(header->hwndFrom) : nullptr;
      if (!from) return false;
      // Raised on the control that sent the notification, not on this parent. An answer of 4
      // leaves the message to the default procedure, whose result then replaces it; other answers,
      // including the 0 without a sink, are final.
      int32_t r = fireEvent(from, WM_NOTIFY, (int32_t)header->code, 0, (uint64_t)lParam);
      *result = r;
      return r != 4;
    }
    case WM_COMMAND: {
      // Menu and accelerator commands carry no control handle in lParam, so they find no Window
      // here and go to the default procedure.
      Window* control = ourWindow((HWND)lParam);
      if (!control) return false;
      *result = fireEvent(control, WM_COMMAND, (int32_t)HIWORD(wParam), LOWORD(wParam), 0);
      return true;
    }
    default:
      // False comes back only when there is no handle, so the second call windowProc then makes
      // does nothing either.
      return processDefaultMsg(message, wParam, lParam, result);
  }
}

bool Window::processDefaultMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Calling windowProc from here would lead straight back and recurse until the stack is used up.
  ZELK_ASSERT(defProc != windowProc);
  if (!handle) return false;
  *result = CallWindowProcW(defProc, handle, message, wParam, lParam);
  // For these messages wParam is the device context and lParam the control. The colours are set
  // after the default call, so they replace its choice, while the brush it answered stays in
  // *result.
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    Window* control = ourWindow((HWND)lParam);
    if (control && control->owner) {
      SetBkColor((HDC)wParam, control->owner->getBackgroundColor());
      SetTextColor((HDC)wParam, control->owner->getWidgetTextColor());
    }
  }
  return true;
}

void Window::onDestroy(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Listeners come first, while the handle and owner are still usable; only then does the sink
  // forget the window. The default call that follows needs the handle, as processDefaultMsg does
  // nothing without one.
  fireEvent(this, WM_DESTROY, 0, 0, 0);
  if (IWindowEventSink* sink = getWindowEventSink()) sink->removeWindow(this);
  processDefaultMsg(WM_DESTROY, wParam, lParam, result);
  if (IWidget* o = owner) {
    o->onWindowDestroyed();
    // Cleared before the release, so that anything the release sets off finds no owner here any
    // more.
    owner = nullptr;
    o->release();
  }
  // The window's own procedure gets the last message, WM_NCDESTROY: a system control frees
  // its state there (a combo box destroys its drop-down list, a top-level window of its own;
  // an edit frees its text). Ours steps aside, as the Window lets go of the handle here.
  HWND h = handle;
  // If someone else has put a procedure in front of ours, it is left in place: replacing it would
  // cut that code out of the chain.
  const bool ours = h && (WNDPROC)GetWindowLongPtrW(h, GWLP_WNDPROC) == windowProc;
  // Before the procedure is put back, since detach clears GWLP_USERDATA only while windowProc is
  // still installed.
  detach();
  if (ours && defProc != windowProc) SetWindowLongPtrW(h, GWLP_WNDPROC, (LONG_PTR)defProc);
  // When a whole window tree goes down, the parent gets its WM_DESTROY before its children and has
  // no handle by now; it is then not told about each child.
  if (parent && parent->getHandle()) parent->onChildRemoved(this);
  parent = nullptr;
}

void Window::collectTabStops(vector<Ptr<IWindow>>& list) {
  if (!handle) return;
  // Depth first in sibling order. A container with WS_EX_CONTROLPARENT is not listed itself, but
  // its children are: a panel holding A and B, followed by C, gives A, B, C. A hidden, disabled or
  // foreign child drops out with everything inside it. WS_TABSTOP is not tested here.
  for (HWND h = GetWindow(handle, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    Window* child = ourWindow(h);
    if (!child || !child->isVisible() || !child->isEnabled()) continue;
    if (!(child->getExStyle() & WS_EX_CONTROLPARENT)) list.push_back(Ptr<IWindow>(child));
    child->collectTabStops(list);
  }
}

Rect Window::getRect() {
  RECT rc;
  if (!handle || !GetWindowRect(handle, &rc)) return Rect();
  Rect r(rc.left, rc.top, rc.right, rc.bottom);
  // A child is reported in its parent's client coordinates, other windows in screen coordinates.
  // With the parent's client area at 100, 200, a child at screen position 110, 220 gives 10, 20.
  // setRect expects the same system.
  if (parent && !isTopLevel()) {
    POINT p = {r.left, r.top};
    ScreenToClient(parent->getHandle(), &p);
    r = Rect(Point(p.x, p.y), r.size());
  }
  return r;
}

bool Window::setRect(WindowPosBatch* batch, Rect* rect, uint32_t flags) {
  if (!handle) return false;
  // With an unchanged size the system may have nothing to report, so the layout that
  // WM_WINDOWPOSCHANGED would bring is run here.
  if (rect->size() == getRect().size()) layout();
  // The owner may do the placing itself; its true ends the call.
  if (owner && owner->setRect(batch, rect, flags)) return true;
  if (batch && batch->getHandle() && !(flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))) {
    HDWP h = DeferWindowPos(batch->getHandle(), handle, nullptr, rect->left, rect->top, rect->width(),
                            rect->height(), flags | SWP_NOZORDER);
    // The call may answer a different handle, so it is stored each time. After a failure the
    // stored null sends later windows down the direct path below and keeps the batch from ending a
    // list that no longer exists.
    batch->setHandle(h);
    if (!h) cout << "ERROR: DeferWindowPos failed" << endl;
    return h != nullptr;
  }
  return SetWindowPos(handle, nullptr, rect->left, rect->top, rect->width(), rect->height(), flags | SWP_NOZORDER) != 0;
}

Size Window::getFrameSize(const Size* clientSize) {
  int32_t w = std::min(std::max(clientSize->width, 0), UNBOUNDED_SIZE);
  int32_t h = std::min(std::max(clientSize->height, 0), UNBOUNDED_SIZE);
  RECT rc = {0, 0, w, h};
  uint32_t style = getStyle();
  bool menu = handle && GetClassLongPtrW(handle, GCLP_MENUNAME) != 0;
  // Leaves scroll bars out of account, so they are added below: a borderless client area of 200 by
  // 100 with a 17 pixel vertical bar needs 217 by 100.
  AdjustWindowRectEx(&rc, style, menu, getExStyle());
  int32_t fw = rc.right - rc.left, fh = rc.bottom - rc.top;
  if (style & WS_VSCROLL) fw += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) fh += GetSystemMetrics(SM_CYHSCROLL);
  return Size(std::min(fw, UNBOUNDED_SIZE), std::min(fh, UNBOUNDED_SIZE));
}

void Window::fitToPreferredSize() {
  // The size is decided for the outermost window, so this can be called on any control inside it.
  // A width of 300 with a preferred range of 400 to 1000 becomes 400, unless the work area is
  // narrower.
  IWindow* top = this;
  while (!top->isTopLevel() && top->getParent()) top = top->getParent();
  Size min = top->getPreferredSize(0, 0), max = top->getPreferredSize(UNBOUNDED_SIZE, UNBOUNDED_SIZE);
  Rect r = top->getRect();
  int32_t w = std::min(std::max(r.width(), min.width), max.width);
  int32_t h = std::min(std::max(r.height(), min.height), max.height);
  // Content taller or wider than the screen does not take the window past it: its buttons
  // stay where the operator can reach them.
  Rect area = monitorWorkArea(r);
  if (!area.isEmpty()) {
    w = std::min(w, area.width());
    h = std::min(h, area.height());
  }
  Rect fitted(r.topLeft(), Size(w, h));
  WINDOWPLACEMENT placement;
  placement.length = sizeof placement;
  // A maximized window normally hangs over the monitor's edges by its border, and clamping would
  // shift it. When the placement cannot be read, the window counts as not maximized.
  if (!(GetWindowPlacement(top->getHandle(), &placement) && placement.showCmd == SW_SHOWMAXIMIZED))
    clampToMonitor(fitted, 0);
  top->setRect(nullptr, &fitted, SWP_NOACTIVATE);
}

string Window::getText() {
  if (!handle) return string();
  int n = GetWindowTextLengthW(handle);
  if (n <= 0) return string();
  // One more for the terminator. The reported length may exceed the real one, so the count
  // actually copied decides below.
  vector<wchar16> buffer((uint32_t)n + 1);
  int got = GetWindowTextW(handle, buffer.data(), n + 1);
  return got > 0 ? utf16ToUtf8(buffer.data(), got) : string();
}

string Window::getTrimmedText() {
  string t = getText();
  // Only blanks and tabs are cut, line breaks stay. For blank, tab, "ab", blank the bounds end at
  // 2 and 4; a text of blanks alone ends with both equal and gives an empty string.
  uint32_t b = 0, e = t.length();
  while (b < e && (t[b] == ' ' || t[b] == '\t')) ++b;
  while (e > b && (t[e - 1] == ' ' || t[e - 1] == '\t')) --e;
  return t.substr(b, e - b);
}

// Tells two nulls apart: no parent given, which is allowed, and a parent that is no window, which
// sets failed and stops the creation.
IWindow* parentWindowOf(IBase* parent, bool& failed) {
  failed = false;
  if (!parent) return nullptr;
  IWindow* w = queryAs<IWindow>(parent, IID_WINDOW);
  if (!w) {
    cout << "ERROR: createWindow parent is not IWindow" << endl;
    failed = true;
  }
  return w;
}

}  // namespace

void* WidgetBase::queryInterface(int id) { return id == IID_WINDOW ? window.get() : nullptr; }
IWindow* WidgetBase::getWindow() const { return window.get(); }

Size SizedWidgetBase::getPreferredSize(int32_t width, int32_t height) {
  // Never below 160 by 120, with no upper limit of its own: 0 by 0 gives 160 by 120, and 500 by 50
  // gives 500 by 120.
  return Size(std::max(width, 160), std::max(height, 120));
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    CREATESTRUCTW* cs = (CREATESTRUCTW*)lParam;
    // Only a Window of ours that has no handle yet is bound: a foreign creation parameter
    // is never taken for one.
    if (cs && cs->lpCreateParams && isLive(cs->lpCreateParams)) {
      Window* w = static_cast<Window*>(cs->lpCreateParams);
      // Binding this early lets the owner see WM_CREATE and the other messages sent before
      // CreateWindowExW returns.
      if (!w->getHandle()) w->attach(hwnd);
    }
  }
  Window* w = ourWindow(hwnd);
  if (!w) return DefWindowProcW(hwnd, message, wParam, lParam);
  // Keep the Window alive through the dispatch: an owner may let go of it meanwhile.
  Ptr<IWindow> hold(w->refCount() > 0 ? w : nullptr);
  LRESULT result = 0;
  if (IWidget* owner = w->getOwner()) {
    // An owner that answers true ends the dispatch. For WM_DESTROY it must answer false, or
    // onDestroy does not run and the handle and references stay.
    if (owner->onMessage(message, wParam, lParam, &result)) return result;
  }
  if (!w->processMsg(message, wParam, lParam, &result)) w->processDefaultMsg(message, wParam, lParam, &result);
  return result;
}

IWindow* windowFromHandle(HWND hwnd) { return ourWindow(hwnd); }

HWND windowFromPoint(uint64_t packed) {
  Point p = Point::unpack(packed);
  POINT pt = {p.x, p.y};
  return WindowFromPoint(pt);
}

// Counts Window objects, not native windows: one whose handle is already gone still counts until
// it is deleted.
uint32_t liveWindowCount() { return liveWindows.size(); }

IWindow* createWindow(IBase* parent, IWidget* owner, const char* className, const string& text, uint32_t style,
                      uint32_t exStyle, void* creationParameter) {
  bool failed;
  Ptr<IWindow> parentWindow(parentWindowOf(parent, failed));
  if (failed) return nullptr;
  Window* w = new Window(owner, parentWindow.get());
  w->addRef();  // held through the creation messages; given back without deleting below
  WideString wideClass(className), wideText(text);
  // With a creationParameter of the caller's own, windowProc cannot find the Window during
  // creation: those messages go to DefWindowProcW, and the owner sees only what comes after the
  // attach below.
  HWND hwnd = CreateWindowExW(exStyle, wideClass.c_str(), wideText.c_str(), style, 0, 0, 0, 0,
                              parentWindow ? parentWindow->getHandle() : nullptr, nullptr, getModuleInstance(),
                              creationParameter ? creationParameter : (void*)w);
  if (!hwnd) {
    DWORD error = GetLastError();
    // A missing class is an expected outcome on first use, so it is not logged; createPaneWindow
    // and createCanvasWindow register the class and try again.
    if (!isMissingClass(error)) {
      string text;
      cout << "ERROR: createWindow failed error=" << lastErrorText(text, error) << endl;
      ostringstream debug;
      debug << "cw:" << (int)error << " " << backtraceText(100);
      debugLog(debug.str());
    }
    // The handle may have been bound in WM_NCCREATE before the creation failed; the destructor
    // asserts that it is gone.
    w->detach();
    w->dropHold();
    delete w;
    SetLastError(error);  // callers tell a missing class by it
    return nullptr;
  }
  w->attach(hwnd);
  w->bind();
  if (parentWindow && !w->isTopLevel()) parentWindow->onChildAdded(w);
  // The count falls back to what others have taken meanwhile, possibly 0, without deleting. The
  // caller gets no reference of its own and should take one at once.
  w->dropHold();
  return w;
}

// Wraps a native window that exists already. There are no creation messages to survive, so no
// temporary hold is taken, and bind puts windowProc in front of whatever procedure the window has.
IWindow* createWindow(IBase* parent, IWidget* owner, HWND existing) {
  bool failed;
  Ptr<IWindow> parentWindow(parentWindowOf(parent, failed));
  if (failed) return nullptr;
  Window* w = new Window(owner, parentWindow.get());
  w->attach(existing);
  w->bind();
  if (parentWindow && !w->isTopLevel()) parentWindow->onChildAdded(w);
  return w;
}

// The 10 is only a starting size, as the system enlarges the list when needed. Without a handle
// the batch still works: Window::setRect then moves each window directly.
WindowPosBatch::WindowPosBatch() : handle(BeginDeferWindowPos(10)) {
  if (!handle) {
    string text;
    lastErrorText(text);  // before any output can change the last error
    cout << "ERROR: BeginDeferWindowPos failed err=" << text << endl;
  }
}

// The collected moves take effect here at the latest, so the lifetime of the batch decides when
// the windows jump.
WindowPosBatch::~WindowPosBatch() { end(); }

void WindowPosBatch::end() {
  if (handle && !EndDeferWindowPos(handle)) {
    string text;
    lastErrorText(text);  // before any output can change the last error
    cout << "ERROR: EndDeferWindowPos failed err=" << text << endl;
  }
  // Makes a second end harmless, as when the destructor follows an explicit call; setRect places
  // windows directly from then on.
  handle = nullptr;
}

void WindowPosBatch::flush() {
  // Applies what has been collected so far, so that later code sees the new positions, then starts
  // an empty list for further moves.
  end();
  handle = BeginDeferWindowPos(10);
}

WindowPosBatch* newWindowPosBatch() { return new WindowPosBatch(); }

bool registerWindowClass(const char* name, uint32_t classStyle, bool arrowCursor, uintptr_t background, Icon* icon,
                         int windowExtra, int classExtra) {
  WideString wideName(name);
  WNDCLASSW wc;
  memset(&wc, 0, sizeof wc);
  wc.style = classStyle;
  // All these classes run windowProc from the first message on, which is what lets createWindow
  // bind the Window in WM_NCCREATE.
  wc.lpfnWndProc = windowProc;
  wc.cbClsExtra = classExtra;
  wc.cbWndExtra = windowExtra;
  wc.hInstance = getModuleInstance();
  // The class keeps the bare handle, so the icon has to stay valid as long as windows of the class
  // are in use.
  wc.hIcon = icon ? icon->getHandle() : nullptr;
  wc.hCursor = arrowCursor ? LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW) : nullptr;
  wc.hbrBackground = (HBRUSH)background;
  wc.lpszClassName = wideName.c_str();
  return RegisterClassW(&wc) != 0;
}

IWindow* createPaneWindow(IBase* parent, IWidget* owner, bool staticEdge) {
  uint32_t exStyle = staticEdge ? WS_EX_STATICEDGE : 0;
  IWindow* w = createWindow(parent, owner, "pallix_pane", string(), 0x42010000, exStyle);
  // The class is registered on first need: the first attempt fails, this registers it, and the
  // second attempt makes a new Window, since the first was deleted. Any other error is not
  // retried.
  if (!w && isMissingClass(GetLastError())) {
    // A system colour serves as a class brush when given as its index plus one.
    registerWindowClass("pallix_pane", CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, true, COLOR_BTNFACE + 1, nullptr, 0, 0);
    w = createWindow(parent, owner, "pallix_pane", string(), 0x42010000, exStyle);
  }
  return w;
}

IWindow* createCanvasWindow(IBase* parent, IWidget* owner, uint32_t style, uint32_t exStyle, bool doubleClicks,
                            bool arrowCursor, void* creationParameter) {
  char name[32];
  // Double clicks and the cursor belong to the class, not the window, so each combination gets a
  // name of its own. The longest, pallix_dbl_cur_canvas, has 21 characters and fits the buffer.
  snprintf(name, sizeof name, "pallix_%s%scanvas", doubleClicks ? "dbl_" : "", arrowCursor ? "cur_" : "");
  IWindow* w = createWindow(parent, owner, name, string(), style, exStyle, creationParameter);
  if (!w && isMissingClass(GetLastError())) {
    uint32_t classStyle = CS_VREDRAW | CS_HREDRAW | (doubleClicks ? CS_DBLCLKS : 0);
    // Background 0 means no class brush: the system erases nothing, and the owner has to paint the
    // whole area.
    registerWindowClass(name, classStyle, arrowCursor, 0, nullptr, 0, 0);
    w = createWindow(parent, owner, name, string(), style, exStyle, creationParameter);
  }
  return w;
}

IWindow* getParentWindow(IBase* object) {
  IWindow* w = queryAs<IWindow>(object, IID_WINDOW);
  ZELK_ASSERT(w);
  // Climbs only while the parent really contains the window. A pane in a dialog leads to the
  // dialog, but a dialog that merely has the main window as its owner stops there.
  for (IWindow* p = w->getParent(); p && p->getHandle() && p->isChild(w); p = w->getParent()) w = p;
  return w;
}

bool focusControl(IWindow* window, bool forward, bool requireTabStop) {
  // With requireTabStop the style decides; without it, anything but a static control may take the
  // focus.
  if (requireTabStop) {
    if (!(window->getStyle() & WS_TABSTOP)) return false;
  } else if (window->sendMessage(WM_GETDLGCODE, 0, 0) & DLGC_STATIC) {
    return false;
  }
  Ptr<IWindow> hold(window);
  // Window::queryInterface passes this id to its owner, so an owner that manages several targets
  // picks one by direction, instead of the window taking the focus itself.
  if (IFocusGroup* group = static_cast<IFocusGroup*>(window->queryInterface(IID_FOCUS_TARGETS))) {
    group->addRef();
    group->moveInside(forward);
    group->release();
  } else if (!window->setFocus()) {
    return false;
  }
  // Only edit-like controls report this flag. Selecting from 0 to -1 marks the whole text, so
  // typing replaces it.
  if (window->sendMessage(WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) window->sendMessage(EM_SETSEL, 0, -1);
  return true;
}

void focusFirstChild(IWindow* window) {
  // Counted references, because moving the focus runs handlers that may let go of windows still
  // waiting in the list. Labels are among them and are turned down by focusControl.
  vector<Ptr<IWindow>> stops;
  window->collectTabStops(stops);
  for (Ptr<IWindow>& stop : stops)
    if (focusControl(stop, true, false)) break;
}

HINSTANCE getModuleInstance() { return moduleInstance ? moduleInstance : GetModuleHandleW(nullptr); }
void setModuleInstance(HINSTANCE instance) { moduleInstance = instance; }
