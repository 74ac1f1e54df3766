#include "client/charts/core/series_blend.h"
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Channel by channel, saturated at 255.
uint32_t addChannels(uint32_t x, uint32_t y) {
  uint32_t rb = (x & 0xFF00FF) + (y & 0xFF00FF);
  rb |= 0x1000100 - ((rb >> 8) & 0xFF00FF);
  uint32_t ag = ((x >> 8) & 0xFF00FF) + ((y >> 8) & 0xFF00FF);
  ag |= 0x1000100 - ((ag >> 8) & 0xFF00FF);
  return (rb & 0xFF00FF) | ((ag & 0xFF00FF) << 8);
}

// A pixel's four channels in 16-bit lanes.
uint64_t lanes(uint32_t p) {
  return (uint64_t)(p & 0xFF) | (uint64_t)((p >> 8) & 0xFF) << 16 | (uint64_t)((p >> 16) & 0xFF) << 32 |
         (uint64_t)(p >> 24) << 48;
}

#if defined(__SSE2__)
// Each 16-bit lane times the other's: (x * a + 128) * 257 >> 16.
inline __m128i times16(__m128i x, __m128i a) {
  return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(x, a), _mm_set1_epi16(0x80)), _mm_set1_epi16(0x101));
}
// 255 minus each pixel's alpha, in all four of its lanes.
inline __m128i left16(__m128i s) {
  s = _mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
  s = _mm_shufflehi_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
  return _mm_xor_si128(s, _mm_set1_epi16(0xFF));
}
#endif

}  // namespace

uint32_t SeriesBlend::times(uint32_t x, uint32_t a) {
  uint32_t rb = (x & 0xFF00FF) * a + 0x800080;
  rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
  uint32_t ag = ((x >> 8) & 0xFF00FF) * a + 0x800080;
  ag = (ag + ((ag >> 8) & 0xFF00FF)) & 0xFF00FF00;
  return rb | ag;
}

uint32_t SeriesBlend::over(uint32_t source, uint32_t pixel) {
  return addChannels(source, times(pixel, 255 - (source >> 24)));
}

SeriesBlend::SeriesBlend(uint32_t* pixels, int32_t stride)
    : pixels(pixels),
      stride(stride),
      layer(nullptr),
      layerStride(0),
      lineAlpha(0),
      lineColour(0),
      lineInside(0),
      coverage(nullptr),
      columnStride(0),
      barTop(nullptr),
      barBottom(nullptr),
      boxLeft(INT32_MIN),
      boxTop(INT32_MIN),
      boxRight(INT32_MAX),
      boxBottom(INT32_MAX),
      dense(false) {}

void SeriesBlend::setLine(uint32_t* pixelsOfLine, int32_t lineStride, uint32_t alpha, uint32_t colour) {
  layer = pixelsOfLine;
  layerStride = lineStride;
  lineAlpha = alpha > 255 ? 255 : alpha;
  lineColour = colour;
  lineInside = times(colour, lineAlpha);
}

void SeriesBlend::setBars(const int32_t* top, const int32_t* bottom) {
  barTop = top;
  barBottom = bottom;
  dense = top != nullptr;
}

void SeriesBlend::setLineBox(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  boxLeft = left;
  boxTop = top;
  boxRight = right;
  boxBottom = bottom;
}

void SeriesBlend::setArea(const uint8_t* columns, int32_t stride_, uint32_t colour) {
  coverage = columns;
  columnStride = stride_;
  for (uint32_t m = 0; m < 256; ++m) {
    const uint32_t s = times(colour, m);
    areaSource[m] = s;
    areaByCoverage[m][0] = lanes(s);
    areaByCoverage[m][1] = lanes((255 - (s >> 24)) * 0x01010101u);
  }
}

void SeriesBlend::apply(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!layer && !coverage) return;
  if (left >= right || top >= bottom) return;
  // No bars where none were said.
  if (layer && (!barTop || barTop == none.data())) {
    if (none.size() < (size_t)right + 4) none.assign((size_t)right + 4, 0);
    barTop = barBottom = none.data();
  }
  for (int32_t y = top; y < bottom; ++y) applyRow(y, left, right);
}

void SeriesBlend::applyPixel(int32_t x, int32_t y, uint32_t* pixel, uint32_t* lineRow, const uint8_t* area) {
  uint32_t d = *pixel;
  if (lineRow) {
    uint32_t l = 0;
    if (y >= boxTop && y < boxBottom && x >= boxLeft && x < boxRight && lineRow[x]) {
      l = lineRow[x];
      lineRow[x] = 0;
    }
    if (y >= barTop[x] && y < barBottom[x]) l = lineColour;
    if (l) d = over(times(l, lineAlpha), d);
  }
  if (area) {
    const uint32_t m = *area;
    if (m) d = over(areaSource[m], d);
  }
  *pixel = d;
}

