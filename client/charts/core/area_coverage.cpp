#include "client/charts/core/area_coverage.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The integral of clamp(g, 0, c) dg from 0 to g.
double clampedIntegral(double g, double c) {
  if (g <= 0) return 0;
  if (g <= c) return g * g / 2;
  return c * c / 2 + c * (g - c);
}

// The mean of clamp(g, 0, c) while g runs linearly from g0 to g1; inverse: 1 / (g1 - g0),
// the same for every row of a piece, or 0 where g hardly changes.
double clampedMean(double g0, double g1, double c, double inverse) {
  if (inverse == 0) return std::min(std::max(g0, 0.0), c);
  return (clampedIntegral(g1, c) - clampedIntegral(g0, c)) * inverse;
}

// Rows as integers, kept far inside int32 whatever the coordinates.
int32_t rowFloor(double y) { return (int32_t)std::floor(std::min(std::max(y, -1e6), 1e6)); }
int32_t rowCeil(double y) { return (int32_t)std::ceil(std::min(std::max(y, -1e6), 1e6)); }

}  // namespace

AreaCoverage::AreaCoverage(uint8_t* mask, int32_t stride, int32_t width, int32_t height, Layout layout)
    : mask(mask),
      stride(stride),
      width(width),
      height(height),
      byColumns(layout == COLUMNS),
      sums((size_t)std::max(height, 0), 0.0f),
      runs((size_t)std::max(height, 0) + 1, 0.0f),
      column(-1),
      rowFrom(0),
      rowTo(0),
      columnWidth(0),
      columnWhole(true),
      wholeFrom(0),
      wholeTo(height - 1),
      runStart((size_t)std::max(height, 0), 0),
      runColumn(-1),
      runFrom(0),
      runTo(-1),
      writtenFrom(width),
      writtenTo(-1),
      writtenTop(height),
      writtenBottom(-1) {}

void AreaCoverage::addPiece(double x0, double x1, double y0, double y1, double base) {
  const double w = x1 - x0;
  if (!(w > 0)) return;
  const double lo = std::min(y0, y1), hi = std::max(y0, y1);
  // Above the base the area reaches from the line down to it; below, from the base down
  // to the line.
  const bool above = hi <= base;
  const int32_t first = std::max(0, rowFloor(above ? lo : base));
  const int32_t last = std::min(height - 1, rowCeil(above ? base : hi) - 1);
  columnWidth += w;
  if (first > last) {
    columnWhole = false;
    return;
  }
  // The rows the piece covers whole, from side to side: added once as a run (a difference
  // of the running sum that the column's flush takes down the rows); the rest, near the
  // line and the base, each by its share.
  int32_t fullFrom, fullTo;
  if (above) {
    fullFrom = std::max(first, rowCeil(hi));
    fullTo = std::min(last, rowFloor(base) - 1);
  } else {
    fullFrom = std::max(first, rowCeil(base));
    fullTo = std::min(last, rowFloor(lo) - 1);
  }
  if (fullFrom > fullTo) {
    fullFrom = last + 1;
    fullTo = last;
    columnWhole = false;
  } else {
    wholeFrom = std::max(wholeFrom, fullFrom);
    wholeTo = std::min(wholeTo, fullTo);
    runs[(size_t)fullFrom] += (float)w;
    runs[(size_t)fullTo + 1] -= (float)w;
    edges.push_back(fullFrom);
    edges.push_back(fullTo + 1);
  }
  const double rise = above ? y0 - y1 : y1 - y0, inverse = std::fabs(rise) < 1e-9 ? 0 : 1 / rise;
  auto shares = [&](int32_t from, int32_t to) {
    for (int32_t py = from; py <= to; ++py) {
      double share;
      if (above) {
        const double a = std::min(py + 1.0, base), c = a - py;
        if (c <= 0) continue;
        share = w * clampedMean(a - y0, a - y1, c, inverse);
      } else {
        const double b = std::max((double)py, base), c = py + 1.0 - b;
        if (c <= 0) continue;
        share = w * clampedMean(y0 - b, y1 - b, c, inverse);
      }
      sums[(size_t)py] += (float)share;
    }
  };
  shares(first, fullFrom - 1);
  shares(fullTo + 1, last);
  if (rowFrom >= rowTo) {
    rowFrom = first;
    rowTo = last + 1;
  } else {
    rowFrom = std::min(rowFrom, first);
    rowTo = std::max(rowTo, last + 1);
  }
}

