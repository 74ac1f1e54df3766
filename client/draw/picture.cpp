// Raster and SVG pictures, their conversion to cairo surfaces and the per-size cache.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include "client/draw/picture.h"
#include "base/diag.h"
#include "base/fileio.h"
#include "base/files.h"
#include "base/ostream.h"
#include "client/draw/core/pixels.h"
#include <cstdlib>

namespace {

// The block of a surface made by pixbufToSurface, freed with the surface.
const cairo_user_data_key_t pixelBlockKey = {0};

// The whole file, read by the program; false (with the error text) when it cannot be read.
bool readWholeFile(const string& path, string& contents, string& error) {
  // On false, contents may hold the part read before the failure; the callers here use it only
  // after true.
  SysHandle file = sysOpenFile(path.c_str(), SYS_OPEN_READ);
  if (file == SYS_NO_HANDLE) {
    lastErrorText(error, 0);
    return false;
  }
  char buffer[65536];
  for (;;) {
    int64_t n = sysRead(file, buffer, sizeof buffer);
    if (n < 0) {
      // The error text is taken before the handle is closed, since closing could replace the last
      // error.
      lastErrorText(error, 0);
      sysCloseFile(file);
      return false;
    }
    if (n == 0) break;
    contents.append(buffer, (uint32_t)n);
  }
  sysCloseFile(file);
  return true;
}

}  // namespace

// ---- PixbufImage -------------------------------------------------------------------------------

PixbufImage::PixbufImage(const string& path) : pixbuf(nullptr) {
  string contents, error;
  if (readWholeFile(path, contents, error)) load(contents.data(), contents.length());
}

PixbufImage::PixbufImage(const void* data, uint32_t length) : pixbuf(nullptr) { load(data, length); }

// Leaves pixbuf null on empty input, on a decoding failure and for SVG data. The resulting 0 x 0
// size is what makes loadImageFromMemory try SvgImage next.
void PixbufImage::load(const void* data, uint32_t length) {
  initTypeSystemOnce();
  if (!length) return;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  bool ok = gdk_pixbuf_loader_write(loader, (const guchar*)data, length, nullptr);
  // The close call stands first so that it runs even after a failed write: a loader must be closed
  // before its last reference goes. It also reports truncated data that the write accepted.
  ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
  GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader);
  gchar* formatName = format ? gdk_pixbuf_format_get_name(format) : nullptr;
  // SVG goes through librsvg (drawn as vectors), even where gdk-pixbuf has a loader for it.
  bool vector = formatName && strcmp(formatName, "svg") == 0;
  g_free(formatName);
  GdkPixbuf* result = ok && !vector ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  // The loader owns the pixbuf it hands out, so a reference of our own is needed to keep it past
  // the unref below.
  if (result) pixbuf = (GdkPixbuf*)g_object_ref(result);
  g_object_unref(loader);
}

PixbufImage::~PixbufImage() {
  if (pixbuf) g_object_unref(pixbuf);
}

Size PixbufImage::getSize() {
  return pixbuf ? Size(gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf)) : Size();
}

bool isVectorTarget(cairo_t* cr) {
  cairo_surface_type_t type = cairo_surface_get_type(cairo_get_target(cr));
  return type == CAIRO_SURFACE_TYPE_PDF || type == CAIRO_SURFACE_TYPE_PS || type == CAIRO_SURFACE_TYPE_SVG;
}

namespace {

// Takes over the caller's reference to the surface and drops it after painting; null paints
// nothing.
void paintSurface(cairo_t* cr, cairo_surface_t* surface) {
  if (!surface) return;
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_surface_destroy(surface);
}

}  // namespace

void PixbufImage::draw(cairo_t* cr, const Size& size) {
  if (!pixbuf) return;
  Size natural = getSize();
  if (isVectorTarget(cr)) {
    // The full-resolution picture goes into the document.
    cairo_surface_t* surface = pixbufToSurface(pixbuf);
    if (!surface) return;
    cairo_save(cr);
    // The scale maps natural pixels to the requested size: a 400 x 300 picture drawn at 200 x 150
    // is embedded whole at a factor of 0.5. The two axes scale separately, so proportions follow
    // the request.
    cairo_scale(cr, (double)size.width / natural.width, (double)size.height / natural.height);
    paintSurface(cr, surface);
    cairo_restore(cr);
    return;
  }
  if (size == natural) {
    paintSurface(cr, pixbufToSurface(pixbuf));
    return;
  }
  // An empty or negative size must stop here, because gdk-pixbuf scales only to positive sizes.
  if (size.width <= 0 || size.height <= 0) return;
  GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixbuf, size.width, size.height, GDK_INTERP_HYPER);
  if (!scaled) return;
  paintSurface(cr, pixbufToSurface(scaled));
  // The surface held its own copy of the pixels, so the scaled pixbuf is released independently of
  // it.
  g_object_unref(scaled);
}

