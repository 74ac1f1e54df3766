#include "gui/formlayout.h"
#include "base/format.h"
#include <algorithm>

namespace {

IWindow* windowOf(IBase* object) { return queryAs<IWindow>(object, IID_WINDOW); }

// The label column of a nested layout in a wide row (its window forwards the id to the
// widget), or null.
ILabelColumn* nestedColumn(IWindow* window) { return window ? labelColumnOf(window) : nullptr; }

bool visible(IWindow* window) { return window && window->hasVisibleStyle(); }

Size sizeOf(IWindow* window, int32_t width, int32_t height) {
  return window ? window->getPreferredSize(width, height) : Size();
}

bool isBounded(int32_t offer) { return offer > 0 && offer != UNBOUNDED_SIZE; }

const Rect emptyRect;

void hideIn(WindowPosBatch* batch, IWindow* window) {
  if (!window) return;
  Rect r = emptyRect;
  window->setRect(batch, &r, SWP_NOACTIVATE | SWP_NOZORDER);
}

void place(WindowPosBatch* batch, IWindow* window, int32_t x, int32_t y, Size size) {
  if (!window) return;
  Rect r(Point(x, y), size);
  window->setRect(batch, &r, SWP_NOACTIVATE | SWP_NOZORDER);
}

}  // namespace

FormLayout::FormLayout() : margins(12, 12, 11, 11), minimumLabelWidth(0), expand(true) {}

FormLayout::~FormLayout() {}

void FormLayout::registerPersistent() {
  if (window && !registration) registration = new PersistentDependence(this, this);
}

void* FormLayout::queryInterface(int id) {
  if (id == IID_FORM_PANE) return this;
  if (id == IID_LAYOUT_PANE) return static_cast<ILabelColumn*>(this);
  return Pane::queryInterface(id);
}

void FormLayout::setMargins(const Rect& m) { margins = m; }

void FormLayout::setExpand(bool on) { expand = on; }

void FormLayout::setLabelColumnWidth(int32_t width) { minimumLabelWidth = width; }

int32_t FormLayout::getLabelColumnWidth() {
  if (!window) return margins.left;
  uint32_t widest = 0;
  for (uint32_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    if (row.label) widest = std::max(widest, (uint32_t)row.label->getPreferredSize(0, 0).width);
    if (!row.label && !row.control && visible(row.third))
      if (ILabelColumn* nested = nestedColumn(row.third))
        widest = std::max(widest, (uint32_t)nested->getLabelColumnWidth());
  }
  return margins.left + (int32_t)widest;
}

int32_t FormLayout::findAnchor(IWindow* anchor) {
  if (!anchor) return -1;
  for (uint32_t i = 0; i < rows.size(); ++i)
    if (rows[i].control.get() == anchor || rows[i].third.get() == anchor) return (int32_t)i;
  return -1;
}

void FormLayout::placeRow(const Row& row, int32_t position) {
  if (position < 0 || position >= (int32_t)rows.size()) {
    rows.push_back(row);
    return;
  }
  rows.insert(rows.begin() + position, row);
  // Keep the tab order with the display order: the new control follows the last window of
  // the rows above it (the top of the order when there is none), the extra the control.
  if (!row.control) return;
  IWindow* previous = nullptr;
  for (int32_t i = position - 1; i >= 0 && !previous; --i)
    previous = rows[i].third ? rows[i].third.get() : rows[i].control.get();
  row.control->setZOrder(previous);
  if (row.third) row.third->setZOrder(row.control);
}

void FormLayout::addRow(IBase* label, IBase* control, IBase* extra, IBase* after) {
  Row row;
  row.label = windowOf(label);
  row.control = windowOf(control);
  row.third = windowOf(extra);
  int32_t at = findAnchor(windowOf(after));
  placeRow(row, at < 0 ? -1 : at + 1);
}

void FormLayout::addWideRow(IBase* widget, IBase* after) {
  Row row;
  row.third = windowOf(widget);
  int32_t at = findAnchor(windowOf(after));
  if (at < 0 || at + 1 >= (int32_t)rows.size())
    rows.push_back(row);
  else
    rows.insert(rows.begin() + at + 1, row);
}

void FormLayout::insertRow(IBase* label, IBase* control, IBase* extra, IBase* before) {
  Row row;
  row.label = windowOf(label);
  row.control = windowOf(control);
  row.third = windowOf(extra);
  placeRow(row, findAnchor(windowOf(before)));
}

void FormLayout::insertWideRow(IBase* widget, IBase* before) {
  Row row;
  row.third = windowOf(widget);
  int32_t at = findAnchor(windowOf(before));
  if (at < 0)
    rows.push_back(row);
  else
    rows.insert(rows.begin() + at, row);
}

void FormLayout::setRowLabel(IBase* control, IBase* label) {
  IWindow* c = windowOf(control);
  if (!c) return;
  for (uint32_t i = 0; i < rows.size(); ++i)
    if (rows[i].control.get() == c) {
      rows[i].label = windowOf(label);
      return;
    }
}

void FormLayout::removeChild(IWindow* child) {
  if (!child) return;
  for (uint32_t i = 0; i < rows.size(); ++i) {
    Row& row = rows[i];
    Ptr<IWindow>* slot = row.label.get() == child     ? &row.label
                         : row.control.get() == child ? &row.control
                         : row.third.get() == child   ? &row.third
                                                      : nullptr;
    if (!slot) continue;
    *slot = nullptr;
    if (!row.label && !row.control && !row.third) rows.erase(rows.begin() + i);
    return;
  }
}

