/*
 * Creates the desktop-level windows and answers their messages. The factories construct the object
 * first and then call create, because the window is made with the object as its message receiver.
 * Creation can fail, so the window pointer may stay null, and methods that can run without a
 * window test it first. Frames share one process-wide icon and move in and out of full screen by
 * swapping the window style. The tooltip measures and paints its text with the same font and
 * margin, and those two steps have to agree.
 */
#include "gui/toplevel.h"
#include "base/ostream.h"
#include "gui/dc.h"
#include "gui/keyboard.h"

namespace {

// Styles of the frames: resizable without a parent, resizable with one (a dialog: no
// minimize box), fixed size.
const uint32_t TOP_STYLE_RESIZABLE = 0x82cf0000;
// Differs from the resizable style by one bit, 0x00020000 (WS_MINIMIZEBOX). None of the three
// frame styles contains WS_VISIBLE, so a new frame stays hidden until it is shown explicitly.
const uint32_t TOP_STYLE_DIALOG = 0x82cd0000;
const uint32_t TOP_STYLE_FIXED = 0x82c80000;
// WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT
const uint32_t TOP_EXSTYLE = 0x10101;
// What full screen takes away: WS_POPUP, WS_CAPTION, WS_SYSMENU, WS_THICKFRAME and the
// minimize and maximize boxes.
const uint32_t FULL_SCREEN_KEEP = 0x7f30ffff;

const uint32_t POPUP_STYLE_BORDER = 0x84800000;  // WS_POPUP | WS_CLIPSIBLINGS | WS_BORDER
const uint32_t POPUP_STYLE_PLAIN = 0x84000000;   // WS_POPUP | WS_CLIPSIBLINGS

// Held for the rest of the process once set.
Icon* defaultIcon = nullptr;

}  // namespace

Icon* getDefaultTopIcon() { return defaultIcon; }

// --- TopWindow

TopWindow::TopWindow(int32_t hgap, int32_t vgap, bool resizable, Size initialSize)
    : BorderPane(hgap, vgap), initialSize(initialSize), fullScreenAllowed(resizable), fullScreen(false),
      savedStyle(0) {}

TopWindow::~TopWindow() {}

// A fixed-size window takes TOP_STYLE_FIXED whether or not it has a parent; the parent only
// matters when resizing is allowed.
void TopWindow::create(IWindow* parent, const string& title, Icon* icon) {
  uint32_t style = !fullScreenAllowed ? TOP_STYLE_FIXED : parent ? TOP_STYLE_DIALOG : TOP_STYLE_RESIZABLE;
  window = createWindow(parent, this, "zelk_top", string(), style, TOP_EXSTYLE);
  // A failed first attempt is taken to mean that the class is not registered yet, so it is
  // registered and creation is tried once more. Later windows succeed at the first attempt and
  // skip the registration.
  if (!window) {
    registerWindowClass("zelk_top", CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, true, COLOR_BTNFACE + 1, nullptr, 0, 0);
    window = createWindow(parent, this, "zelk_top", string(), style, TOP_EXSTYLE);
  }
  // Only the first icon is remembered, and the extra reference keeps it alive after its giver lets
  // go. This comes before the window test, so the icon is kept even when creation failed.
  if (icon && !defaultIcon) {
    defaultIcon = icon;
    defaultIcon->addRef();
  }
  if (!window) return;
  window->setText(title);
  if (Icon* i = icon ? icon : defaultIcon) window->setIcon(i);
}

void TopWindow::setMessageHandler(const Handler& h) { handler = h; }

Size TopWindow::getPreferredSize(int32_t width, int32_t height) {
  // A size equal to Size() stands for "none given", which is what newTopWindow passes for a null
  // pointer.
  if (width == -1 && height == -1 && initialSize != Size()) return initialSize;
  return BorderPane::getPreferredSize(width, height);
}

bool TopWindow::onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_SETFOCUS:
      if (window) focusFirstChild(window);
      return false;
    case WM_CLOSE:
      if (window) window->destroy();
      return true;
    case WM_KEYDOWN:
      // Other keys return false here and are not offered to the handler, nor is F11 on a
      // fixed-size window.
      if (wParam == VK_F11 && fullScreenAllowed) {
        toggleFullScreen();
        return true;
      }
      return false;
    default:
      return handler && handler(message, wParam, lParam, result);
  }
}

