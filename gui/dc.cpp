/*
 * Draws through a wrapped HDC: a drawing call goes to GDI on that handle and answers whether it
 * worked, and text is turned into UTF-16 first. Selecting an object keeps a reference to it and
 * remembers what the handle held before. The subclasses put those originals back in their
 * destructors, then end, release or delete the handle; the factories choose the subclass that
 * matches how the handle was obtained. An off-screen DC also copies its picture to its target
 * there, so the drawing appears only when that DC is released. Such buffers share one spare
 * bitmap, which a single paint holds at a time.
 */
#include "gui/dc.h"
#include "base/diag.h"
#include "base/ostream.h"
#include "base/widestring.h"
#include "gui/icon_blitter.h"
#include "gui/window.h"
#include <algorithm>

namespace {

// The failed call's words and the text of the last error, on one line.
void logFailure(const char* what) {
  // Fetched before anything is written, because output may itself change the last error. For the
  // same reason callers come here directly after the failed call.
  string text;
  lastErrorText(text);
  cout << what << text << endl;
}

RECT toRECT(const Rect& r) {
  RECT rc = {r.left, r.top, r.right, r.bottom};
  return rc;
}

// Tells the first half of a surrogate pair: U+1F600 is D83D DE00, so D83D answers true and DE00
// false.
bool isHighSurrogate(wchar16 c) { return c >= 0xD800 && c <= 0xDBFF; }

// A WM_PAINT's context, given back with EndPaint.
class PaintDC : public DC {
public:
  PaintDC(HWND window, HDC handle, const PAINTSTRUCT& ps) : DC(window, handle), paint(ps) {}
  ~PaintDC() override {
    // Has to happen in the subclass: ~DC does nothing, and the Ptr members let go of their objects
    // only after this body, when GDI must no longer have them selected.
    restoreObjects();
    EndPaint(window, &paint);
  }

private:
  PAINTSTRUCT paint;
};

// A memory context compatible with another; deleted with the DC.
class MemoryDC : public DC {
public:
  MemoryDC(HWND window, HDC handle) : DC(window, handle) {}
  ~MemoryDC() override {
    if (handle) {
      restoreObjects();
      DeleteDC(handle);
    }
  }
};

// A window's (or the screen's) context, given back with ReleaseDC.
class WindowDC : public DC {
public:
  WindowDC(HWND window, HDC handle) : DC(window, handle) {}
  ~WindowDC() override {
    if (handle) {
      restoreObjects();
      ReleaseDC(window, handle);
    }
  }
};

// The bitmap of the buffers of the windows' paints, kept from one paint to the next: a table
// of a megapixel painted through a new bitmap each time had the system map, and fault in,
// megabytes of fresh memory at every paint. One paint at a time holds it (a paint within a
// paint makes a bitmap of its own); a paint larger than it replaces it.
struct SpareBuffer {
  Ptr<Bitmap> bitmap;
  // 0 x 0 while there is no bitmap, so that the next paint tries to make one.
  Size size;
  bool held = false;
};
SpareBuffer& spareBuffer() {
  // Allocated once and never deleted, so no static destructor touches the bitmap at process exit.
  static SpareBuffer* spare = new SpareBuffer;
  return *spare;
}

// An off-screen bitmap copied to its target on release. When no own context could be
// made, it draws straight onto the target's handle (own is false).
class BitmapDC : public DC {
public:
  // The handle is still null here: useTarget or useOwn must follow before anything is drawn.
  BitmapDC(DC* target) : DC(target->getWindowHandle(), nullptr), target(target), own(false) {}
  ~BitmapDC() override {
    if (own) {
      if (bitmap) {
        // bitBlt holds a reference to its source for the call: keep that from deleting us again.
        ++count;
        // The source point is in this DC's shifted coordinates. With an area starting at (100,
        // 50), the point (100, 50) is pixel (0, 0) of the bitmap.
        target->bitBlt(area, this, SRCCOPY, Point(area.left, area.top));
      }
      restoreObjects();
      DeleteDC(handle);
    } else {
      restoreObjects();
    }
    // Comes last: a bitmap can be selected into only one DC at a time, so the spare must be out of
    // this one before another paint may take it.
    if (holdsSpare) spareBuffer().held = false;
  }
  void useTarget() {
    handle = target->getHandle();
    own = false;
  }
  void useOwn(HDC dc) {
    handle = dc;
    own = true;
  }

