/*
 * Draws line charts from the session's configuration and the series' data, and stacks several such
 * charts in one drawing. Setters and data or style changes only fire the change source; ranges,
 * legend, axes and pixels are worked out afresh in draw. There the order matters: the legend takes
 * its side, the x range decides which values count for the y range, and the width of the y texts
 * decides where the plot begins. The visible intervals and the plot rectangle are left behind for
 * whoever asks after the drawing.
 */
#include "client/charts/graph_drawer.h"
#include "base/member_listener.h"
#include "client/charts/cairo_series_canvas.h"
#include "client/charts/core/series_painter.h"
#include "client/session/session.h"
#include "model/enum.h"
#include "model/types/config.h"
#include <cmath>
#include <ctime>

namespace {

bool isNone(const ChartPair& p) { return p == ChartPair::none(); }

// The union of intervals, starting from (MAX, -MAX); members that are not set are skipped.
void unite(ChartPair& u, const ChartPair& p) {
  // Without this test an unset (-MAX, -MAX) would pull the lower end down to -MAX and spoil the
  // union.
  if (isNone(p)) return;
  if (p.first < u.first) u.first = p.first;
  if (p.second > u.second) u.second = p.second;
}

// The union of what each member of the list answers, members answering (-MAX, -MAX)
// skipped; ifEmpty when none answered.
template <class List, class Get>
ChartPair unionOf(List& list, Get get, const ChartPair& ifEmpty) {
  // The reversed start lets the first real interval replace both ends: (10, 20) and (15, 40) give
  // (10, 40). A member answering (MAX, -MAX) leaves the union as it is but still counts as an
  // answer.
  ChartPair u(CHART_MAX, -CHART_MAX);
  bool any = false;
  for (auto& e : list) {
    ChartPair r = get(e);
    if (isNone(r)) continue;
    unite(u, r);
    any = true;
  }
  return any ? u : ifEmpty;
}


// The server's clock of a session, read at each use: the configuration exists only while
// the session is connected; until then the local clock stands in.
class SessionClock : public ServerClock {
public:
  explicit SessionClock(Session* session) : session(session) {}
  int64_t serverLocalTime() const override {
    Config* config = chartConfig(session);
    return config ? config->serverLocalTime() : (int64_t)time(nullptr);
  }
  int64_t toServerLocal(int64_t utc) const override {
    Config* config = chartConfig(session);
    return config ? config->toServerLocal(utc) : utc;
  }

private:
  Session* session;
};

// The time layout of chart drawers, with the clock it reads kept beside it.
class SessionTimeAxisLabelLayout : public AbsoluteTimeAxisLabelLayout {
public:
  // The base receives the address of clock before clock is constructed, so its constructor may
  // keep the pointer but must not read the time through it.
  explicit SessionTimeAxisLabelLayout(Session* session)
      : AbsoluteTimeAxisLabelLayout(&clock), holder(session), clock(session) {}

private:
  // Keeps the session alive for the plain pointer inside clock. Declared before clock, it is
  // released after it.
  Ptr<Session> holder;
  SessionClock clock;
};

}  // namespace

AxisLabelLayout* newSessionTimeAxisLayout(Session* session) { return new SessionTimeAxisLabelLayout(session); }

// Cairo takes channels from 0 to 1, so each byte is divided by 255: 0x80FF0000 becomes red 1.0 at
// an alpha of about 0.5.
void setSourceArgb(cairo_t* cr, uint32_t c) {
  cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                        ((c >> 24) & 0xFF) / 255.0);
}

int32_t ScaledAxisFont::textWidth(const string& text) { return font->measure(text).width; }
int32_t ScaledAxisFont::lineHeight() { return (int32_t)font->getLineHeight(); }

// The answer can turn null whenever the status changes, so callers ask again at each use and test
// the result instead of keeping the pointer.
Config* chartConfig(Session* session) {
  if (!session) return nullptr;
  uint32_t status = session->getStatus();
  // Connected, or connected to a server of another version: the configuration is loaded.
  if (status != 2 && status != 4) return nullptr;
  return session->getConfig();
}