void FormLayout::load(const StringMap& settings) {
  for (uint32_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].control) continue;
    IPersistent* persistent = getPersistent(rows[i].control.get());
    if (!persistent) continue;
    StringMap::Holder none;
    StringMap::Holder stored = settings.getMap(formatString("%s-%u", "field", i), none);
    // An empty map would only reset the control to its defaults.
    if (stored && stored->entryCount() > 0) persistent->load(*stored);
  }
}

void FormLayout::save(StringMap::Holder& settings) {
  for (uint32_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].control) continue;
    IPersistent* persistent = getPersistent(rows[i].control.get());
    if (!persistent) continue;
    StringMap::Holder fresh;
    StringMap::make(fresh);
    persistent->save(fresh);
    StringMap::setMap(settings, formatString("%s-%u", "field", i), *fresh);
  }
}

int32_t FormLayout::labelColumn(int32_t* gap) {
  int32_t measured = 0;
  for (uint32_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    if (row.label) measured = std::max(measured, row.label->getPreferredSize(0, 0).width);
    if (!row.label && !row.control && visible(row.third))
      if (ILabelColumn* nested = nestedColumn(row.third))
        measured = std::max(measured, nested->getLabelColumnWidth());
  }
  int32_t lw = std::max(minimumLabelWidth, measured);
  for (uint32_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    if (!row.label && !row.control && row.third)
      if (ILabelColumn* nested = nestedColumn(row.third)) nested->setLabelColumnWidth(lw);
  }
  *gap = (measured == 0 && minimumLabelWidth == 0) ? 0 : 6;
  return lw;
}

Size FormLayout::getPreferredSize(int32_t width, int32_t height) {
  int32_t gap = 0;
  int32_t lw = labelColumn(&gap);
  int32_t column = lw + gap;
  int32_t wideOffer = width, controlOffer = width;
  if (width > 0 && width != UNBOUNDED_SIZE) {
    wideOffer = std::max(width - margins.left - margins.right, 0);
    controlOffer = std::max(width - margins.left - margins.right - column, 0);
  }
  bool bounded = isBounded(controlOffer);
  int32_t controlW = 0, wideW = 0, sum = 0;
  for (uint32_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    int32_t rowH = row.label ? row.label->getPreferredSize(0, 0).height : 0;
    if (row.control) {
      if (!visible(row.control)) continue;
      int32_t xw = 0;
      if (row.third) {
        Size extra = row.third->getPreferredSize(0, 0);
        xw = extra.width + 6;
        rowH = std::max(rowH, extra.height);
      }
      Size c = row.control->getPreferredSize(bounded ? std::max(controlOffer - xw, 0) : controlOffer, 0);
      controlW = std::max(controlW, xw + c.width);
      rowH = std::max(rowH, c.height);
    } else if (row.third && !row.label) {
      if (!visible(row.third)) continue;
      Size w = row.third->getPreferredSize(wideOffer, 0);
      wideW = std::max(wideW, w.width);
      rowH = std::max(rowH, w.height);
    }
    sum += rowH + 6;
  }
  int32_t h = std::max(sum - 6, 0) + margins.top + margins.bottom;
  int32_t w = std::max(column + controlW, wideW) + margins.left + margins.right;
  if (expand) {
    h = std::max(h, height);
    w = std::max(w, width);
  }
  return Size(std::min(w, (int32_t)UNBOUNDED_SIZE), std::min(h, (int32_t)UNBOUNDED_SIZE));
}

void FormLayout::layout() {
  if (!window || !window->hasVisibleStyle()) return;
  int32_t gap = 0;
  int32_t lw = labelColumn(&gap);
  Size client = clientSize();
  int32_t W = client.width, H = client.height;
  int32_t cw = W - margins.left - margins.right - lw - gap;
  int32_t y = margins.top;
  int32_t B = H - margins.bottom;
  Ptr<WindowPosBatch> batch(newWindowPosBatch());
  for (uint32_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    bool last = i + 1 == rows.size();
    if (!row.label && !row.control) {
      if (!row.third) continue;
      if (!visible(row.third)) {
        hideIn(batch, row.third);
        continue;
      }
      Size s = row.third->getPreferredSize(UNBOUNDED_SIZE, last ? UNBOUNDED_SIZE : 0);
      Size placed(std::min(s.width, W - margins.left - margins.right), std::max(std::min(s.height, B - y), 0));
      place(batch, row.third, margins.left, y, placed);
      y += placed.height + 6;
      continue;
    }
    if (row.control && !visible(row.control)) {
      hideIn(batch, row.label);
      hideIn(batch, row.control);
      hideIn(batch, row.third);
      continue;
    }
    Size label = sizeOf(row.label, 0, 0);
    Size extra = sizeOf(row.third, 0, 0);
    if (!row.control) {
      int32_t rowH = std::max(label.height, extra.height);
      if (row.label) place(batch, row.label, margins.left + lw - label.width, y + (rowH - label.height) / 2, label);
      y += rowH + 6;
      continue;
    }
    int32_t ch = std::max(std::min(row.control->getPreferredSize(0, last ? UNBOUNDED_SIZE : 0).height, B - y), 0);
    int32_t rowH = std::max(std::max(label.height, extra.height), ch);
    if (row.label) place(batch, row.label, margins.left + lw - label.width, y + (rowH - label.height) / 2, label);
    int32_t offer = row.third ? cw - extra.width - 6 : cw;
    Size c = row.control->getPreferredSize(offer, ch);
    int32_t cx = margins.left + lw + gap;
    place(batch, row.control, cx, y + (rowH - ch) / 2, c);
    if (row.third) place(batch, row.third, cx + c.width + 6, y + (rowH - extra.height) / 2, extra);
    y += rowH + 6;
  }
}

FormLayout* newFormLayout(IBase* parent) {
  FormLayout* layout = new FormLayout();
  layout->createPane(parent, false);
  layout->registerPersistent();
  return layout;
}