  Ptr<DC> target;
  Rect area;
  bool own;
  bool holdsSpare = false;
};

}  // namespace

DC::~DC() {}

void DC::restoreObjects() {
  // A held object means that a selection succeeded, so the remembered original is valid. A kind
  // that was never selected is left alone.
  if (pen) SelectObject(handle, initialPen);
  if (brush) SelectObject(handle, initialBrush);
  if (font) SelectObject(handle, initialFont);
  if (bitmap) SelectObject(handle, initialBitmap);
}

bool DC::moveTo(int32_t x, int32_t y) { return MoveToEx(handle, x, y, nullptr) != 0; }
bool DC::lineTo(int32_t x, int32_t y) { return LineTo(handle, x, y) != 0; }
bool DC::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return moveTo(x1, y1) && lineTo(x2, y2); }

// Right and bottom are exclusive, hence the -1. Rect(0, 0, 10, 5) runs through (9, 0), (9, 4), (0,
// 4) and back to (0, 0). LineTo leaves out its end pixel, which the next line then draws as its
// start.
bool DC::drawRect(const Rect& r) {
  return moveTo(r.left, r.top) && lineTo(r.right - 1, r.top) && lineTo(r.right - 1, r.bottom - 1) &&
         lineTo(r.left, r.bottom - 1) && lineTo(r.left, r.top);
}

bool DC::drawEdge(const Rect& r, UINT edge, UINT flags) {
  RECT rc = toRECT(r);
  return DrawEdge(handle, &rc, edge, flags) != 0;
}

bool DC::drawFocusRect(const Rect& r) {
  RECT rc = toRECT(r);
  return DrawFocusRect(handle, &rc) != 0;
}

// Leaves out the pixel at (right - 1, top), where drawBottomRightEdge starts; that one in turn
// leaves out (left, bottom - 1), where this one starts. Together they close the frame without
// sharing a pixel.
bool DC::drawTopLeftEdge(const Rect& r) {
  return moveTo(r.left, r.bottom - 1) && lineTo(r.left, r.top) && lineTo(r.right - 1, r.top);
}

bool DC::drawBottomRightEdge(const Rect& r) {
  return moveTo(r.right - 1, r.top) && lineTo(r.right - 1, r.bottom - 1) && lineTo(r.left, r.bottom - 1);
}

bool DC::fillRect(const Rect& r, Brush* b) {
  // Keeps the brush for the call; one that nobody else holds is deleted on return.
  Ptr<Brush> hold(b);
  RECT rc = toRECT(r);
  return FillRect(handle, &rc, b->getHandle()) != 0;
}

bool DC::fillBeyond(Size drawn, Size area, Brush* b) {
  // Spans both fills: otherwise the first fillRect would delete a brush that only this call uses,
  // before the second needs it.
  Ptr<Brush> hold(b);
  if (!b) return false;
  auto within = [](int32_t v, int32_t limit) { return v < 0 ? 0 : (v > limit ? limit : v); };
  const int32_t w = within(drawn.width, area.width), h = within(drawn.height, area.height);
  bool ok = true;
  // The right strip has the full height and the lower one stops at w, so the corner is filled
  // once. For 80 x 50 drawn in 100 x 60 they are (80, 0, 100, 60) and (0, 50, 80, 60). With w at 0
  // the first already covers everything.
  if (w < area.width) ok = fillRect(Rect(w, 0, area.width, area.height), b);
  if (h < area.height && w > 0) ok = fillRect(Rect(0, h, w, area.height), b) && ok;
  return ok;
}

bool DC::frameRect(const Rect& r, Brush* b) {
  Ptr<Brush> hold(b);
  RECT rc = toRECT(r);
  return FrameRect(handle, &rc, b->getHandle()) != 0;
}