ScaledFont* chartFont(Session* session, Config* config) {
  if (!session || !config) return nullptr;
  FontManager* fonts = session->fontManager();
  if (!fonts) return nullptr;
  const vector<uint8_t>& record = config->chartFont;
  // The record is binary, so its length is passed along and a zero byte inside does not end it.
  return fonts->getScaledFontForLogFont(string((const char*)record.begin(), record.size()));
}

// ---- GraphDrawer ---------------------------------------------------------------------------

GraphDrawer::GraphDrawer(Session* session)
    : session(session),
      legendPosition(LegendBox::BOTTOM),
      fixedX(ChartPair::none()),
      fixedY(ChartPair::none()),
      visibleX(ChartPair::none()),
      visibleY(ChartPair::none()) {}

// Drops the entries, and with them their subscriptions, while the other members still exist, so no
// change can call into a half-destroyed drawer.
GraphDrawer::~GraphDrawer() { series.clear(); }

void GraphDrawer::onChanged(IEvent*) { fire(); }
void GraphDrawer::fire() { getChangeSource()->fire(nullptr); }

void GraphDrawer::addSeries(ChartData* data, SeriesStyle* style) {
  Entry entry;
  entry.data = data;
  entry.style = style;
  // A listener of its own per entry: ending one subscription removes every node of its
  // listener from the source, and the same data may be shown twice.
  entry.dataSubscription = subscribe(data->getDependee(), makeMemberListener(this, &GraphDrawer::onChanged));
  IEnum* choices = style->getChoices();
  // The lambda holds a plain this; the subscription kept in the entry must therefore not outlive
  // the drawer. A style without choices is simply not watched.
  if (choices) entry.styleSubscription = choices->subscribe([this](uint32_t, void*) { fire(); });
  series.push_back(entry);
  fire();
}

// Fires even when no entry holds the data. The loop stops right after the erase because e is no
// longer valid for going on.
void GraphDrawer::removeSeries(ChartData* data) {
  for (Entry* e = series.begin(); e != series.end(); ++e) {
    if (e->data.get() != data) continue;
    series.erase(e, e + 1);
    break;
  }
  fire();
}

// A null layout makes the next drawing create a plain value layout, also in a ChartDrawer, which
// then loses its calendar times.
void GraphDrawer::setXAxisLayout(AxisLabelLayout* layout) {
  xLayout = layout;
  fire();
}

void GraphDrawer::setYAxisLayout(AxisLabelLayout* layout) {
  yLayout = layout;
  fire();
}

void GraphDrawer::setLegendPosition(int32_t position) {
  legendPosition = position;
  fire();
}

// Passing ChartPair::none() lifts the restriction and the axis follows the data again.
void GraphDrawer::setFixedX(ChartPair interval) {
  fixedX = interval;
  fire();
}

void GraphDrawer::setFixedY(ChartPair interval) {
  fixedY = interval;
  fire();
}

// Without data the result is reversed, (MAX, -MAX), not none(); draw recognises it by first being
// greater than second.
ChartPair GraphDrawer::getDataBounds() {
  return unionOf(series, [](Entry& e) { return e.data->getBounds(); }, ChartPair(CHART_MAX, -CHART_MAX));
}

ChartPair GraphDrawer::getValueRange(ChartPair interval) {
  return unionOf(series, [&](Entry& e) { return e.data->getValueRange(interval); }, ChartPair::none());
}

// Only remembers the position. Nothing is fired, as draw does not use the pointer.
void GraphDrawer::pointerMoved(int32_t x, int32_t y) {
  if (pointer.x == x && pointer.y == y) return;
  pointer = Point(x, y);
}

