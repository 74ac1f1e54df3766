// Cairo surfaces, the drawer base and its exports.
#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include "client/draw/image.h"
#include "base/diag.h"
#include "base/fileio.h"
#include "base/files.h"
#include "base/member_listener.h"
#include "base/ostream.h"
#include "client/draw/core/pixels.h"
#include "gui/dc.h"
#include "gui/dib_section.h"
#include "gui/file_dialogs.h"
#include "gui/gdi.h"
#include <windows.h>

// ---- names -------------------------------------------------------------------------------------

const char* pixbufTypeName(uint32_t type) {
  // The index is the PixbufType value, so the order must follow that enum: 4 gives "jpeg". Slot 0
  // holds an empty name, which makes 0 and out-of-range values such as 8 answer alike.
  static const char* const names[] = {"", "bmp", "gif", "ico", "jpeg", "png", "svg", "svgz"};
  return type < sizeof names / sizeof names[0] ? names[type] : "";
}

namespace {

// A pixbufType of 0 marks a row that gdk-pixbuf does not write. exportToFile completes PDF, PS and
// SVG before it looks at this field, so there 0 means an unknown format.
struct ExportEntry {
  const char* description;
  const char* extension;
  uint32_t pixbufType;
};
const ExportEntry EXPORTS[] = {
    {"", "", 0},
    {"Bitmap", "bmp", PIXBUF_BMP},
    {"JPEG", "jpeg", PIXBUF_JPEG},
    {"Portable Network Graphics", "png", PIXBUF_PNG},
    {"Portable Document Format", "pdf", 0},
    {"Postscript", "ps", 0},
    {"Scalable Vector Graphics", "svg", 0},
};
// The format is unsigned, so one upper bound is enough: 7 falls back to row 0, whose strings are
// empty. A format added to the enum needs its row at the same index and this bound moved.
const ExportEntry& exportEntry(uint32_t format) { return EXPORTS[format <= EXPORT_SVG ? format : 0]; }

}  // namespace

const char* exportDescription(uint32_t format) { return exportEntry(format).description; }
const char* exportExtension(uint32_t format) { return exportEntry(format).extension; }

// gdk_pixbuf_save_to_buffer allocates with GLib, so the block must go back through g_free and not
// free or delete. Null is accepted.
void freeImageBuffer(void* buffer) { g_free(buffer); }

void initTypeSystemOnce() {
  // A plain flag without a lock is enough because all of this runs on the GUI thread.
  static bool done = false;
  if (done) return;
  done = true;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  g_type_init();
  G_GNUC_END_IGNORE_DEPRECATIONS
}

// cairo_create does not answer null on failure but a context in an error state, on which the two
// setters do nothing. Callers that care ask cairo_status. The context holds its own reference to
// the surface until cairo_destroy.
cairo_t* createCairoContext(cairo_surface_t* surface) {
  cairo_t* cr = cairo_create(surface);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  return cr;
}

void copyImageSurface(DC* dc, cairo_surface_t* surface, const Rect& area) {
  // The DIB width comes from the stride, 4 bytes a pixel, so that GDI steps through the rows as
  // cairo laid them out: a stride of 1600 describes 400 pixels. How many columns are copied is
  // still decided by the area's width.
  BITMAPINFO info = topDownDibInfo(cairo_image_surface_get_stride(surface) / 4, area.height());
  SetDIBitsToDevice(dc->getHandle(), area.left, area.top, area.width(), area.height(), 0, 0, 0, area.height(),
                    cairo_image_surface_get_data(surface), &info, DIB_RGB_COLORS);
}

// ---- ImageSurface ------------------------------------------------------------------------------

ImageSurface::ImageSurface() : surface(nullptr) {}

ImageSurface::~ImageSurface() {
  // Drops one reference only; the pixels live on while a context or another holder has its own.
  // Subclasses that release the surface earlier set the pointer to null so that this does not run
  // twice.
  if (surface) cairo_surface_destroy(surface);
}

