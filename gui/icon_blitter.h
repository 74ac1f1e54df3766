// Icons drawn without DrawIconEx's set-up: DrawIconEx makes a memory DC (with its default
// font) for every icon it draws, which under Wine costs calls to the Wine server and X for
// each table row. The blitter keeps, per icon, memory DCs that hold the icon's own mask and
// colour bitmaps, made once, and draws an icon as DrawIconEx does a masked one: the mask
// ANDed in, then the colour XORed over it, with the destination's text and background
// colours black and white during the two blits. The pixels are those of DrawIconEx on any
// background. Icons that DrawIconEx draws another way (with an alpha channel, monochrome,
// or at another size than their own) are drawn by DrawIconEx.
//
// The kept pictures are dropped with their icon (Icon's destructor), with the program's
// pictures (releaseResourceImages) and when the system colours change.
#pragma once
#include <windows.h>
#include <cstdint>

class IconBlitter {
public:
  // Draws the icon at (x, y), size by size pixels (0: the icon's own size), with DI_NORMAL.
  static bool draw(HDC dc, int32_t x, int32_t y, HICON icon, int32_t size);
  // Drops the pictures kept for the icon (before its handle is destroyed).
  static void forget(HICON icon);
  // Drops every kept picture.
  static void clear();
  // Off, every icon is drawn by DrawIconEx and none is kept: the pictures to compare with.
  static void useBlits(bool on);
  // How many icons have pictures kept (those drawn by DrawIconEx are not counted).
  static uint32_t keptCount();
};
