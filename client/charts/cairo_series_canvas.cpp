#include "client/charts/cairo_series_canvas.h"
#include "client/charts/core/area_coverage.h"
#include "client/charts/core/series_blend.h"
#include "client/charts/legend_box.h"
#include "model/marks.h"
#include <algorithm>
#include <cmath>
#include <cstring>

void CairoSeriesCanvas::fillRun(int32_t startX, int32_t endX, int32_t bottom) {
  int32_t width = style->getLineWidth();
  const double opacity = style->getLineOpacity() / 100.0;
  const double fillOpacity = style->getFillOpacity() / 100.0;
  if (!groups && blendRun(width, opacity, fillOpacity, bottom)) {
    spans.clear();
    area.clear();
    return;
  }
  if (width > 0) {
    // The line's stroke and its bars are one shape: drawn whole, then laid on at the
    // line's opacity, so that where they overlap nothing shows twice.
    const bool whole = opacity < 1 && spans.size() > 0;
    if (whole) cairo_push_group(cr);
    strokeLine(cr, width, whole ? 1.0 : opacity);
    if (whole) {
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, opacity);
    }
  }
  cairo_new_path(cr);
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

void CairoSeriesCanvas::strokeLine(cairo_t* context, int32_t width, double alpha) {
  cairo_set_line_width(context, width);
  setSourceColour(context, style->getLineColor(), alpha);
  cairo_stroke(context);
  if (spans.size() > 0) {
    const double r = width / 2.0;
    for (const Span& s : spans) cairo_rectangle(context, s.x - r, s.top - r, width, s.bottom - s.top + width);
    cairo_fill(context);
  }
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

uint8_t* CairoAreaMask::columns(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return nullptr;
  const size_t size = (size_t)width * (size_t)height;
  if (columnBytes.size() != size) {
    columnBytes.clear();
    columnBytes.resize(size, 0);
  }
  return columnBytes.data();
}

int32_t* CairoAreaMask::rows(int32_t width, uint32_t count) {
  if (width <= 0 || count == 0) return nullptr;
  const size_t size = (size_t)width * count;
  if (rowArrays.size() != size) rowArrays.assign(size, 0);
  return rowArrays.data();
}

namespace {

// The surface drawn on now (a group's, inside one) when it is an image drawn at the
// context's own scale from the device origin; null otherwise. m: the context's matrix (a
// translation only, when the surface is returned).
cairo_surface_t* pixelTarget(cairo_t* cr, cairo_matrix_t& m) {
  cairo_surface_t* target = cairo_get_group_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
  cairo_get_matrix(cr, &m);
  if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0) return nullptr;
  double dx = 0, dy = 0;
  cairo_surface_get_device_offset(target, &dx, &dy);
  if (dx != 0 || dy != 0) return nullptr;
  return target;
}

}  // namespace

