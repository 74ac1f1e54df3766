/*
 * Turns bitmap resources into bitmaps and icons in the system's colours and keeps them by resource
 * id. Both loaders first check the resource and copy its header and colour table into a
 * BitmapResource, recolour that table, and only then make the GDI bitmap, so the pixel indices
 * stay as stored. Icons also get a one-bit mask built from those indices. The process-wide cache
 * has to be created before iconForKey or the object model's hook can give a picture; without it
 * they answer null. Raw data resources and the image tables of fixed choice lists are served here
 * too.
 */
#include "gui/resource.h"
#include "base/diag.h"
#include "base/ostream.h"
#include "gui/icon_blitter.h"
#include "gui/mark_drawing.h"
#include "model/collection.h"
#include <cstring>

namespace {

// The failed call's words and the text of the last error, on one line.
void logError(const char* what) {
  string text;
  // Fetched before anything is written, since output could change the thread's last error.
  lastErrorText(text);
  cout << what << text << endl;
}

const uint8_t PINK_R = 255, PINK_G = 192, PINK_B = 192;

// A bitmap resource checked and copied into a BITMAPINFO with a full colour table.
struct BitmapResource {
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
  uint32_t colourCount;
  // Points into the loaded resource, not at a copy, so it is valid only while the module stays
  // loaded.
  const uint8_t* pixels;
  uint32_t stride;  // bytes per pixel row of the resource
};

bool readBitmapResource(HINSTANCE module, uint32_t id, BitmapResource& out) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), (LPCWSTR)RT_BITMAP);
  if (!found) {
    string text;
    lastErrorText(text);
    cout << "ERROR: Bitmap not found id=" << id << ", error=" << text << endl;
    return false;
  }
  HGLOBAL loaded = LoadResource(module, found);
  if (!loaded) {
    logError("ERROR: LoadResource failed error=");
    return false;
  }
  const uint8_t* data = static_cast<const uint8_t*>(LockResource(loaded));
  if (!data) {
    logError("ERROR: could not lock bitmap error=");
    return false;
  }
  uint32_t size = SizeofResource(module, found);
  BITMAPINFOHEADER h;
  // A resource shorter than a header is copied as far as it goes; the zeroed rest gives the error
  // output below defined values.
  memset(&h, 0, sizeof h);
  memcpy(&h, data, size < sizeof h ? size : sizeof h);
  bool ok = size >= sizeof h && h.biPlanes == 1 && (h.biBitCount == 4 || h.biBitCount == 8) &&
            h.biCompression == BI_RGB;
  uint32_t count = 0, stride = 0;
  if (ok) {
    // The resource must hold its header, colour table and rows: a damaged one is refused
    // instead of being read past its end.
    count = h.biClrUsed ? h.biClrUsed : (h.biBitCount == 4 ? 16u : 256u);
    uint32_t maxColours = h.biBitCount == 4 ? 16u : 256u;
    // A zero or negative size is not caught here: the sums may wrap, but the range checks on ok
    // refuse such a header before they are used.
    uint64_t width = (uint64_t)(int64_t)h.biWidth;
    // Rows are padded to four bytes. A width of 17 takes 20 bytes at 8 bits; at 4 bits it needs 9
    // bytes and takes 12.
    stride = h.biBitCount == 8 ? (uint32_t)((width + 3) & ~3ull) : (uint32_t)(((width + 1) / 2 + 3) & ~3ull);
    // Summed in 64 bits so that large fields cannot wrap to a small need. A 16 x 16 picture with
    // 16 colours needs 40 + 64 + 8 * 16 = 232 bytes.
    uint64_t need = (uint64_t)h.biSize + 4ull * count + (uint64_t)stride * (uint64_t)(int64_t)h.biHeight;
    // The height must be positive, meaning rows stored bottom up, because the mask loop in
    // loadIconFromBitmap relies on that order.
    ok = h.biSize >= sizeof h && h.biWidth > 0 && h.biWidth <= 0x4000 && h.biHeight > 0 && h.biHeight <= 0x4000 &&
         count <= maxColours && need <= size;
  }
  if (!ok) {
    cout << "ERROR: bad bmp format id=" << id << endl;
    cout << "biPlanes=" << h.biPlanes << ", biBitCount=" << h.biBitCount << ", biCompression=" << h.biCompression
         << endl;
    return false;
  }
  out.header = h;
  // The resource's header may be longer, but in the struct the colours follow directly after the
  // 40 bytes, and GDI finds them by biSize.
  out.header.biSize = sizeof(BITMAPINFOHEADER);
  memset(out.colours, 0, sizeof out.colours);
  memcpy(out.colours, data + h.biSize, 4 * count);
  out.colourCount = count;
  out.pixels = data + h.biSize + 4 * count;
  out.stride = stride;
  return true;
}