bool ImageSurface::createImage(Size s) {
  cairo_surface_t* made = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s.width, s.height);
  // cairo answers an error surface instead of null, for instance for a negative size, so only the
  // status tells whether it worked.
  cairo_status_t status = cairo_surface_status(made);
  if (status != CAIRO_STATUS_SUCCESS) {
    cout << "cairo_image_surface_create(" << s.width << ", " << s.height << "): " << (int32_t)status << endl;
    cairo_surface_destroy(made);
    return false;
  }
  // adopt overwrites the pointer without releasing what was there, so createImage belongs on an
  // object that is still empty.
  adopt(made, s);
  return true;
}

void ImageSurface::drawInto(cairo_t* cr, const Rect& r) {
  // The size is the divisor of the scale below, so an empty surface paints nothing.
  if (!surface || size.width <= 0 || size.height <= 0) return;
  cairo_save(cr);
  // Translating before scaling keeps the offset in the caller's units. A 200 x 100 surface drawn
  // with Rect(10, 20, 100, 50) starts at (10, 20) and is scaled by 0.5 both ways. The cast to
  // double matters: 100 / 200 in integers would be 0.
  cairo_translate(cr, r.left, r.top);
  cairo_scale(cr, (double)r.right / size.width, (double)r.bottom / size.height);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

GdkPixbuf* ImageSurface::toPixbuf() {
  initTypeSystemOnce();
  if (!surface) {
    cout << "ImageSurface gdk_pixbuf_new failed" << endl;
    return nullptr;
  }
  Ptr<ISurface> copy;
  cairo_surface_t* source = surface;
  cairo_format_t format = cairo_image_surface_get_format(surface);
  // The row loop below reads raw pixels of 4 bytes, which only an image surface in one of these
  // two formats offers. Anything else is first painted into a fresh ARGB32 surface through
  // drawInto.
  if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)) {
    copy = newSurfaceCopy(this, size);
    // Borrowed from the copy, which the Ptr keeps alive until the function returns.
    source = copy->getSurface();
    if (!source) return nullptr;
  }
  // Without alpha a pixel takes 3 bytes here against cairo's 4, so the rows have to be converted
  // and cannot be copied as a block.
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, size.width, size.height);
  if (!pixbuf) {
    cout << "ImageSurface gdk_pixbuf_new failed" << endl;
    return nullptr;
  }
  // cairo may still hold pending drawing; its pixels may be read directly only after a flush.
  cairo_surface_flush(source);
  const uint8_t* from = cairo_image_surface_get_data(source);
  int fromStride = cairo_image_surface_get_stride(source);
  uint8_t* to = gdk_pixbuf_get_pixels(pixbuf);
  int toStride = gdk_pixbuf_get_rowstride(pixbuf);
  // Each side advances by its own stride: 5 pixels take 20 bytes in cairo and 15 bytes plus
  // padding in the pixbuf. The size_t cast keeps the offset of a large picture from overflowing
  // int.
  for (int32_t y = 0; y < size.height; ++y)
    cairoToRgbRow(from + (size_t)y * fromStride, to + (size_t)y * toStride, size.width);
  return pixbuf;
}

namespace {

// gdk-pixbuf's save callback: writes to the file the program opened.
struct FileSink {
  // Opened and closed by saveToFile; the callback only writes to it.
  SysHandle file;
};
// gdk-pixbuf calls this for each piece of the encoded picture. Answering FALSE stops the save, and
// the error set here is what saveToFile logs.
gboolean writeToFile(const gchar* data, gsize count, GError** error, gpointer closure) {
  FileSink* sink = static_cast<FileSink*>(closure);
  while (count > 0) {
    // The write call takes a 32-bit count while gsize may be wider, so a piece is cut to at most 1
    // GiB: 3 GiB needs at least three rounds.
    uint32_t chunk = count > 0x40000000u ? 0x40000000u : (uint32_t)count;
    int64_t n = sysWrite(sink->file, data, chunk);
    // A short write is normal, and the loop goes on with the rest. Zero bytes counts as failure,
    // since the loop would otherwise never end.
    if (n <= 0) {
      string e;
      g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_IO, "WriteFile: %s", lastErrorText(e, 0).c_str());
      return FALSE;
    }
    data += n;
    count -= (gsize)n;
  }
  return TRUE;
}

}  // namespace

