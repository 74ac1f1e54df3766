// The Windows program's side of SvgImage (client/draw/picture.h): it has no SVG reader
// (librsvg is not among its libraries), so a picture that no raster reader takes stays
// unread: it measures 0 x 0 and draws nothing, and whatever shows it falls back to what it
// shows for a picture that cannot be read (a map element its shape). One line names the file.
#include "client/draw/picture.h"
#include "base/ostream.h"

void SvgImage::load(const void* data, uint32_t length, const string& name) {
  cout << "SvgImage: " << (name.empty() ? string("a picture in memory") : name)
       << ": not read (this program reads no SVG pictures)" << endl;
}

SvgImage::~SvgImage() {}

void SvgImage::draw(cairo_t* cr, const Size& size) {}