void GraphDrawer::draw(cairo_t* cr, const Size& size) {
  // Reset before the first possible return, so that a drawing that stops early does not leave the
  // previous one's intervals and rectangle behind.
  visibleX = visibleY = ChartPair::none();
  plotRect = Rect();
  Config* config = chartConfig(session);
  if (!config) return;
  cairo_save(cr);
  // The background first, so that every stop below leaves at least it.
  setSourceColour(cr, config->chartBackgroundColor);
  cairo_rectangle(cr, 0, 0, size.width, size.height);
  cairo_fill(cr);
  ScaledFont* font = chartFont(session, config);
  // The line height F is the unit of all margins below; 0 stands for a missing font and ends the
  // drawing after the background.
  const int32_t F = font ? (int32_t)font->getLineHeight() : 0;
  if (F <= 0 || series.size() == 0) {
    cairo_restore(cr);
    return;
  }
  cairo_set_scaled_font(cr, font->getHandle());
  const uint32_t textColour = config->chartTextColor;

  // The legend takes its side; the graph gets the rest. It shows even when no series has
  // data, so that the operator sees what the chart would show.
  LegendBox legend;
  for (Entry& e : series) legend.addLine(e.data->getName(), e.style->getLegendColor());
  Rect area = legend.layout(font, legendPosition, Rect(0, 0, size.width, size.height), 0, textColour);
  // An all-zero area means the legend left no place for the graph. Both tests come before the
  // legend is painted, so a stop here shows the background alone.
  if ((area.left == 0 && area.top == 0 && area.right == 0 && area.bottom == 0) || area.width() < 4 * F) {
    cairo_restore(cr);
    return;
  }
  legend.paint(cr);

  // A fixed interval wins over the data. Reversed bounds mean that no series has data, and only
  // the background and legend remain.
  ChartPair xr = isNone(fixedX) ? getDataBounds() : fixedX;
  if (isNone(xr)) xr = ChartPair(0, 0);
  if (xr.first > xr.second) {
    cairo_restore(cr);
    return;
  }
  // Values are taken over xr only, so the y axis fits what is visible. With no value in that
  // interval the range becomes (0, 0) and the axes are still drawn.
  ChartPair yr = isNone(fixedY) ? getValueRange(xr) : fixedY;
  if (isNone(yr)) yr = ChartPair(0, 0);
  if (yr.first > yr.second) {
    cairo_restore(cr);
    return;
  }

  // Created once with the units of the first series and then kept for later drawings.
  if (!xLayout) xLayout = new ValueAxisLabelLayout(series[0].data->getTimeUnit(), false, false, false);
  if (!yLayout) yLayout = new ValueAxisLabelLayout(series[0].data->getUnit(), true, false, true);
  ScaledAxisFont axisFont(font);
  const int32_t left = area.left, top = area.top, right = area.right, bottom = area.bottom;
  const int32_t W = right - left;
  // The height leaves one F above the plot and two below for the x texts. This layout must come
  // before the x layout, whose width depends on these tick texts.
  if (!yLayout->layout(yr, F, (bottom - top) - 3 * F, F, &axisFont, false)) {
    cairo_restore(cr);
    return;
  }
  int32_t t = 0;
  for (uint32_t i = 0; i < yLayout->tickCount(); ++i) {
    int32_t w = axisFont.textWidth(yLayout->tick(i).text);
    if (w > t) t = w;
  }
  // With W = 400, F = 12 and a widest text t = 30, L is 400 - 12 - 6 - 30 = 352, exactly plotRight
  // - plotLeft below.
  const int32_t L = W - F - F / 2 - t;
  if (L < 0 || !xLayout->layout(xr, F + t, L, F / 2, &axisFont, true)) {
    cairo_restore(cr);
    return;
  }
  const int32_t plotLeft = left + F + t, plotTop = top + F, plotRight = right - F / 2, plotBottom = bottom - 2 * F;
  plotRect = Rect(plotLeft, plotTop, plotRight, plotBottom);
  // Taken from the layouts and not from xr and yr, because the layouts' min and scale are what
  // places everything below.
  visibleX = ChartPair(xLayout->min, xLayout->max);
  visibleY = ChartPair(yLayout->min, yLayout->max);
  const double xmin = xLayout->min, xmax = xLayout->max, xscale = xLayout->scale;
  const double ymin = yLayout->min, yscale = yLayout->scale;

  // Tick texts: the value axis right-aligned before the plot, the x axis centred below it.
  setSourceColour(cr, textColour);
  for (uint32_t i = 0; i < yLayout->tickCount(); ++i) {
    AxisTick tick = yLayout->tick(i);
    // Texts end F / 2 before the plot. The baseline lies about F / 2 below the tick's grid line,
    // which roughly centres the text on it.
    double x = left + t + F / 2 - axisFont.textWidth(tick.text);
    cairo_move_to(cr, x, bottom - F - F / 2 - (tick.value - ymin) * yscale);
    cairo_show_text(cr, tick.text.c_str());
  }
  for (uint32_t i = 0; i < xLayout->tickCount(); ++i) {
    AxisTick tick = xLayout->tick(i);
    double x = plotLeft + (tick.value - xmin) * xscale - axisFont.textWidth(tick.text) / 2.0;
    cairo_move_to(cr, x, bottom - F / 2);
    cairo_show_text(cr, tick.text.c_str());
  }

  // The grid on whole pixels: lines of width 1 centred on the pixels' middles.
  SeriesPainter ticks(nullptr, plotLeft, plotBottom, xscale, yscale);
  // This shift stays in force for the series too, until the final restore.
  cairo_translate(cr, 0.5, 0.5);
  cairo_set_line_width(cr, 1);
  setSourceColour(cr, config->chartGridColor);
  // Drops the current point left by the last tick text, so the stroke holds grid lines only.
  cairo_new_path(cr);
  for (uint32_t i = 0; i < yLayout->tickCount(); ++i) {
    // ticks has no canvas and serves only to convert values, so grid and series round to pixels in
    // the same way.
    int32_t y = ticks.pixelY(yLayout->tick(i).value - ymin);
    cairo_move_to(cr, plotLeft, y);
    cairo_line_to(cr, plotRight, y);
  }
  for (uint32_t i = 0; i < xLayout->tickCount(); ++i) {
    int32_t x = ticks.pixelX(xLayout->tick(i).value - xmin);
    cairo_move_to(cr, x, plotTop);
    cairo_line_to(cr, x, plotBottom);
  }
  cairo_stroke(cr);

  // Later series are painted over earlier ones. All of them share the drawer's two mask surfaces,
  // so they must be painted one after the other.
  for (Entry& e : series) {
    cairo_new_path(cr);
    CairoSeriesCanvas canvas(cr, e.style, &areaMask, &lineLayer);
    SeriesPainter painter(&canvas, plotLeft, plotBottom, xscale, yscale);
    paintSeries(e.data, xmin, xmax, ymin, painter);
  }
  // cairo_restore does not bring back the path, so it is cleared by hand for the next user of cr.
  cairo_new_path(cr);
  cairo_restore(cr);
}