bool ImageSurface::saveToFile(const string& path, uint32_t type) {
  // The conversion comes before the target is opened, so a surface that cannot be converted leaves
  // an existing file untouched.
  GdkPixbuf* pixbuf = toPixbuf();
  if (!pixbuf) return false;
  FileSink sink{sysOpenFile(path.c_str(), SYS_OPEN_TRUNCATE)};
  if (sink.file == SYS_NO_HANDLE) {
    string e;
    cout << "ImageSurface gdk_pixbuf_save " << path << ": " << lastErrorText(e, 0) << endl;
    g_object_unref(pixbuf);
    return false;
  }
  GError* error = nullptr;
  bool ok = gdk_pixbuf_save_to_callback(pixbuf, &writeToFile, &sink, pixbufTypeName(type), &error, nullptr);
  // Closed on success and failure alike, and before the deletion below, which an open handle could
  // block.
  sysCloseFile(sink.file);
  if (!ok) {
    cout << "ImageSurface gdk_pixbuf_save " << (error ? error->message : "") << endl;
    // No half-written picture stays behind under the target name.
    deleteFile(path);
  }
  // Freed only now because the log line above reads its message.
  if (error) g_error_free(error);
  g_object_unref(pixbuf);
  return ok;
}

bool ImageSurface::saveToBuffer(char** buffer, int32_t* length, uint32_t type) {
  *buffer = nullptr;
  *length = 0;
  GdkPixbuf* pixbuf = toPixbuf();
  if (!pixbuf) return false;
  GError* error = nullptr;
  gsize size = 0;
  // On success the buffer belongs to the caller.
  bool ok = gdk_pixbuf_save_to_buffer(pixbuf, buffer, &size, pixbufTypeName(type), &error, nullptr);
  if (!ok) cout << "ImageSurface gdk_pixbuf_save_to_buffer " << (error ? error->message : "") << endl;
  *length = (int32_t)size;
  if (error) g_error_free(error);
  g_object_unref(pixbuf);
  return ok;
}

// ---- factories of image surfaces ---------------------------------------------------------------

namespace {

// A new ARGB32 surface of the size with a context, painted by paint(context); the
// surface stays without cairo surface when either could not be made.
template <class Paint>
ISurface* paintedSurface(Size size, Paint paint) {
  // The answer is an object in every case, so callers test getSurface() and not the pointer.
  ImageSurface* s = new ImageSurface;
  if (!s->createImage(size)) return s;
  cairo_t* cr = createCairoContext(s->getSurface());
  cairo_status_t status = cairo_status(cr);
  if (status != CAIRO_STATUS_SUCCESS) {
    cout << "cairo_create: " << (int32_t)status << endl;
    cairo_destroy(cr);
    // adopt releases nothing by itself, so the surface is destroyed first and then replaced by
    // null and an empty size.
    cairo_surface_destroy(s->getSurface());
    s->adopt(nullptr, Size());
    return s;
  }
  // Runs before this function returns, which is why the callers' lambdas may capture their
  // arguments by reference.
  paint(cr);
  cairo_destroy(cr);
  return s;
}

}  // namespace

ISurface* newBlankSurface(Size size) {
  ImageSurface* s = new ImageSurface;
  // The result is not passed on: a failure shows as a null getSurface().
  s->createImage(size);
  return s;
}

ISurface* newImageSurface(IImage* image, Size size) {
  // Only 0 x 0 asks for the natural size; 0 x 50 is taken as given.
  if (size.width == 0 && size.height == 0) size = image->getSize();
  return paintedSurface(size, [&](cairo_t* cr) { image->draw(cr, size); });
}

ISurface* newSurfaceCopy(ISurface* source, Size size) {
  // The source is scaled to the new size, so a copy of another size is a resize.
  return paintedSurface(size, [&](cairo_t* cr) { source->drawInto(cr, Rect(0, 0, size.width, size.height)); });
}

