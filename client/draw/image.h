// Drawing with cairo: the base of every cairo drawing (CairoDrawer), the surfaces the
// toolkit makes (ISurface: image surfaces in memory, PDF, PostScript and SVG documents,
// 32-bit DIB sections) and the picture interface (IImage, implemented in client/draw/picture.h).
//
// A drawing supplies one operation that paints its whole content at a given size:
//
//   class Gauge : public CairoDrawer {
//     void draw(cairo_t* cr, const Size& size) override {
//       cairo_set_source_rgb(cr, 1, 1, 1);
//       cairo_paint(cr);
//       ...
//     }
//   };
//   // in the window's WM_PAINT:
//   Ptr<DC> dc(newPaintDC(window));
//   gauge->paintTo(dc, window->getClientRect().size());   // through the back buffer
//   // the "Save as" command: a Save dialog, then the export
//   gauge->saveAs(EXPORT_PNG, "gauge", Size(0, 0));
//   // or straight to a file:
//   gauge->exportToFile("Z:\\tmp\\gauge.pdf", EXPORT_PDF, Size(400, 300));
//
// Debian's cairo has no Win32 surface: the back buffer and the DIB-section surfaces are
// cairo image surfaces over the pixels of a top-down 32-bit DIB section, composited onto
// the window's DC with AlphaBlend (premultiplied alpha, as cairo's OVER operator would).
// Files are written by the program itself (CreateFileW) through cairo's and gdk-pixbuf's
// stream interfaces, so no Windows path reaches a native library. GUI thread only.
#pragma once
#include "base/event.h"
#include "base/geometry.h"
#include "base/ibase.h"
#include "base/string.h"
#include <cairo.h>
#include <cstdint>
#include <vector>

class DC;
class FileDialogResult;
typedef struct _GdkPixbuf GdkPixbuf;

// A loaded picture (client/draw/picture.h has the implementations).
class IImage : public IBase {
public:
  // The natural size; 0 x 0 when nothing was loaded.
  virtual Size getSize() = 0;
  // Paints the whole picture scaled to the size, its top-left at the context's origin.
  virtual void draw(cairo_t* cr, const Size& size) = 0;
  virtual bool isRaster() = 0;
};

// gdk-pixbuf's picture types of saveToFile and saveToBuffer.
enum PixbufType : uint32_t {
  PIXBUF_BMP = 1,
  PIXBUF_GIF = 2,
  PIXBUF_ICO = 3,
  PIXBUF_JPEG = 4,
  PIXBUF_PNG = 5,
  PIXBUF_SVG = 6,
  PIXBUF_SVGZ = 7,
};
// "bmp", "gif", "ico", "jpeg", "png", "svg", "svgz"; "" for 0 and anything unknown.
const char* pixbufTypeName(uint32_t type);

// The export formats of a drawing.
enum ExportFormat : uint32_t {
  EXPORT_BMP = 1,
  EXPORT_JPEG = 2,
  EXPORT_PNG = 3,
  EXPORT_PDF = 4,
  EXPORT_PS = 5,
  EXPORT_SVG = 6,
};
// "Bitmap", "JPEG", "Portable Network Graphics", "Portable Document Format", "Postscript",
// "Scalable Vector Graphics"; and "bmp", "jpeg", "png", "pdf", "ps", "svg". "" outside 1..6.
const char* exportDescription(uint32_t format);
const char* exportExtension(uint32_t format);

// A cairo surface of the toolkit.
class ISurface : public IBase {
public:
  // Null after a failed construction.
  virtual cairo_surface_t* getSurface() = 0;
  virtual Size getSize() = 0;
  // Paints the surface scaled into (left, top, right, bottom), where right and bottom act
  // as the target width and height.
  virtual void drawInto(cairo_t* cr, const Rect& r) = 0;
  // The picture in a gdk-pixbuf type (PixbufType) in memory: *buffer is freed with
  // freeImageBuffer; the length is stored either way.
  virtual bool saveToBuffer(char** buffer, int32_t* length, uint32_t type) = 0;
  virtual bool saveToFile(const string& path, uint32_t type) = 0;
};

// GLib's type system, initialised on the first call (gdk-pixbuf and librsvg need it).
void initTypeSystemOnce();

// Frees what saveToBuffer and CairoDrawer::renderToBuffer answered.
void freeImageBuffer(void* buffer);

// An ARGB32 image surface; the common body of every surface kind.
class ImageSurface : public ISurface {
public:
  // Empty: no cairo surface, 0 x 0.
  ImageSurface();
  ~ImageSurface() override;
  cairo_surface_t* getSurface() override { return surface; }
  Size getSize() override { return size; }
  void drawInto(cairo_t* cr, const Rect& r) override;
  bool saveToBuffer(char** buffer, int32_t* length, uint32_t type) override;
  bool saveToFile(const string& path, uint32_t type) override;

