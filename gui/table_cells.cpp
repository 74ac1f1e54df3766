/*
 * Turns a row object into what one table column shows of it: pixels on screen, a cairo print-out,
 * a tooltip, and an order for sorting. The text cells share one path: the base class draws
 * whatever the virtual text() returns, and the subclasses build that string from a convertor
 * applied at object + offset, or from two other cells. The icon, mark and bar cells draw by
 * themselves. Each draw returns a width in pixels, 0 when there is nothing to show. No cell stores
 * anything about a row; strings and mark lists are rebuilt from the object on every call, so one
 * cell can serve a whole column.
 */
#include "gui/table_cells.h"
#include "base/listener_adapters.h"
#include "gui/dc.h"
#include "gui/icon_blitter.h"
#include "gui/mark_drawing.h"
#include "gui/toplevel.h"
#include "gui/window.h"
#include "model/number_convertors.h"
#include "model/objectinterface.h"
#include <cairo.h>
#include <climits>

// ---- TextCell --------------------------------------------------------------------------------

int32_t TextCell::draw(DC* dc, BaseObject* object, int32_t, const Rect& cell) {
  string t = text(object);
  if (!t.length()) return 0;
  int32_t available = cell.width();
  if (!alignLeft) {
    int32_t w = dc->getTextExtent(t).width;
    // Only a text narrower than the cell is placed by its right edge: in a cell from 100 to 160, a
    // text 42 wide starts at 118. An equal or wider one falls through to the fitted drawing from
    // the left, so its beginning stays visible.
    if (w < available) {
      dc->textOut(cell.right - w, cell.top, t);
      return available;
    }
  }
  return dc->drawTextFitted(cell.left, cell.top, t, available);
}

void TextCell::drawCairo(_cairo* cr, BaseObject* object, int32_t, const Rect& cell) {
  string t = text(object);
  if (!t.length()) return;
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  double x = cell.left;
  if (!alignLeft) {
    cairo_text_extents_t te;
    cairo_text_extents(cr, t.c_str(), &te);
    x = cell.right - te.x_advance;
  }
  // Cairo puts text on its baseline, not at its top, so the ascent is added to keep the glyphs
  // below the cell's top edge.
  cairo_move_to(cr, x, cell.top + fe.ascent);
  cairo_show_text(cr, t.c_str());
}

IWindow* TextCell::toolTip(IWindow*, DC* dc, BaseObject* object, const Point&, const Rect& cell) {
  string t = text(object);
  string tip = toolTipText(object);
  if (dc->getTextExtent(t).width <= cell.width() && tip == t) return nullptr;
  return makeToolTip(tip);
}

// ---- FieldCell -------------------------------------------------------------------------------

FieldCell::FieldCell(int32_t offset, IConvertor* convertor, bool alignLeft)
    : FieldCell(offset, convertor, nullptr, alignLeft, nullptr, nullptr) {}

FieldCell::FieldCell(int32_t offset, IConvertor* convertor, IConvertor* toolTipConvertor, bool alignLeft,
                     CellToolTipFn toolTipFn, void* context)
    : TextCell(alignLeft), offset(offset), convertor(convertor), toolTipConvertor(toolTipConvertor),
      toolTipFn(toolTipFn), context(context) {}

IWindow* FieldCell::toolTip(IWindow* parent, DC* dc, BaseObject* object, const Point& point, const Rect& cell) {
  // The caller's function goes first; when it returns null, the text-based tooltip still gets its
  // chance.
  if (toolTipFn)
    if (IWindow* w = toolTipFn(context, parent, object)) return w;
  return TextCell::toolTip(parent, dc, object, point, cell);
}

string FieldCell::text(BaseObject* object) {
  string s;
  convertor->toString(s, field(object));
  return s;
}

// Without a tooltip convertor this gives the same string as text(), so TextCell::toolTip then
// shows a tip only for a text wider than the cell.
string FieldCell::toolTipText(BaseObject* object) {
  string s;
  (toolTipConvertor ? toolTipConvertor : convertor)->toString(s, field(object));
  return s;
}

