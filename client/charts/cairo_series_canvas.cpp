#include "client/charts/cairo_series_canvas.h"
#include "client/charts/legend_box.h"
#include "model/marks.h"

void CairoSeriesCanvas::fillRun(int32_t startX, int32_t endX, int32_t bottom) {
  int32_t width = style->getLineWidth();
  if (width > 0) {
    // The line's stroke and its bars are one shape: drawn whole, then laid on at the
    // line's opacity, so that where they overlap nothing shows twice.
    const double opacity = style->getLineOpacity() / 100.0;
    const bool group = opacity < 1 && spans.size() > 0;
    if (group) cairo_push_group(cr);
    cairo_set_line_width(cr, width);
    setSourceColour(cr, style->getLineColor(), group ? 1.0 : opacity);
    cairo_stroke(cr);
    if (spans.size() > 0) {
      const double r = width / 2.0;
      for (const Span& s : spans) cairo_rectangle(cr, s.x - r, s.top - r, width, s.bottom - s.top + width);
      cairo_fill(cr);
    }
    if (group) {
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, opacity);
    }
  }
  cairo_new_path(cr);
  for (uint32_t i = 0; i < area.size(); ++i) {
    if (i == 0) cairo_move_to(cr, area[i].x, area[i].y);
    else cairo_line_to(cr, area[i].x, area[i].y);
  }
  cairo_line_to(cr, endX, bottom);
  cairo_line_to(cr, startX, bottom);
  cairo_close_path(cr);
  setSourceColour(cr, style->getFillColor(), style->getFillOpacity() / 100.0);
  cairo_fill(cr);
  spans.clear();
  area.clear();
}

void CairoSeriesCanvas::dropRun() {
  cairo_new_path(cr);
  spans.clear();
  area.clear();
}
