// The winelib program's side of SvgImage (client/draw/picture.h): SVG drawings read and drawn
// by librsvg. (The Windows program's side, svg_image_mingw.cpp, has no SVG reader.)
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <librsvg/rsvg.h>
#include "client/draw/picture.h"
#include "base/ostream.h"

void SvgImage::load(const void* data, uint32_t length, const string& name) {
  initTypeSystemOnce();
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  rsvg_set_default_dpi_x_y(-1, -1);
  GError* error = nullptr;
  // On failure handle stays null and natural keeps its initial value, which draw and isLoaded rely
  // on.
  handle = rsvg_handle_new_from_data((const guint8*)data, length, &error);
  if (!handle) {
    if (error) cout << "rsvg_handle_new_from_file: " << error->message << endl;
  } else {
    RsvgDimensionData d;
    rsvg_handle_get_dimensions(handle, &d);
    // The drawing's own pixel size becomes the base that draw scales from.
    natural = Size(d.width, d.height);
  }
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (error) g_error_free(error);
}

SvgImage::~SvgImage() {
  if (handle) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    rsvg_handle_close(handle, nullptr);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_object_unref(handle);
  }
}

// Scales each axis from the natural size: a 100 x 50 drawing at 200 x 200 gets factors 2 and 4, so
// it is stretched. The check on natural guards both divisions, and the save and restore keep the
// scale from reaching the caller's later drawing.
void SvgImage::draw(cairo_t* cr, const Size& size) {
  if (!handle || natural.width <= 0 || natural.height <= 0) return;
  cairo_save(cr);
  cairo_scale(cr, (double)size.width / natural.width, (double)size.height / natural.height);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  rsvg_handle_render_cairo(handle, cr);
  G_GNUC_END_IGNORE_DEPRECATIONS
  cairo_restore(cr);
}