// Sorting goes by the display convertor on the raw fields, not by the drawn strings; the tooltip
// convertor has no part in it.
bool FieldCell::less(BaseObject* a, BaseObject* b) { return convertor->less(field(a), field(b)); }

bool FieldCell::sortKey(BaseObject* object, uint64_t& key) { return convertor->sortKey(field(object), key); }

EventSource* FieldCell::changeSource() { return convertor->getChangeSource(); }

// ---- ConditionalFieldCell --------------------------------------------------------------------

int32_t ConditionalFieldCell::draw(DC* dc, BaseObject* object, int32_t row, const Rect& cell) {
  if (!convertor->isSet(field(object))) return 0;
  return FieldCell::draw(dc, object, row, cell);
}

void ConditionalFieldCell::drawCairo(_cairo* cr, BaseObject* object, int32_t row, const Rect& cell) {
  if (convertor->isSet(field(object))) FieldCell::drawCairo(cr, object, row, cell);
}

// Only the output is blanked for an unset field. less and sortKey are inherited unchanged, so such
// rows are still ordered by the convertor's comparison.
string ConditionalFieldCell::text(BaseObject* object) {
  if (!convertor->isSet(field(object))) return string();
  return FieldCell::text(object);
}

string ConditionalFieldCell::toolTipText(BaseObject* object) {
  if (!convertor->isSet(field(object))) return string();
  return FieldCell::toolTipText(object);
}

// ---- PairCell --------------------------------------------------------------------------------

PairCell::PairCell(TableCell* first, TableCell* second, const string& separator)
    : TextCell(true), first(first), second(second), separator(separator),
      joined(joinListeners(first->changeSource(), second->changeSource())) {}

// Only the texts of the two cells are used, never their own draw: a bar cell in a pair contributes
// its number without the bar. The separator appears only between two non-empty texts, so "a" with
// an empty second gives "a".
string PairCell::text(BaseObject* object) {
  string a = first->text(object);
  string b = second->text(object);
  if (!a.length()) return b;
  if (b.length()) {
    a.append(separator);
    a.append(b);
  }
  return a;
}

bool PairCell::less(BaseObject* a, BaseObject* b) {
  if (first->less(a, b)) return true;
  // Testing the reverse order separates "greater" from "equal"; only a tie in the first cell lets
  // the second decide.
  if (first->less(b, a)) return false;
  return second->less(a, b);
}

// The joined source is made once in the constructor and held by the cell, so the returned pointer
// stays valid as long as the cell does.
EventSource* PairCell::changeSource() { return joined; }

// ---- IconCell --------------------------------------------------------------------------------

int32_t IconCell::draw(DC* dc, BaseObject* object, int32_t, const Rect& cell) {
  HICON icon = enumeration->itemIcon(object);
  // The icon is drawn 16 pixels wide, so a narrower cell is left empty.
  if (!icon || cell.width() <= 15) return 0;
  IconBlitter::draw(dc->getHandle(), cell.left, cell.top, icon, 16);
  return 16;
}

bool IconCell::less(BaseObject* a, BaseObject* b) {
  return (int32_t)enumeration->itemTextColor(a) < (int32_t)enumeration->itemTextColor(b);
}

// ---- FlagsCell -------------------------------------------------------------------------------

int32_t FlagsCell::draw(DC* dc, BaseObject* object, int32_t, const Rect& cell) {
  vector<Ptr<IMark>> marks;
  marksOf(object, marks);
  Rect r = cell;
  int32_t total = 0;
  for (const Ptr<IMark>& m : marks) {
    // The rectangle shrinks from the left by each mark's width. With 40 pixels and marks of 16,
    // the third mark is offered the remaining 8; a returned width of 0 or less ends the row.
    if (r.width() <= 0) break;
    int32_t w = m->draw(dc, r);
    if (w <= 0) break;
    r.left += w;
    total += w;
  }
  return total;
}

void FlagsCell::drawCairo(_cairo* cr, BaseObject* object, int32_t, const Rect& cell) {
  vector<Ptr<IMark>> marks;
  marksOf(object, marks);
  Rect r = cell;
  for (const Ptr<IMark>& m : marks) {
    if (r.width() <= 0) break;
    int32_t w = drawMarkCairo(cr, m, r);
    if (w <= 0) break;
    r.left += w;
  }
}