ISurface* wrapCairoSurface(cairo_surface_t* surface, Size size) {
  ImageSurface* s = new ImageSurface;
  // The reference passes to the new object, so the caller must not destroy it. The size is not
  // checked against the surface, and drawInto derives its scale from it.
  s->adopt(surface, size);
  return s;
}

// ---- document surfaces -------------------------------------------------------------------------

namespace {

// A document written into a temporary file while it is drawn, moved to the target name
// when the surface goes.
class FileSurface : public ImageSurface {
public:
  FileSurface(const string& target, Size s) : tempName(makeTempFileName(string(), string())), targetName(target) {
    size = s;
    file = sysOpenFile(tempName.c_str(), SYS_OPEN_TRUNCATE);
    if (file == SYS_NO_HANDLE) {
      string e;
      cout << "ERROR: cannot create " << tempName << ": " << lastErrorText(e, 0) << endl;
    }
  }
  // finish has to run here and not in the base destructor: completing the document calls write,
  // which needs the file handle and this object intact. It leaves the surface null, so the base
  // has nothing to destroy.
  ~FileSurface() override { finish(); }
  // Completes the document into the temporary file and moves it to the target name;
  // false (logged) when cairo, the writing or the move failed. Only the first call works.
  bool finish() {
    // exportToFile calls finish for its result and the destructor calls it again; the second call
    // just repeats the first answer.
    if (finished) return succeeded;
    finished = true;
    cairo_status_t status = CAIRO_STATUS_SUCCESS;
    if (surface) {
      // Finishing writes the rest of the document.
      cairo_surface_finish(surface);
      // Asked after finishing, since the last writes can still fail, and before the reference is
      // given up.
      status = cairo_surface_status(surface);
      cairo_surface_destroy(surface);
      surface = nullptr;
    }
    if (file == SYS_NO_HANDLE) return false;
    // The handle goes before the move, as Windows can refuse to rename a file that is open.
    sysCloseFile(file);
    file = SYS_NO_HANDLE;
    if (status == CAIRO_STATUS_SUCCESS && !writeFailed) {
      succeeded = moveFile(tempName, targetName);
      if (!succeeded) cout << "ERROR: writing " << targetName << " failed: the document stays unsaved" << endl;
    } else {
      cout << "ERROR: writing " << targetName << " failed: "
           << (writeFailed ? "the temporary file could not be written" : cairo_status_to_string(status)) << endl;
    }
    // Whatever the move left behind.
    if (!succeeded && fileSize(tempName) >= 0) deleteFile(tempName);
    return succeeded;
  }
  // cairo's stream writer (a plain C function).
  static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
    // The closure is the object that open passed in, so it must stay at its address for as long as
    // cairo may write.
    FileSurface* self = static_cast<FileSurface*>(closure);
    while (length > 0) {
      int64_t n = sysWrite(self->file, data, length);
      if (n <= 0) {
        // Kept beside cairo's own status so that finish can name the temporary file as the cause.
        self->writeFailed = true;
        return CAIRO_STATUS_WRITE_ERROR;
      }
      data += n;
      length -= (unsigned int)n;
    }
    return CAIRO_STATUS_SUCCESS;
  }
  // Takes the document surface that create made over the stream.
  void open(const char* what, cairo_surface_t* (*create)(cairo_write_func_t, void*, double, double)) {
    // The surface stays null, which is how callers of the factories learn that the file could not
    // be created.
    if (file == SYS_NO_HANDLE) return;
    // The three stream constructors share one signature, so this function serves PDF, PS and SVG;
    // the name in "what" is only for the log.
    cairo_surface_t* made = create(&FileSurface::write, this, size.width, size.height);
    cairo_status_t status = cairo_surface_status(made);
    if (status != CAIRO_STATUS_SUCCESS) {
      cout << what << "(" << size.width << ", " << size.height << "): " << (int32_t)status << endl;
      cairo_surface_destroy(made);
      return;
    }
    surface = made;
  }

private:
  string tempName;
  string targetName;
  SysHandle file;
  bool writeFailed = false;
  bool finished = false;
  bool succeeded = false;
};

}  // namespace