// ---- ChartDrawer ---------------------------------------------------------------------------

ChartDrawer::ChartDrawer(Session* session) : GraphDrawer(session) {
  // Set directly and not through setXAxisLayout, so nothing is fired during construction. With a
  // layout present, draw does not make its value layout.
  xLayout = new SessionTimeAxisLabelLayout(session);
}

// ---- ObjectGraphDrawer ---------------------------------------------------------------------

ObjectGraphDrawer::ObjectGraphDrawer(Session* session) : session(session) {}

// Ends the subscriptions before the rest of the stack goes, as in GraphDrawer.
ObjectGraphDrawer::~ObjectGraphDrawer() { graphs.clear(); }

void ObjectGraphDrawer::onChanged(IEvent*) { getChangeSource()->fire(nullptr); }

void ObjectGraphDrawer::addGraph(AbstractDrawer* drawer) {
  Entry entry;
  entry.drawer = drawer;
  entry.subscription = subscribe(drawer->getChangeSource(), makeMemberListener(this, &ObjectGraphDrawer::onChanged));
  graphs.push_back(entry);
}

void ObjectGraphDrawer::removeGraph(AbstractDrawer* drawer) {
  for (Entry* e = graphs.begin(); e != graphs.end(); ++e) {
    if (e->drawer.get() != drawer) continue;
    graphs.erase(e, e + 1);
    return;
  }
}