string FlagsCell::joinedToolTips(const vector<Ptr<IMark>>& marks) {
  string s;
  for (const Ptr<IMark>& m : marks) {
    if (s.length()) s.append(", ");
    s.append(m->getTooltip());
  }
  return s;
}

IWindow* FlagsCell::toolTip(IWindow*, DC*, BaseObject* object, const Point&, const Rect&) {
  vector<Ptr<IMark>> marks;
  marksOf(object, marks);
  string tip = joinedToolTips(marks);
  return tip.length() ? makeToolTip(tip) : nullptr;
}

bool FlagsCell::lessMarks(const vector<Ptr<IMark>>& a, const vector<Ptr<IMark>>& b) {
  // The first differing pair decides, by address. This groups rows with equal marks, but the order
  // of the groups has no meaning and can change between program runs.
  for (uint32_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i].get() != b[i].get()) return (uintptr_t)a[i].get() < (uintptr_t)b[i].get();
  return a.size() < b.size();
}

bool FlagsCell::less(BaseObject* a, BaseObject* b) {
  vector<Ptr<IMark>> ma, mb;
  marksOf(a, ma);
  marksOf(b, mb);
  return lessMarks(ma, mb);
}

// ---- BarCell ---------------------------------------------------------------------------------

BarCell::BarCell(int32_t offset, uint32_t kind, uint32_t bias, uint32_t maximum)
    : offset(offset), bias(bias), maximum(maximum) {
  IConvertor* c = kind == 1 ? nullptr : defaultConvertorFor(kind);
  // Kind 1, and a kind without a default convertor, are shown as plain integers, so convertor is
  // set before text() uses it.
  if (!c) c = newIntegerInRangeConvertor(INT32_MIN, INT32_MAX, 0);
  convertor = c;
}

string BarCell::text(BaseObject* object) {
  string s;
  convertor->toString(s, reinterpret_cast<const char*>(object) + offset);
  return s;
}

uint32_t BarCell::barWidth(uint32_t fieldValue, int32_t areaWidth) const {
  if (!maximum || areaWidth <= 0) return 0;
  uint32_t v = bias + fieldValue;
  if (v > maximum) v = maximum;
  // The product is taken in 64 bits because width times value can exceed 32. With maximum 100 and
  // an area of 50, a value of 30 gives 15 pixels; a value of 1 gives 0 and is raised to 2 below,
  // so that it can be told from zero.
  uint32_t w = (uint32_t)((uint64_t)(uint32_t)areaWidth * v / maximum);
  if (v != 0 && w <= 1) w = 2;
  return w;
}

int32_t BarCell::draw(DC* dc, BaseObject* object, int32_t, const Rect& cell) {
  if (cell.width() < 6) return 0;
  // The width of "100" reserves the number column, so the bars of all rows start at the same x. If
  // it is 18 in a cell from 0 to 100, the number ends at 18 and the bar area runs from 19 to 100.
  int32_t a = dc->getTextExtent("100").width;
  Rect bar(cell.left + a + 1, cell.top + 1, cell.right, cell.bottom - 1);
  string t = text(object);
  int32_t tw = dc->getTextExtent(t).width;
  dc->textOut(cell.left + a - tw, cell.top, t);
  uint32_t w = barWidth(value(object), bar.width());
  if (w) {
    Ptr<Brush> brush(createSolidBrush(BAR_COLOR));
    dc->fillRect(Rect(bar.left, bar.top, bar.left + (int32_t)w, bar.bottom), brush);
  }
  return cell.width();
}

IWindow* BarCell::toolTip(IWindow*, DC*, BaseObject* object, const Point&, const Rect&) {
  return makeToolTip(text(object));
}

BarCell* newBarCell(int32_t offset, uint32_t kind, uint32_t bias, uint32_t maximum) {
  return new BarCell(offset, kind, bias, maximum);
}
IconCell* newIconCell(IEnum* enumeration) { return new IconCell(enumeration); }
