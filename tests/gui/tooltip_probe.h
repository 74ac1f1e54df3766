// Tooltip windows keep their text in their widget, not as window text; they are sized to
// it, so a test tells which text a tooltip shows by the width that text would give.
#pragma once
#include "gui/toplevel.h"
#include "gui/window.h"

inline int32_t toolTipWidthFor(const char* text) {
  Ptr<IWindow> probe(makeToolTip(string(text)));
  int32_t w = probe ? probe->getPreferredSize(-1, -1).width : -1;
  if (probe) probe->destroy();
  return w;
}
inline bool toolTipShows(IWindow* tip, const char* text) {
  return tip && tip->getPreferredSize(-1, -1).width == toolTipWidthFor(text);
}