void AreaCoverage::flushColumn() {
  if (column < 0) return;
  // The rows that every piece of the column covers from side to side, when the pieces fill
  // the column's width, are covered whole: the runs along the rows write them. Every piece
  // adds its run at or above wholeFrom and ends it below wholeTo, and adds no share between.
  int32_t from = height, to = height - 1;
  if (columnWhole && columnWidth * 255 + 0.5 >= 255 && wholeFrom <= wholeTo) {
    from = wholeFrom;
    to = wholeTo;
  }
  // The column's pixels: a byte apart in a mask of columns, a row apart in one of rows.
  uint8_t* const pixels = byColumns ? mask + (size_t)column * (size_t)stride : mask + column;
  const size_t step = byColumns ? 1 : (size_t)stride;
  float* const rowSums = sums.data();
  float* const rowRuns = runs.data();
  // The running sum of the runs changes only at their ends: between two ends the rows take
  // their shares and the one sum, each row apart from the others (no sum carried from row
  // to row), but for the whole rows.
  auto rows = [&](int32_t a, int32_t b, float run) {
    int32_t r = a;
#if defined(__SSE2__)
    // A mask of columns: sixteen rows at once, side by side (the sums truncated as the cast
    // does, each saturated to a byte and added saturated, which is the same arithmetic).
    if (step == 1) {
      const __m128 scale = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f), runs4 = _mm_set1_ps(run);
      auto bytesOf = [&](int32_t at) {
        __m128i v[4];
        for (int k = 0; k < 4; ++k) {
          const __m128 sum = _mm_loadu_ps(rowSums + at + 4 * k);
          v[k] = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_add_ps(sum, runs4), scale), half));
          _mm_storeu_ps(rowSums + at + 4 * k, _mm_setzero_ps());
        }
        return _mm_packus_epi16(_mm_packs_epi32(v[0], v[1]), _mm_packs_epi32(v[2], v[3]));
      };
      for (; r + 16 <= b; r += 16) {
        __m128i* const at = (__m128i*)(pixels + r);
        _mm_storeu_si128(at, _mm_adds_epu8(_mm_loadu_si128(at), bytesOf(r)));
      }
    }
#endif
    for (; r < b; ++r) {
      const int32_t v = (int32_t)((rowSums[r] + run) * 255.0f + 0.5f);
      uint8_t& m = pixels[(size_t)r * step];
      m = (uint8_t)std::min(255, m + std::max(0, v));
      rowSums[r] = 0;
    }
  };
  std::sort(edges.begin(), edges.end());
  float run = 0;
  size_t e = 0;
  for (int32_t r = rowFrom; r < rowTo;) {
    for (; e < edges.size() && edges[e] <= r; ++e) {
      run += rowRuns[edges[e]];
      rowRuns[edges[e]] = 0;
    }
    const int32_t next = e < edges.size() ? std::min(edges[e], rowTo) : rowTo;
    rows(r, std::min(next, from), run);
    rows(std::max(r, to + 1), next, run);
    r = next;
  }
  for (int32_t edge : edges) rowRuns[edge] = 0;
  edges.clear();
  if (rowTo >= 0 && (size_t)rowTo < runs.size()) runs[(size_t)rowTo] = 0;
  if (rowFrom < rowTo) {
    writtenFrom = std::min(writtenFrom, column);
    writtenTo = std::max(writtenTo, column);
    writtenTop = std::min(writtenTop, rowFrom);
    writtenBottom = std::max(writtenBottom, rowTo - 1);
  }
  if (byColumns) {
    // The whole rows of a column are side by side already.
    if (from <= to) memset(pixels + from, 255, (size_t)(to - from + 1));
  } else {
    followWholeRows(column, from, to);
  }
  rowFrom = rowTo = 0;
  columnWidth = 0;
  columnWhole = true;
  wholeFrom = 0;
  wholeTo = height - 1;
  column = -1;
}

