// The painted check box and the native radio button.
#include "gui/checkbox.h"
#include "base/event_records.h"
#include "gui/dc.h"
#include "gui/resource.h"
#include "gui/smallcontrols.h"
#include "gui/toplevel.h"
#include "gui/window_event_registry.h"
#include <algorithm>

namespace {

const uint32_t BOX_BITMAP = 306;           // 13 x 13 sunken box, white inside
const uint32_t TICK_BITMAP = 307;          // black tick
const uint32_t PRESSED_BOX_BITMAP = 308;   // the box with a light grey inside
const uint32_t GREY_TICK_BITMAP = 309;     // the tick in grey
const int32_t BOX_SIZE = 13;

// The pictures shared by every check box, loaded with the first one and kept for the
// life of the process (no destructor runs for them at exit, after the toolkit's globals
// are gone).
struct CheckPictures {
  Icon *box, *pressedBox, *tick, *greyTick;
};
// Null passes through, so a picture that fails to load stays null here and paint() skips it. The
// reference taken is not given back in this file.
Icon* keep(Icon* icon) {
  if (icon) icon->addRef();
  return icon;
}
// The function-local static loads the pictures on the first call, which the first CheckBox
// constructor makes; later calls return the same four pointers.
CheckPictures& pictures() {
  static CheckPictures p = {keep(loadIconFromBitmap(getModuleInstance(), BOX_BITMAP)),
                            keep(loadIconFromBitmap(getModuleInstance(), PRESSED_BOX_BITMAP)),
                            keep(loadIconFromBitmap(getModuleInstance(), TICK_BITMAP)),
                            keep(loadIconFromBitmap(getModuleInstance(), GREY_TICK_BITMAP))};
  return p;
}

// The plus and minus keys each have two virtual key codes, one for the numeric pad and one for the
// main keyboard, and both count.
bool isCheckKey(WPARAM key) {
  return key == VK_SPACE || key == VK_ADD || key == VK_SUBTRACT || key == VK_OEM_PLUS || key == VK_OEM_MINUS;
}

}  // namespace

CheckBox::CheckBox(IBase* parent, const string& t)
    : textColor(GetSysColor(COLOR_BTNTEXT)),
      text(t),
      checked(false),
      mouseDown(false),
      hot(false),
      keyDownCount(0),
      events(new Dependee) {
  CheckPictures& p = pictures();
  // These two start as the shared ticks and may be replaced per box by setCheckIcons; the box
  // pictures are the same for every check box.
  checkIcon = p.tick;
  disabledCheckIcon = p.greyTick;
  window = createCanvasWindow(parent, this, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, false, true);
}

CheckBox::~CheckBox() {}

void* CheckBox::queryInterface(int id) {
  if (id == IID_CAPTION_SOURCE) return static_cast<ITextLabel*>(this);
  if (id == IID_CHECK_BOX) return this;
  return WidgetBase::queryInterface(id);
}

void CheckBox::setTextColor(COLORREF colour) {
  textColor = colour;
  if (window) window->invalidate(false);
}

void CheckBox::setToolTip(const string& t) { toolTip = t; }

void CheckBox::setChecked(bool on) {
  checked = on;
  if (window) window->invalidate(false);
}

void CheckBox::enable(bool on) {
  if (!window) return;
  window->enable(on);
  window->invalidate(false);
}

bool CheckBox::isEnabled() { return window && window->isEnabled(); }

// A null icon is accepted: paint() then draws no tick in that state, even when the box is checked.
void CheckBox::setCheckIcons(Icon* icon, Icon* disabledIcon) {
  checkIcon = icon;
  disabledCheckIcon = disabledIcon;
  if (window) window->invalidate(false);
}

