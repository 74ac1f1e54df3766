// The level meter.
#include "gui/levelmeter.h"
#include "gui/dc.h"
#include "gui/toplevel.h"

// percent starts at 0 in the initializer list, so a meter painted before the first setPercent is
// dark.
LevelMeter::LevelMeter(IBase* parent) : percent(0) {
  window = createCanvasWindow(parent, this, 0x50000000, 0, false, true);
}

LevelMeter::~LevelMeter() {}

void LevelMeter::setPercent(uint32_t p) {
  percent = p;
  // paint() redraws the frame and the whole inside, so nothing has to be cleared first.
  if (window) window->invalidate(false);
}

void LevelMeter::setToolTip(const string& text) { toolTip = text; }

IWindow* LevelMeter::getToolTip(Point*) { return toolTip.length() ? makeToolTip(toolTip) : nullptr; }

Size LevelMeter::getPreferredSize(int32_t, int32_t) { return Size(12, 14); }

// Multiplies in 64 bits because p is not limited here; the clamp below catches percentages above
// 100. With 4 rows, 65 gives 260 / 100 = 2 rows, and 1 gives 0, which is raised to 1.
uint32_t LevelMeter::litRows(uint32_t p, uint32_t rows) {
  uint32_t lit = (uint32_t)((uint64_t)p * rows / 100);
  if (lit > rows) lit = rows;
  // Any percentage shows, but never more rows than there are (a meter too small for one
  // row shows nothing rather than painting over its frame).
  if (p != 0 && lit == 0 && rows != 0) lit = 1;
  return lit;
}

void LevelMeter::paint() {
  Ptr<DC> paintDC(newPaintDC(window));
  if (!paintDC) return;
  Rect r = window->getClientRect();
  // Declared after paintDC and so released before it, while the DC it was made from still exists.
  Ptr<DC> dc(newBufferDC(paintDC, r));
  if (!dc) return;
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  Ptr<Pen> dark(createPen(scaleColor(face, 92))), light(createPen(scaleColor(face, 110)));
  dc->selectPen(dark);
  dc->drawLine(r.left, r.bottom - 1, r.left, r.top);
  dc->lineTo(r.right - 1, r.top);
  dc->selectPen(light);
  dc->drawLine(r.right - 1, r.top, r.right - 1, r.bottom - 1);
  dc->lineTo(r.left - 1, r.bottom - 1);
  Rect inner(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
  if (inner.isEmpty()) return;
  dc->fillRect(inner, createSolidBrush(DARK));
  // Whole rows only: a client area 14 pixels high leaves 12 inside the frame, thus 4 rows. With 2
  // lit, the bright part starts 6 pixels below inner.top.
  uint32_t rows = (uint32_t)inner.height() / 3;
  uint32_t lit = litRows(percent, rows);
  if (lit) dc->fillRect(Rect(inner.left, inner.top + 3 * (int32_t)(rows - lit), inner.right, inner.bottom),
                        createSolidBrush(LIT));
  Ptr<Pen> lines(createPen(LINES));
  dc->selectPen(lines);
  // Drawn last, over both colours, so the lines cut the two solid areas into segments.
  for (int32_t y = inner.top; y < inner.bottom; y += 3) dc->drawLine(inner.left, y, inner.right, y);
}

bool LevelMeter::onMessage(uint32_t message, WPARAM, LPARAM, LRESULT* result) {
  if (message != WM_PAINT) return false;
  paint();
  *result = 0;
  return true;
}

LevelMeter* newLevelMeter(IBase* parent) { return new LevelMeter(parent); }