void AreaCoverage::followWholeRows(int32_t c, int32_t from, int32_t to) {
  if (runFrom <= runTo) {
    if (c != runColumn + 1 || from > to) {
      closeRuns(runFrom, runTo);
    } else {
      closeRuns(runFrom, std::min(runTo, from - 1));
      closeRuns(std::max(runFrom, to + 1), runTo);
    }
  }
  if (from > to) {
    runFrom = 0;
    runTo = -1;
    return;
  }
  const bool open = runFrom <= runTo && c == runColumn + 1;
  for (int32_t r = from; r <= to; ++r) {
    if (open && r >= runFrom && r <= runTo) {
      r = runTo;
      continue;
    }
    runStart[(size_t)r] = c;
  }
  runFrom = from;
  runTo = to;
  runColumn = c;
}

void AreaCoverage::closeRuns(int32_t from, int32_t to) {
  for (int32_t r = from; r <= to; ++r) {
    const int32_t start = runStart[(size_t)r];
    memset(mask + (size_t)r * (size_t)stride + (size_t)start, 255, (size_t)(runColumn - start + 1));
  }
}

void AreaCoverage::fill(const AreaPoint* points, uint32_t n, double base) {
  if (width <= 0 || height <= 0) return;
  for (uint32_t i = 0; i + 1 < n; ++i) {
    const AreaPoint p = points[i], q = points[i + 1];
    if (!(q.x > p.x) || !std::isfinite(p.y) || !std::isfinite(q.y)) continue;
    const double slope = (q.y - p.y) / (q.x - p.x);
    const int32_t from = std::max(0, (int32_t)std::floor(std::max(p.x, -1.0)));
    const int32_t to = std::min(width - 1, (int32_t)std::ceil(std::min(q.x, width + 1.0)) - 1);
    for (int32_t c = from; c <= to; ++c) {
      const double xa = std::max(p.x, (double)c), xb = std::min(q.x, c + 1.0);
      if (!(xb > xa)) continue;
      if (c != column) {
        flushColumn();
        column = c;
      }
      const double ya = p.y + slope * (xa - p.x), yb = p.y + slope * (xb - p.x);
      if ((ya < base && yb > base) || (ya > base && yb < base)) {
        // The line crosses the base: each side apart.
        const double xm = xa + (base - ya) / (yb - ya) * (xb - xa);
        addPiece(xa, xm, ya, base, base);
        addPiece(xm, xb, base, yb, base);
      } else {
        addPiece(xa, xb, ya, yb, base);
      }
    }
  }
  flushColumn();
  if (!byColumns) followWholeRows(-1, 0, -1);
}

bool AreaCoverage::written(int32_t& from, int32_t& to) const {
  from = writtenFrom;
  to = writtenTo;
  return writtenFrom <= writtenTo;
}

bool AreaCoverage::writtenRows(int32_t& top, int32_t& bottom) const {
  top = writtenTop;
  bottom = writtenBottom;
  return writtenTop <= writtenBottom;
}

void AreaCoverage::clear() {
  if (writtenFrom > writtenTo) return;
  if (byColumns) {
    for (int32_t c = writtenFrom; c <= writtenTo; ++c)
      memset(mask + (size_t)c * (size_t)stride + (size_t)writtenTop, 0, (size_t)(writtenBottom - writtenTop + 1));
  } else {
    for (int32_t r = 0; r < height; ++r)
      memset(mask + (size_t)r * (size_t)stride + (size_t)writtenFrom, 0, (size_t)(writtenTo - writtenFrom + 1));
  }
  writtenFrom = width;
  writtenTo = -1;
  writtenTop = height;
  writtenBottom = -1;
}
