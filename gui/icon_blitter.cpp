#include "gui/icon_blitter.h"
#include "base/vector.h"
#include "gui/dib_section.h"

namespace {

// One icon's pictures: memory DCs with the icon's mask and colour bitmaps selected, or none
// when DrawIconEx is to draw the icon.
struct Kept {
  HICON icon = nullptr;
  HDC mask = nullptr, colour = nullptr;
  HGDIOBJ maskBefore = nullptr, colourBefore = nullptr;
  HBITMAP maskBitmap = nullptr, colourBitmap = nullptr;
  int32_t width = 0, height = 0;
};

// Past this many icons the pictures are all dropped and made again as they are drawn.
const uint32_t MOST_KEPT = 256;

bool blitting = true;

vector<Kept>& keptIcons() {
  static vector<Kept> kept;
  return kept;
}

void release(Kept& k) {
  if (k.mask) {
    SelectObject(k.mask, k.maskBefore);
    DeleteDC(k.mask);
  }
  if (k.colour) {
    SelectObject(k.colour, k.colourBefore);
    DeleteDC(k.colour);
  }
  if (k.maskBitmap) DeleteObject(k.maskBitmap);
  if (k.colourBitmap) DeleteObject(k.colourBitmap);
  k = Kept();
}

// Whether a 32-bit bitmap has a pixel with a non-zero alpha byte: DrawIconEx blends such an
// icon through its alpha instead of its mask.
bool hasAlpha(HBITMAP bitmap, const BITMAP& b) {
  if (b.bmBitsPixel != 32) return false;
  BITMAPINFO info = topDownDibInfo(b.bmWidth, b.bmHeight);
  vector<uint32_t> pixels;
  pixels.resize((uint32_t)(b.bmWidth * b.bmHeight));
  HDC screen = GetDC(nullptr);
  int got = GetDIBits(screen, bitmap, 0, (UINT)b.bmHeight, pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (got != b.bmHeight) return true;  // unreadable: left to DrawIconEx
  for (uint32_t p : pixels)
    if (p >> 24) return true;
  return false;
}

// The icon's pictures; an entry without DCs when the icon is not drawn by blits.
Kept make(HICON icon) {
  Kept k;
  k.icon = icon;
  ICONINFO info = {};
  if (!GetIconInfo(icon, &info)) return k;
  BITMAP m = {}, c = {};
  bool usable = info.hbmColor && info.hbmMask && GetObjectW(info.hbmMask, sizeof m, &m) &&
                GetObjectW(info.hbmColor, sizeof c, &c) && m.bmWidth == c.bmWidth && m.bmHeight == c.bmHeight &&
                c.bmWidth > 0 && c.bmHeight > 0 && !hasAlpha(info.hbmColor, c);
  if (usable) {
    k.mask = CreateCompatibleDC(nullptr);
    k.colour = CreateCompatibleDC(nullptr);
    usable = k.mask && k.colour;
  }
  if (usable) {
    k.maskBitmap = info.hbmMask;
    k.colourBitmap = info.hbmColor;
    k.maskBefore = SelectObject(k.mask, info.hbmMask);
    k.colourBefore = SelectObject(k.colour, info.hbmColor);
    k.width = c.bmWidth;
    k.height = c.bmHeight;
    if (k.maskBefore && k.colourBefore) return k;
    release(k);
    k.icon = icon;
    return k;
  }
  if (k.mask) DeleteDC(k.mask);
  if (k.colour) DeleteDC(k.colour);
  k.mask = k.colour = nullptr;
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  return k;
}

Kept& keptFor(HICON icon) {
  vector<Kept>& kept = keptIcons();
  for (Kept& k : kept)
    if (k.icon == icon) return k;
  if (kept.size() >= MOST_KEPT) IconBlitter::clear();
  kept.push_back(make(icon));
  return kept.back();
}

}  // namespace

bool IconBlitter::draw(HDC dc, int32_t x, int32_t y, HICON icon, int32_t size) {
  if (!dc || !icon) return false;
  if (!blitting) return DrawIconEx(dc, x, y, icon, size, size, 0, nullptr, DI_NORMAL) != 0;
  Kept& k = keptFor(icon);
  if (!k.mask || (size && (size != k.width || size != k.height)))
    return DrawIconEx(dc, x, y, icon, size, size, 0, nullptr, DI_NORMAL) != 0;
  // A monochrome source reads as the destination's text colour (0 bits) and background
  // colour (1 bits): black and white keep the mask's meaning.
  COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
  COLORREF back = SetBkColor(dc, RGB(255, 255, 255));
  bool ok = BitBlt(dc, x, y, k.width, k.height, k.mask, 0, 0, SRCAND) &&
            BitBlt(dc, x, y, k.width, k.height, k.colour, 0, 0, SRCINVERT);
  SetTextColor(dc, text);
  SetBkColor(dc, back);
  return ok;
}

void IconBlitter::forget(HICON icon) {
  if (!icon) return;
  vector<Kept>& kept = keptIcons();
  for (uint32_t i = 0; i < kept.size(); ++i) {
    if (kept[i].icon != icon) continue;
    release(kept[i]);
    kept.erase(kept.begin() + i);
    return;
  }
}

void IconBlitter::clear() {
  vector<Kept>& kept = keptIcons();
  for (Kept& k : kept) release(k);
  kept.clear();
}

void IconBlitter::useBlits(bool on) {
  blitting = on;
  if (!on) clear();
}

uint32_t IconBlitter::keptCount() {
  uint32_t n = 0;
  for (const Kept& k : keptIcons())
    if (k.mask) ++n;
  return n;
}
