#include "gui/keyboard.h"
#include "base/vector.h"
#include "gui/mainwindow.h"
#include "gui/monitor.h"
#include "gui/window.h"

namespace {

// EM_UNDO and EM_REDO, sent to the top-level window first.
const UINT UNDO_MESSAGE = 199;
const UINT REDO_MESSAGE = 1108;

bool keyDown(int key) { return GetKeyState(key) < 0; }

uint32_t dialogCode(HWND hwnd) { return hwnd ? (uint32_t)SendMessageW(hwnd, WM_GETDLGCODE, 0, 0) : 0; }

// The top-level window of a focus window: up through the parents to the first window that
// is an MDI child or no child at all.
HWND topOf(HWND hwnd) {
  while (hwnd) {
    uint32_t style = (uint32_t)GetWindowLongW(hwnd, GWL_STYLE);
    uint32_t exStyle = (uint32_t)GetWindowLongW(hwnd, GWL_EXSTYLE);
    if ((exStyle & WS_EX_MDICHILD) || !(style & WS_CHILD)) return hwnd;
    hwnd = GetParent(hwnd);
  }
  return nullptr;
}

// Whether the key goes to a combo box whose list is dropped down (the focus is the combo box
// or the edit inside it): Enter then takes the item and Escape closes the list, and neither
// is the dialog's.
bool inDroppedCombo(HWND hwnd) {
  for (int level = 0; hwnd && level < 2; ++level, hwnd = GetParent(hwnd)) {
    char name[16];
    if (GetClassNameA(hwnd, name, sizeof name) && lstrcmpiA(name, "ComboBox") == 0)
      return SendMessageW(hwnd, CB_GETDROPPEDSTATE, 0, 0) != 0;
  }
  return false;
}

template <class T>
T* firstStopAnswering(IWindow* top, int id, bool (*accept)(T*)) {
  vector<Ptr<IWindow>> stops;
  top->collectTabStops(stops);
  for (Ptr<IWindow>& stop : stops)
    if (T* t = static_cast<T*>(stop->queryInterface(id)))
      if (!accept || accept(t)) return t;
  return nullptr;
}

bool okEnabled(IDialogButtons* b) { return b->isOkEnabled(); }
bool cancelEnabled(IDialogButtons* b) { return b->isCancelEnabled(); }

// While a tooltip is shown: a move that brought this thread no mouse message hides it as any
// other move does. The cursor where the tooltip came up (a window came up under the resting
// mouse, or the tooltip itself near a screen edge) keeps it.
void watchToolTip() {
  ToolTipState& s = getToolTipState();
  s.watch = nullptr;
  if (!s.tooltip) return;
  POINT pt;
  if (GetCursorPos(&pt) && Point(pt.x, pt.y) != s.lastPos) {
    closeToolTip();
    return;
  }
  s.watch = new Timer(TOOLTIP_WATCH_MS, Timer::Callback(&watchToolTip));
}

}  // namespace

ToolTipState& getToolTipState() {
  // Never destroyed: a tooltip window still shown at exit must not be released after the
  // window machinery is gone.
  static ToolTipState* state = new ToolTipState;
  return *state;
}

