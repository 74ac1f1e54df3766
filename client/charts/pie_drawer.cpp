/*
 * Draws a pie with its legend and title, and holds the key text, background and title helpers of
 * such charts. Each drawing first rebuilds the slices, from the bound collection or else from the
 * fixed counters, so values are read at drawing time. Legend, title and pie are then placed in
 * that order, the pie taking what the title leaves. Binding, titles, new slices and collection
 * events fire the change source and leave the work to the next drawing.
 */
#include "client/charts/pie_drawer.h"
#include "base/format.h"
#include "base/member_listener.h"
#include "client/charts/core/chart_legend.h"
#include "client/charts/graph_drawer.h"
#include "client/session/session.h"
#include "gui/dc.h"
#include "model/convertor.h"
#include "model/enum.h"
#include "model/objectinterface.h"
#include "model/types/config.h"
#include <cmath>
#include <cstdlib>

string chartKeyText(BaseObject* object, ObjectProperty* keyField, IConvertor* keyConvertor) {
  // A missing object or field gives an empty key, which updateSlices skips.
  if (!object || !keyField) return string();
  if (keyConvertor) return keyConvertor->text(keyField->member(object));
  return keyField->toString(object);
}

// GetSysColor answers 0x00BBGGRR, the byte order setSourceColour takes.
uint32_t chartFaceColour() { return (uint32_t)GetSysColor(COLOR_BTNFACE); }

ScaledFont* beginChartDrawing(cairo_t* cr, const Size& size, Session* session, Config*& config) {
  // On success this save stays open and the caller must restore it, as PieDrawer::draw does at its
  // end.
  cairo_save(cr);
  setSourceColour(cr, chartFaceColour());
  cairo_rectangle(cr, 0, 0, size.width, size.height);
  cairo_fill(cr);
  config = chartConfig(session);
  ScaledFont* font = chartFont(session, config);
  // Tested after the fill, so a chart without configuration or font still shows its background.
  if (!config || !font || (int32_t)font->getLineHeight() <= 0) {
    cairo_restore(cr);
    return nullptr;
  }
  cairo_set_scaled_font(cr, font->getHandle());
  return font;
}

// The title of a pie or bar chart wrapped to the area, centred at its bottom; answers the
// title's height (0 when there is none or nothing fitted).
int32_t drawChartTitle(cairo_t* cr, ScaledFont* font, const string& title, const Rect& area, uint32_t colour) {
  if (title.empty() || area.width() <= 0 || area.height() <= 0) return 0;
  TextBlock block;
  block.setText(font, title, area.width(), area.height());
  Size s = block.measure();
  string text;
  const vector<string>& lines = block.getLines();
  for (uint32_t i = 0; i < lines.size(); ++i) {
    // The wrapped lines are joined again with line breaks, so the centred text breaks where the
    // block did. They are read before the block is released because the list is a reference into
    // it.
    if (i) text.append("\r\n");
    text.append(lines[i]);
  }
  block.release();
  if (text.empty()) return 0;
  setSourceColour(cr, colour);
  drawCentredText(cr, Point(area.left, area.bottom - s.height), Size(area.width(), s.height), text);
  return s.height;
}

// ---- PieDrawer -----------------------------------------------------------------------------

PieDrawer::PieDrawer(Session* session)
    : session(session), valueField(nullptr), keyField(nullptr), namedSliceLimit(0), legendWidth(0) {
  Config* config = chartConfig(session);
  vector<uint32_t> table;
  if (config) table = config->chartLineColors;
  colours = PieColours(table, table.size() ? (uint32_t)rand() : 0);
  // Taken once, before addSlice adds colours of its own to the table.
  namedSliceLimit = colours.namedSliceLimit();
}

// The callback holds a plain this, so the subscription goes before the other members.
PieDrawer::~PieDrawer() { subscription = nullptr; }

// Fires no change, so set the fields before bindObjects. The value field must be a u32:
// updateSlices reads its memory as one.
void PieDrawer::setValueField(ObjectProperty* value, ObjectProperty* key, IConvertor* convertor) {
  valueField = value;
  keyField = key;
  keyConvertor = convertor;
}

void PieDrawer::bindObjects(IEnum* c) {
  subscription = nullptr;
  collection = c;
  if (collection) subscription = collection->subscribe([this](uint32_t, void*) { onCollectionChanged(); });
  // Called directly so that the new contents show without waiting for an event; a null collection
  // brings the fixed slices back.
  onCollectionChanged();
}