cairo_surface_t* pixbufToSurface(GdkPixbuf* pixbuf) {
  int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
  int channels = gdk_pixbuf_get_n_channels(pixbuf), rowStride = gdk_pixbuf_get_rowstride(pixbuf);
  const uint8_t* pixels = gdk_pixbuf_read_pixels(pixbuf);
  // Checked before any allocation; a side of exactly 32768 still passes this test.
  if (width > 0x8000 || height > 0x8000) {
    cout << "pixbufToSurface: too big " << width << "x" << height << endl;
    return nullptr;
  }
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8)
    return nullptr;
  // Widened before multiplying: 30000 x 30000 x 4 is 3,600,000,000 bytes, more than an int can
  // hold.
  size_t bytes = (size_t)width * (size_t)height * 4;
  uint8_t* block = (uint8_t*)malloc(bytes);
  if (!block) {
    cout << "pixbufToSurface: OOM" << endl;
    return nullptr;
  }
  cairo_format_t format = channels == 3 ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
  // Both formats take four bytes a pixel, so rows lie without padding at width * 4, the same step
  // the copy loop uses for its target.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(block, format, width, height, width * 4);
  cairo_status_t status = cairo_surface_status(surface);
  // Once this succeeds the surface owns the block and frees it with its last reference. When it or
  // the creation fails, the block was never attached, so the error branch frees it by hand.
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_set_user_data(surface, &pixelBlockKey, block, &free);
  if (status != CAIRO_STATUS_SUCCESS) {
    cout << "pixbufToSurface: cairo_image_surface_create_for_data(" << width << ", " << height
         << "): " << cairo_status_to_string(status) << endl;
    cairo_surface_destroy(surface);
    free(block);
    return nullptr;
  }
  for (int y = 0; y < height; ++y) {
    // Source rows may be padded, so they are stepped by rowStride: five RGB pixels fill 15 bytes,
    // but the next row may start at 16.
    const uint8_t* from = pixels + (size_t)y * rowStride;
    uint8_t* to = block + (size_t)y * width * 4;
    if (channels == 3)
      rgbToCairoRow(from, to, width);
    else
      rgbaToCairoRow(from, to, width);
  }
  // The pixels were written directly into memory, so cairo has to be told before it uses the
  // surface.
  cairo_surface_mark_dirty(surface);
  return surface;
}

// ---- SvgImage ----------------------------------------------------------------------------------
// The reading and drawing of SVG lie in the two sides of svg_image_winelib.cpp (librsvg) and
// svg_image_mingw.cpp (the Windows program, which has no SVG reader).

SvgImage::SvgImage(const string& path) : handle(nullptr) {
  string contents, error;
  if (readWholeFile(path, contents, error))
    load(contents.data(), contents.length(), path);
  else
    cout << "rsvg_handle_new_from_file: " << path << ": " << error << endl;
}

SvgImage::SvgImage(const void* data, uint32_t length, const string& name) : handle(nullptr) { load(data, length, name); }

// ---- loading -----------------------------------------------------------------------------------

IImage* loadImageFromMemory(const void* data, uint32_t length, const string& name) {
  PixbufImage* raster = new PixbufImage(data, length);
  Size s = raster->getSize();
  if (s.width != 0 || s.height != 0) return raster;
  delete raster;
  return new SvgImage(data, length, name);
}

IImage* loadImage(const string& path) {
  string contents, error;
  if (!readWholeFile(path, contents, error)) {
    cout << "rsvg_handle_new_from_file: " << path << ": " << error << endl;
    // A file that cannot be read still gives an object, one that measures 0 x 0, so callers need
    // no null check.
    return new SvgImage();
  }
  return loadImageFromMemory(contents.data(), contents.length(), path);
}

// ---- CachedImage -------------------------------------------------------------------------------

CachedImage::CachedImage(const string& path) : fileName(path), picture(loadImage(path)) {}

CachedImage::CachedImage(const string& name, IImage* p) : fileName(name), picture(p) {}

vector<Size> CachedImage::renderedSizes() const {
  vector<Size> sizes;
  for (auto& e : rendered) sizes.push_back(e.key);
  return sizes;
}

void CachedImage::draw(cairo_t* cr, const Rect& r) {
  if (r.width() < 1 || r.height() < 1 || !picture) return;
  cairo_save(cr);
  cairo_translate(cr, r.left, r.top);
  Size requested = r.size();
  // Documents bypass the cache: the picture draws itself into them, which keeps SVG as vectors and
  // rasters at full resolution.
  if (isVectorTarget(cr)) {
    picture->draw(cr, requested);
    cairo_restore(cr);
    return;
  }
  Size render = requested;
  Size natural = picture->getSize();
  // Both sides must be smaller. A 100 x 50 picture in a 400 x 100 rectangle is scaled by 4 and 2
  // and cached as 100 x 50, so all such enlargements share one entry. In a 400 x 50 rectangle the
  // heights are equal, so it is rendered and cached at 400 x 50.
  if (picture->isRaster() && natural.width > 0 && natural.height > 0 && natural.width < requested.width &&
      natural.height < requested.height) {
    // A small picture is enlarged by cairo at paint time, not rasterised larger.
    cairo_scale(cr, (double)requested.width / natural.width, (double)requested.height / natural.height);
    render = natural;
  }
  auto it = rendered.find(render);
  if (it == rendered.end()) {
    // The largest size goes first (the last in height-then-width order).
    if (rendered.size() >= MAX_RENDERINGS) rendered.erase(rendered.last());
    Ptr<ISurface> image(newImageSurface(picture, render));
    // Only this second surface is cached; the first is released at the end of the block.
    Ptr<ISurface> copy(newWin32Surface(image));
    it = rendered.insert(render, copy).first;
  }
  // Without a surface nothing is painted, but the entry stays, so that size is not rendered again
  // while it is cached.
  if (cairo_surface_t* s = it->value->getSurface()) {
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
  }
  cairo_restore(cr);
}

// ---- ImageCache --------------------------------------------------------------------------------

CachedImage* ImageCache::get(const string& path) {
  auto it = entries.find(path);
  if (it != entries.end()) return it->value;
  CachedImage* image = new CachedImage(path);
  entries.insert(path, Ptr<CachedImage>(image));
  return image;
}