// The 20 is the 18 pixels before the text in paint() plus 2 after it. A text of 50 x 10 gives 70 x
// 13. Without a window or DC the result is still at least 20 x 13.
Size CheckBox::getPreferredSize(int32_t, int32_t) {
  if (text.length() == 0) return Size(BOX_SIZE, BOX_SIZE);
  Size extent;
  if (window) {
    Ptr<DC> dc(newWindowDC(window));
    if (dc) {
      dc->selectFont(getDefaultGuiFont());
      extent = dc->getTextExtent(text);
    }
  }
  return Size(std::max(extent.width, 0) + 20, std::max(extent.height, BOX_SIZE));
}

void CheckBox::setText(const string& t) { text = t; }

IWindow* CheckBox::getToolTip(Point*) { return toolTip.length() ? makeToolTip(toolTip) : nullptr; }

void CheckBox::paint() {
  Ptr<DC> paintDC(newPaintDC(window));
  if (!paintDC) return;
  Rect client = window->getClientRect();
  Ptr<DC> dc(newBufferDC(paintDC, client));
  if (!dc) return;
  bool enabled = window->isEnabled();
  dc->fillRect(client, createSolidBrush(GetSysColor(COLOR_BTNFACE)));
  dc->selectFont(getDefaultGuiFont());
  dc->setBkMode(TRANSPARENT);
  dc->setTextColor(enabled ? textColor : GetSysColor(COLOR_GRAYTEXT));
  CheckPictures& p = pictures();
  // Centres the box vertically: a client height of 21 gives (21 - 13) / 2 = 4.
  int32_t boxY = (client.height() - BOX_SIZE) / 2;
  // A disabled box shares the grey inside of the pressed one; only the tick and the text colour
  // tell the two apart.
  Icon* box = isPressedLook() || !enabled ? p.pressedBox : p.box;
  if (box) dc->drawIcon(0, boxY, box, 0);
  if (checked) {
    Icon* tick = enabled ? checkIcon.get() : disabledCheckIcon.get();
    if (tick) dc->drawIcon(0, boxY, tick, 0);
  }
  TEXTMETRICW tm = {};
  dc->getTextMetrics(&tm);
  if (text.length()) dc->textOut(18, (client.height() - tm.tmHeight) / 2, text);
  if (window->hasFocus()) {
    // With text the focus rectangle starts 2 pixels before it and leaves the box out; without text
    // it is drawn inside the 13 x 13 box.
    Rect focus = text.length() ? Rect(client.left + 16, client.top, client.right, client.bottom) : Rect(3, 3, 10, 10);
    dc->drawFocusRect(focus);
  }
}

// The local reference keeps the Dependee alive while it fires, since a listener may drop the last
// reference to this check box.
void CheckBox::changed() {
  ObjectEvent<IBase> event(static_cast<WidgetBase*>(this));
  Ptr<Dependee> keep(events);
  keep->fire(&event);
}

bool CheckBox::onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (paintsAllOfItself(message, result, [this] { paint(); })) return true;
  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      window->invalidate(false);
      return false;
    case WM_LBUTTONDOWN:
      mouseDown = hot = true;
      window->setFocus();
      window->setCapture();
      window->invalidate(false);
      *result = 0;
      return true;
    case WM_MOUSEMOVE:
      // Dragging out of the client area drops the pressed look and dragging back restores it. The
      // repaint happens only when the pointer crosses the edge, not on every move.
      if (mouseDown && (wParam & MK_LBUTTON)) {
        bool inside = window->getClientRect().contains(Point::fromLParam(lParam));
        if (inside != hot) {
          hot = inside;
          window->invalidate(false);
        }
      }
      return false;
    case WM_LBUTTONUP: {
      Ptr<IWindow> keep(window);
      bool wasDown = mouseDown;
      mouseDown = false;  // before the capture goes, whose loss would cancel the press
      window->releaseCapture();
      window->invalidate(false);
      hot = false;
      // A click counts only if the press began here, was not cancelled and ends inside. The new
      // value is stored before changed(), so listeners read it from isChecked().
      if (wasDown && window->getClientRect().contains(Point::fromLParam(lParam))) {
        checked = !checked;
        changed();
      }
      *result = 0;
      return true;
    }
    case WM_CAPTURECHANGED:
      // Losing the capture elsewhere ends the press without a change.
      if (mouseDown && (HWND)lParam != window->getHandle()) {
        mouseDown = hot = false;
        window->invalidate(false);
      }
      return false;
    case WM_KEYDOWN:
      if (!isCheckKey(wParam)) return false;
      // Bit 30 is set on auto-repeat, so a held key is counted once. With Space and then "+" held
      // the count goes 0, 1, 2, and only the first step changes the look and repaints.
      if (!(lParam & (1 << 30))) {
        if (keyDownCount++ == 0) window->invalidate(false);
      }
      *result = 0;
      return true;
    case WM_KEYUP: {
      if (!isCheckKey(wParam)) return false;
      // "+" and "-" set a fixed value, so changed() fires even when the box already had it.
      if (wParam == VK_SPACE)
        checked = !checked;
      else if (wParam == VK_ADD || wParam == VK_OEM_PLUS)
        checked = true;
      else
        checked = false;
      // The test keeps the count from going negative when the key went down while another window
      // had the focus.
      if (keyDownCount > 0) --keyDownCount;
      window->invalidate(false);
      changed();
      *result = 0;
      return true;
    }
    default:
      return false;
  }
}