void ObjectGraphDrawer::draw(cairo_t* cr, const Size& size) {
  // An empty stack paints the plain background; returning here also keeps the division below from
  // dividing by zero.
  if (graphs.size() == 0) {
    Config* config = chartConfig(session);
    if (!config) return;
    cairo_save(cr);
    setSourceColour(cr, config->chartBackgroundColor);
    cairo_rectangle(cr, 0, 0, size.width, size.height);
    cairo_fill(cr);
    cairo_restore(cr);
    return;
  }
  // The share rounds down: three graphs in 200 pixels get 66 each.
  const int32_t h = size.height / (int32_t)graphs.size();
  cairo_save(cr);
  for (Entry& e : graphs) {
    // Each graph keeps to its own band.
    cairo_save(cr);
    // A clip can only shrink, so it sits inside its own save and restore; otherwise the second
    // band would be cut to nothing.
    cairo_rectangle(cr, 0, 0, size.width, h);
    cairo_clip(cr);
    e.drawer->draw(cr, Size(size.width, h));
    cairo_restore(cr);
    // Moves the origin after the inner restore, so the shifts add up and each graph draws from its
    // own (0, 0).
    cairo_translate(cr, 0, h);
  }
  cairo_restore(cr);
}

// Reaches the graphs now in the stack; one added later keeps its own position. The fixed ranges
// below work the same way.
void ObjectGraphDrawer::setLegendPosition(int32_t position) {
  for (Entry& e : graphs) e.drawer->setLegendPosition(position);
}

ChartPair ObjectGraphDrawer::getDataBounds() {
  return unionOf(graphs, [](Entry& e) { return e.drawer->getDataBounds(); }, ChartPair(CHART_MAX, -CHART_MAX));
}

ChartPair ObjectGraphDrawer::getValueRange(ChartPair interval) {
  return unionOf(graphs, [&](Entry& e) { return e.drawer->getValueRange(interval); }, ChartPair::none());
}

void ObjectGraphDrawer::setFixedX(ChartPair interval) {
  for (Entry& e : graphs) e.drawer->setFixedX(interval);
}

void ObjectGraphDrawer::setFixedY(ChartPair interval) {
  for (Entry& e : graphs) e.drawer->setFixedY(interval);
}

// This and the getters below let the first graph speak for the stack, which holds as long as
// settings are made through the stack. An empty stack answers 0, hidden.
int32_t ObjectGraphDrawer::getLegendPosition() {
  return graphs.size() ? graphs[0].drawer->getLegendPosition() : 0;
}

ChartPair ObjectGraphDrawer::getFixedX() {
  return graphs.size() ? graphs[0].drawer->getFixedX() : ChartPair::none();
}

ChartPair ObjectGraphDrawer::getFixedY() {
  return graphs.size() ? graphs[0].drawer->getFixedY() : ChartPair::none();
}

ChartPair ObjectGraphDrawer::getVisibleX() {
  return graphs.size() ? graphs[0].drawer->getVisibleX() : ChartPair::none();
}

ChartPair ObjectGraphDrawer::getVisibleY() {
  return graphs.size() ? graphs[0].drawer->getVisibleY() : ChartPair::none();
}

// The first band starts at the stack's origin, so this rectangle is valid in the stack's
// coordinates as well.
Rect ObjectGraphDrawer::getPlotRect() { return graphs.size() ? graphs[0].drawer->getPlotRect() : Rect(); }