bool keyboardHook(MSG* msg) {
  if (msg->message != WM_KEYDOWN) return false;
  IWindow* t = windowFromHandle(topOf(msg->hwnd));
  if (!t) return false;
  Ptr<IWindow> top(t);
  bool ctrl = keyDown(VK_CONTROL), shift = keyDown(VK_SHIFT);
  switch (msg->wParam) {
    case VK_TAB: {
      if (dialogCode(msg->hwnd) & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return false;
      if (!ctrl) return moveFocus(top, !shift, true);
      ITabSwitch* tabs = firstStopAnswering<ITabSwitch>(top, IID_TAB_PANE, nullptr);
      if (!tabs) return false;
      tabs->addRef();
      tabs->switchPage(!shift);
      tabs->release();
      return true;
    }
    case VK_RETURN: {
      if ((dialogCode(msg->hwnd) & DLGC_WANTALLKEYS) || inDroppedCombo(msg->hwnd)) return false;
      IDialogButtons* buttons = firstStopAnswering<IDialogButtons>(top, IID_DIALOG_BUTTONS, &okEnabled);
      if (!buttons) return false;
      buttons->addRef();
      buttons->pressOk();
      buttons->release();
      return true;
    }
    case VK_ESCAPE: {
      if ((dialogCode(top->getHandle()) & DLGC_WANTALLKEYS) || inDroppedCombo(msg->hwnd)) return false;
      if (IDialogButtons* buttons = firstStopAnswering<IDialogButtons>(top, IID_DIALOG_BUTTONS, &cancelEnabled)) {
        buttons->addRef();
        buttons->pressCancel();
        buttons->release();
        return true;
      }
      if (top.get() != getMainWindow()) top->destroy();
      return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      // The focus moves, and the key still goes on to the focused window.
      if (!(dialogCode(msg->hwnd) & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)))
        moveFocus(top, msg->wParam == VK_RIGHT || msg->wParam == VK_DOWN, false);
      return false;
    case 'Y':
      return ctrl && top->sendMessage(REDO_MESSAGE, 0, 0) == 0;
    case 'Z':
      return ctrl && top->sendMessage(UNDO_MESSAGE, 0, 0) == 0;
    case VK_F4:
      if (!ctrl) return false;
      top->destroy();
      return true;
    case VK_F11:
      top->sendMessage(WM_KEYDOWN, VK_F11, msg->lParam);
      return true;
    default:
      return false;
  }
}

bool moveFocus(IWindow* top, bool forward, bool requireTabStop) {
  HWND f = GetFocus();
  if (!f) return false;
  Ptr<IWindow> current(windowFromHandle(f));
  if (current) {
    if (IFocusGroup* group = static_cast<IFocusGroup*>(current->queryInterface(IID_FOCUS_TARGETS))) {
      group->addRef();
      bool moved = group->moveInside(forward);
      group->release();
      if (moved) return true;
    }
  } else {
    // A foreign window (the edit inside a combo box): the first program window above it.
    for (HWND h = GetParent(f); h && h != top->getHandle(); h = GetParent(h))
      if (IWindow* w = windowFromHandle(h)) {
        current = w;
        break;
      }
    if (!current) return false;
  }
  vector<Ptr<IWindow>> stops;
  top->collectTabStops(stops);
  uint32_t n = stops.size();
  if (!n) return false;
  uint32_t start = n;
  for (uint32_t i = 0; i < n; ++i)
    if (stops[i].get() == current.get()) start = i;
  if (start == n) {
    if (focusControl(stops[0], forward, requireTabStop)) return true;
    start = 0;
  }
  for (uint32_t step = 1; step < n; ++step) {
    uint32_t i = forward ? (start + step) % n : (start + n - step) % n;
    // A stop that holds the focus inside it (the pane around the focused control) is
    // passed over: focusing it would only hand the focus back to its first child, so
    // Shift+Tab could never leave a pane backwards.
    if (IsChild(stops[i]->getHandle(), f)) continue;
    if (focusControl(stops[i], forward, requireTabStop)) return true;
  }
  return false;
}

bool translateHook(MSG* msg) {
  TranslateMessage(msg);
  switch (msg->message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
      break;
    default:
      return false;
  }
  ToolTipState& s = getToolTipState();
  s.delay = nullptr;
  bool consumed = false;
  if (msg->message == WM_MOUSEMOVE) {
    // A repeated move to the same place keeps the tooltip.
    if (s.tooltip && Point(msg->pt.x, msg->pt.y) == s.lastPos) return false;
    if (!(msg->wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) {
      if (s.tooltip && msg->hwnd == s.tooltip->getHandle()) {
        s.hovered = nullptr;
        consumed = true;
      } else {
        s.hovered = msg->hwnd;
      }
      if (s.hovered) s.delay = new Timer(TOOLTIP_DELAY_MS, Timer::Callback(&updateToolTip));
    }
  }
  closeToolTip();
  return consumed;
}

void updateToolTip() {
  ToolTipState& s = getToolTipState();
  s.delay = nullptr;
  if (GetCapture()) return;
  POINT pt;
  if (!GetCursorPos(&pt) || WindowFromPoint(pt) != s.hovered) return;
  Ptr<IWindow> w(windowFromHandle(s.hovered));
  if (!w) return;
  Point pos(pt.x, pt.y);
  Ptr<IWindow> tip;
  for (;;) {
    if (!w->getHandle()) return;
    Point local = w->screenToClient(pos);
    tip = w->getToolTip(&local);
    if (tip) break;
    if (w->isTopLevel() || !w->getParent()) return;
    w = w->getParent();
  }
  closeToolTip();
  s.tooltip = tip;
  s.lastPos = pos;
  bool ibeam = GetCursor() == LoadCursorW(nullptr, (LPCWSTR)IDC_IBEAM);
  placeToolTip(tip, pos + (ibeam ? Point(-1, 4) : Point(3, 16)));
  s.watch = new Timer(TOOLTIP_WATCH_MS, Timer::Callback(&watchToolTip));
}

void placeToolTip(IWindow* tip, Point topLeft) {
  if (!tip || !tip->getHandle()) return;
  Rect r(topLeft, tip->getPreferredSize(-1, -1));
  clampToMonitor(r, TOOLTIP_MARGIN);
  SetWindowPos(tip->getHandle(), nullptr, r.left, r.top, r.width(), r.height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

void refitToolTip(IWindow* tip) {
  RECT r;
  if (tip && GetWindowRect(tip->getHandle(), &r)) placeToolTip(tip, Point(r.left, r.top));
}

void closeToolTip() {
  ToolTipState& s = getToolTipState();
  s.watch = nullptr;
  if (!s.tooltip) return;
  Ptr<IWindow> tip = s.tooltip;
  s.tooltip = nullptr;
  tip->destroy();
}
