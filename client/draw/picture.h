// Pictures drawn with cairo at any size: raster pictures read through gdk-pixbuf and SVG
// drawings read through librsvg, a picture file with its renderings cached per size, and
// the session's cache of pictures by file name.
//
//   Ptr<ImageCache> pictures = new ImageCache;
//   CachedImage* background = pictures->get("C:\\users\\me\\Temp\\zelk1.fileop\\map.png");
//   background->draw(cr, Rect(0, 0, 640, 480));    // rasterised once per size
//
//   Ptr<IImage> icon(loadImageFromMemory(bytes, length));   // raster or SVG by content
//   icon->draw(cr, Size(32, 32));
//
// Files are read by the program (CreateFileW) and handed to the libraries from memory. A
// file that is neither kind of picture gives an SvgImage without drawing that logs
// librsvg's error once, measures 0 x 0 and draws nothing. The Windows program reads no SVG
// (it has no librsvg): there every SVG drawing is such a picture, and its line names the file
// (client/draw/svg_image_mingw.cpp). GUI thread only.
#pragma once
#include "base/geometry.h"
#include "base/ibase.h"
#include "base/map.h"
#include "base/string.h"
#include "client/draw/image.h"
#include <cstdint>

typedef struct _RsvgHandle RsvgHandle;

// A raster picture (PNG, JPEG, BMP, GIF, ICO... whatever gdk-pixbuf reads, SVG excepted).
class PixbufImage : public IImage {
public:
  // Reads the file; a failure leaves no pixbuf, silently.
  explicit PixbufImage(const string& path);
  PixbufImage(const void* data, uint32_t length);
  ~PixbufImage() override;
  Size getSize() override;
  void draw(cairo_t* cr, const Size& size) override;
  bool isRaster() override { return true; }
  GdkPixbuf* getPixbuf() { return pixbuf; }

private:
  void load(const void* data, uint32_t length);
  GdkPixbuf* pixbuf;
};

// An SVG drawing, rendered by librsvg at any scale.
class SvgImage : public IImage {
public:
  // Reads the file; a failure logs "rsvg_handle_new_from_file: " and librsvg's message.
  explicit SvgImage(const string& path);
  // name: the file the bytes came from, for the log (may be empty).
  SvgImage(const void* data, uint32_t length, const string& name = string());
  // Without drawing (a file that could not be read).
  SvgImage() : handle(nullptr) {}
  ~SvgImage() override;
  Size getSize() override { return natural; }
  void draw(cairo_t* cr, const Size& size) override;
  bool isRaster() override { return false; }
  bool isLoaded() const { return handle != nullptr; }

private:
  void load(const void* data, uint32_t length, const string& name);
  RsvgHandle* handle;
  Size natural;
};

// A PixbufImage of the file, or when that reads nothing an SvgImage (count 0).
IImage* loadImage(const string& path);
IImage* loadImageFromMemory(const void* data, uint32_t length, const string& name = string());

// A cairo image surface holding a copy of the pixbuf's pixels (RGB24 for 3 channels, else
// premultiplied ARGB32); null after "pixbufToSurface: too big " or "pixbufToSurface: OOM".
// The surface owns its pixel block.
cairo_surface_t* pixbufToSurface(GdkPixbuf* pixbuf);

// Whether the context draws into a document (PDF, PostScript or SVG surface).
bool isVectorTarget(cairo_t* cr);

// Order of the rendered sizes: by height, then by width.
struct SizeLess {
  bool operator()(const Size& a, const Size& b) const {
    return a.height != b.height ? a.height < b.height : a.width < b.width;
  }
};

// One picture file drawn at many sizes; the rasterised result is kept per size (at most 10).
class CachedImage : public IBase {
public:
  static const uint32_t MAX_RENDERINGS = 10;

  // Loads the file once (loadImage).
  explicit CachedImage(const string& path);
  // The same over a picture loaded elsewhere (previews, tests).
  CachedImage(const string& name, IImage* picture);
  // Paints the picture scaled into the rectangle.
  void draw(cairo_t* cr, const Rect& r);

  const string& getFileName() const { return fileName; }
  IImage* getImage() { return picture; }
  Size getSize() { return picture ? picture->getSize() : Size(); }
  // The sizes rendered so far, smallest first.
  vector<Size> renderedSizes() const;

private:
  string fileName;
  Ptr<IImage> picture;
  map<Size, Ptr<ISurface>, SizeLess> rendered;
};

// The pictures of one session by file name; never evicts.
class ImageCache : public IBase {
public:
  // The entry of the path, made (and loaded) on first use.
  CachedImage* get(const string& path);
  uint32_t size() const { return entries.size(); }

private:
  map<string, Ptr<CachedImage>> entries;
};
