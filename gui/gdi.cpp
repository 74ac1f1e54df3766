/*
 * Makes counted holders for GDI fonts, brushes, pens, bitmaps, icons and regions, and does small
 * colour and line arithmetic for drawing code. A typical factory calls the Win32 function, tests
 * the handle and wraps it; on failure it answers null, in many cases after logging, so callers
 * must test the result. From then on the holder's destructor frees the handle. Two stock fonts are
 * cached in statics, and a dying icon also tells IconBlitter, which keeps pictures per icon
 * handle.
 */
#include "gui/gdi.h"
#include "base/diag.h"
#include "base/ostream.h"
#include "gui/icon_blitter.h"
#include <cairo.h>
#include <cmath>

namespace {

// The failed call's words and the text of the last error, on one line.
void logFailure(const char* what) {
  string text;
  lastErrorText(text);
  cout << what << text << endl;
}

// A new holder of the handle; null, with the failed call logged, when there is none.
template <class Holder, class Handle>
Holder* holderOrLog(Handle handle, const char* failure) {
  if (!handle) {
    logFailure(failure);
    return nullptr;
  }
  return new Holder(handle);
}

}  // namespace

Font::~Font() {
  if (handle && owned) DeleteObject(handle);
}
Icon::~Icon() {
  if (!handle) return;
  // Has to precede the destroy call: the blitter finds pictures by handle value, and Windows may
  // give the same value to a later icon, which would then be drawn with the old pictures.
  IconBlitter::forget(handle);
  if (cursor)
    DestroyCursor(handle);
  else
    DestroyIcon(handle);
}

Size Bitmap::getSize() {
  BITMAPINFO info;
  memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  HDC screen = GetDC(nullptr);
  if (!screen) return Size();
  // With no bits buffer and a zero bit count GetDIBits only fills in the header. If it fails, the
  // zeroed header gives a size of 0 by 0.
  GetDIBits(screen, handle, 0, 0, nullptr, &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return Size(info.bmiHeader.biWidth, info.bmiHeader.biHeight);
}

bool Region::containsPoint(Point p) { return PtInRegion(handle, p.x, p.y) != 0; }
bool Region::intersectsRect(const Rect& r) {
  RECT rc = {r.left, r.top, r.right, r.bottom};
  return RectInRegion(handle, &rc) != 0;
}
Rect Region::getBox() {
  RECT rc = {0, 0, 0, 0};
  GetRgnBox(handle, &rc);
  return Rect(rc.left, rc.top, rc.right, rc.bottom);
}
int Region::offset(Point p) { return OffsetRgn(handle, p.x, p.y); }
int Region::combine(Region* other, int mode) {
  // The result replaces this region, which is also the first operand. A null other suits RGN_COPY
  // only, the mode that reads no second region.
  return CombineRgn(handle, handle, other ? other->getHandle() : nullptr, mode);
}

Font* createFont(int height, bool bold, bool fixedPitch, uint8_t charSet) {
  HFONT f = CreateFontW(-height, 0, 0, 0, bold ? 700 : 400, FALSE, FALSE, FALSE, charSet, OUT_STROKE_PRECIS,
                        CLIP_DEFAULT_PRECIS, DRAFT_QUALITY,
                        fixedPitch ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS), nullptr);
  return holderOrLog<Font>(f, "CreateFont failed error=");
}

Font* newFont(HFONT handle) { return new Font(handle); }

Font* getStockFont(int stockId) { return holderOrLog<Font>((HFONT)GetStockObject(stockId), "GetStockObject for Font error="); }

static Ptr<Font> fixedFont;
static Ptr<Font> defaultGuiFont;

Font* getFixedFont() {
  if (!fixedFont) fixedFont = getStockFont(ANSI_FIXED_FONT);
  return fixedFont.get();
}

Font* getDefaultGuiFont() {
  if (!defaultGuiFont) defaultGuiFont = getStockFont(DEFAULT_GUI_FONT);
  return defaultGuiFont.get();
}

// Drops the cache's reference only; a font still held by a Ptr elsewhere lives on, and the next
// getDefaultGuiFont makes a new holder.
void releaseDefaultGuiFont() { defaultGuiFont = nullptr; }

Brush* createSolidBrush(COLORREF colour) { return holderOrLog<Brush>(CreateSolidBrush(colour), "CreateSolidBrush failed error="); }

Brush* createHatchBrush(int style, COLORREF colour) {
  return holderOrLog<Brush>(CreateHatchBrush(style, colour), "CreateHatchBrush failed error=");
}

Brush* getStockBrush(int stockId) { return holderOrLog<Brush>((HBRUSH)GetStockObject(stockId), "GetStockObject failed error="); }

Brush* createPatternBrush(HINSTANCE module, uint32_t bitmapId) {
  HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(bitmapId));
  if (!bitmap) {
    cout << "Bitmap not found id=" << bitmapId << endl;
    return nullptr;
  }
  HBRUSH b = CreatePatternBrush(bitmap);
  // Logged before DeleteObject, which could replace the last error. The brush keeps its own copy
  // of the pattern, so the bitmap can go.
  if (!b) logFailure("CreatePatternBrush failed error=");
  DeleteObject(bitmap);
  return b ? new Brush(b) : nullptr;
}

