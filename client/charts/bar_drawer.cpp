/*
 * Sums the objects of a bound collection into groups and paints them as clustered bars, starting
 * afresh at every drawing. Changes to the series, title or collection only fire the change source;
 * the work happens in draw(). That method settles the legend and title first, adds up the groups,
 * has layoutBars() place them in the area that remains, and paints axis, grid and bars from that
 * placement. The groups, layout state and placement are members, so they can be read after a
 * drawing.
 */
#include "client/charts/bar_drawer.h"
#include "client/charts/core/chart_legend.h"
#include "client/charts/graph_drawer.h"
#include "client/session/session.h"
#include "model/enum.h"
#include "model/objectinterface.h"
#include "model/types/config.h"
#include <cmath>

BarDrawer::BarDrawer(Session* session) : session(session), keyField(nullptr) {}

// The subscription's callback captures this object, so it ends before the members go.
BarDrawer::~BarDrawer() { subscription = nullptr; }

void BarDrawer::addSeries(ObjectProperty* valueField, const string& name, uint32_t colour) {
  series.push_back(Series{valueField, name, colour});
  getChangeSource()->fire(nullptr);
}

void BarDrawer::setKeyField(ObjectProperty* key, IConvertor* convertor) {
  keyField = key;
  keyConvertor = convertor;
}

void BarDrawer::bindObjects(IEnum* c) {
  // Ended before the collection is replaced, so the old one can no longer ask for redraws. A null
  // collection is allowed and leaves the chart without bars.
  subscription = nullptr;
  collection = c;
  if (collection) subscription = collection->subscribe([this](uint32_t, void*) { getChangeSource()->fire(nullptr); });
  getChangeSource()->fire(nullptr);
}

void BarDrawer::setTitle(const string& t) {
  title = t;
  getChangeSource()->fire(nullptr);
}

void BarDrawer::draw(cairo_t* cr, const Size& size) {
  Config* config = nullptr;
  ScaledFont* font = beginChartDrawing(cr, size, session, config);
  // Nothing to undo here, but every later return must call cairo_restore() to match the state
  // saved by beginChartDrawing().
  if (!font) return;
  const int32_t F = (int32_t)font->getLineHeight();
  const uint32_t textColour = config->chartTextColor;
  const int32_t d = F / 2;
  Rect area(d, d, size.width - d, size.height - d);

  ScaledAxisFont measure(font);
  ChartLegend legend(&measure, 0);
  legend.setPosition(ChartLegend::RIGHT);
  for (const Series& s : series) legend.add(s.name, s.colour);
  if (legend.layout(area)) legend.paint(cr, textColour);

  int32_t titleHeight = drawChartTitle(cr, font, title, area, textColour);
  // With F = 16, d is 8, so a title 16 high takes 24 from the bottom.
  if (titleHeight > 0) area.bottom -= titleHeight + d;

  // Emptied before the early return, so getGroups() does not show an earlier drawing's sums.
  groups = vector<BarGroup>();
  if (series.size() == 0 || !collection || !keyField) {
    cairo_restore(cr);
    return;
  }
  for (BaseObject* o = collection->next(nullptr); o; o = collection->next(o)) {
    string key = chartKeyText(o, keyField, keyConvertor);
    // An object without key text is left out of the chart entirely.
    if (key.empty()) continue;
    vector<uint32_t> values;
    // Values follow the order of the series, so totals[s] belongs to series[s] when painting. The
    // field is read as a raw uint32_t and must be of that type; a series without a field counts as
    // 0.
    for (const Series& s : series) values.push_back(s.field ? *(const uint32_t*)s.field->member(o) : 0);
    addToBarGroups(groups, key, values);
  }
  if (!layoutBars(&measure, area, series.size(), state, groups, placement)) {
    cairo_restore(cr);
    return;
  }
  const BarValueAxis& axis = placement.axis;

  // The value axis: its labels right-aligned before the bars, grid lines across them.
  setSourceColour(cr, textColour);
  for (uint32_t i = 0; i < axis.labelCount(); ++i) {
    string text = axis.labelText(i);
    cairo_move_to(cr, axis.labelRight() - measure.textWidth(text), axis.labelBaseline(i));
    cairo_show_text(cr, text.c_str());
  }
  cairo_save(cr);
  cairo_translate(cr, 0.5, 0.5);
  cairo_set_line_width(cr, 1);
  setSourceColour(cr, config->chartGridColor);
  cairo_new_path(cr);
  for (uint32_t i = 0; i < axis.labelCount(); ++i) {
    double y = axis.gridY(i);
    cairo_move_to(cr, axis.plotLeft(), y);
    cairo_line_to(cr, axis.x + axis.w, y);
  }
  cairo_stroke(cr);
  cairo_restore(cr);

  // The columns: the name centred on the column's full width, the bars side by side.
  const int32_t columnWidth = state.columnWidth;
  const double base = axis.y + axis.h;
  for (uint32_t i = 0; i < groups.size(); ++i) {
    const BarGroup& g = groups[i];
    const int32_t left = placement.columnLeft(i);
    setSourceColour(cr, textColour);
    // A name 40 wide in a column of 60 starts 10 from its left edge.
    cairo_move_to(cr, left + (columnWidth - measure.textWidth(g.name)) / 2.0, placement.labelBaseline(i));
    cairo_show_text(cr, g.name.c_str());
    for (uint32_t s = 0; s < series.size() && s < g.totals.size(); ++s) {
      double h = placement.barHeight(g.totals[s]);
      // With barOffset 5 and barWidth 10, the third bar starts 25 from the column's left edge.
      double x = left + placement.barOffset + (int32_t)s * placement.barWidth;
      cairo_save(cr);
      cairo_translate(cr, 0.5, 0.5);
      // Rounded to whole pixels: base 100 and h 30.4 give top 70 and height 30.
      cairo_rectangle(cr, x, std::round(base - h), placement.barWidth, std::round(h));
      setSourceColour(cr, series[s].colour);
      // Keeps the rectangle's path for the outline stroked below.
      cairo_fill_preserve(cr);
      cairo_set_line_width(cr, 1);
      setSourceColour(cr, textColour);
      cairo_stroke(cr);
      cairo_restore(cr);
    }
  }
  cairo_new_path(cr);
  cairo_restore(cr);
}

// getBars() casts the drawer to BarDrawer unchecked and relies on the one created here.
BarView::BarView(Session* session, IBase* parent) : DrawerWindow(parent, new BarDrawer(session)) {}
