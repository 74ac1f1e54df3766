/*
 * Fetches a picture file through the file operator and paints it, or a status text, inside a
 * sunken frame. setFile() resets the state and starts a read, whose callback onFetched() turns the
 * local path into a picture and repaints. The fields file, pendingRead and picture together form
 * the state, from which paint() and getStatusText() derive what to show.
 */
#include "client/widgets/image_preview.h"
#include "base/member_listener.h"
#include "base/ostream.h"
#include "client/draw/image.h"
#include "client/session/file_operator.h"
#include "gui/core/layout_calc.h"
#include "gui/dc.h"
#include "model/types/file.h"
#include <cairo.h>

ImagePreview::ImagePreview(IBase* parent, FileOperator* fileOperator) : files(fileOperator) {
  window = createCanvasWindow(parent, this, 0x50000000, 0, false, true);
  if (window)
    windowSubscription = subscribe(window->getDestroyEvent(), makeMemberListener(this, &ImagePreview::onWindowDestroyed));
}

ImagePreview::~ImagePreview() {}

// The read's callback holds a plain this pointer and no reference, so the handle must not outlast
// the window.
void ImagePreview::onWindowDestroyed(IEvent*) { pendingRead = nullptr; }

void ImagePreview::setFile(File* f) {
  file = f;
  picture = nullptr;
  naturalSize = Size();
  pendingRead = nullptr;
  if (file && files) {
    // A complete copy is answered at once, with no handle; an unknown file gets neither.
    pendingRead = files->read((uint32_t)file->id, [this](const string& path) { onFetched(path); });
  }
  if (window) window->invalidate(true);
}

void ImagePreview::onFetched(const string& path) {
  pendingRead = nullptr;
  if (!path.empty()) {
    picture = new CachedImage(path);
    naturalSize = picture->getSize();
    // An image without a positive size cannot be placed; dropping it makes the status text "No
    // preview".
    if (naturalSize.width <= 0 || naturalSize.height <= 0) picture = nullptr;
  }
  if (window) window->invalidate(true);
}

string ImagePreview::getStatusText() {
  if (picture) return string();
  // An id of 0xFFFFFFFF counts as no file, and this test comes before the one for a pending read.
  if (!file || (uint32_t)file->id == 0xFFFFFFFFu) return "No image selected";
  if (pendingRead) return "Loading...";
  return "No preview";
}

Rect ImagePreview::placePicture(Size natural, const Rect& inner) {
  int32_t W = inner.width(), H = inner.height();
  int32_t w = natural.width, h = natural.height;
  // The smaller of the two ratios is used for both sides, which keeps the proportions. For 400 x
  // 300 in a 200 x 200 inner area at (1, 1), the scale is 0.5 and the result 200 x 150 at (1, 26);
  // a 100 x 50 picture keeps its size and goes to (51, 76).
  if ((W < w || H < h) && w > 0 && h > 0) {
    double scale = 1;
    if (W < w) scale = (double)W / w;
    if (H < h && (double)H / h < scale) scale = (double)H / h;
    w = (int32_t)(natural.width * scale);
    h = (int32_t)(natural.height * scale);
  }
  int32_t left = inner.left + (W - w) / 2, top = inner.top + (H - h) / 2;
  return Rect(left, top, left + w, top + h);
}

Size ImagePreview::getPreferredSize(int32_t width, int32_t) {
  const int32_t side = 202;
  return Size(isRealBound(width) && width > side ? width : side, side);
}

bool ImagePreview::onMessage(uint32_t message, WPARAM, LPARAM, LRESULT* result) {
  if (message != WM_PAINT) return false;
  paint();
  *result = 0;
  return true;
}

namespace {

// The picture painted over the background colour into the DC at r: cairo draws into an
// image surface, whose rows go to the DC as a top-down 32-bit DIB.
void drawPicture(DC* dc, CachedImage* picture, const Rect& r, COLORREF background) {
  // Scaling truncates, so a very thin picture can end up with a side of 0: 1000 x 1 in a width of
  // 200 gives height 0.
  if (r.isEmpty()) return;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, r.width(), r.height());
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cout << "ImagePreview: cairo_image_surface_create: " << cairo_status_to_string(cairo_surface_status(surface)) << endl;
    cairo_surface_destroy(surface);
    return;
  }
  cairo_t* cr = createCairoContext(surface);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cout << "ImagePreview: cairo_create: " << cairo_status_to_string(cairo_status(cr)) << endl;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return;
  }
  // The surface has no alpha channel, so transparent parts of the picture need the control's
  // colour beneath them.
  cairo_set_source_rgb(cr, GetRValue(background) / 255.0, GetGValue(background) / 255.0, GetBValue(background) / 255.0);
  cairo_paint(cr);
  // Drawn from the surface's own corner; r places the rows in the DC only when they are copied.
  picture->draw(cr, Rect(0, 0, r.width(), r.height()));
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  copyImageSurface(dc, surface, r);
  cairo_surface_destroy(surface);
}

}  // namespace

void ImagePreview::paint() {
  Ptr<DC> paintDC(newPaintDC(window));
  if (!paintDC) return;
  Rect r = window->getClientRect();
  Ptr<DC> dc(newBufferDC(paintDC, r));
  if (!dc) dc = paintDC;
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  dc->fillRect(r, createSolidBrush(face));
  dc->selectPen(createPen(GetSysColor(COLOR_BTNSHADOW)));
  dc->drawTopLeftEdge(r);
  dc->selectPen(createPen(GetSysColor(COLOR_BTNHIGHLIGHT)));
  dc->drawBottomRightEdge(r);
  // Leaves out the one-pixel frame, so neither picture nor text is centred over it.
  Rect inner(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
  if (picture) {
    drawPicture(dc, picture, placePicture(naturalSize, inner), face);
    return;
  }
  string text = getStatusText();
  dc->selectFont(getDefaultGuiFont());
  dc->setBkMode(TRANSPARENT);
  dc->setTextColor(GetSysColor(COLOR_BTNTEXT));
  Size extent = dc->getTextExtent(text);
  dc->textOut(inner.left + (inner.width() - extent.width) / 2, inner.top + (inner.height() - extent.height) / 2, text);
}
