// Network map arithmetic (see map_geometry.h). Pure: builds natively and under winelib.
#include "client/map/core/map_geometry.h"
#include <cmath>

int32_t mapZoom(int32_t v, int32_t zoom) {
  // The product is formed in 64 bits, so a large value times the zoom cannot overflow before the
  // division; 7 at zoom 150 gives 1050 / 100 = 10.
  int64_t r = (int64_t)v * zoom / 100;
  // A small value keeps its sign: -1 stays -1 at any zoom, never +1.
  if (r == 0 && v != 0) return v < 0 ? -1 : 1;
  return (int32_t)r;
}

int32_t mapUnzoom(int32_t v, int32_t zoom) {
  // Keeps a zero or negative zoom out of the division. Both directions truncate, so a round trip
  // can lose a unit: at zoom 150, 7 becomes 10 pixels and 10 comes back as 6.
  if (zoom < 1) zoom = 1;
  return (int32_t)((int64_t)v * 100 / zoom);
}

double mapZoomD(double x, int32_t zoom) { return zoom * x / 100; }

Point mapZoomPoint(Point p, int32_t zoom) { return Point(mapZoom(p.x, zoom), mapZoom(p.y, zoom)); }
Point mapUnzoomPoint(Point p, int32_t zoom) { return Point(mapUnzoom(p.x, zoom), mapUnzoom(p.y, zoom)); }

uint32_t blendColors(uint32_t c1, uint32_t c2, int32_t p) {
  uint32_t out = 0;
  // Only the three low bytes are blended, so the top byte of the result is 0 whatever c1 and c2
  // hold.
  for (int shift = 0; shift < 24; shift += 8) {
    int32_t a = (int32_t)((c1 >> shift) & 0xFF), b = (int32_t)((c2 >> shift) & 0xFF);
    // Signed arithmetic, because b - a may be negative: from 200 to 100 at 50 percent gives 200 +
    // 50 * -100 / 100 = 150.
    int32_t ch = a + (int32_t)((int64_t)p * (b - a) / 100);
    if (ch > 255) ch = 255;
    // A percentage outside 0..100 can also undershoot; keep the channel a byte.
    if (ch < 0) ch = 0;
    out |= (uint32_t)ch << shift;
  }
  return out;
}

Point pointBeforeEnd(Point a, Point b, int32_t d) {
  double vx = (double)b.x - a.x, vy = (double)b.y - a.y;
  double length = std::sqrt(vx * vx + vy * vy);
  // Equal points would divide by zero below; vx and vy are 0 then, so the answer is a.
  if (length == 0) length = 1e-6;
  double rest = length - d;
  if (rest < 0) rest = 0;
  // For a = (0, 0), b = (100, 0) and d = 60, rest is 40, t is 0.4 and the point is (40, 0). With d
  // longer than the segment, rest was set to 0 and a itself comes back.
  double t = rest / length;
  return Point(a.x + (int32_t)(vx * t), a.y + (int32_t)(vy * t));
}

Point lineIntersection(Point a, Point b, Point c, Point d) {
  auto nz = [](float v) -> float { return v == 0 ? 1e-6f : v; };
  float u1 = (float)(b.x - a.x), w1 = (float)(b.y - a.y);
  float u2 = (float)(d.x - c.x), w2 = (float)(d.y - c.y);
  // g1 and g2 are the slopes dy/dx of the two perpendiculars, s1 and s2 their inverses dx/dy, so x
  // and y are each solved directly and neither is derived from the other.
  float g1 = -u1 / nz(w1), s1 = -w1 / nz(u1);
  float g2 = -u2 / nz(w2), s2 = -w2 / nz(u2);
  // Solves a.y + g1 * (x - a.x) = c.y + g2 * (x - c.x) for x; the next line does the same for y
  // with the axes swapped.
  float x = ((float)c.y - a.y + a.x * g1 - c.x * g2) / nz(g1 - g2);
  float y = ((float)c.x - a.x + a.y * s1 - c.y * s2) / nz(s1 - s2);
  return Point((int32_t)x, (int32_t)y);
}

