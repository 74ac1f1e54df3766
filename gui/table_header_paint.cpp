// The header row's painting and the "#" column's cell: GDI through the toolkit's DC.
#include "base/format.h"
#include "gui/core/table_header.h"
#include "gui/dc.h"
#include "gui/resource.h"
#include "gui/toplevel.h"
#include "gui/window.h"
#include "model/baseobject.h"
#include "model/collection.h"

namespace {

// The four sort arrows, loaded once for all headers: primary up (301) and down (300),
// secondary up (303) and down (302).
Icon* sortArrow(bool primary, bool ascending) {
  static Ptr<Icon> icons[4];
  static bool loaded = false;
  if (!loaded) {
    // Set before the loop, so the four loads are tried a single time.
    loaded = true;
    const uint32_t ids[4] = {301, 300, 303, 302};
    for (int i = 0; i < 4; ++i) icons[i] = loadIconFromBitmap(getModuleInstance(), ids[i]);
  }
  // The sum must match the order of ids above: secondary descending gives 2 + 1 = slot 3, which
  // holds 302.
  return icons[(primary ? 0 : 2) + (ascending ? 0 : 1)];
}

}  // namespace

void TableHeader::paint(DC* dc, const Rect& rect, const SortKey* keys, uint32_t keyCount, bool strictOrdering,
                        int32_t pressed) {
  if (columns.empty()) return;
  Ptr<Brush> face(createSolidBrush(GetSysColor(COLOR_BTNFACE)));
  dc->fillRect(rect, face);

  // Shadow lines: the bottom row, left of the first column and at every column's right edge.
  Ptr<Pen> shadow(createPen(GetSysColor(COLOR_BTNSHADOW)));
  dc->selectPen(shadow);
  dc->drawLine(rect.left, rect.bottom - 1, rect.right, rect.bottom - 1);
  dc->drawLine(rect.left - 1, rect.top, rect.left - 1, rect.bottom);
  int32_t x = rect.left;
  for (const Ptr<TableColumn>& c : columns) {
    if (!c->visible) continue;
    // Hidden columns add no width: visible widths of 30 and 100 from a left edge of 0 put the
    // shadow lines at 29 and 129.
    x += c->width;
    dc->drawLine(x - 1, rect.top, x - 1, rect.bottom - 1);
  }

  // Highlights: raised columns, the pressed one darker, "#" sunken while strict.
  Ptr<Pen> light(createPen(GetSysColor(COLOR_BTNHIGHLIGHT)));
  dc->selectPen(light);
  x = rect.left;
  for (uint32_t i = 0; i < columns.size(); ++i) {
    TableColumn* c = columns[i];
    if (!c->visible) continue;
    int32_t right = x + c->width - 1;  // the column's shadow line
    // i counts hidden columns too, and a pressed of -1 matches none. The pressed look is tested
    // first, so it also replaces the sunken look of the first column.
    if ((int32_t)i == pressed) {
      Ptr<Brush> dark(createSolidBrush(scaleColor(GetSysColor(COLOR_BTNFACE), 87)));
      dc->fillRect(Rect(x, rect.top, right, rect.bottom - 1), dark);
    } else if (i == 0 && strictOrdering) {
      // Light on the bottom and right edges, where the raised look has it on the top and left,
      // makes the cell look sunken.
      dc->drawLine(x, rect.bottom - 2, right, rect.bottom - 2);
      dc->drawLine(right - 1, rect.top, right - 1, rect.bottom - 1);
    } else {
      dc->drawLine(x, rect.top, right, rect.top);
      dc->drawLine(x, rect.top, x, rect.bottom - 1);
    }
    x += c->width;
  }
  if (x < rect.right) dc->drawLine(x, rect.top, rect.right, rect.top);

  // Titles and sort arrows.
  dc->selectFont(getDefaultGuiFont());
  dc->setTextColor(GetSysColor(COLOR_BTNTEXT));
  dc->setBkMode(TRANSPARENT);
  int32_t textHeight = dc->getTextExtent("W").height;
  int32_t y = rect.top + (height - textHeight) / 2;
  bool arrows = keyCount && !strictOrdering;
  // x runs 2 pixels inside each column from here on, so the arrow at x + w - 17 starts 15 pixels
  // before the column's right edge.
  x = rect.left + 2;
  for (uint32_t i = 0; i < columns.size(); ++i) {
    TableColumn* c = columns[i];
    if (!c->visible) continue;
    int32_t w = c->width;
    int32_t usable = w - 4;
    if (w > 12 && arrows)
      for (uint32_t k = 0; k < keyCount && k < 2; ++k)
        if (keys[k].column.get() == c) {
          dc->drawSmallIcon(x + w - 17, rect.top + 2, sortArrow(k == 0, keys[k].ascending));
          // The title gives way to the arrow: a column 100 wide leaves it 84 pixels instead of 96,
          // and at 16 or less usable falls to zero or below and the title is skipped.
          usable = w - 16;
        }
    if (usable > 0 && c->title.length()) {
      int32_t tx = x;
      if (i == 0 && fixedColumns) {
        int32_t tw = dc->getTextExtent(c->title).width;
        // Centred only when it fits: with 26 usable pixels a title 8 wide starts 9 pixels in.
        if (tw < usable) tx = x + (usable - tw) / 2;
      }
      dc->drawTextFitted(tx, y, c->title, usable);
    }
    x += w;
  }
}

namespace {

// Shows the row's place, or dots while *strict is false. The mode is read through the pointer at
// each draw, so a switch needs a repaint but no new cell; the flag must outlive the cell.
class RowNumberCell : public TableCell {
public:
  explicit RowNumberCell(const bool* strict) : strict(strict) {}
  int32_t draw(DC* dc, BaseObject*, int32_t row, const Rect& cell) override {
    string text = *strict ? formatString("%u", (uint32_t)row + 1) : string("...");
    int32_t w = dc->getTextExtent(text).width;
    if (w < cell.width()) {
      dc->textOut(cell.right - w, cell.top, text);
      return cell.width();
    }
    return dc->drawTextFitted(cell.left, cell.top, text, cell.width());
  }
  void drawCairo(_cairo*, BaseObject*, int32_t, const Rect&) override {}
  IWindow* toolTip(IWindow*, DC*, BaseObject*, const Point&, const Rect&) override {
    return makeToolTip(*strict ? "strict ordering mode" : "sorting mode");
  }
  string text(BaseObject*) override { return string(); }
  string toolTipText(BaseObject*) override { return string(); }
  // Orders by address, which gives a consistent order but one without meaning for the user.
  bool less(BaseObject* a, BaseObject* b) override { return (uintptr_t)a < (uintptr_t)b; }
  EventSource* changeSource() override { return nullDependee(); }
  int32_t fieldOffset() override { return 0; }

private:
  const bool* strict;
};

}  // namespace

TableCell* newRowNumberCell(const bool* strictOrdering) { return new RowNumberCell(strictOrdering); }
