/*
 * Keeps an ordered list of fields and draws them from left to right, each placed by adding up the
 * widths of those before it. The setters look a field up by id, change it and invalidate the
 * window where the look changes; the drawing itself waits for WM_PAINT. Painting, fieldRect and
 * fieldAt each walk the list with the same arithmetic, so a change to the spacing must be made in
 * all three or clicks and tool tips will miss the drawn fields.
 */
#include "gui/statusbar.h"
#include "base/event_records.h"
#include "gui/dc.h"
#include "gui/toplevel.h"

StatusBar::StatusBar(IBase* parent) {
  // Double clicks reach the field listeners.
  window = createCanvasWindow(parent, this, 0x50000000, 0, true, true);
}

StatusBar::~StatusBar() {}

int32_t StatusBar::indexOf(int32_t id) const {
  for (uint32_t i = 0; i < fields.size(); ++i)
    if (fields[i].id == id) return (int32_t)i;
  return -1;
}

// The pointer leads into the vector's storage: adding or removing a field can invalidate it, so it
// must not be kept across such a call.
StatusField* StatusBar::field(int32_t id) {
  int32_t i = indexOf(id);
  return i < 0 ? nullptr : &fields[(uint32_t)i];
}

const StatusField* StatusBar::findField(int32_t id) const {
  int32_t i = indexOf(id);
  return i < 0 ? nullptr : &fields[(uint32_t)i];
}

void StatusBar::addField(int32_t id) {
  // Keeps ids unique, since indexOf stops at the first match. Adding an existing id again thus
  // moves the field to the end and drops its text, colour and listener.
  removeField(id);
  StatusField f;
  f.id = id;
  f.isProgress = 0;
  f.textColor = RGB(0, 0, 0);
  f.progressMax = 0;
  f.progressValue = 0;
  f.widthChars = 6;
  fields.push_back(f);
  if (window) window->invalidate(false);
}

void StatusBar::addProgressField(int32_t id, uint32_t maximum) {
  addField(id);
  // addField has just appended the new field, so it is the last one.
  StatusField& f = fields[fields.size() - 1];
  f.isProgress = 1;
  f.progressMax = maximum;
}

void StatusBar::removeField(int32_t id) {
  int32_t i = indexOf(id);
  if (i < 0) return;
  fields.erase(fields.begin() + i);
  if (window) window->invalidate(false);
}

void StatusBar::clearFields() {
  fields.clear();
  if (window) window->invalidate(false);
}

int32_t StatusBar::charWidth() {
  Ptr<DC> dc(measuringDC(window));
  return dc ? dc->getCharWidth('W') : 0;
}

int32_t StatusBar::getWidthInChars() {
  int32_t cw = charWidth();
  // A character width of 0 means that nothing could be measured; the test also prevents a division
  // by zero.
  return cw > 0 && window ? window->getClientRect().width() / cw : 0;
}

void StatusBar::setFieldText(int32_t id, const string& text) {
  StatusField* f = field(id);
  // An unchanged text causes no repaint, so callers may set the same text repeatedly without
  // flicker.
  if (!f || f->text == text) return;
  f->text = text;
  if (window) window->invalidate(false);
}

void StatusBar::setFieldProgress(int32_t id, uint32_t value) {
  StatusField* f = field(id);
  if (!f) return;
  f->progressValue = value;
  if (window) window->invalidate(false);
}

void StatusBar::setFieldTextColor(int32_t id, COLORREF colour) {
  StatusField* f = field(id);
  if (!f) return;
  f->textColor = colour;
  if (window) window->invalidate(false);
}

void StatusBar::setFieldWidth(int32_t id, int32_t characters) {
  StatusField* f = field(id);
  if (!f) return;
  f->widthChars = characters;
  if (window) window->invalidate(false);
}

void StatusBar::setFieldListener(int32_t id, EventListener* listener) {
  StatusField* f = field(id);
  if (f) f->listener = listener;
}

void StatusBar::removeFieldListener(int32_t id, EventListener* listener) {
  StatusField* f = field(id);
  if (f && f->listener.get() == listener) f->listener = nullptr;
}

Size StatusBar::getPreferredSize(int32_t width, int32_t height) {
  Ptr<DC> dc(measuringDC(window));
  int32_t h = dc ? dc->getTextExtent(string("W")).height : 0;
  return Size(width, h + 6);
}

Rect StatusBar::fieldRect(uint32_t index) {
  Rect client = window ? window->getClientRect() : Rect();
  int32_t cw = charWidth();
  int32_t x = 0;
  for (uint32_t i = 0; i < fields.size(); ++i) {
    // With characters 10 pixels wide, a field of 6 is 64 wide and spans x from 1 up to 65, the
    // right edge excluded. The next field starts its count at 66 and is drawn from 67.
    int32_t width = cw * fields[i].widthChars + 4;
    Rect r(x + 1, 1, x + 1 + width, client.bottom - 1);
    if (i + 1 == fields.size()) r.right = client.right - 1;
    if (i == index) return r;
    x += width + 2;
  }
  return Rect();
}