void TopWindow::toggleFullScreen() {
  if (!window) return;
  // The style and position calls below deliver messages synchronously, so the window object is
  // held until the method ends.
  Ptr<IWindow> hold(window);
  if (!fullScreen) {
    fullScreen = true;
    savedRect = window->getRect();
    // One pixel at the top left corner chooses the monitor, not the largest overlap. A window from
    // x = 1900 to 2700 fills a first monitor that is 1920 wide, although most of it lies on the
    // second.
    RECT corner = {savedRect.left, savedRect.top, savedRect.left + 1, savedRect.top + 1};
    MONITORINFO info;
    info.cbSize = sizeof info;
    RECT target = {0, 0, 0, 0};
    if (GetMonitorInfoW(MonitorFromRect(&corner, MONITOR_DEFAULTTONEAREST), &info)) target = info.rcMonitor;
    // Read before the change, since leaving full screen restores exactly this value. For example
    // 0x82cf0000 & 0x7f30ffff leaves 0x02000000, just WS_CLIPCHILDREN.
    savedStyle = window->getStyle();
    window->setStyle(savedStyle & FULL_SCREEN_KEEP);
    // Grows the monitor rectangle by whatever border the remaining styles still have, so that the
    // client area and not the frame covers the monitor.
    AdjustWindowRectEx(&target, window->getStyle(), FALSE, window->getExStyle());
    SetWindowPos(window->getHandle(), nullptr, target.left, target.top, target.right - target.left,
                 target.bottom - target.top, 0);
    window->invalidate(false);
  } else {
    // The style goes back before the rectangle, because savedRect was measured with the full frame
    // in place.
    fullScreen = false;
    window->setStyle(savedStyle);
    Rect r = savedRect;
    window->setRect(nullptr, &r, 0);
  }
}

TopWindow* newTopWindow(IWindow* parent, const string& title, Icon* icon, int32_t hgap, int32_t vgap, bool resizable,
                        const Size* initialSize) {
  TopWindow* t = new TopWindow(hgap, vgap, resizable, initialSize ? *initialSize : Size());
  t->create(parent, title, icon);
  return t;
}

// --- PopupWindow

void PopupWindow::create(IWindow* parent, bool border) {
  // WS_EX_TOOLWINDOW keeps the panel out of the taskbar and the Alt+Tab list.
  window = createCanvasWindow(parent, this, border ? POPUP_STYLE_BORDER : POPUP_STYLE_PLAIN, WS_EX_TOOLWINDOW, false,
                              true);
}

PopupWindow* newPopupWindow(IWindow* parent, bool border) {
  PopupWindow* p = new PopupWindow();
  p->create(parent, border);
  return p;
}

// --- ToolTip

ToolTip::~ToolTip() {}

void ToolTip::create(IWindow* parent) {
  window = createCanvasWindow(parent, this, POPUP_STYLE_BORDER, WS_EX_TOOLWINDOW, false, true);
  if (!window) cout << "ERROR: could not create tooltip window" << endl;
}

// The text is stored even without a window, and before the refit, because getPreferredSize
// measures the member.
void ToolTip::setText(const string& t) {
  text = t;
  if (!window || !window->getHandle()) return;
  refitToolTip(window);
  window->invalidate(false);
}

Size ToolTip::getPreferredSize(int32_t, int32_t) {
  if (!window) return Size();
  Ptr<DC> dc(newWindowDC(window));
  if (!dc) return Size();
  dc->selectFont(getDefaultGuiFont());
  Size s = dc->getWrappedTextSize(text, 600);
  // The 6 pixels are the 3 on each side that paint takes off again: a text of 200 x 13 needs a
  // client area of 206 x 19. Changing one place requires changing the other.
  s.width += 6;
  s.height += 6;
  return window->getFrameSize(&s);
}

void ToolTip::paint(DC* dc) {
  Rect r = window->getClientRect();
  Ptr<Brush> back(createSolidBrush(GetSysColor(COLOR_INFOBK)));
  if (back) dc->fillRect(r, back);
  dc->setBkColor(GetSysColor(COLOR_INFOBK));
  dc->setTextColor(GetSysColor(COLOR_INFOTEXT));
  dc->selectFont(getDefaultGuiFont());
  r.deflate(Rect(3, 3, 3, 3));
  // DT_NOPREFIX shows an ampersand as it is instead of underlining the next character.
  dc->drawText(r, text, DT_WORDBREAK | DT_NOPREFIX);
}

bool ToolTip::onMessage(uint32_t message, WPARAM wParam, LPARAM, LRESULT* result) {
  if (message == WM_PAINT) {
    Ptr<DC> dc(newPaintDC(window));
    if (dc) paint(dc);
    *result = 0;
    return true;
  }
  if (message == WM_PRINTCLIENT) {
    // WM_PRINTCLIENT carries the sender's device context in wParam, so painting goes there and not
    // to the screen.
    Ptr<DC> dc(newBorrowedDC(window, (HDC)wParam));
    if (dc) paint(dc);
    *result = 0;
    return true;
  }
  return false;
}

ToolTip* newToolTip(IWindow* parent, const string& text) {
  ToolTip* t = new ToolTip(text);
  t->create(parent);
  return t;
}

IWindow* makeToolTip(const string& text) {
  // The local reference ends with this function; without a window the answer is null and nothing
  // here keeps the tooltip.
  Ptr<ToolTip> t(newToolTip(nullptr, text));
  return t->getWindow();  // the window holds the tooltip
}