void PieDrawer::onCollectionChanged() { getChangeSource()->fire(nullptr); }

void PieDrawer::setTitle(const string& t) {
  title = t;
  getChangeSource()->fire(nullptr);
}

void PieDrawer::addSlice(const uint32_t* counter, const string& name, uint32_t colour) {
  FixedSlice f;
  f.name = name;
  f.counter = counter;
  // addUsed answers an index into the table, which draw turns back into a colour.
  f.colour = colours.addUsed(colour);
  fixed.push_back(f);
  getChangeSource()->fire(nullptr);
}

void PieDrawer::updateSlices() {
  if (collection) {
    vector<PieGroup> groups;
    // Without both fields the groups stay empty, and the merge runs with none.
    if (valueField && keyField) {
      for (BaseObject* o = collection->next(nullptr); o; o = collection->next(o)) {
        string key = chartKeyText(o, keyField, keyConvertor);
        if (key.empty()) continue;
        // Objects with the same key share a group: values 300 and 200 under one key make a group
        // of 500.
        addToPieGroup(groups, key, *(const uint32_t*)valueField->member(o));
      }
    }
    pieGroupSmall(groups, namedSliceLimit);
    slices.merge(groups, colours);
    return;
  }
  vector<PieSlices::Fixed> now;
  // A null counter counts as 0.
  for (const FixedSlice& f : fixed) now.push_back(PieSlices::Fixed{f.name, f.counter ? *f.counter : 0, f.colour});
  slices.setFixed(now);
}

void PieDrawer::draw(cairo_t* cr, const Size& size) {
  Config* config = nullptr;
  ScaledFont* font = beginChartDrawing(cr, size, session, config);
  if (!font) return;
  const int32_t F = (int32_t)font->getLineHeight();
  const uint32_t textColour = config->chartTextColor;
  Rect area(F / 2, F / 2, size.width - F / 2, size.height - F / 2);
  updateSlices();

  ScaledAxisFont measure(font);
  ChartLegend legend(&measure, legendWidth);
  legend.setPosition(ChartLegend::RIGHT);
  for (auto it = slices.all().begin(); it != slices.all().end(); ++it)
    legend.add(it->key + " - " + formatScaled(it->value.value, 3), colours.colour(it->value.colour));
  if (legend.layout(area)) {
    legend.paint(cr, textColour);
    // Kept for the next drawing, which hands it to its new legend; a layout that fails leaves the
    // old width.
    legendWidth = legend.getRect().width();
  }

  int32_t titleHeight = drawChartTitle(cr, font, title, area, textColour);
  if (titleHeight > 0) {
    // A title 16 high takes 24 off the bottom, half its height being the gap. The area is then
    // inset by F / 2 on each side.
    area.bottom -= titleHeight + titleHeight / 2;
    area = Rect(area.left + F / 2, area.top + F / 2, area.right - F / 2, area.bottom - F / 2);
  }

  vector<PieSector> sectors = slices.sectors();
  if (sectors.size() > 0 && area.width() > 0 && area.height() > 0) {
    const double cx = area.left + area.width() / 2.0, cy = area.top + area.height() / 2.0;
    double radius = (area.width() < area.height() ? area.width() : area.height()) / 2.0;
    // With F = 14 an area of 300 x 200 would allow a radius of 100, but it stops at 56.
    if (radius > 4 * F) radius = 4 * F;
    cairo_translate(cr, 0.5, 0.5);
    for (const PieSector& s : sectors) {
      cairo_new_path(cr);
      // Several sectors start at the centre to form wedges; a lone one is the arc by itself.
      if (sectors.size() > 1) cairo_move_to(cr, cx, cy);
      cairo_arc(cr, cx, cy, radius, s.start, s.start + s.sweep);
      cairo_close_path(cr);
      setSourceColour(cr, colours.colour(s.colour));
      cairo_fill(cr);
    }
    // The outline comes after all the fills, which would otherwise cover its inner half.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_set_line_width(cr, 1);
    setSourceColour(cr, textColour);
    cairo_stroke(cr);
  }
  // The current path is not part of the state cairo saves, so it is cleared separately.
  cairo_new_path(cr);
  cairo_restore(cr);
}

// ---- views ---------------------------------------------------------------------------------

PieView::PieView(Session* session, IBase* parent) : DrawerWindow(parent, new PieDrawer(session)) {}