  // An RGB pixbuf (8 bits, no alpha) of the surface's pixels; null (logged) on failure.
  // The caller unrefs it.
  GdkPixbuf* toPixbuf();
  // Makes a cleared ARGB32 surface of the size (logged on failure: no surface).
  bool createImage(Size s);
  // Takes over a cairo surface made elsewhere.
  void adopt(cairo_surface_t* s, Size sz) {
    surface = s;
    size = sz;
  }

protected:
  cairo_surface_t* surface;
  Size size;
};

// Factories; each answers a new surface with count 0 (its getSurface is null when cairo
// failed, after a log line).
ISurface* newBlankSurface(Size size);
// The picture painted at the size, or at its natural size for 0 x 0.
ISurface* newImageSurface(IImage* image, Size size);
ISurface* newSurfaceCopy(ISurface* source, Size size);
// Owns and destroys the cairo surface.
ISurface* wrapCairoSurface(cairo_surface_t* surface, Size size);
// A copy of the source in a 32-bit DIB section selected into a memory DC.
ISurface* newWin32Surface(ISurface* source);
// Documents of the size in points, written to a temporary file and moved to the target
// path when the surface is released.
ISurface* newPdfSurface(const string& path, Size size);
ISurface* newSvgSurface(const string& path, Size size);
ISurface* newPsSurface(const string& path, Size size);

// cairo_create with round joins and caps: every context of the toolkit is made with it.
cairo_t* createCairoContext(cairo_surface_t* surface);
// Copies the pixels of an ARGB32 image surface of the area's size (flushed by the caller)
// to the DC at the area.
void copyImageSurface(DC* dc, cairo_surface_t* surface, const Rect& area);

// ARGB32 pixels, every one opaque white at first, that a cairo image surface can draw into
// (the waterfall chart scrolls them).
class PixelBuffer : public IBase {
public:
  PixelBuffer(int32_t width, int32_t height);
  ~PixelBuffer() override;
  // A cairo surface over the pixels; it does not own them.
  cairo_surface_t* createSurface();
  // Moves the rows by n (see scrollRows in client/draw/core/pixels.h).
  void scroll(int32_t n);
  Size getSize() const { return Size(width, height); }
  int32_t getStride() const { return stride; }
  uint8_t* getPixels() { return pixels; }

private:
  int32_t width, height, stride;
  uint8_t* pixels;
};

// The base of everything drawn with cairo.
class CairoDrawer : public IBase {
public:
  CairoDrawer();
  ~CairoDrawer() override;

  // Paints the whole content at the size.
  virtual void draw(cairo_t* cr, const Size& size) = 0;

  // Redraws into the back buffer (made anew when the size changed) and composites it onto
  // the DC at (0, 0).
  void paintTo(DC* dc, Size size);
  // Redraws only the rectangles (the window's update region, DC pixels) into the back
  // buffer, clipped to them, and composites them onto the DC. The rest of the window keeps
  // what it shows, so the screen matches a whole repaint as long as everything that changed
  // was invalidated. A whole redraw (paintTo) runs instead when there are no rectangles or
  // the back buffer is not of the size yet.
  void paintRectsTo(DC* dc, Size size, const std::vector<Rect>& rects);
  // Whether paintRectsTo at the size would redraw only its rectangles.
  bool canPaintRects(Size size) const;
  // Identity matrix, no clip, draw; cairo errors are logged; the size becomes the last size.
  void redraw(cairo_t* cr, Size size);
  // A Save dialog for the format (1..6); the export follows when it is answered. While one
  // is pending, only brings it to the front.
  void saveAs(uint32_t format, const string& initialPath, Size size);
  // Draws into a new surface of the format at the size and writes it to the path.
  bool exportToFile(const string& path, uint32_t format, Size size);
  // The drawing in a gdk-pixbuf type in memory (width rounded up to a multiple of 4); null
  // on failure, else freed with freeImageBuffer.
  char* renderToBuffer(int32_t* length, uint32_t type, Size size);

  // The context on the back buffer, also for measuring before the first paint.
  cairo_t* getContext() { return backContext; }
  cairo_surface_t* getBackBuffer() { return backBuffer; }
  // Fired by subclasses to ask the windows that show them to repaint.
  Dependee* getChangeSource() { return changed; }
  Size getLastSize() const { return lastSize; }
  // The pending Save dialog's request id, -1 when none.
  int32_t getDialogRequest() const { return dialogRequest; }

  // The Save dialog's answer.
  void onSaveDone(FileDialogResult* result);

private:
  // A back buffer of the size over a DIB section, with its context.
  void makeBackBuffer(Size size);
  void dropBackBuffer();

  // Composites the rectangle of the back buffer onto the DC (copies it where all of it is
  // opaque).
  void blitBack(DC* dc, const Rect& r);

  cairo_surface_t* backBuffer;
  cairo_t* backContext;
  Ptr<ISurface> backPixels;
  Size lastSize;
  uint32_t exportFormat;
  int32_t dialogRequest;
  Ptr<Dependee> changed;
};
