// Top-down 32-bit device-independent bitmaps: the rows first to last, as a cairo image
// surface keeps them, four bytes a pixel (blue, green, red, alpha) without padding.
#pragma once
#include <windows.h>
#include <cstdint>

// The header of such a bitmap of the size, for CreateDIBSection, GetDIBits and
// SetDIBitsToDevice.
BITMAPINFO topDownDibInfo(int32_t width, int32_t height);

// A DIB section of the size for the DC (null: the screen's), its pixels at *bits; null, with
// the line "CreateDIBSection failed error=..." written, when it cannot be made. The caller
// deletes it (DeleteObject, or the Bitmap it is given to).
HBITMAP createTopDownDibSection(HDC dc, int32_t width, int32_t height, void** bits);