ISurface* newPdfSurface(const string& path, Size size) {
  FileSurface* s = new FileSurface(path, size);
  s->open("cairo_pdf_surface_create", &cairo_pdf_surface_create_for_stream);
  return s;
}

ISurface* newSvgSurface(const string& path, Size size) {
  FileSurface* s = new FileSurface(path, size);
  s->open("cairo_svg_surface_create", &cairo_svg_surface_create_for_stream);
  return s;
}

ISurface* newPsSurface(const string& path, Size size) {
  FileSurface* s = new FileSurface(path, size);
  s->open("cairo_ps_surface_create", &cairo_ps_surface_create_for_stream);
  return s;
}

// ---- DIB-section surfaces ----------------------------------------------------------------------

namespace {

// A cairo image surface over the pixels of a top-down 32-bit DIB section that is selected
// into a memory DC, so that GDI can composite it (AlphaBlend) without a copy.
class Win32Surface : public ImageSurface {
public:
  // A cleared surface of the size; no cairo surface when the DC or the section failed.
  bool create(Size s) {
    // Every early return below leaves the cairo surface null, so getDC answers null as well and
    // blitBack paints nothing.
    Ptr<DC> screen(createScreenDC());
    if (!screen) return false;
    memoryDC = createCompatibleDC(screen);
    if (!memoryDC) return false;
    void* bits = nullptr;
    HBITMAP section = createTopDownDibSection(memoryDC->getHandle(), s.width, s.height, &bits);
    if (!section) return false;
    bitmap = newBitmap(section);
    memoryDC->selectBitmap(bitmap);
    // All bytes zero is fully transparent in premultiplied ARGB32.
    memset(bits, 0, (size_t)s.width * s.height * 4);
    // A 32-bit DIB row has no padding, so width times 4 is the exact stride: 20 bytes for 5
    // pixels. cairo only borrows the memory, and the section must outlive the surface.
    cairo_surface_t* made =
        cairo_image_surface_create_for_data((unsigned char*)bits, CAIRO_FORMAT_ARGB32, s.width, s.height, s.width * 4);
    cairo_status_t status = cairo_surface_status(made);
    if (status != CAIRO_STATUS_SUCCESS) {
      cout << "cairo_win32_surface_create_alpha: " << (int32_t)status << endl;
      cairo_surface_destroy(made);
      return false;
    }
    adopt(made, s);
    return true;
  }
  ~Win32Surface() override {
    // The cairo surface goes before the pixels it points into.
    if (surface) cairo_surface_destroy(surface);
    surface = nullptr;
    // The DC goes before the bitmap, because GDI does not delete a bitmap that is still selected
    // into a DC.
    memoryDC = nullptr;
    bitmap = nullptr;
  }
  // The memory DC holding the pixels; null when the surface could not be made.
  HDC getDC() { return surface && memoryDC ? memoryDC->getHandle() : nullptr; }

private:
  Ptr<Bitmap> bitmap;
  Ptr<DC> memoryDC;
};

}  // namespace

ISurface* newWin32Surface(ISurface* source) {
  Win32Surface* s = new Win32Surface;
  Size size = source->getSize();
  if (!s->create(size)) return s;
  cairo_t* cr = createCairoContext(s->getSurface());
  cairo_status_t status = cairo_status(cr);
  if (status != CAIRO_STATUS_SUCCESS) {
    // The surface is kept in this case: the caller gets a transparent picture of the right size
    // instead of a null surface.
    cout << "cairo_create: " << (int32_t)status << endl;
  } else {
    source->drawInto(cr, Rect(0, 0, size.width, size.height));
  }
  cairo_destroy(cr);
  // GDI reads the section's memory directly, so cairo's drawing has to be in it by then.
  cairo_surface_flush(s->getSurface());
  return s;
}

// ---- PixelBuffer -------------------------------------------------------------------------------