void SeriesBlend::applyRow(int32_t y, int32_t left, int32_t right) {
  uint32_t* const row = (uint32_t*)((uint8_t*)pixels + (size_t)y * (size_t)stride);
  uint32_t* const lineRow = layer ? (uint32_t*)((uint8_t*)layer + (size_t)y * (size_t)layerStride) : nullptr;
  // The row's coverage bytes, a column stride apart.
  const uint8_t* const area = coverage ? coverage + y : nullptr;
  int32_t x = left;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i row4 = _mm_set1_epi32(y);
  const __m128i alpha = _mm_set1_epi16((int16_t)lineAlpha);
  const __m128i inside4 = _mm_set1_epi32((int32_t)lineColour);
  const __m128i inside16 = _mm_unpacklo_epi8(_mm_set1_epi32((int32_t)lineInside), zero);
  const __m128i insideLeft16 = left16(inside16);
  // The lanes whose rows [from, to) hold this row.
  auto holds = [&](const int32_t* from, const int32_t* to) {
    const __m128i f = _mm_loadu_si128((const __m128i*)from), t = _mm_loadu_si128((const __m128i*)to);
    return _mm_andnot_si128(_mm_cmpgt_epi32(f, row4), _mm_cmpgt_epi32(t, row4));
  };
  // The layer is zero outside its box: four pixels that reach into it are read whole.
  const bool rowInBox = lineRow && y >= boxTop && y < boxBottom;
  // Where a dense chart's bars and areas begin and end changes from column to column: there
  // (bars said) the four pixels take one way whatever they hold (a whole coverage through
  // the table too), so that no branch depends on them but those that the plot's regions
  // keep the same for long; a sparse line's whole rows take the shorter way.
  const __m128i full16 = _mm_set1_epi64x((int64_t)areaByCoverage[255][0]);
  const __m128i fullLeft16 = _mm_set1_epi64x((int64_t)areaByCoverage[255][1]);
  for (; x + 4 <= right; x += 4) {
    int lineZero = 0xFFFF;
    __m128i l = zero;
    if (lineRow) {
      if (rowInBox && x + 4 > boxLeft && x < boxRight) {
        l = _mm_loadu_si128((const __m128i*)(lineRow + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(l, zero)) != 0xFFFF) _mm_storeu_si128((__m128i*)(lineRow + x), zero);
      }
      const __m128i bar = holds(barTop + x, barBottom + x);
      l = _mm_or_si128(_mm_and_si128(bar, inside4), _mm_andnot_si128(bar, l));
      lineZero = _mm_movemask_epi8(_mm_cmpeq_epi32(l, zero));
    }
    uint32_t m0 = 0, m1 = 0, m2 = 0, m3 = 0;
    if (area) {
      const uint8_t* a = area + (size_t)x * (size_t)columnStride;
      m0 = a[0];
      m1 = a[columnStride];
      m2 = a[2 * (size_t)columnStride];
      m3 = a[3 * (size_t)columnStride];
    }
    const bool covered = (m0 | m1 | m2 | m3) != 0;
    if (lineZero == 0xFFFF && !covered) continue;
    const __m128i d = _mm_loadu_si128((const __m128i*)(row + x));
    __m128i lo = _mm_unpacklo_epi8(d, zero), hi = _mm_unpackhi_epi8(d, zero);
    if (lineZero != 0xFFFF) {
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(l, inside4)) == 0xFFFF) {
        lo = _mm_adds_epu8(inside16, times16(lo, insideLeft16));
        hi = _mm_adds_epu8(inside16, times16(hi, insideLeft16));
      } else {
        const __m128i slo = times16(_mm_unpacklo_epi8(l, zero), alpha);
        const __m128i shi = times16(_mm_unpackhi_epi8(l, zero), alpha);
        lo = _mm_adds_epu8(slo, times16(lo, left16(slo)));
        hi = _mm_adds_epu8(shi, times16(hi, left16(shi)));
      }
    }
    if (!dense && (m0 & m1 & m2 & m3) == 255) {
      lo = _mm_adds_epu8(full16, times16(lo, fullLeft16));
      hi = _mm_adds_epu8(full16, times16(hi, fullLeft16));
    } else if (covered) {
      // Each pixel's source and what it leaves of the pixel, from the tables: the two
      // halves of an entry, the first pixel's in the low lanes.
      const __m128i e0 = _mm_loadu_si128((const __m128i*)areaByCoverage[m0]);
      const __m128i e1 = _mm_loadu_si128((const __m128i*)areaByCoverage[m1]);
      const __m128i e2 = _mm_loadu_si128((const __m128i*)areaByCoverage[m2]);
      const __m128i e3 = _mm_loadu_si128((const __m128i*)areaByCoverage[m3]);
      lo = _mm_adds_epu8(_mm_unpacklo_epi64(e0, e1), times16(lo, _mm_unpackhi_epi64(e0, e1)));
      hi = _mm_adds_epu8(_mm_unpacklo_epi64(e2, e3), times16(hi, _mm_unpackhi_epi64(e2, e3)));
    }
    _mm_storeu_si128((__m128i*)(row + x), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; x < right; ++x) applyPixel(x, y, row + x, lineRow, area ? area + (size_t)x * (size_t)columnStride : nullptr);
}