void arrowHeadPoints(Point a, Point b, int32_t s, double out[6]) {
  double vx = (double)b.x - a.x, vy = (double)b.y - a.y;
  // A level segment is measured as if it dropped by 1, which also keeps the length above 0 when a
  // equals b.
  if (vy == 0) vy = 1;
  double length = std::sqrt(vx * vx + vy * vy);
  if (length == 0) length = 0.1;
  if (s == 0) s = 1;
  double k = s / length;
  // The middle of the base lies s back from b, with the step cut to whole pixels. For a = (0, 0),
  // b = (0, 100) and s = 8 it is (0, 92), the base corners are (-4, 92) and (4, 92), and the tip
  // is (0, 108).
  double zx = b.x - (int32_t)(vx * k), zy = b.y - (int32_t)(vy * k);
  double ux = (b.x - zx) / s, uy = (b.y - zy) / s;
  int32_t h = s / 2;
  out[0] = zx - uy * h;
  out[1] = zy + ux * h;
  out[2] = zx + uy * h;
  out[3] = zy - ux * h;
  out[4] = b.x + s * ux;
  out[5] = b.y + s * uy;
}

void barPoints(Point a, Point b, double w, double out[8]) {
  double vx = (double)b.x - a.x, vy = (double)b.y - a.y;
  if (vy == 0) vy = 1;
  double length = std::sqrt(vx * vx + vy * vy);
  if (length == 0) length = 0.1;
  // Half the width along the normal. For a = (0, 0), b = (0, 100) and w = 10 this is (-5, 0), and
  // the corners below run around the band in order, so that its outline does not cross itself.
  double nx = -vy / length * w / 2, ny = vx / length * w / 2;
  out[0] = a.x + nx;
  out[1] = a.y + ny;
  out[2] = a.x - nx;
  out[3] = a.y - ny;
  out[4] = b.x - nx;
  out[5] = b.y - ny;
  out[6] = b.x + nx;
  out[7] = b.y + ny;
}

void boltCorners(double length, int32_t w, Point out[5]) {
  // Length 100 and w = 2 give x = 4 and the corners (53, 6), (31, -14), (100, 0), (47, -6) and
  // (69, 14).
  double x = 2.0 * w, l = length;
  out[0] = Point((int32_t)(0.65 * l - 3 * x), (int32_t)(0.1 * l - x));
  out[1] = Point((int32_t)(0.35 * l - x), (int32_t)(-0.1 * l - x));
  out[2] = Point((int32_t)l, 0);
  out[3] = Point((int32_t)(3 * x + 0.35 * l), (int32_t)(x - 0.1 * l));
  out[4] = Point((int32_t)(0.65 * l + x), (int32_t)(0.1 * l + x));
}

uint32_t shapeCorners(uint32_t shape, int32_t w, int32_t h, int32_t zoom, double out[12]) {
  auto z = [zoom](int32_t v) { return mapZoom(v, zoom); };
  auto put = [out](uint32_t i, double x, double y) {
    out[2 * i] = x;
    out[2 * i + 1] = y;
  };
  switch (shape) {
    case 1: {
      // With half-diagonals w and h the corner (w/2, h/2) of the box would lie exactly on the
      // diamond's edge; the zoomed 8 is the margin around it.
      int32_t a = w + z(8), b = h + z(8);
      put(0, -a, 0);
      put(1, 0, -b);
      put(2, a, 0);
      put(3, 0, b);
      return 4;
    }
    case 4: {
      // q is how far the left and right tips stand out beyond the slanted sides: w = 40 at zoom
      // 100 gives hx = 24 and q = 12, so the tips are at -36 and 36.
      int32_t hx = w / 2 + z(4), hy = h / 2 + z(8), q = hx / 2;
      put(0, -q - hx, 0);
      put(1, -hx, -hy);
      put(2, hx, -hy);
      put(3, hx + q, 0);
      put(4, hx, hy);
      put(5, -hx, hy);
      return 6;
    }
    case 5: {
      int32_t hx = w / 2 + z(8), hy = h / 2 + z(4), q = hy / 2;
      put(0, -hx, -hy);
      put(1, 0, -q - hy);
      put(2, hx, -hy);
      put(3, hx, hy);
      put(4, 0, hy + q);
      put(5, -hx, hy);
      return 6;
    }
    case 6:
    case 7: {
      // Shape 7 is shape 6 with each y negated, so a change to one branch has to be mirrored in
      // the other. The height is g + w, so a wider box also makes a taller triangle.
      double c = z(5), g = h + z(10), hw = w / 2.0;
      if (shape == 6) {
        put(0, -hw - g / 1.4, g / 2 + c);
        put(1, 0, c - g / 2 - w);
        put(2, hw + g / 1.4, g / 2 + c);
      } else {
        put(0, -hw - g / 1.4, -c - g / 2);
        put(1, 0, g / 2 - c + w);
        put(2, hw + g / 1.4, -c - g / 2);
      }
      return 3;
    }
    default:
      return 0;
  }
}

