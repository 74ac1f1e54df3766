// Counted holders of GDI objects and the factories that make them. A holder owns its
// handle and deletes it with its last reference; factories return a holder with count 0
// (the first Ptr or DC selection owns it), or null after logging one line.
#pragma once
#include "base/geometry.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include <windows.h>

class Font : public IBase {
public:
  explicit Font(HFONT h, bool owned = true) : handle(h), owned(owned) {}
  ~Font() override;
  virtual HFONT getHandle() { return handle; }

private:
  HFONT handle;
  bool owned;  // false for a font read from a window, whose handle stays its setter's
};

// The holder of a GDI object that DeleteObject frees.
template <class H>
class GdiObject : public IBase {
public:
  explicit GdiObject(H h) : handle(h) {}
  ~GdiObject() override {
    if (handle) DeleteObject(handle);
  }
  virtual H getHandle() { return handle; }

protected:
  H handle;
};

class Brush : public GdiObject<HBRUSH> {
public:
  explicit Brush(HBRUSH h) : GdiObject(h) {}
};

class Pen : public GdiObject<HPEN> {
public:
  explicit Pen(HPEN h) : GdiObject(h) {}
};

class Bitmap : public GdiObject<HBITMAP> {
public:
  explicit Bitmap(HBITMAP h) : GdiObject(h) {}
  // Gives the handle up without deleting it.
  virtual void detach() { handle = nullptr; }
  virtual Size getSize();
};

// An icon or a cursor; the flag tells which destroy call the handle needs.
class Icon : public IBase {
public:
  Icon(HICON h, bool cursor) : handle(h), cursor(cursor ? 1 : 0) {}
  ~Icon() override;
  virtual HICON getHandle() { return handle; }
  bool isCursor() const { return cursor != 0; }

private:
  HICON handle;
  uint8_t cursor;
};

class Region : public GdiObject<HRGN> {
public:
  explicit Region(HRGN h) : GdiObject(h) {}
  virtual bool containsPoint(Point p);
  virtual bool intersectsRect(const Rect& r);
  virtual Rect getBox();
  // The region type that OffsetRgn and CombineRgn answer (ERROR, NULLREGION, ...).
  virtual int offset(Point p);
  virtual int combine(Region* other, int mode);
};

// Fonts.
Font* createFont(int height, bool bold, bool fixedPitch, uint8_t charSet);
Font* newFont(HFONT handle);
Font* getStockFont(int stockId);
Font* getFixedFont();      // ANSI_FIXED_FONT, kept for the life of the process
Font* getDefaultGuiFont(); // DEFAULT_GUI_FONT, the font of nearly every control
void releaseDefaultGuiFont();

// Brushes and pens.
Brush* createSolidBrush(COLORREF colour);
Brush* createHatchBrush(int style, COLORREF colour);
Brush* getStockBrush(int stockId);
Brush* createPatternBrush(HINSTANCE module, uint32_t bitmapId);
Pen* createPen(COLORREF colour);
Pen* createPenEx(int style, int width, COLORREF colour);
Pen* getStockPen(int stockId);

// Bitmaps, icons and cursors.
Bitmap* newBitmap(HBITMAP handle);
Bitmap* loadBitmap(HINSTANCE module, uint32_t id);
Icon* loadCursor(const wchar_t* systemId);
Icon* loadCursorResource(HINSTANCE module, uint32_t id);
Icon* loadIcon(HINSTANCE module, uint32_t id);

// Regions.
Region* createPolygonRegion(const Point* points, int count);
Region* createRectRegion(const Rect& r);
Region* createEllipseRegion(const Rect& r);
Region* createRoundRectRegion(const Rect& r, Size corner);

// Colours.
// Each channel scaled by percent, rounded, capped at 255.
COLORREF scaleColor(COLORREF colour, int percent);
// GetSysColor(index), stored into *out and returned.
COLORREF getSysColor(COLORREF* out, int index);
// Half way to white.
COLORREF lightenColor(COLORREF colour);

// Small helpers of the drawing code (minMagnitude and segmentAngle: base/geometry.h).
const string& emptyText();
template <class T>
void addUnique(vector<Ptr<T>>& list, T* item) {
  for (const Ptr<T>& p : list)
    if (p.get() == item) return;
  list.push_back(Ptr<T>(item));
}

struct _cairo;
// cairo_line_to at origin + the vector (x, y) turned by angle, components truncated.
void lineToRotated(_cairo* cr, Point origin, int32_t x, int32_t y, double angle);
