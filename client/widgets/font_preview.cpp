/*
 * Draws text in fonts looked up through the session, for two child controls that share one paint
 * path. The setters only store their input and invalidate the window; the work waits for WM_PAINT,
 * where paint() fills a buffer DC, asks the font manager for a face, draws into a CairoArea and
 * copies that back. Without a session, manager or face, the sample stays a plain background and
 * the preview writes a short message instead.
 */
#include "client/widgets/font_preview.h"
#include "base/format.h"
#include "base/ostream.h"
#include "client/draw/font_manager.h"
#include "client/draw/image.h"
#include "client/session/session.h"
#include "gui/core/layout_calc.h"
#include "gui/dc.h"
#include "model/types/file.h"
#include <cairo.h>
#include <cstdlib>
#include <cstring>

// The header's extern declarations give these constants external linkage; a namespace-scope const
// would otherwise be private to its translation unit. The closing 0 ends the loop in
// FontPreview::paint().
const uint32_t FONT_PREVIEW_SIZES[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72, 0};
const char* const FONT_PREVIEW_TEXT = "The quick brown fox jumps over the lazy dog. 1234567890";

namespace {

FontManager* fontsOf(Session* session) {
  return session ? session->fontManager() : nullptr;
}

// The record's lfHeight (its first four bytes, little-endian) as a pixel size.
uint32_t recordSize(const uint8_t* record) {
  // Copying the bytes makes no demand on the record's alignment. The sign is dropped, so -12 and
  // 12 both give 12; widening to 64 bits first keeps the negation of -2147483648 from overflowing.
  int32_t height;
  memcpy(&height, record, sizeof height);
  return height < 0 ? (uint32_t)(-(int64_t)height) : (uint32_t)height;
}

void setSource(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Cairo draws into an image surface of the area filled with the background; its rows go
// to the DC at the area as a top-down 32-bit DIB.
class CairoArea {
public:
  // Leaves cr null when the area is empty or cairo fails, so callers must test context() before
  // drawing. On success the source stays at the window text colour, which is why the paint methods
  // set no colour for their cairo text.
  CairoArea(const Rect& area, COLORREF background) : area(area), surface(nullptr), cr(nullptr) {
    if (area.isEmpty()) return;
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, area.width(), area.height());
    // Cairo reports failure by status, not by a null pointer; the destructor still releases the
    // failed surface.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
      cout << "cairo_image_surface_create: " << cairo_status_to_string(cairo_surface_status(surface)) << endl;
      return;
    }
    cr = cairo_create(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
      cout << "cairo_create: " << cairo_status_to_string(cairo_status(cr)) << endl;
      cairo_destroy(cr);
      cr = nullptr;
      return;
    }
    setSource(cr, background);
    cairo_paint(cr);
    setSource(cr, GetSysColor(COLOR_WINDOWTEXT));
  }
  ~CairoArea() {
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
  }
  cairo_t* context() const { return cr; }
  void copyTo(DC* dc) {
    if (!cr) return;
    // Pending drawing must reach the pixel memory before the rows are read.
    cairo_surface_flush(surface);
    copyImageSurface(dc, surface, area);
  }

private:
  Rect area;
  cairo_surface_t* surface;
  cairo_t* cr;
};

}  // namespace

// --- FontSample

FontSample::FontSample(IBase* parent, Session* s) : session(s) {
  memset(record, 0, sizeof record);
  window = createCanvasWindow(parent, this, 0x50010000, 0, false, true);
}

FontSample::~FontSample() {}

void* FontSample::queryInterface(int id) { return id == IID_WINDOW ? window.get() : nullptr; }

void FontSample::setValue(const void* logFont) {
  // A null pointer keeps the previous record but still repaints.
  if (logFont) memcpy(record, logFont, sizeof record);
  if (window) window->invalidate(false);
}

void FontSample::getValue(void* out) {
  if (out) memcpy(out, record, sizeof record);
}

Size FontSample::getPreferredSize(int32_t width, int32_t) { return Size(width > 150 ? width : 150, 50); }

bool FontSample::onMessage(uint32_t message, WPARAM, LPARAM, LRESULT* result) {
  // Claiming the background as erased avoids flicker, since paint() fills the whole client area
  // itself.
  if (message == WM_ERASEBKGND) {
    *result = 1;
    return true;
  }
  if (message != WM_PAINT) return false;
  paint();
  *result = 0;
  return true;
}

