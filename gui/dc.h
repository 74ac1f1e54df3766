// The drawing context through which every custom-painted control draws with GDI. A DC
// wraps one HDC, keeps the objects selected through it alive and selects the original
// ones back before the handle is given up. It lives for one paint or one measurement.
#pragma once
#include "base/geometry.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include "gui/gdi.h"
#include <windows.h>
#include "gui/shell_headers.h"

class IWindow;

class DC : public IBase {
public:
  DC(HWND window, HDC handle) : window(window), handle(handle) {}
  ~DC() override;

  virtual HWND getWindowHandle() { return window; }
  virtual HDC getHandle() { return handle; }
  virtual bool moveTo(int32_t x, int32_t y);
  virtual bool moveTo(Point p) { return moveTo(p.x, p.y); }
  virtual bool lineTo(int32_t x, int32_t y);
  virtual bool lineTo(Point p) { return lineTo(p.x, p.y); }
  virtual bool drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  virtual bool drawLine(Point a, Point b) { return drawLine(a.x, a.y, b.x, b.y); }
  virtual bool drawRect(const Rect& r);
  virtual bool drawEdge(const Rect& r, UINT edge, UINT flags);
  virtual bool drawFocusRect(const Rect& r);
  virtual bool drawTopLeftEdge(const Rect& r);
  virtual bool drawBottomRightEdge(const Rect& r);
  virtual bool fillRect(const Rect& r, Brush* brush);
  // Fills what a picture of the size drawn at the origin leaves of an area of the other size
  // at the origin: the strip right of it and the strip below it. A window that paints its
  // picture smaller than its client area keeps there whatever was shown before (the scroll
  // bar that went, the picture before a resize) unless it fills it.
  bool fillBeyond(Size drawn, Size area, Brush* brush);
  virtual bool frameRect(const Rect& r, Brush* brush);
  virtual bool paintRegion(Region* region);
  virtual bool frameRegion(Region* region, Brush* brush);
  virtual bool fillRegion(Region* region, Brush* brush);
  virtual bool getTextMetrics(TEXTMETRICW* out);
  virtual Size getTextExtent(const string& text);
  // out[i] = extent of the first i+1 UTF-16 units; the result is the whole extent.
  virtual Size getCharPositions(const string& text, vector<int32_t>& out);
  virtual Size getWrappedTextSize(const string& text, int32_t width);
  virtual int32_t getCharWidth(int ch);
  // How many UTF-16 units of the text fit into maxWidth.
  virtual int32_t getFittingChars(const string& text, int32_t maxWidth);
  virtual bool textOut(int32_t x, int32_t y, const string& text);
  virtual bool textOut(Point p, const string& text) { return textOut(p.x, p.y, text); }
  virtual bool drawText(const Rect& r, const string& text, UINT format);
  // The text cut to fit maxWidth with "..." appended; outWidth (may be null) gets its width.
  virtual string ellipsize(const string& text, int32_t maxWidth, int32_t* outWidth = nullptr);
  virtual int32_t drawTextFitted(int32_t x, int32_t y, const string& text, int32_t maxWidth);
  virtual int32_t drawTextFitted(Point p, const string& text, int32_t maxWidth) {
    return drawTextFitted(p.x, p.y, text, maxWidth);
  }
  virtual bool drawIcon(int32_t x, int32_t y, Icon* icon, int32_t size);
  virtual bool drawIcon(Point p, Icon* icon) { return drawIcon(p.x, p.y, icon, 0); }
  virtual bool drawSmallIcon(int32_t x, int32_t y, Icon* icon) { return drawIcon(x, y, icon, 16); }
  virtual bool drawSmallIcon(Point p, Icon* icon) { return drawSmallIcon(p.x, p.y, icon); }
  virtual bool drawDisabledIcon(int32_t x, int32_t y, Icon* icon, int32_t size);
  virtual bool selectPen(Pen* pen);
  virtual bool selectBrush(Brush* brush);
  virtual bool selectFont(Font* font);
  virtual bool selectBitmap(Bitmap* bitmap);
  virtual Pen* getPen() { return pen.get(); }
  virtual Brush* getBrush() { return brush.get(); }
  virtual Font* getFont() { return font.get(); }
  virtual bool setROP2(int mode);
  virtual bool setBkMode(int mode);
  virtual bool setBkColor(const COLORREF& colour);
  virtual bool setTextColor(const COLORREF& colour);
  virtual bool isPointVisible(int32_t x, int32_t y);
  virtual bool isPointVisible(Point p) { return isPointVisible(p.x, p.y); }
  virtual bool isRectVisible(const Rect& r);
  virtual Rect getClipBox();
  virtual bool bitBlt(const Rect& dest, DC* source, DWORD rop, Point sourcePoint);
  virtual bool offsetWindowOrigin(int32_t dx, int32_t dy);
  virtual bool offsetWindowOrigin(Point p) { return offsetWindowOrigin(p.x, p.y); }
  virtual bool offsetViewportOrigin(int32_t dx, int32_t dy);
  virtual bool offsetViewportOrigin(Point p) { return offsetViewportOrigin(p.x, p.y); }

protected:
  // Selects the remembered original objects back for every kind selected through this DC.
  void restoreObjects();
  void releaseObjects();

  HWND window;
  HDC handle;
  HGDIOBJ initialPen = nullptr, initialBrush = nullptr, initialFont = nullptr, initialBitmap = nullptr;
  Ptr<Pen> pen;
  Ptr<Brush> brush;
  Ptr<Font> font;
  Ptr<Bitmap> bitmap;
};

// Factories; each answers a new DC with count 0, or null.
DC* newPaintDC(IWindow* window);
DC* newWindowDC(IWindow* window);
DC* newWindowDCEx(IWindow* window, HRGN region, DWORD flags);
DC* createScreenDC();
// A DC of the window (of the screen without one) with the default GUI font selected, for
// measuring texts; null when none can be had. The caller holds it in a Ptr.
inline DC* measuringDC(IWindow* window) {
  DC* dc = window ? newWindowDC(window) : createScreenDC();
  if (dc) dc->selectFont(getDefaultGuiFont());
  return dc;
}
DC* createCompatibleDC(DC* dc);
// An off-screen bitmap whose picture is copied to the target when the DC is released.
DC* newBitmapDC(DC* target, Bitmap* bitmap);
// The double buffer: a compatible bitmap over area (clipped to the target's clip box),
// drawn in the target's coordinates.
DC* newBufferDC(DC* target, const Rect& area);
DC* newCompatibleBitmapDC(DC* target, const Rect& r);
// A DC over a handle the caller owns (WM_DRAWITEM): neither restored nor given back.
DC* newBorrowedDC(IWindow* window, HDC handle);

// The picture of a drag: the dragged widget paints into the DC that beginImage answers.
class DragImage : public IBase {
public:
  DragImage() { memset(&image, 0, sizeof image); }
  virtual DC* beginImage(const Rect& r, Point cursorOffset, COLORREF colourKey);
  SHDRAGIMAGE image;
};

// Whether a 32-bit DIB section reads back with another depth (answered once per process).
bool dibSectionDepthDiffers();