bool CairoSeriesCanvas::fillByCoverage(int32_t bottom, double opacity) {
  // Pixels only: a drawing into a document (PDF, PostScript, SVG) keeps its path, and so
  // does one under a scale or a turn.
  cairo_matrix_t m;
  cairo_surface_t* target = pixelTarget(cr, m);
  if (!target) return false;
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

namespace {

// A colour channel (0..255) at an alpha as the toolkit hands it to the pixels: the alpha
// kept within 0..1, the product as a 16-bit value, of which the pixel takes the high byte.
uint32_t channelAt(uint32_t channel, double alpha) {
  alpha = std::min(1.0, std::max(0.0, alpha));
  return (uint32_t)(channel / 255.0 * alpha * 65535.0 + 0.5) >> 8;
}

// The premultiplied pixel of a colour 0x00BBGGRR at an alpha.
uint32_t pixelOf(uint32_t colour, double alpha) {
  return channelAt(255, alpha) << 24 | channelAt(colour & 0xFF, alpha) << 16 | channelAt((colour >> 8) & 0xFF, alpha) << 8 |
         channelAt((colour >> 16) & 0xFF, alpha);
}

bool betweenPixels(double v) { return std::fabs(v - std::round(v)) < 1e-9; }

}  // namespace

bool CairoSeriesCanvas::blendRun(int32_t width, double opacity, double fillOpacity, int32_t bottom) {
  const bool layered = width > 0 && opacity < 1 && spans.size() > 0;
  const bool filled = fillOpacity > 0;
  if (!layered && !filled) return false;
  // Pixels only, of the context's own scale, as for the area by its coverage.
  cairo_matrix_t m;
  cairo_surface_t* target = pixelTarget(cr, m);
  if (!target || cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32) return false;
  if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || (layered && cairo_get_dash_count(cr) > 0)) return false;
  const int32_t surfaceWidth = cairo_image_surface_get_width(target);
  const int32_t surfaceHeight = cairo_image_surface_get_height(target);

  // The clip as whole pixels: a rectangle list whose edges lie between pixels (anything
  // else, the toolkit's own compositing).
  cairo_rectangle_list_t* clips = cairo_copy_clip_rectangle_list(cr);
  std::vector<Box> inside;
  bool pixelClip = clips->status == CAIRO_STATUS_SUCCESS;
  for (int i = 0; pixelClip && i < clips->num_rectangles; ++i) {
    const cairo_rectangle_t& c = clips->rectangles[i];
    const double left = c.x + m.x0, top = c.y + m.y0, right = left + c.width, down = top + c.height;
    if (!betweenPixels(left) || !betweenPixels(top) || !betweenPixels(right) || !betweenPixels(down)) {
      pixelClip = false;
      break;
    }
    const Box b{std::max<int32_t>(0, (int32_t)std::round(left)), std::max<int32_t>(0, (int32_t)std::round(top)),
                std::min<int32_t>(surfaceWidth, (int32_t)std::round(right)), std::min<int32_t>(surfaceHeight, (int32_t)std::round(down))};
    if (b.left < b.right && b.top < b.bottom) inside.push_back(b);
  }
  cairo_rectangle_list_destroy(clips);
  if (!pixelClip) return false;

  cairo_surface_t* lineLayer = layered ? layer->sized(surfaceWidth, surfaceHeight) : nullptr;
  uint8_t* columns = filled ? mask->columns(surfaceWidth, surfaceHeight) : nullptr;
  int32_t* bars = layered ? layer->rows(surfaceWidth, 2) : nullptr;
  if ((layered && (!lineLayer || !bars)) || (filled && !columns)) return false;

  // The line: a plain stroke at its opacity straight on, or drawn whole into the layer
  // (its bars, where they can, said by column).
  Box box{surfaceWidth, surfaceHeight, 0, 0}, layerBox{0, 0, 0, 0};
  bool barsApart = false;
  if (width > 0 && !layered) strokeLine(cr, width, opacity);
  if (layered && !drawLineLayer(lineLayer, width, inside, bars, box, layerBox, barsApart)) return false;
  cairo_new_path(cr);

  // The area's coverage, column by column.
  AreaCoverage coverage(columns, surfaceHeight, surfaceWidth, surfaceHeight, AreaCoverage::COLUMNS);
  const int32_t W = surfaceWidth;
  if (filled) {
    points.clear();
    for (const Point& p : area) points.push_back(AreaPoint{p.x + m.x0, p.y + m.y0});
    coverage.fill(points.data(), (uint32_t)points.size(), bottom + m.y0);
    int32_t from = 0, to = -1, top = 0, down = -1;
    if (coverage.written(from, to) && coverage.writtenRows(top, down)) {
      box.left = std::min(box.left, from);
      box.right = std::max(box.right, to + 1);
      box.top = std::min(box.top, top);
      box.bottom = std::max(box.bottom, down + 1);
    }
  }

  // Both laid on in one pass, within the clip.
  if (box.left < box.right && box.top < box.bottom) {
    cairo_surface_flush(target);
    SeriesBlend blend((uint32_t*)cairo_image_surface_get_data(target), cairo_image_surface_get_stride(target));
    if (layered) {
      cairo_surface_flush(lineLayer);
      blend.setLine((uint32_t*)cairo_image_surface_get_data(lineLayer), cairo_image_surface_get_stride(lineLayer),
                    channelAt(255, opacity), pixelOf(style->getLineColor(), 1.0));
      blend.setLineBox(layerBox.left, layerBox.top, layerBox.right, layerBox.bottom);
      if (barsApart) blend.setBars(bars, bars + W);
    }
    if (filled) blend.setArea(columns, surfaceHeight, pixelOf(style->getFillColor(), fillOpacity));
    for (const Box& c : inside) {
      const Box b{std::max(c.left, box.left), std::max(c.top, box.top), std::min(c.right, box.right), std::min(c.bottom, box.bottom)};
      if (b.left < b.right && b.top < b.bottom) blend.apply(b.left, b.top, b.right, b.bottom);
    }
    cairo_surface_mark_dirty_rectangle(target, box.left, box.top, box.right - box.left, box.bottom - box.top);
    if (layered) cairo_surface_mark_dirty(lineLayer);
  }
  if (filled) coverage.clear();
  if (barsApart) {
    // Back to no bars, for the next line.
    std::fill(bars + box.left, bars + box.right, 0);
    std::fill(bars + W + box.left, bars + W + box.right, 0);
  }
  return true;
}

