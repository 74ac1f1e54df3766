// Drawing of the shared marks through the GUI toolkit: the flag's letter in the context's
// current font, the status icon from the program's pictures.
#include "gui/mark_drawing.h"
#include "gui/dc.h"
#include "gui/resource.h"
#include "model/marks.h"

namespace {
int drawFlagLetter(DC* dc, const Rect& r, char letter) {
  string text(1, letter);
  int32_t width = dc->getTextExtent(text).width;
  if (r.right - r.left < width) return 0;
  dc->textOut(r.left, r.top, text);
  return width;
}

void drawStatusIcon(DC* dc, int32_t x, int32_t y, uint32_t icon) {
  if (!resourceImages) return;
  if (Icon* i = resourceImages->getIcon(icon)) dc->drawIcon(x, y, i, 0);
}
}  // namespace

void installMarkDrawing() {
  Flag::drawLetter = &drawFlagLetter;
  StatusMark::drawIcon = &drawStatusIcon;
}