void cloudExtents(int32_t w, int32_t h, double* c, double* d) {
  double cc = h / 2.0, dd = w / 2.0;
  if (cc == 0) cc = 0.1;
  // Only the extent that is too small grows. A box of 40 x 40 starts with c = 20 and d = 20 and
  // ends with d = 50; one of 200 x 20 starts with c = 10 and d = 100 and ends with c = 40.
  if (dd / cc < 2.5)
    dd = 2.5 * cc;
  else if (dd / cc > 2.5)
    cc = dd / 2.5;
  *c = cc;
  *d = dd;
}

Size itemBoxSize(Size label, Size picture, int32_t zoom) {
  int32_t minimum = mapZoom(10, zoom);
  int32_t w = label.width > picture.width ? label.width : picture.width;
  if (w < minimum) w = minimum;
  int32_t h = label.height + picture.height;
  if (h < minimum) h = minimum;
  return Size(w, h);
}

Point itemLabelPosition(Size box, Size label, Size picture) {
  return Point((box.width - label.width) / 2, picture.height);
}

Point itemImagePosition(Size box, Size picture) { return Point((box.width - picture.width) / 2, 0); }

Rect rectUnion(const Rect& a, const Rect& b) {
  // Without these two tests an empty rectangle at (0, 0) would stretch the union to the origin.
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  return Rect(a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
              a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom);
}

Rect rectIntersection(const Rect& a, const Rect& b) {
  Rect r(a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
         a.bottom < b.bottom ? a.bottom : b.bottom);
  if (r.isEmpty()) return Rect();
  return r;
}

Rect rectMoved(const Rect& r, Point by) { return Rect(r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y); }

Rect viewDirtyRect(const Rect& content, Point scroll, int32_t zoom, Size view) {
  Rect r = rectMoved(content, Point(-scroll.x, -scroll.y));
  // The margin lies on the side to which the item shadows in map_items.cpp are shifted, by at most
  // Point(4, 4) before scaling.
  r.right += mapZoom(4, zoom);
  r.bottom += mapZoom(4, zoom);
  return rectIntersection(r, Rect(view));
}

Point zoomScrollOrigin(Point scroll, Point viewPoint, int32_t oldZoom, int32_t newZoom) {
  // Scroll 100 and view point 50 at zoom 100 are map unit 150; at zoom 200 that is pixel 300, so
  // the new origin is 250. Where the origin would be negative it stops at 0, and the map point
  // then moves in the view.
  Point m = mapUnzoomPoint(viewPoint + scroll, oldZoom);
  Point o = mapZoomPoint(m, newZoom) - viewPoint;
  if (o.x < 0) o.x = 0;
  if (o.y < 0) o.y = 0;
  return o;
}

int32_t fitZoom(Size size, Size extent) {
  int64_t ew = extent.width ? extent.width : 1, eh = extent.height ? extent.height : 1;
  int64_t zx = (int64_t)size.width * 100 / ew, zy = (int64_t)size.height * 100 / eh;
  // The smaller ratio wins, so that both directions fit: 800 x 600 pixels for 1000 x 1200 units
  // give 80 and 50, so 50.
  int64_t z = zx < zy ? zx : zy;
  if (z < 1) z = 1;
  if (z > 0x7FFFFFFF) z = 0x7FFFFFFF;
  return (int32_t)z;
}
