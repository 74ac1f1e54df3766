#include "client/charts/cairo_series_canvas.h"
#include "client/charts/core/area_coverage.h"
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
  const double fillOpacity = style->getFillOpacity() / 100.0;
  if (fillOpacity > 0 && !fillByCoverage(bottom, fillOpacity)) {
    for (uint32_t i = 0; i < area.size(); ++i) {
      if (i == 0) cairo_move_to(cr, area[i].x, area[i].y);
      else cairo_line_to(cr, area[i].x, area[i].y);
    }
    cairo_line_to(cr, endX, bottom);
    cairo_line_to(cr, startX, bottom);
    cairo_close_path(cr);
    setSourceColour(cr, style->getFillColor(), fillOpacity);
    cairo_fill(cr);
  }
  spans.clear();
  area.clear();
}

CairoAreaMask::~CairoAreaMask() {
  if (surface) cairo_surface_destroy(surface);
}

cairo_surface_t* CairoAreaMask::sized(int32_t width, int32_t height) {
  if (surface && (cairo_image_surface_get_width(surface) != width || cairo_image_surface_get_height(surface) != height)) {
    cairo_surface_destroy(surface);
    surface = nullptr;
  }
  if (!surface) surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS ? surface : nullptr;
}

bool CairoSeriesCanvas::fillByCoverage(int32_t bottom, double opacity) {
  // Pixels only: a drawing into a document (PDF, PostScript, SVG) keeps its path, and so
  // does one under a scale or a turn.
  // The surface drawn on now (a group's, inside one), which must start at the device origin.
  cairo_surface_t* target = cairo_get_group_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0) return false;
  double dx = 0, dy = 0;
  cairo_surface_get_device_offset(target, &dx, &dy);
  if (dx != 0 || dy != 0) return false;
  const int32_t width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
  cairo_surface_t* pixels = mask->sized(width, height);
  if (!pixels) return false;
  points.clear();
  for (const Point& p : area) points.push_back(AreaPoint{p.x + m.x0, p.y + m.y0});
  cairo_surface_flush(pixels);
  AreaCoverage coverage(cairo_image_surface_get_data(pixels), cairo_image_surface_get_stride(pixels), width, height);
  coverage.fill(points.data(), (uint32_t)points.size(), bottom + m.y0);
  cairo_surface_mark_dirty(pixels);
  int32_t from = 0, to = -1;
  if (coverage.written(from, to)) {
    // Only the run's columns: a chart of many runs (gaps) would composite the whole plot
    // once a run.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, from, 0, to - from + 1, height);
    cairo_clip(cr);
    setSourceColour(cr, style->getFillColor(), opacity);
    cairo_mask_surface(cr, pixels, 0, 0);
    cairo_restore(cr);
  }
  cairo_surface_flush(pixels);
  coverage.clear();
  cairo_surface_mark_dirty(pixels);
  return true;
}

void CairoSeriesCanvas::dropRun() {
  cairo_new_path(cr);
  spans.clear();
  area.clear();
}