int32_t StatusBar::fieldAt(Point p, bool toRightEdge) {
  Rect client = window ? window->getClientRect() : Rect();
  if (p.y <= 1 || p.y > client.bottom - 2) return -1;
  int32_t cw = charWidth();
  int32_t x = 0;
  for (uint32_t i = 0; i < fields.size(); ++i) {
    // The 6 is the 4 pixels of padding plus the 2 of margin. For 10-pixel characters and a width
    // of 6, right is 66: x from 1 to 64 hits the field, while 0 and 65 are margin.
    int32_t right = x + cw * fields[i].widthChars + 6;
    if (toRightEdge && i + 1 == fields.size()) right = client.right;
    // Each field spans its drawn rectangle; the pixel before it and the one after it are
    // the 2-pixel margin between fields.
    if (p.x >= x + 1 && p.x < right - 1) return (int32_t)i;
    if (p.x < right) return -1;
    x = right;
  }
  return -1;
}

IWindow* StatusBar::getToolTip(Point* point) {
  if (!point) return nullptr;
  int32_t i = fieldAt(*point, true);
  if (i < 0) return nullptr;
  const StatusField& f = fields[(uint32_t)i];
  if (f.text.empty()) return nullptr;
  Ptr<DC> dc(measuringDC(window));
  if (!dc) return nullptr;
  int32_t cw = dc->getCharWidth('W');
  // The limit follows from the width paint gives the text: 6 characters of 10 pixels make a field
  // of 64, less 3 leaves 61, so a text of 62 pixels or more gets a tip.
  if (dc->getTextExtent(f.text).width < cw * f.widthChars + 2) return nullptr;
  return makeToolTip(f.text);
}

void StatusBar::paint() {
  Ptr<DC> paintDC(newPaintDC(window));
  if (!paintDC) return;
  Rect client = window->getClientRect();
  Ptr<DC> dc(newBufferDC(paintDC, client));
  if (!dc) return;
  dc->fillRect(client, createSolidBrush(GetSysColor(COLOR_BTNFACE)));
  dc->selectFont(getDefaultGuiFont());
  dc->setBkMode(TRANSPARENT);
  int32_t cw = dc->getCharWidth('W');
  int32_t x = 0;
  for (uint32_t i = 0; i < fields.size(); ++i) {
    const StatusField& f = fields[i];
    int32_t width = cw * f.widthChars + 4;
    Rect r(x + 1, 1, x + 1 + width, client.height() - 1);
    if (i + 1 == fields.size()) {
      r.right = client.width() - 1;
      // The bar and the text below use the stretched width too, not the one set in characters.
      width = r.width();
    }
    dc->drawEdge(r, BDR_SUNKENOUTER, BF_RECT);
    if (f.isProgress && f.progressValue && f.progressMax) {
      // Multiplied in 64 bits so that large values cannot overflow. A value of 40 out of 100 in a
      // field of 64 pixels fills 25; a value above the maximum is cut to the full width on the
      // next line.
      uint64_t filled = (uint64_t)f.progressValue * (uint64_t)width / f.progressMax;
      if (filled > (uint64_t)width) filled = (uint64_t)width;
      Rect bar(r.left, r.top + 1, r.left + (int32_t)filled, r.bottom + r.top - 2);
      dc->fillRect(bar, createSolidBrush(RGB(160, 160, 160)));
    }
    dc->setTextColor(f.textColor);
    dc->drawTextFitted(x + 3, 3, f.text, width - 3);
    x += width + 2;
  }
}

bool StatusBar::onMessage(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (!window) return false;
  switch (message) {
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    case WM_PAINT:
      paint();
      *result = 0;
      return true;
    case WM_GETDLGCODE:
      *result = DLGC_STATIC;
      return true;
    case WM_LBUTTONDBLCLK: {
      // Here the last field counts only as far as its own width in characters, unlike for tool
      // tips.
      int32_t i = fieldAt(Point::fromLParam(lParam), false);
      if (i < 0) return true;
      // A reference of its own keeps the listener alive during the call, even if it removes the
      // field or replaces the field's listener.
      Ptr<EventListener> listener = fields[(uint32_t)i].listener;
      if (listener) {
        IMsgEvent event(window, WM_LBUTTONDBLCLK, 0, 0, 0);
        listener->onEvent(&event);
      }
      *result = 0;
      return true;
    }
    default:
      return false;
  }
}

StatusBar* newStatusBar(IBase* parent) { return new StatusBar(parent); }