bool DC::paintRegion(Region* region) { return PaintRgn(handle, region->getHandle()) != 0; }
bool DC::frameRegion(Region* region, Brush* b) { return FrameRgn(handle, region->getHandle(), b->getHandle(), 1, 1) != 0; }
bool DC::fillRegion(Region* region, Brush* b) { return FillRgn(handle, region->getHandle(), b->getHandle()) != 0; }

bool DC::getTextMetrics(TEXTMETRICW* out) { return GetTextMetricsW(handle, out) != 0; }

Size DC::getTextExtent(const string& text) {
  WideString w(text);
  SIZE s;
  if (!GetTextExtentPoint32W(handle, w.c_str(), w.length(), &s)) return Size();
  return Size(s.cx, s.cy);
}

Size DC::getCharPositions(const string& text, vector<int32_t>& out) {
  WideString w(text);
  // One element per UTF-16 unit, not per byte of the UTF-8 text; a surrogate pair takes two.
  out.resize((uint32_t)w.length());
  SIZE s = {0, 0};
  INT fit = 0;
  static_assert(sizeof(INT) == sizeof(int32_t), "extents are 32-bit");
  if (!GetTextExtentExPointW(handle, w.c_str(), w.length(), 0, &fit, reinterpret_cast<INT*>(out.data()), &s))
    return Size();
  return Size(s.cx, s.cy);
}