Pen* createPen(COLORREF colour) { return createPenEx(PS_SOLID, 1, colour); }

Pen* createPenEx(int style, int width, COLORREF colour) {
  return holderOrLog<Pen>(CreatePen(style, width, colour), "CreatePen failed error=");
}

Pen* getStockPen(int stockId) {
  HGDIOBJ o = GetStockObject(stockId);
  return o ? new Pen((HPEN)o) : nullptr;
}

Bitmap* newBitmap(HBITMAP handle) { return new Bitmap(handle); }

Bitmap* loadBitmap(HINSTANCE module, uint32_t id) {
  HBITMAP b = LoadBitmapW(module, MAKEINTRESOURCEW(id));
  if (!b) {
    cout << "Bitmap not found id=" << id << endl;
    return nullptr;
  }
  return new Bitmap(b);
}

Icon* loadCursor(const wchar_t* systemId) {
  HCURSOR c = LoadCursorW(nullptr, systemId);
  return c ? new Icon(c, true) : nullptr;
}

// A 32x32 cursor or icon resource of the module; null, with the words of notFound, the
// module and the id logged, when there is none.
static Icon* loadIconImage(HINSTANCE module, uint32_t id, UINT type, UINT flags, const char* notFound) {
  HANDLE h = LoadImageW(module, MAKEINTRESOURCEW(id), type, 32, 32, flags);
  if (!h) {
    // The stream stays in hex until told otherwise, so dec follows the id: 26 prints as 1a and
    // later numbers are decimal again.
    cout << notFound << (const void*)module << ", id=" << hex << id << dec << endl;
    return nullptr;
  }
  return new Icon((HICON)h, type == IMAGE_CURSOR);
}

Icon* loadCursorResource(HINSTANCE module, uint32_t id) {
  return loadIconImage(module, id, IMAGE_CURSOR, LR_VGACOLOR, "Cursor not found instance=");
}

Icon* loadIcon(HINSTANCE module, uint32_t id) {
  return loadIconImage(module, id, IMAGE_ICON, LR_CREATEDIBSECTION, "Icon not found instance=");
}

Region* createPolygonRegion(const Point* points, int count) {
  static_assert(sizeof(Point) == sizeof(POINT), "Point is laid out as POINT");
  HRGN r = CreatePolygonRgn(reinterpret_cast<const POINT*>(points), count, WINDING);
  return r ? new Region(r) : nullptr;
}

Region* createRectRegion(const Rect& r) {
  RECT rc = {r.left, r.top, r.right, r.bottom};
  // Right and bottom are exclusive: 0, 0, 10, 10 holds the point (9, 9) but not (10, 10).
  HRGN h = CreateRectRgnIndirect(&rc);
  return h ? new Region(h) : nullptr;
}

Region* createEllipseRegion(const Rect& r) {
  RECT rc = {r.left, r.top, r.right, r.bottom};
  HRGN h = CreateEllipticRgnIndirect(&rc);
  return h ? new Region(h) : nullptr;
}

Region* createRoundRectRegion(const Rect& r, Size corner) {
  HRGN h = CreateRoundRectRgn(r.left, r.top, r.right, r.bottom, corner.width, corner.height);
  return h ? new Region(h) : nullptr;
}

COLORREF scaleColor(COLORREF colour, int percent) {
  auto ch = [percent](uint32_t c) -> uint32_t {
    // Adding 50 rounds to nearest: 3 at 50 percent is (150 + 50) / 100 = 2. At 150 percent 200
    // becomes 300 and is capped at 255; a negative percent ends at 0.
    int64_t v = ((int64_t)c * percent + 50) / 100;
    return v > 255 ? 255 : (v < 0 ? 0 : (uint32_t)v);
  };
  return RGB(ch(GetRValue(colour)), ch(GetGValue(colour)), ch(GetBValue(colour)));
}

COLORREF getSysColor(COLORREF* out, int index) {
  *out = GetSysColor(index);
  return *out;
}

COLORREF lightenColor(COLORREF colour) {
  // The division truncates half the distance to white: 0 gives 255 - 127 = 128, 100 gives 255 - 77
  // = 178, and 255 stays.
  auto ch = [](uint32_t c) -> uint32_t { return 255 - (255 - c) * 50 / 100; };
  return RGB(ch(GetRValue(colour)), ch(GetGValue(colour)), ch(GetBValue(colour)));
}

const string& emptyText() {
  static const string empty;
  return empty;
}

void lineToRotated(_cairo* cr, Point origin, int32_t x, int32_t y, double angle) {
  double length = sqrt((double)x * x + (double)y * y);
  double a = angle + segmentAngle(Point(0, 0), Point(x, y));
  // The turned vector is truncated toward zero before the origin is added, so 4.9 moves by 4 and
  // -4.9 by -4.
  cairo_line_to(cr, origin.x + (int32_t)(length * cos(a)), origin.y + (int32_t)(length * sin(a)));
}