PixelBuffer::PixelBuffer(int32_t w, int32_t h)
    : width(w > 0 ? w : 0), height(h > 0 ? h : 0), stride(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width)) {
  // Members initialise in declaration order, so the stride is computed from the already clamped
  // width: a width of -3 gives 0 bytes. One byte is then requested, since malloc(0) may answer
  // null and trip the assertion.
  size_t bytes = (size_t)stride * height;
  pixels = (uint8_t*)malloc(bytes ? bytes : 1);
  ZELK_ASSERT(pixels);
  memset(pixels, 0xFF, bytes);
}

PixelBuffer::~PixelBuffer() { free(pixels); }

// Nothing ties the surface to this buffer, so the caller must destroy it before the buffer is
// released.
cairo_surface_t* PixelBuffer::createSurface() {
  return cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, stride);
}

void PixelBuffer::scroll(int32_t n) { scrollRows(pixels, (size_t)stride, height, n); }

// ---- CairoDrawer -------------------------------------------------------------------------------

CairoDrawer::CairoDrawer()
    : backBuffer(nullptr), backContext(nullptr), exportFormat(0), dialogRequest(-1), changed(new Dependee) {
  // From here on a buffer and a context exist, and paintTo reads the buffer's size without a null
  // test.
  makeBackBuffer(Size(1, 1));
}

CairoDrawer::~CairoDrawer() {
  // The dialog's listener is bound to this object, so a pending request is withdrawn before the
  // object goes.
  if (dialogRequest != -1) getFileDialogs()->cancel((uint32_t)dialogRequest);
  dropBackBuffer();
}

// Overwrites the buffer fields without releasing them, so dropBackBuffer must come first except in
// the constructor.
void CairoDrawer::makeBackBuffer(Size size) {
  Win32Surface* pixels = new Win32Surface;
  backPixels = pixels;
  if (pixels->create(size)) {
    // The extra reference makes backBuffer an owner of its own, and dropBackBuffer can destroy it
    // the same way whichever branch made it.
    backBuffer = cairo_surface_reference(pixels->getSurface());
  } else {
    // Without a DIB section the drawing still works in memory (and paints nothing).
    backBuffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
  }
  backContext = createCairoContext(backBuffer);
}

void CairoDrawer::dropBackBuffer() {
  // The order matters: the context and backBuffer hold references to a surface over the DIB
  // section's pixels, and releasing backPixels last keeps that memory valid until they are gone.
  if (backContext) cairo_destroy(backContext);
  if (backBuffer) cairo_surface_destroy(backBuffer);
  backContext = nullptr;
  backBuffer = nullptr;
  backPixels = nullptr;
}

// A failed drawing leaves its context or the back buffer in an error state: said in the log.
static void logDrawStatus(cairo_t* cr, cairo_surface_t* surface) {
  cairo_status_t contextStatus = cairo_status(cr);
  cairo_status_t surfaceStatus = cairo_surface_status(surface);
  if (contextStatus != CAIRO_STATUS_SUCCESS || surfaceStatus != CAIRO_STATUS_SUCCESS)
    cout << "draw context: " << (int32_t)contextStatus << ", surface: " << (int32_t)surfaceStatus << endl;
}

// Clears what the context may paint (all of it, or its clip), its state kept.
static void clearPaintable(cairo_t* cr) {
  cairo_save(cr);
  // CLEAR makes the pixels transparent; painting with the default OVER would leave the old content
  // below.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_restore(cr);
}

void CairoDrawer::redraw(cairo_t* cr, Size size) {
  // The back context lives across paints, so a transform or clip left by the last drawing would
  // otherwise shift or cut this one.
  cairo_identity_matrix(cr);
  cairo_reset_clip(cr);
  draw(cr, size);
  logDrawStatus(cr, backBuffer);
  lastSize = size;
}