Size DC::getWrappedTextSize(const string& text, int32_t width) {
  WideString w(text);
  RECT rc = {0, 0, width, 0};
  // DT_CALCRECT draws nothing and only adjusts the rectangle: the height grows with the lines, and
  // a word wider than width widens it. DT_NOPREFIX measures an ampersand as itself.
  DrawTextW(handle, w.c_str(), w.length(), &rc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  return Size(rc.right, rc.bottom);
}

int32_t DC::getCharWidth(int ch) {
  UINT c = (UINT)(int)(signed char)ch;
  INT w = 0;
  if (GetCharWidth32W(handle, c, c, &w)) return w;
  if (GetCharWidthW(handle, c, c, &w)) return w;
  return 0;
}

int32_t DC::getFittingChars(const string& text, int32_t maxWidth) {
  WideString w(text);
  INT fit = 0;
  SIZE s;
  // The count is in UTF-16 units and may end between the halves of a surrogate pair, which
  // ellipsize avoids for its own cut. A failure also answers 0.
  if (!GetTextExtentExPointW(handle, w.c_str(), w.length(), maxWidth, &fit, nullptr, &s)) return 0;
  return fit;
}

bool DC::textOut(int32_t x, int32_t y, const string& text) {
  WideString w(text);
  return TextOutW(handle, x, y, w.c_str(), w.length()) != 0;
}

bool DC::drawText(const Rect& r, const string& text, UINT format) {
  WideString w(text);
  // A copy, so a format with DT_CALCRECT does not change the caller's rectangle.
  RECT rc = toRECT(r);
  return DrawTextW(handle, w.c_str(), w.length(), &rc, format) != 0;
}

// Example: units 10 wide, dots 10, maxWidth 50 and eight units of text. Five units fit; 50 + 10
// and 40 + 10 are not below 50, but 30 + 10 is, so three units and the dots come back with width
// 40.
string DC::ellipsize(const string& text, int32_t maxWidth, int32_t* outWidth) {
  int32_t dummy;
  if (!outWidth) outWidth = &dummy;
  *outWidth = 0;
  if (maxWidth <= 0) return string();
  WideString w(text);
  int n = w.length();
  vector<int32_t> extents((uint32_t)(n > 0 ? n : 1));
  INT fit = 0;
  SIZE whole = {0, 0};
  GetTextExtentExPointW(handle, w.c_str(), n, maxWidth, &fit, reinterpret_cast<INT*>(extents.data()), &whole);
  // Empty text ends here too, with width 0.
  if (fit >= n) {
    *outWidth = whole.cx;
    return text;
  }
  int32_t dots = getTextExtent("...").width;
  // Not even the dots fit: the answer is empty and its width stays 0, which drawTextFitted takes
  // as nothing to draw.
  if (maxWidth < dots) return string();
  // Starts at the last unit that fits, since extents beyond it are not filled in.
  for (int i = fit - 1; i >= 0; --i) {
    // A prefix ends at a whole character: never between the two halves of a surrogate pair.
    if (isHighSurrogate(w.c_str()[i])) continue;
    if (extents[(uint32_t)i] + dots < maxWidth) {
      *outWidth = extents[(uint32_t)i] + dots;
      return utf16ToUtf8(w.c_str(), i + 1) + "...";
    }
  }
  *outWidth = dots;
  return string("...");
}

int32_t DC::drawTextFitted(int32_t x, int32_t y, const string& text, int32_t maxWidth) {
  int32_t width = 0;
  // The result is the width really drawn; 0 stands for empty text, too little room or a failed
  // output.
  string shown = ellipsize(text, maxWidth, &width);
  if (width != 0 && textOut(x, y, shown)) return width;
  return 0;
}

bool DC::drawIcon(int32_t x, int32_t y, Icon* icon, int32_t size) {
  if (!icon) return false;
  return IconBlitter::draw(handle, x, y, icon->getHandle(), size);
}

bool DC::drawDisabledIcon(int32_t x, int32_t y, Icon* icon, int32_t size) {
  // DST_ICON expects the icon handle in the LPARAM. Unlike drawIcon, this needs a non-null icon.
  return DrawStateW(handle, nullptr, nullptr, (LPARAM)icon->getHandle(), 0, x, y, size, size,
                    DST_ICON | DSS_DISABLED) != 0;
}

namespace {
// Selects the object into the DC and holds it there; the DC's own object of its kind is
// remembered the first time one is selected. A failed selection writes the warning (when
// one is given) with the handle.
template <class T>
bool selectHeld(HDC dc, T* object, Ptr<T>& held, HGDIOBJ& initial, const char* warning) {
  if (!object) return false;
  HGDIOBJ old = SelectObject(dc, object->getHandle());
  // On failure the held object stays as it was, matching what is still selected in the DC.
  if (!old) {
    if (warning) cout << warning << (const void*)object->getHandle() << endl;
    return false;
  }
  // Only the first selection returns the DC's own object. Selecting A and then B returns A the
  // second time, and recording that would make restoreObjects put A back.
  if (!held) initial = old;
  // Assigned after the selection, so the former object has left the DC before its reference is
  // dropped.
  held = object;
  return true;
}
}  // namespace

bool DC::selectPen(Pen* p) { return selectHeld(handle, p, pen, initialPen, nullptr); }

bool DC::selectBrush(Brush* b) { return selectHeld(handle, b, brush, initialBrush, nullptr); }

bool DC::selectFont(Font* f) { return selectHeld(handle, f, font, initialFont, "WARNING: DC::selectFont failed f="); }

bool DC::selectBitmap(Bitmap* b) { return selectHeld(handle, b, bitmap, initialBitmap, "WARNING: DC::selectBitmap failed f="); }

bool DC::setROP2(int mode) { return SetROP2(handle, mode) != 0; }
bool DC::setBkMode(int mode) { return SetBkMode(handle, mode) != 0; }
// The previous colour is returned, and black is 0, so failure shows as CLR_INVALID and not as
// zero.
bool DC::setBkColor(const COLORREF& c) { return SetBkColor(handle, c) != CLR_INVALID; }
bool DC::setTextColor(const COLORREF& c) { return SetTextColor(handle, c) != CLR_INVALID; }
bool DC::isPointVisible(int32_t x, int32_t y) { return PtVisible(handle, x, y) != 0; }

bool DC::isRectVisible(const Rect& r) {
  RECT rc = toRECT(r);
  return RectVisible(handle, &rc) != 0;
}

Rect DC::getClipBox() {
  RECT rc;
  if (GetClipBox(handle, &rc) == ERROR) return Rect();
  return Rect(rc.left, rc.top, rc.right, rc.bottom);
}

bool DC::bitBlt(const Rect& dest, DC* source, DWORD rop, Point sourcePoint) {
  // A source that nobody else holds is deleted on return; for an off-screen DC that also triggers
  // its own copy to its target.
  Ptr<DC> hold(source);
  return BitBlt(handle, dest.left, dest.top, dest.width(), dest.height(), source->getHandle(), sourcePoint.x,
                sourcePoint.y, rop) != 0;
}

// Offsets add up over calls. Raising the window origin moves the drawing left and up, while
// raising the viewport origin moves it right and down.
bool DC::offsetWindowOrigin(int32_t dx, int32_t dy) { return OffsetWindowOrgEx(handle, dx, dy, nullptr) != 0; }
bool DC::offsetViewportOrigin(int32_t dx, int32_t dy) { return OffsetViewportOrgEx(handle, dx, dy, nullptr) != 0; }

DC* newPaintDC(IWindow* window) {
  HWND hwnd = window ? window->getHandle() : nullptr;
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (!hdc) return nullptr;
  // The DC keeps a copy of ps because EndPaint needs it later. It has to be released before the
  // WM_PAINT handling ends.
  return new PaintDC(hwnd, hdc, ps);
}

DC* newWindowDC(IWindow* window) {
  // A null handle makes GetDC answer the context of the whole screen.
  HWND hwnd = window ? window->getHandle() : nullptr;
  HDC hdc = GetDC(hwnd);
  if (!hdc) {
    logFailure("GetDC failed error=");
    return nullptr;
  }
  return new WindowDC(hwnd, hdc);
}

DC* newWindowDCEx(IWindow* window, HRGN region, DWORD flags) {
  HWND hwnd = window ? window->getHandle() : nullptr;
  // With DCX_INTERSECTRGN or DCX_EXCLUDERGN in flags the system takes over the region, and the
  // caller must not delete it.
  HDC hdc = GetDCEx(hwnd, region, flags);
  if (!hdc) {
    logFailure("GetDCEx failed error=");
    return nullptr;
  }
  return new WindowDC(hwnd, hdc);
}

DC* createScreenDC() {
  HDC hdc = GetDC(nullptr);
  if (!hdc) {
    logFailure("createScreenDC failed error=");
    return nullptr;
  }
  return new WindowDC(nullptr, hdc);
}

DC* createCompatibleDC(DC* dc) {
  // A new memory context holds a 1 x 1 monochrome bitmap, so a real one must be selected before
  // drawing.
  HDC hdc = CreateCompatibleDC(dc ? dc->getHandle() : nullptr);
  if (!hdc) {
    logFailure("createCompatibleDC failed error=");
    return nullptr;
  }
  return new MemoryDC(dc ? dc->getWindowHandle() : nullptr, hdc);
}

DC* newBitmapDC(DC* target, Bitmap* bitmap) {
  BitmapDC* dc = new BitmapDC(target);
  HDC hdc = CreateCompatibleDC(target->getHandle());
  if (!hdc) {
    cout << "CreateCompatibleDC failed for BitmapDC" << endl;
    dc->useTarget();
  } else {
    dc->useOwn(hdc);
  }
  dc->selectBitmap(bitmap);
  // Asked after the selection, when the clip box of a memory context is the whole bitmap; before
  // it, the box would be one pixel.
  dc->area = dc->getClipBox();
  dc->offsetWindowOrigin(dc->area.left, dc->area.top);
  return dc;
}

DC* newBufferDC(DC* target, const Rect& area) {
  BitmapDC* dc = new BitmapDC(target);
  // Only what the target can show is buffered. Area (0, 0, 800, 600) with clip box (100, 50, 300,
  // 200) needs a bitmap of 200 x 150, and a point drawn at (120, 60) lands on its pixel (20, 10).
  dc->area = intersect(area, target->getClipBox());
  HDC hdc = CreateCompatibleDC(target->getHandle());
  if (!hdc) {
    cout << "CreateCompatibleDC failed for BitmapDC" << endl;
    // Returns before the origin is shifted, so the caller draws in the target's coordinates either
    // way.
    dc->useTarget();
    return dc;
  }
  // The paint of a window on the display takes the spare bitmap when no other paint holds
  // it (the display's bitmaps are all of one format); its pixels outside the area are left
  // as they are, and the area is painted over whole.
  SpareBuffer& spare = spareBuffer();
  Size size = dc->area.size();
  // A memory context answers OBJ_MEMDC, so a buffer over another buffer gets a bitmap of its own.
  bool spareFits = GetObjectType(target->getHandle()) == OBJ_DC && !spare.held;
  if (spareFits && (spare.size.width < size.width || spare.size.height < size.height)) {
    // Each dimension only grows: a spare of 800 x 600 asked for 600 x 900 becomes 800 x 900, so
    // alternating windows do not replace it every time.
    Size grown(std::max(size.width, spare.size.width), std::max(size.height, spare.size.height));
    HBITMAP b = CreateCompatibleBitmap(target->getHandle(), grown.width, grown.height);
    // Replacing the old bitmap is possible because held is false, so no buffer has it selected. If
    // creation fails, this paint still tries a bitmap of its exact size below.
    spare.bitmap = b ? newBitmap(b) : nullptr;
    spare.size = b ? grown : Size();
  }
  Ptr<Bitmap> bitmap;
  if (spareFits && spare.bitmap) {
    bitmap = spare.bitmap;
    spare.held = dc->holdsSpare = true;
  } else if (HBITMAP b = CreateCompatibleBitmap(target->getHandle(), size.width, size.height)) {
    bitmap = newBitmap(b);
  }
  if (!bitmap) {
    cout << "CreateCompatibleBitmap failed for BitmapDC" << endl;
    // The DC has not taken over hdc yet, so its destructor would not delete it.
    DeleteDC(hdc);
    dc->useTarget();
    return dc;
  }
  dc->useOwn(hdc);
  dc->selectBitmap(bitmap);
  dc->offsetWindowOrigin(dc->area.left, dc->area.top);
  return dc;
}

DC* newCompatibleBitmapDC(DC* target, const Rect& r) {
  HBITMAP b = CreateCompatibleBitmap(target->getHandle(), r.width(), r.height());
  if (!b) return nullptr;
  // Only the size of r is used: the picture and its copy start at (0, 0).
  return newBitmapDC(target, newBitmap(b));
}

DC* newBorrowedDC(IWindow* window, HDC handle) { return new DC(window ? window->getHandle() : nullptr, handle); }

DC* DragImage::beginImage(const Rect& r, Point cursorOffset, COLORREF colourKey) {
  Ptr<DC> screen(createScreenDC());
  if (!screen) return nullptr;
  DC* dc = createCompatibleDC(screen);
  if (!dc) return nullptr;
  // Made from the screen, because the memory context still holds its monochrome bitmap and would
  // give another monochrome one.
  HBITMAP b = CreateCompatibleBitmap(screen->getHandle(), r.width(), r.height());
  image.sizeDragImage.cx = r.width();
  image.sizeDragImage.cy = r.height();
  image.ptOffset.x = cursorOffset.x;
  image.ptOffset.y = cursorOffset.y;
  image.hbmpDragImage = b;
  image.crColorKey = colourKey;
  Bitmap* holder = newBitmap(b);
  dc->selectBitmap(holder);
  holder->detach();  // the drag image owns the handle
  // Lets the widget paint in its own coordinates, with the corner of r on pixel (0, 0). The caller
  // releases this DC before using the image, as the bitmap stays selected in it until then.
  dc->offsetWindowOrigin(r.left, r.top);
  return dc;
}

bool dibSectionDepthDiffers() {
  // -1 means not yet known. A failure below returns false without storing it, so a later call
  // tries again.
  static int answer = -1;
  if (answer >= 0) return answer != 0;
  Ptr<DC> dc(createCompatibleDC(nullptr));
  if (!dc) return false;
  BITMAPINFO info;
  memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = 1;
  info.bmiHeader.biHeight = 1;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = 4;
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(dc->getHandle(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section) return false;
  Bitmap* holder = newBitmap(section);
  dc->selectBitmap(holder);
  BITMAPINFO read;
  memset(&read, 0, sizeof read);
  read.bmiHeader.biSize = 40;
  // With no buffer and a bit count of 0, GetDIBits fills in only the header, so the cleared
  // structure is required.
  GetDIBits(dc->getHandle(), section, 0, 0, nullptr, &read, DIB_RGB_COLORS);
  answer = read.bmiHeader.biBitCount != 32 ? 1 : 0;
  return answer != 0;
}