bool CairoSeriesCanvas::drawLineLayer(cairo_surface_t* pixels, int32_t width, const std::vector<Box>& inside, int32_t* bars,
                                      Box& box, Box& layerBox, bool& apart) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  const int32_t surfaceWidth = cairo_image_surface_get_width(pixels);
  const int32_t surfaceHeight = cairo_image_surface_get_height(pixels);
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
  const int32_t from = std::max<int32_t>(0, (int32_t)std::floor(std::max(left + m.x0, -1e6)));
  const int32_t upTo = std::max<int32_t>(0, (int32_t)std::floor(std::max(top + m.y0, -1e6)));
  const int32_t to = std::min<int32_t>(surfaceWidth, (int32_t)std::ceil(std::min(right + m.x0, 1e6)));
  const int32_t downTo = std::min<int32_t>(surfaceHeight, (int32_t)std::ceil(std::min(bottom + m.y0, 1e6)));
  if (from >= to || upTo >= downTo || inside.empty()) return true;
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_t* shape = cairo_create(pixels);
  const bool made = cairo_status(shape) == CAIRO_STATUS_SUCCESS && path->status == CAIRO_STATUS_SUCCESS;
  if (made) {
    // Into the layer as into a group: within the extents and the clip, in the same state.
    cairo_rectangle(shape, from, upTo, to - from, downTo - upTo);
    cairo_clip(shape);
    for (const Box& c : inside) cairo_rectangle(shape, c.left, c.top, c.right - c.left, c.bottom - c.top);
    cairo_clip(shape);
    cairo_set_matrix(shape, &m);
    cairo_set_antialias(shape, cairo_get_antialias(cr));
    cairo_set_tolerance(shape, cairo_get_tolerance(cr));
    cairo_set_line_cap(shape, cairo_get_line_cap(cr));
    cairo_set_line_join(shape, cairo_get_line_join(cr));
    cairo_set_miter_limit(shape, cairo_get_miter_limit(cr));
    cairo_set_fill_rule(shape, cairo_get_fill_rule(cr));
    if (stroked) cairo_append_path(shape, path);
    // Bars whose edges lie between pixels are opaque columns of the line's colour over
    // whatever the stroke left (overlapping ones too, under the nonzero rule): written
    // straight into the layer, the pixels that filling them gives.
    const int32_t barLeft = (int32_t)std::round(m.x0 - r), barTop = (int32_t)std::round(m.y0 - r);
    layerBox = Box{from, upTo, to, downTo};
    if (betweenPixels(m.x0 - r) && betweenPixels(m.y0 - r) && cairo_get_fill_rule(cr) == CAIRO_FILL_RULE_WINDING) {
      cairo_set_line_width(shape, width);
      setSourceColour(shape, style->getLineColor(), 1.0);
      cairo_stroke(shape);
      // Within one rectangle, each column's bars as one run of rows where they make one.
      apart = inside.size() == 1;
      if (apart) {
        const Box c{std::max(inside[0].left, from), std::max(inside[0].top, upTo), std::min(inside[0].right, to),
                    std::min(inside[0].bottom, downTo)};
        int32_t* const top = bars;
        int32_t* const bottom = bars + surfaceWidth;
        for (const Span& s : spans) {
          const int32_t barFrom = std::max(c.left, s.x + barLeft), barTo = std::min(c.right, s.x + barLeft + width);
          const int32_t rowFrom = std::max(c.top, s.top + barTop), rowTo = std::min(c.bottom, s.bottom + barTop + width);
          if (rowFrom >= rowTo) continue;
          for (int32_t x = barFrom; x < barTo && apart; ++x) {
            if (top[x] >= bottom[x]) {
              top[x] = rowFrom;
              bottom[x] = rowTo;
            } else if (rowFrom <= bottom[x] && rowTo >= top[x]) {
              top[x] = std::min(top[x], rowFrom);
              bottom[x] = std::max(bottom[x], rowTo);
            } else {
              apart = false;
            }
          }
          if (!apart) break;
        }
        if (!apart) {
          std::fill(top + c.left, top + std::max(c.left, c.right), 0);
          std::fill(bottom + c.left, bottom + std::max(c.left, c.right), 0);
        } else if (stroked) {
          // The layer holds the stroke only.
          layerBox = Box{std::max(from, (int32_t)std::floor(std::max(x1 - reach + m.x0, -1e6))),
                         std::max(upTo, (int32_t)std::floor(std::max(y1 - reach + m.y0, -1e6))),
                         std::min(to, (int32_t)std::ceil(std::min(x2 + reach + m.x0, 1e6))),
                         std::min(downTo, (int32_t)std::ceil(std::min(y2 + reach + m.y0, 1e6)))};
        } else {
          layerBox = Box{0, 0, 0, 0};
        }
      }
    }
    if (apart) {
      // The bars are said by column.
    } else if (betweenPixels(m.x0 - r) && betweenPixels(m.y0 - r) && cairo_get_fill_rule(cr) == CAIRO_FILL_RULE_WINDING) {
      cairo_surface_flush(pixels);
      uint8_t* const data = cairo_image_surface_get_data(pixels);
      const int32_t stride = cairo_image_surface_get_stride(pixels);
      const uint32_t colour = pixelOf(style->getLineColor(), 1.0);
      for (const Box& clip : inside) {
        const Box c{std::max(clip.left, from), std::max(clip.top, upTo), std::min(clip.right, to), std::min(clip.bottom, downTo)};
        for (const Span& s : spans) {
          const int32_t x0 = std::max(c.left, s.x + barLeft), x1 = std::min(c.right, s.x + barLeft + width);
          const int32_t y0 = std::max(c.top, s.top + barTop), y1 = std::min(c.bottom, s.bottom + barTop + width);
          for (int32_t y = y0; y < y1; ++y) {
            uint32_t* row = (uint32_t*)(data + (size_t)y * (size_t)stride);
            for (int32_t x = x0; x < x1; ++x) row[x] = colour;
          }
        }
      }
      cairo_surface_mark_dirty(pixels);
    } else {
      strokeLine(shape, width, 1.0);
    }
    box = Box{from, upTo, to, downTo};
  }
  cairo_destroy(shape);
  cairo_path_destroy(path);
  return made;
}
