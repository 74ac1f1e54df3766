// The panel node base and the resources the nodes share.
#include "client/panes/panel_element_view.h"
#include "gui/gdi.h"
#include "gui/resource.h"
#include "gui/window.h"

namespace {
// Hands out the pointer itself by reference, so that loading and releasing work on the same
// variable.
PanelResources*& resources() {
  static PanelResources* loaded = nullptr;
  return loaded;
}
}  // namespace

PanelResources* panelResources() {
  PanelResources*& r = resources();
  if (r) return r;
  r = new PanelResources;
  HINSTANCE module = getModuleInstance();
  // Entry 6 stays null for the gap, so picture numbers close up after it: index 5 loads 2035 and
  // index 7 loads 2036.
  for (uint32_t i = 0; i < 8; ++i)
    if (i != 6) r->buttons[i] = loadIconFromBitmap(module, 2030 + (i == 7 ? 6 : i));
  r->chooserArrow = loadIconFromBitmap(module, 2037);
  r->sizeWE = loadCursor((const wchar_t*)IDC_SIZEWE);
  r->sizeNS = loadCursor((const wchar_t*)IDC_SIZENS);
  r->captionFont = createFont(10, false, false, DEFAULT_CHARSET);
  r->emptyFont = createFont(20, true, false, DEFAULT_CHARSET);
  return r;
}

// Pointers from panelResources are dead after this; clearing the variable makes the next call load
// a new set.
void releasePanelResources() {
  delete resources();
  resources() = nullptr;
}

PanelElementView::PanelElementView(IPanelView* panelView) : panelView(panelView), element(new PanelElement) {
  panelResources();
}

PanelElementView::~PanelElementView() {}
