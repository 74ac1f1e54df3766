#include "client/charts/cairo_series_canvas.h"
#include "client/charts/core/area_coverage.h"
#include "client/charts/legend_box.h"
#include "model/marks.h"
#include <algorithm>
#include <cmath>
#include <cstring>

void CairoSeriesCanvas::fillRun(int32_t startX, int32_t endX, int32_t bottom) {
  int32_t width = style->getLineWidth();
  if (width > 0) {
    // The line's stroke and its bars are one shape: drawn whole, then laid on at the
    // line's opacity, so that where they overlap nothing shows twice.
    const double opacity = style->getLineOpacity() / 100.0;
    const bool whole = opacity < 1 && spans.size() > 0;
    if (!whole || groups || !lineByLayer(width, opacity)) {
      if (whole) cairo_push_group(cr);
      cairo_set_line_width(cr, width);
      setSourceColour(cr, style->getLineColor(), whole ? 1.0 : opacity);
      cairo_stroke(cr);
      if (spans.size() > 0) {
        const double r = width / 2.0;
        for (const Span& s : spans) cairo_rectangle(cr, s.x - r, s.top - r, width, s.bottom - s.top + width);
        cairo_fill(cr);
      }
      if (whole) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, opacity);
      }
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
  if (!surface) surface = cairo_image_surface_create(format, width, height);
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

bool CairoSeriesCanvas::lineByLayer(int32_t width, double opacity) {
  // Pixels only, as for the area: the layer's pixels are the target's.
  cairo_surface_t* target = cairo_get_group_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || cairo_get_dash_count(cr) > 0) return false;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0) return false;
  double dx = 0, dy = 0;
  cairo_surface_get_device_offset(target, &dx, &dy);
  if (dx != 0 || dy != 0) return false;
  const int32_t surfaceWidth = cairo_image_surface_get_width(target);
  const int32_t surfaceHeight = cairo_image_surface_get_height(target);

  // The shape's extents in device pixels: the path's, widened by the stroke's reach (a
  // mitred corner reaches out to the miter limit's half widths), and the bars'.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  const bool stroked = cairo_has_current_point(cr);
  if (stroked) cairo_path_extents(cr, &x1, &y1, &x2, &y2);
  const double reach = width / 2.0 * std::max(1.0, cairo_get_miter_limit(cr)) + 1;
  double left = stroked ? x1 - reach : 1e9, top = stroked ? y1 - reach : 1e9;
  double right = stroked ? x2 + reach : -1e9, bottom = stroked ? y2 + reach : -1e9;
  const double r = width / 2.0;
  for (const Span& s : spans) {
    left = std::min(left, s.x - r);
    right = std::max(right, s.x + r);
    top = std::min(top, std::min(s.top, s.bottom) - r);
    bottom = std::max(bottom, std::max(s.top, s.bottom) + r);
  }
  // Kept within the clip: nothing past it is laid on.
  double cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
  cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
  left = std::max(left, cx1) + m.x0;
  top = std::max(top, cy1) + m.y0;
  right = std::min(right, cx2) + m.x0;
  bottom = std::min(bottom, cy2) + m.y0;
  const int32_t from = std::max<int32_t>(0, (int32_t)std::floor(left));
  const int32_t upTo = std::max<int32_t>(0, (int32_t)std::floor(top));
  const int32_t to = std::min<int32_t>(surfaceWidth, (int32_t)std::ceil(right));
  const int32_t downTo = std::min<int32_t>(surfaceHeight, (int32_t)std::ceil(bottom));
  if (from >= to || upTo >= downTo) {
    cairo_new_path(cr);
    return true;
  }
  // The group would take the clip along: its rectangles (a clip of other shapes keeps the
  // group).
  cairo_rectangle_list_t* clips = cairo_copy_clip_rectangle_list(cr);
  if (clips->status != CAIRO_STATUS_SUCCESS) {
    cairo_rectangle_list_destroy(clips);
    return false;
  }
  cairo_surface_t* pixels = layer->sized(surfaceWidth, surfaceHeight);
  cairo_path_t* path = pixels ? cairo_copy_path(cr) : nullptr;
  cairo_t* shape = pixels ? cairo_create(pixels) : nullptr;
  const bool made = shape && cairo_status(shape) == CAIRO_STATUS_SUCCESS && path->status == CAIRO_STATUS_SUCCESS;
  if (made) {
    // Into the layer as into a group: the same clip, state and drawing.
    cairo_rectangle(shape, from, upTo, to - from, downTo - upTo);
    cairo_clip(shape);
    cairo_set_matrix(shape, &m);
    for (int i = 0; i < clips->num_rectangles; ++i) {
      const cairo_rectangle_t& c = clips->rectangles[i];
      cairo_rectangle(shape, c.x, c.y, c.width, c.height);
    }
    cairo_clip(shape);
    cairo_set_antialias(shape, cairo_get_antialias(cr));
    cairo_set_tolerance(shape, cairo_get_tolerance(cr));
    cairo_set_line_cap(shape, cairo_get_line_cap(cr));
    cairo_set_line_join(shape, cairo_get_line_join(cr));
    cairo_set_miter_limit(shape, cairo_get_miter_limit(cr));
    cairo_set_fill_rule(shape, cairo_get_fill_rule(cr));
    cairo_set_line_width(shape, width);
    setSourceColour(shape, style->getLineColor(), 1.0);
    if (stroked) {
      cairo_append_path(shape, path);
      cairo_stroke(shape);
    }
    for (const Span& s : spans) cairo_rectangle(shape, s.x - r, s.top - r, width, s.bottom - s.top + width);
    cairo_fill(shape);
    cairo_surface_flush(pixels);
    // Laid on at the line's opacity over the shape's extents only.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, from, upTo, to - from, downTo - upTo);
    cairo_clip(cr);
    cairo_set_source_surface(cr, pixels, 0, 0);
    cairo_paint_with_alpha(cr, opacity);
    cairo_restore(cr);
    // The layer back to zeros for the next line.
    unsigned char* data = cairo_image_surface_get_data(pixels);
    const int32_t stride = cairo_image_surface_get_stride(pixels);
    for (int32_t y = upTo; y < downTo; ++y) memset(data + (size_t)y * stride + (size_t)from * 4, 0, (size_t)(to - from) * 4);
    cairo_surface_mark_dirty(pixels);
  }
  if (shape) cairo_destroy(shape);
  if (path) cairo_path_destroy(path);
  cairo_rectangle_list_destroy(clips);
  if (made) cairo_new_path(cr);
  return made;
}
