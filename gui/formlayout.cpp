/*
 * Keeps an ordered list of rows of child windows and turns it into window rectangles. The add and
 * insert operations edit that list; sizes and positions come from formPreferredSize and
 * formLayout, which see the rows through RowWindows, an adapter built afresh for each call.
 * layout() then moves the windows, so a caller runs it after changing rows, margins or the minimum
 * label width. load and save walk the same list and key each control's settings by its row index.
 */
#include "gui/formlayout.h"
#include "base/format.h"
#include "gui/core/formlayout_calc.h"
#include <algorithm>

namespace {

IWindow* windowOf(IBase* object) { return queryAs<IWindow>(object, IID_WINDOW); }

// The rows as the arithmetic sees them: their windows' styles and size answers; a wide
// widget shares the label column when it answers IID_LAYOUT_PANE (its window forwards the
// id to the widget).
class RowWindows : public FormRows {
public:
  // Holds a reference, not a copy, so it must not outlive the rows; the methods below build one on
  // the stack for a single call.
  explicit RowWindows(const vector<FormLayout::Row>& rows) : rows(rows) {}
  uint32_t count() override { return rows.size(); }
  bool has(uint32_t row, FormSlot slot) override { return at(row, slot) != nullptr; }
  bool visible(uint32_t row, FormSlot slot) override {
    IWindow* w = at(row, slot);
    return w && w->hasVisibleStyle();
  }
  Size ask(uint32_t row, FormSlot slot, int32_t width, int32_t height) override {
    IWindow* w = at(row, slot);
    return w ? w->getPreferredSize(width, height) : Size();
  }
  bool getColumn(uint32_t row, int32_t* width) override {
    ILabelColumn* column = columnOf(row);
    if (column) *width = column->getLabelColumnWidth();
    return column != nullptr;
  }
  void setColumn(uint32_t row, int32_t width) override {
    if (ILabelColumn* column = columnOf(row)) column->setLabelColumnWidth(width);
  }
  IWindow* at(uint32_t row, FormSlot slot) {
    const FormLayout::Row& r = rows[row];
    return slot == FORM_LABEL ? r.label.get() : slot == FORM_CONTROL ? r.control.get() : r.third.get();
  }

private:
  ILabelColumn* columnOf(uint32_t row) {
    IWindow* w = rows[row].third.get();
    return w ? labelColumnOf(w) : nullptr;
  }
  const vector<FormLayout::Row>& rows;
};

}  // namespace

FormLayout::FormLayout() : margins(12, 12, 11, 11), minimumLabelWidth(0), expand(true) {}

FormLayout::~FormLayout() {}

void FormLayout::registerPersistent() {
  // Needs the window, which is why newFormLayout calls it after createPane; once the registration
  // is held, a further call does nothing.
  if (window && !registration) registration = new PersistentDependence(this, this);
}

void* FormLayout::queryInterface(int id) {
  if (id == IID_FORM_PANE) return this;
  // The answer travels as void*, so it must already point at the ILabelColumn base, which lies at
  // another address than the FormLayout; plain this would send calls through the wrong table.
  if (id == IID_LAYOUT_PANE) return static_cast<ILabelColumn*>(this);
  return Pane::queryInterface(id);
}

void FormLayout::setMargins(const Rect& m) { margins = m; }

void FormLayout::setExpand(bool on) { expand = on; }

void FormLayout::setLabelColumnWidth(int32_t width) { minimumLabelWidth = width; }

int32_t FormLayout::getLabelColumnWidth() {
  if (!window) return margins.left;
  RowWindows sizes(rows);
  // The imposed minimum is left out, so a width set by an outer form is not reported back to it:
  // margin 12 and measured labels of 60 give 72 even with a minimum of 150.
  return margins.left + formMeasuredLabels(sizes);
}

int32_t FormLayout::findAnchor(IWindow* anchor) {
  // Without this test a null anchor would match the first row whose control or third slot is
  // empty, such as a wide row.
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
  // A row holding only a label has neither window, so the search goes on to the row above it.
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
  // An anchor in row 0 gives position 1. The -1 for no anchor is passed on as it is, since -1 + 1
  // would put the row at the top instead of appending it.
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
    // Later rows move up by one, and with them their settings keys: the control saved as field-3
    // is then field-2. The erase also ends the use of row, hence the return right after.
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
    // The index counts rows without a control too: control, separator, control use field-0 and
    // field-2. save must build the same key.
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

Size FormLayout::getPreferredSize(int32_t width, int32_t height) {
  RowWindows sizes(rows);
  return formPreferredSize(sizes, margins, minimumLabelWidth, expand, width, height);
}

void FormLayout::layout() {
  if (!window || !window->hasVisibleStyle()) return;
  RowWindows sizes(rows);
  vector<FormPlacement> placements;
  formLayout(sizes, margins, minimumLabelWidth, clientSize(), placements);
  Ptr<WindowPosBatch> batch(newWindowPosBatch());
  for (const FormPlacement& p : placements) {
    Rect r = p.rect;
    // The window is used untested, so formLayout may only place filled slots. SWP_NOZORDER keeps
    // the tab order that placeRow set up.
    sizes.at(p.row, p.slot)->setRect(batch, &r, SWP_NOACTIVATE | SWP_NOZORDER);
  }
}

FormLayout* newFormLayout(IBase* parent) {
  FormLayout* layout = new FormLayout();
  layout->createPane(parent, false);
  layout->registerPersistent();
  return layout;
}
