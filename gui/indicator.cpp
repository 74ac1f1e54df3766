// The indicator label.
#include "gui/indicator.h"
#include "gui/dc.h"
#include "gui/resource.h"
#include "gui/toplevel.h"
#include <algorithm>

namespace {
const uint32_t LAMP_OFF_BITMAP = 201;  // grey round lamp
const uint32_t LAMP_ON_BITMAP = 202;   // green round lamp

// The two lamps shared by every label, loaded once and kept for the life of the process
// (no destructor runs for them at exit, after the toolkit's globals are gone).
Icon* keep(Icon* icon) {
  if (icon) icon->addRef();
  return icon;
}
// Both lamps load on the first call, whichever one is asked for. The statics are set once, so a
// bitmap that failed to load stays null and is not tried again; paint then leaves the lamp out.
Icon* lamp(bool lit) {
  static Icon* off = keep(loadIconFromBitmap(getModuleInstance(), LAMP_OFF_BITMAP));
  static Icon* on = keep(loadIconFromBitmap(getModuleInstance(), LAMP_ON_BITMAP));
  return lit ? on : off;
}
}  // namespace

IndicatorLabel::IndicatorLabel(IBase* parent, const string& t) : text(t), on(false) {
  window = createCanvasWindow(parent, this, 0x50000000, 0, false, true);
}

IndicatorLabel::~IndicatorLabel() {}

// A null icon brings back the green lamp, because paint fills an empty onIcon with it.
void IndicatorLabel::setOnIcon(Icon* icon) {
  onIcon = icon;
  if (window) window->invalidate(false);
}

void IndicatorLabel::setToolTip(const string& t) { toolTip = t; }

void IndicatorLabel::setOn(bool lit) {
  on = lit;
  if (window) window->invalidate(false);
}

IWindow* IndicatorLabel::getToolTip(Point*) { return toolTip.length() ? makeToolTip(toolTip) : nullptr; }

Size IndicatorLabel::getPreferredSize(int32_t, int32_t) {
  Size extent;
  if (window && text.length()) {
    Ptr<DC> dc(newWindowDC(window));
    if (dc) {
      // Measured with the same font that paint selects, so the width matches the drawn caption.
      // Text 40 wide and 13 high gives 58 by 16, the 18 being the x at which paint starts the
      // text.
      dc->selectFont(getDefaultGuiFont());
      extent = dc->getTextExtent(text);
    }
  }
  return Size(text.length() ? extent.width + 18 : 16, std::max(extent.height, 16));
}

void IndicatorLabel::paint() {
  Ptr<DC> paintDC(newPaintDC(window));
  if (!paintDC) return;
  Rect client = window->getClientRect();
  // Declared after paintDC and so released before it, while the DC it was made from still exists.
  Ptr<DC> dc(newBufferDC(paintDC, client));
  if (!dc) return;
  if (!onIcon) onIcon = lamp(true);
  dc->fillRect(client, createSolidBrush(GetSysColor(COLOR_BTNFACE)));
  dc->selectFont(getDefaultGuiFont());
  dc->setBkMode(TRANSPARENT);
  dc->setTextColor(GetSysColor(COLOR_BTNTEXT));
  Icon* picture = on ? onIcon.get() : lamp(false);
  if (picture) dc->drawIcon(0, (client.height() - 16) / 2, picture, 16);
  TEXTMETRICW tm = {};
  dc->getTextMetrics(&tm);
  // The text cell ends at y 15: with a font height of 13 it starts at y 2.
  if (text.length()) dc->textOut(18, 15 - tm.tmHeight, text);
}

bool IndicatorLabel::onMessage(uint32_t message, WPARAM, LPARAM, LRESULT* result) {
  if (message != WM_PAINT) return false;
  paint();
  *result = 0;
  return true;
}

IndicatorLabel* newIndicatorLabel(IBase* parent, const string& text) { return new IndicatorLabel(parent, text); }
