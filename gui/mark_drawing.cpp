// Drawing of the shared marks through the GUI toolkit: the flag's letter in the context's
// current font, the status icon from the program's pictures.
#include "gui/mark_drawing.h"
#include "base/ostream.h"
#include "gui/dc.h"
#include "gui/dib_section.h"
#include "gui/gdi.h"
#include "gui/icon_blitter.h"
#include "gui/resource.h"
#include "model/marks.h"
#include <cairo.h>
#include <cstring>

namespace {
// Draws the letter whole or not at all; 0 tells the caller that no width was used.
int drawFlagLetter(DC* dc, const Rect& r, char letter) {
  string text(1, letter);
  int32_t width = dc->getTextExtent(text).width;
  if (r.right - r.left < width) return 0;
  dc->textOut(r.left, r.top, text);
  return width;
}

void drawStatusIcon(DC* dc, int32_t x, int32_t y, uint32_t icon) {
  if (!resourceImages) return;
  if (Icon* i = resourceImages->getIcon(icon)) dc->drawIcon(x, y, i, 0);
}

// The size of the status icons of the program's pictures.
const int32_t ICON_SIZE = 16;

// The icon of the program's pictures as drawn on white paper (its transparent pixels white),
// in a new cairo image surface; null when there is no such icon.
cairo_surface_t* iconOnPaper(uint32_t icon) {
  Icon* i = resourceImages ? resourceImages->getIcon(icon) : nullptr;
  if (!i || !i->getHandle()) return nullptr;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP section = dc ? createTopDownDibSection(dc, ICON_SIZE, ICON_SIZE, &bits) : nullptr;
  cairo_surface_t* surface = nullptr;
  if (section) {
    HGDIOBJ before = SelectObject(dc, section);
    // All bytes 0xFF make the section white, which stays visible wherever the icon is transparent.
    memset(bits, 0xFF, ICON_SIZE * ICON_SIZE * 4);
    IconBlitter::draw(dc, 0, 0, i->getHandle(), 0);
    // GDI may batch its drawing; without the flush the copy below could read pixels that are not
    // there yet.
    GdiFlush();
    // RGB24 ignores the fourth byte of each pixel, so whatever the icon drawing leaves there does
    // not matter.
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, ICON_SIZE, ICON_SIZE);
    // On failure cairo answers an error surface, not null, so the status has to be asked.
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
      cairo_surface_flush(surface);
      unsigned char* to = cairo_image_surface_get_data(surface);
      int stride = cairo_image_surface_get_stride(surface);
      // Copied row by row because cairo chooses its own stride, while a row of the section is 16 *
      // 4 = 64 bytes.
      for (int32_t y = 0; y < ICON_SIZE; ++y)
        memcpy(to + y * stride, (const unsigned char*)bits + y * ICON_SIZE * 4, ICON_SIZE * 4);
      cairo_surface_mark_dirty(surface);
    } else {
      cout << "print: no picture of icon " << icon << ": "
           << cairo_status_to_string(cairo_surface_status(surface)) << endl;
      cairo_surface_destroy(surface);
      surface = nullptr;
    }
    // A bitmap must be out of its DC before it is deleted.
    SelectObject(dc, before);
  }
  if (section) DeleteObject(section);
  if (dc) DeleteDC(dc);
  return surface;
}

int32_t drawLetterCairo(cairo_t* cr, const Rect& r, char letter) {
  char text[2] = {letter, 0};
  cairo_text_extents_t te;
  cairo_text_extents(cr, text, &te);
  // Rounds up to whole pixels: an advance of 7.2 gives 8, an exact 7 stays 7.
  int32_t width = (int32_t)(te.x_advance + 0.999);
  if (!letter || r.width() < width) return 0;
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  // Cairo places text by its baseline, so the ascent is added to make the letter's top meet r.top.
  cairo_move_to(cr, r.left, r.top + fe.ascent);
  cairo_show_text(cr, text);
  return width;
}

int32_t drawIconCairo(cairo_t* cr, const Rect& r, uint32_t icon) {
  int32_t size = r.height();
  // The picture is square, so the height is also the width needed.
  if (size <= 0 || r.width() < size) return 0;
  cairo_surface_t* picture = iconOnPaper(icon);
  if (!picture) return 0;
  cairo_save(cr);
  cairo_translate(cr, r.left, r.top);
  // Scales after moving the origin to the rectangle's corner; a height of 32 draws the 16 pixel
  // icon at factor 2. The restore below undoes both for the caller.
  cairo_scale(cr, (double)size / ICON_SIZE, (double)size / ICON_SIZE);
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(picture);
  return size;
}
}  // namespace

void installMarkDrawing() {
  Flag::drawLetter = &drawFlagLetter;
  StatusMark::drawIcon = &drawStatusIcon;
}

int32_t drawMarkCairo(cairo_t* cr, IMark* mark, const Rect& r) {
  if (!cr || !mark) return 0;
  // The concrete type of the mark picks the drawing; a mark of another type uses no width.
  if (Flag* flag = dynamic_cast<Flag*>(mark)) return drawLetterCairo(cr, r, flag->letter);
  if (StatusMark* status = dynamic_cast<StatusMark*>(mark)) return drawIconCairo(cr, r, status->icon);
  return 0;
}