// Makes a device bitmap through the colour table as it stands now, so recolouring has to come
// first. The caller owns the handle.
HBITMAP makeBitmap(BitmapResource& r) {
  HDC screen = GetDC(nullptr);
  if (!screen) {
    cout << "ERROR: loadIconFromBitmap could not get ScreenDC" << endl;
    return nullptr;
  }
  HBITMAP b = CreateDIBitmap(screen, &r.header, CBM_INIT, r.pixels, reinterpret_cast<BITMAPINFO*>(&r.header),
                             DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (!b) cout << "ERROR: CreateDIBitmap failed" << endl;
  return b;
}

bool isColour(const RGBQUAD& q, uint8_t r, uint8_t g, uint8_t b) {
  return q.rgbRed == r && q.rgbGreen == g && q.rgbBlue == b;
}

void setColour(RGBQUAD& q, COLORREF c) {
  q.rgbRed = GetRValue(c);
  q.rgbGreen = GetGValue(c);
  q.rgbBlue = GetBValue(c);
}

}  // namespace

// BitmapResource's header is followed by its colour table, so the pair is a BITMAPINFO.
static_assert(offsetof(BitmapResource, colours) == sizeof(BITMAPINFOHEADER), "colour table follows the header");

Bitmap* loadBitmapResource(HINSTANCE module, uint32_t id) {
  BitmapResource r;
  if (!readBitmapResource(module, id, r)) return nullptr;
  COLORREF menu = GetSysColor(COLOR_MENU);
  for (uint32_t i = 0; i < r.colourCount; ++i)
    if (isColour(r.colours[i], PINK_R, PINK_G, PINK_B)) setColour(r.colours[i], menu);
  HBITMAP b = makeBitmap(r);
  return b ? newBitmap(b) : nullptr;
}

Icon* loadIconFromBitmap(HINSTANCE module, uint32_t id) {
  BitmapResource r;
  if (!readBitmapResource(module, id, r)) return nullptr;
  // Index 0 stays the transparent one when no entry is pink.
  uint32_t transparent = 0;
  // Has to run before the recolouring, which turns pink into black.
  for (uint32_t i = 0; i < r.colourCount; ++i) {
    if (isColour(r.colours[i], PINK_R, PINK_G, PINK_B) && r.colours[i].rgbReserved == 0) {
      transparent = i;
      break;
    }
  }
  COLORREF text = GetSysColor(COLOR_WINDOWTEXT), dark = GetSysColor(COLOR_3DDKSHADOW),
           shadow = GetSysColor(COLOR_BTNSHADOW), window = GetSysColor(COLOR_WINDOW),
           light = GetSysColor(COLOR_3DLIGHT);
  // Each entry is tested once against its original colour, so a system colour just written is not
  // mapped again.
  for (uint32_t i = 0; i < r.colourCount; ++i) {
    RGBQUAD& q = r.colours[i];
    if (isColour(q, 0, 0, 0))
      setColour(q, text);
    else if (isColour(q, 64, 64, 64))
      setColour(q, dark);
    else if (isColour(q, 128, 128, 128))
      setColour(q, shadow);
    else if (isColour(q, 255, 255, 255))
      setColour(q, window);
    else if (isColour(q, PINK_R, PINK_G, PINK_B))
      setColour(q, RGB(0, 0, 0));
    else {
      // Scales a channel by the 3D light colour relative to 192, capped at 255. With a light of
      // 227, 128 becomes 151 and 255 would be 301, so it stays 255; a light of 192 changes
      // nothing.
      auto mul = [](uint32_t c, uint32_t l) -> uint8_t {
        uint32_t v = c * l / 192;
        return (uint8_t)(v > 255 ? 255 : v);
      };
      q.rgbRed = mul(q.rgbRed, GetRValue(light));
      q.rgbGreen = mul(q.rgbGreen, GetGValue(light));
      q.rgbBlue = mul(q.rgbBlue, GetBValue(light));
    }
  }
  HBITMAP colour = makeBitmap(r);
  if (!colour) return nullptr;

  int32_t width = r.header.biWidth, height = r.header.biHeight;
  // CreateBitmap expects rows padded to two bytes, unlike the four of the resource: a width of 17
  // needs 3 bytes and takes 4.
  uint32_t maskStride = (uint32_t)((width + 7) / 8);
  maskStride += maskStride & 1;
  vector<uint8_t> mask((uint32_t)(maskStride * height));
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* src = r.pixels + (uint64_t)r.stride * (uint32_t)(height - 1 - y);  // top row first
    uint8_t* dst = mask.data() + (uint64_t)maskStride * (uint32_t)y;
    for (int32_t x = 0; x < width; ++x) {
      // With 4 bits the left pixel of a pair is in the high half of the byte: x = 5 reads the low
      // half of byte 2.
      uint32_t index = r.header.biBitCount == 8 ? src[x] : ((x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4));
      // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
      if (index == transparent) dst[x / 8] |= (uint8_t)(0x80 >> (x % 8));
    }
  }
  HBITMAP maskBitmap = CreateBitmap(width, height, 1, 1, mask.data());
  if (!maskBitmap) {
    cout << "ERROR: CreateMaskBitmap failed" << endl;
    DeleteObject(colour);
    return nullptr;
  }
  ICONINFO info;
  info.fIcon = TRUE;
  info.xHotspot = 0;
  info.yHotspot = 0;
  info.hbmMask = maskBitmap;
  info.hbmColor = colour;
  HICON icon = CreateIconIndirect(&info);
  // Logged before the deletions, which could replace the last error.
  if (!icon) logError("ERROR: CreateIconIndirect failed error=");
  // CreateIconIndirect copies both bitmaps, so they are deleted whether or not it succeeded.
  DeleteObject(maskBitmap);
  DeleteObject(colour);
  return icon ? new Icon(icon, false) : nullptr;
}