void CairoDrawer::paintTo(DC* dc, Size size) {
  // An empty window area is skipped, and the last size stays available for saveAs.
  if (size.width <= 0 || size.height <= 0) return;
  if (cairo_image_surface_get_width(backBuffer) != size.width ||
      cairo_image_surface_get_height(backBuffer) != size.height) {
    dropBackBuffer();
    makeBackBuffer(size);
  }
  // Every paint redraws the whole content, over a cleared buffer.
  clearPaintable(backContext);
  redraw(backContext, size);
  // Both the opacity test and GDI in blitBack read the pixels directly.
  cairo_surface_flush(backBuffer);
  blitBack(dc, Rect(0, 0, size.width, size.height));
}

bool CairoDrawer::canPaintRects(Size size) const {
  // Any other size means a new, empty buffer, in which the parts outside the rectangles would be
  // missing.
  return backBuffer && cairo_image_surface_get_width(backBuffer) == size.width &&
         cairo_image_surface_get_height(backBuffer) == size.height;
}

void CairoDrawer::paintRectsTo(DC* dc, Size size, const std::vector<Rect>& rects) {
  if (size.width <= 0 || size.height <= 0) return;
  std::vector<Rect> inside;
  for (const Rect& r : rects) {
    // Clamped to the window: at 100 x 80, (-5, 10, 120, 20) becomes (0, 10, 100, 20), while (110,
    // 0, 130, 20) ends with left 110 beyond right 100 and is dropped by the test below.
    Rect c(r.left > 0 ? r.left : 0, r.top > 0 ? r.top : 0, r.right < size.width ? r.right : size.width,
           r.bottom < size.height ? r.bottom : size.height);
    if (c.left < c.right && c.top < c.bottom) inside.push_back(c);
  }
  if (inside.empty() || !canPaintRects(size)) {
    paintTo(dc, size);
    return;
  }
  // The rectangles are in device pixels, so the old transform and clip must be gone before they
  // are added to the path.
  cairo_identity_matrix(backContext);
  cairo_reset_clip(backContext);
  cairo_save(backContext);
  // cairo_save does not cover the path, so a leftover one would become part of the clip.
  cairo_new_path(backContext);
  // Grows to the union of the rectangles: (10, 10, 20, 20) and (50, 40, 60, 50) give (10, 10, 60,
  // 50).
  Rect bounds = inside[0];
  for (const Rect& r : inside) {
    cairo_rectangle(backContext, r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (r.left < bounds.left) bounds.left = r.left;
    if (r.top < bounds.top) bounds.top = r.top;
    if (r.right > bounds.right) bounds.right = r.right;
    if (r.bottom > bounds.bottom) bounds.bottom = r.bottom;
  }
  cairo_clip(backContext);
  clearPaintable(backContext);
  // Calls draw and not redraw, which would reset the clip just set. It passes the full size, so
  // the layout matches that of a whole repaint.
  draw(backContext, size);
  logDrawStatus(backContext, backBuffer);
  cairo_restore(backContext);
  cairo_reset_clip(backContext);
  lastSize = size;
  cairo_surface_flush(backBuffer);
  // The paint DC is clipped to the update region: one composite of the rectangles' bounds
  // changes no pixel outside them.
  blitBack(dc, bounds);
}

void CairoDrawer::blitBack(DC* dc, const Rect& r) {
  // The cast holds because makeBackBuffer stores nothing but a Win32Surface here. The DC is null
  // when its DIB section could not be made.
  HDC source = static_cast<Win32Surface*>(backPixels.get())->getDC();
  if (!source || !dc) return;
  // GDI may batch its calls; a DIB section's memory should be read directly only after the batch
  // is flushed.
  GdiFlush();
  int32_t w = r.right - r.left, h = r.bottom - r.top;
  // A drawing that covers the rectangle with opaque pixels (a chart's background, a map's)
  // is the same composited or copied: the copy costs a fraction of the blend of each pixel.
  const int32_t bufferWidth = cairo_image_surface_get_width(backBuffer);
  const int32_t bufferHeight = cairo_image_surface_get_height(backBuffer);
  // The bounds are tested first because opaqueRect reads raw memory and must stay inside the
  // buffer.
  if (r.left >= 0 && r.top >= 0 && r.right <= bufferWidth && r.bottom <= bufferHeight &&
      opaqueRect(cairo_image_surface_get_data(backBuffer), (size_t)cairo_image_surface_get_stride(backBuffer), r.left,
                 r.top, r.right, r.bottom)) {
    if (!BitBlt(dc->getHandle(), r.left, r.top, w, h, source, r.left, r.top, SRCCOPY)) {
      string e;
      cout << "BitBlt failed error=" << lastErrorText(e, 0) << endl;
    }
    return;
  }
  // The constant alpha of 255 leaves the blending to each pixel's own alpha, which AlphaBlend
  // expects premultiplied, as cairo stores it.
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  if (!AlphaBlend(dc->getHandle(), r.left, r.top, w, h, source, r.left, r.top, w, h, blend)) {
    string e;
    cout << "AlphaBlend failed error=" << lastErrorText(e, 0) << endl;
  }
}

bool CairoDrawer::exportToFile(const string& path, uint32_t format, Size size) {
  Ptr<ISurface> surface;
  if (format == EXPORT_PDF)
    surface = newPdfSurface(path, size);
  else if (format == EXPORT_PS)
    surface = newPsSurface(path, size);
  else if (format == EXPORT_SVG)
    surface = newSvgSurface(path, size);
  else
    surface = newBlankSurface(size);
  if (!surface->getSurface()) return false;
  cairo_t* cr = createCairoContext(surface->getSurface());
  draw(cr, size);
  // Emits the page in PDF and PostScript documents.
  cairo_show_page(cr);
  // Releases the context's reference before the document is finished or the pixels are saved.
  cairo_destroy(cr);
  // These three formats are the ones made as FileSurface above, so the cast holds. finish is
  // called here because the destructor could not report a failure.
  if (format == EXPORT_PDF || format == EXPORT_PS || format == EXPORT_SVG)
    return static_cast<FileSurface*>(surface.get())->finish();
  // An unknown format has also been drawn into a blank surface by now; row 0 turns it down here,
  // before a file is opened.
  uint32_t type = exportEntry(format).pixbufType;
  if (!type) {
    cout << "ERROR: export of " << path << ": unknown format " << format << endl;
    return false;
  }
  return surface->saveToFile(path, type);
}

char* CairoDrawer::renderToBuffer(int32_t* length, uint32_t type, Size size) {
  *length = 0;
  // Rounds up to a multiple of 4: 401 becomes 404 and 400 stays. The drawing gets the rounded size
  // too, so it lays itself out over the added columns.
  Size rounded((size.width + 3) & ~3, size.height);
  Ptr<ISurface> surface(newBlankSurface(rounded));
  if (!surface->getSurface()) return nullptr;
  cairo_t* cr = createCairoContext(surface->getSurface());
  draw(cr, rounded);
  cairo_destroy(cr);
  char* buffer = nullptr;
  if (!surface->saveToBuffer(&buffer, length, type)) return nullptr;
  return buffer;
}

void CairoDrawer::saveAs(uint32_t format, const string& initialPath, Size size) {
  if (dialogRequest != -1) {
    getFileDialogs()->bringToFront((uint32_t)dialogRequest);
    return;
  }
  if (format < EXPORT_BMP || format > EXPORT_SVG) return;
  // Remembered because the dialog's answer arrives later, in onSaveDone, without the format.
  exportFormat = format;
  // Without a size of its own the export takes the size last painted (the drawer's
  // shown size), which a repaint while the dialog is open updates.
  if (size.width > 0 && size.height > 0) lastSize = size;
  dialogRequest = (int32_t)getFileDialogs()->saveFile(exportDescription(format), exportExtension(format), initialPath,
                                                      makeMemberListener(this, &CairoDrawer::onSaveDone));
}

void CairoDrawer::onSaveDone(FileDialogResult* result) {
  // Cleared on cancel as well as on success, so the next saveAs opens a new dialog instead of
  // looking for this one.
  dialogRequest = -1;
  if (result->isOk()) exportToFile(result->getFile(), exportFormat, lastSize);
}