CheckBox* newCheckBox(IBase* parent, const string& text) { return new CheckBox(parent, text); }

// The radio button.

RadioButton::RadioButton(IBase* parent, const string& text, bool firstOfGroup)
    : preferredWidth(0), preferredHeight(0) {
  // The two styles differ only in the bits 0x00030000, among them WS_GROUP, which makes this
  // button start a new group.
  uint32_t style = firstOfGroup ? 0x50030009 : 0x50000009;
  window = createWindow(parent, this, "BUTTON", text, style, 0);
  if (window) window->setFont(getDefaultGuiFont());
}

RadioButton::~RadioButton() {}

// The native control holds the state. BM_SETCHECK sends no BN_CLICKED, so setting it from code
// does not reach the click listeners.
void RadioButton::setChecked(bool on) {
  if (window) window->sendMessage(BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool RadioButton::isChecked() { return window && (window->sendMessage(BM_GETCHECK, 0, 0) & 1) != 0; }

Dependee* RadioButton::getClickEvents() { return getWindowEventRegistry()->getEvent(window, WM_COMMAND, BN_CLICKED); }

Size RadioButton::getPreferredSize(int32_t, int32_t) {
  // A size once measured is returned from then on, even if the window's text changes later.
  // Without a window the answer is 0 x 0 and nothing is cached.
  if (preferredWidth || preferredHeight || !window) return Size(preferredWidth, preferredHeight);
  // The size of one check glyph: the system bitmap OBM_CHECKBOXES (32759) holds 4 x 3.
  static Size glyph(-1, -1);
  if (glyph.width < 0) {
    // Set before loading, so a failure leaves 0 x 0 and is not tried again; -1 means not measured
    // yet. The glyph is shared by all radio buttons.
    glyph = Size(0, 0);
    HBITMAP b = LoadBitmapW(nullptr, MAKEINTRESOURCEW(32759));
    BITMAP info = {};
    // A bitmap of 52 x 39 gives a glyph of 13 x 13.
    if (b && GetObjectW(b, sizeof info, &info)) glyph = Size(info.bmWidth / 4, std::abs(info.bmHeight) / 3);
    if (b) DeleteObject(b);
  }
  Size extent;
  Ptr<DC> dc(newWindowDC(window));
  if (dc) {
    dc->selectFont(getDefaultGuiFont());
    extent = dc->getTextExtent(window->getText());
  }
  // With a 13 x 13 glyph and a text of 40 x 15 the size is 13 + 40 + 6 = 59 wide and 15 high.
  preferredWidth = glyph.width + extent.width + 6;
  preferredHeight = std::max(extent.height, glyph.height);
  return Size(preferredWidth, preferredHeight);
}

RadioButton* newRadioButton(IBase* parent, const string& text, bool firstOfGroup) {
  return new RadioButton(parent, text, firstOfGroup);
}