// The cache keeps the reference; a caller that needs the icon beyond the cache's life must hold
// its own.
Icon* ResourceCache::getIcon(uint32_t id) {
  if (Ptr<Icon>* cached = icons.get(id)) return cached->get();
  Ptr<Icon> icon(loadIconFromBitmap(module, id));
  icons.insert(id, icon);  // a missing picture is kept as null too
  return icon.get();
}

Bitmap* ResourceCache::getBitmap(uint32_t id) {
  if (Ptr<Bitmap>* cached = bitmaps.get(id)) return cached->get();
  Ptr<Bitmap> bitmap(loadBitmapResource(module, id));
  bitmaps.insert(id, bitmap);
  return bitmap.get();
}

Ptr<ResourceCache> resourceImages;

// The object model's rows (fixed choices, contents lists, marks) draw the program's icons
// through this hook while the cache stands.
static HICON resourceIconHandle(uint32_t id) {
  Icon* icon = resourceImages ? resourceImages->getIcon(id) : nullptr;
  return icon ? icon->getHandle() : nullptr;
}

void createResourceImages(HINSTANCE module) {
  resourceImages = new ResourceCache(module);
  ResourcePictures::icon = &resourceIconHandle;
  // The state marks of list rows (a device's status icon, a tool's '*') draw through the
  // toolkit from here on; until then every "Flag" cell stays empty.
  installMarkDrawing();
}

void releaseResourceImages() {
  // The hook is taken away before the cache it answers from.
  ResourcePictures::icon = nullptr;
  resourceImages = nullptr;
  IconBlitter::clear();
}

Icon* iconForKey(const KeyIconRow* rows, uint32_t key) {
  // The table must end with an id of 0, or the walk runs past it. Key 0 is an ordinary key.
  for (; rows->id != 0; ++rows)
    if (rows->key == key) return resourceImages ? resourceImages->getIcon(rows->id) : nullptr;
  return nullptr;
}

static Ptr<Bitmap> bitmap2071, bitmap2072;

Bitmap* cachedBitmap2071() {
  // Unlike in ResourceCache, a failed load is not remembered: the next call tries, and logs,
  // again.
  if (!bitmap2071) bitmap2071 = loadBitmapResource(GetModuleHandleW(nullptr), 2071);
  return bitmap2071.get();
}

Bitmap* cachedBitmap2072() {
  if (!bitmap2072) bitmap2072 = loadBitmapResource(GetModuleHandleW(nullptr), 2072);
  return bitmap2072.get();
}

void releaseCachedBitmaps() {
  bitmap2071 = nullptr;
  bitmap2072 = nullptr;
}

ResourceData* newResourceData(HINSTANCE module, uint32_t id) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id & 0xFFFF), (LPCWSTR)RT_RCDATA);
  // The result is never null: a missing resource gives an object with null data and size 0.
  if (!found) return new ResourceData(nullptr, 0);
  uint32_t size = SizeofResource(module, found);
  HGLOBAL loaded = LoadResource(module, found);
  const uint8_t* data = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
  if (!data) return new ResourceData(nullptr, 0);
  // A longer resource ends with its true length. Of 100 bytes, a stored 90 gives 90, while a
  // stored 500 gives 96. One of four bytes or fewer is taken whole.
  if (size > 4) {
    uint32_t stored;
    memcpy(&stored, data + size - 4, 4);
    // The length kept in the last four bytes never reaches past the data before them.
    size = stored < size - 4 ? stored : size - 4;
  }
  return new ResourceData(data, size);
}

const char* const deviceStatusNames[] = {"unknown", "up", "partially down", "down", "acked"};
const ChoiceImageRow deviceStatusRows[] = {{0, 2012}, {1, 2010}, {2, 2013}, {3, 2009}, {4, 2011}, {0, 0}};
const char* const serviceStatusNames[] = {"unknown", "up", "down", "acked", "unstable"};
// Rows are not in index order here: "unstable" (4) stands third, so a name must be looked up by
// the row's index, not its position. Index 0 is a real choice; only the image id of 0 ends the
// list.
const ChoiceImageRow serviceStatusRows[] = {{0, 2012}, {1, 2010}, {4, 2013}, {2, 2009}, {3, 2011}, {0, 0}};
const char* const mapShapeNames[] = {"rectangle", "diamond", "oval", "cloud", "hexagon", "hexagon2", "triangle", "triangle2"};
const ChoiceImageRow mapShapeRows[] = {{0, 2054}, {1, 2060}, {2, 2055}, {3, 2053}, {4, 2056},
                                       {5, 2057}, {6, 2058}, {7, 2059}, {0, 0}};