void FontSample::paint() {
  Ptr<DC> paintDC(newPaintDC(window));
  if (!paintDC) return;
  Rect client = window->getClientRect();
  // Declared after paintDC and so released before it, while the buffer's target still exists. When
  // no buffer can be made, drawing goes straight to the paint DC.
  Ptr<DC> dc(newBufferDC(paintDC, client));
  if (!dc) dc = paintDC;
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  Ptr<Brush> brush(createSolidBrush(face));
  if (brush) dc->fillRect(client, brush);
  FontManager* fonts = fontsOf(session);
  Ptr<FontFace> font(fonts ? fonts->getFaceForLogFont(record) : nullptr);
  if (!font) return;
  CairoArea area(client, face);
  cairo_t* cr = area.context();
  if (!cr) return;
  cairo_set_font_face(cr, font->getHandle());
  cairo_set_font_size(cr, recordSize(record));
  const string text("Sample Text");
  Size s = measureText(cr, text);
  // Offsets count from the surface's own corner: in a 150 x 50 client, text of 70 x 16 is placed
  // at (40, 17).
  drawCentredText(cr, Point((client.width() - s.width) / 2, (client.height() - s.height) / 2), s, text);
  area.copyTo(dc);
}

FontSample* newFontSample(IBase* parent, Session* session) { return new FontSample(parent, session); }

// --- FontPreview

FontPreview::FontPreview(IBase* parent, Session* s) : session(s) {
  window = createCanvasWindow(parent, this, 0x50000000, 0, false, true);
}

FontPreview::~FontPreview() {}

void FontPreview::setFile(File* f) {
  file = f;
  if (window) window->invalidate(false);
}

bool FontPreview::onMessage(uint32_t message, WPARAM, LPARAM, LRESULT* result) {
  if (message == WM_ERASEBKGND) {
    *result = 1;
    return true;
  }
  if (message != WM_PAINT) return false;
  paint();
  *result = 0;
  return true;
}

Size FontPreview::getPreferredSize(int32_t width, int32_t) {
  const int32_t least = 320;
  // An offered 500 is taken as it is; 200, or a bound that isRealBound() rejects, gives 320.
  return Size(isRealBound(width) && width > least ? width : least, 260);
}

void FontPreview::paint() {
  Ptr<DC> paintDC(newPaintDC(window));
  if (!paintDC) return;
  Rect r = window->getClientRect();
  Ptr<DC> dc(newBufferDC(paintDC, r));
  if (!dc) dc = paintDC;
  COLORREF background = GetSysColor(COLOR_WINDOW);
  Ptr<Brush> brush(createSolidBrush(background));
  if (brush) dc->fillRect(r, brush);
  dc->selectPen(createPen(GetSysColor(COLOR_BTNSHADOW)));
  dc->drawTopLeftEdge(r);
  dc->selectPen(createPen(GetSysColor(COLOR_BTNHIGHLIGHT)));
  dc->drawBottomRightEdge(r);
  Rect inner(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);

  FontManager* fonts = fontsOf(session);
  Ptr<FontFace> face(fonts && file ? fonts->getFaceForFile(file->getId()) : nullptr);
  if (face) {
    CairoArea area(inner, background);
    cairo_t* cr = area.context();
    // Here the frame and background remain alone; the message below is for a missing face.
    if (!cr) return;
    cairo_set_font_face(cr, face->getHandle());
    // The origin walks down the surface: first in from the corner, then by each line's measured
    // height. Since each box is as large as its text and sits at (0, 0), the lines start at the
    // left instead of being centred in the window.
    cairo_translate(cr, 5.5, 5.5);
    for (const uint32_t* size = FONT_PREVIEW_SIZES; *size; ++size) {
      cairo_set_font_size(cr, *size);
      string line = formatInt((int32_t)*size);
      line.append(" ");
      line.append(FONT_PREVIEW_TEXT);
      Size s = measureText(cr, line);
      drawCentredText(cr, Point(0, 0), s, line);
      cairo_translate(cr, 0, s.height);
    }
    area.copyTo(dc);
    return;
  }
  dc->selectFont(getDefaultGuiFont());
  dc->setBkMode(TRANSPARENT);
  dc->setTextColor(GetSysColor(COLOR_WINDOWTEXT));
  const string text("No preview");
  Size s = dc->getTextExtent(text);
  dc->textOut(inner.left + (inner.width() - s.width) / 2, inner.top + (inner.height() - s.height) / 2, text);
}

FontPreview* newFontPreview(IBase* parent, Session* session) { return new FontPreview(parent, session); }
