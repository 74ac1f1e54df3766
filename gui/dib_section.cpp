/*
 * Describes and creates 32-bit bitmaps whose pixels the program can address directly; creation
 * takes its header from topDownDibInfo and reports a failure on cout.
 */
#include "gui/dib_section.h"
#include "base/diag.h"
#include "base/ostream.h"

BITMAPINFO topDownDibInfo(int32_t width, int32_t height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: the first row on top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

HBITMAP createTopDownDibSection(HDC dc, int32_t width, int32_t height, void** bits) {
  BITMAPINFO info = topDownDibInfo(width, height);
  *bits = nullptr;
  HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
  if (section && *bits) return section;
  string error;
  // The error text is taken before DeleteObject runs, since that call could replace the thread's
  // last error.
  cout << "CreateDIBSection failed error=" << lastErrorText(error, 0) << endl;
  if (section) DeleteObject(section);
  *bits = nullptr;
  return nullptr;
}
