// The inside of a window's own scroll bar (its two tracks and the thumb between them), drawn
// the way the themed window system draws it, with the arrow buttons left as they are.
//
//   SetScrollPos(hwnd, SB_VERT, pos, FALSE);   // the new position, not drawn
//   SCROLLBARINFO info = {sizeof info};
//   GetScrollBarInfo(hwnd, OBJID_VSCROLL, &info);
//   if (!drawScrollBarInterior(hwnd, SB_VERT, info)) ...   // let the system redraw the bar
//
// Under Wine the system's redraw of a bar whose thumb moved draws the arrows again each
// time, and an arrow of the themed bar costs milliseconds (its picture is made of nine
// transparent pieces, each with bitmaps of its own), where the tracks and the thumb take a
// fraction of one. A move of the thumb changes only the inside, so only the inside is drawn,
// with the same theme parts over the same rectangles: the same pixels.
//
// It draws nothing and returns false where its picture could differ from the system's: no
// theme (the classic look), a disabled window or bar, a bar without a thumb, the mouse over
// the bar or holding it (the system draws a hot or pressed part), a right-to-left window.
#pragma once
#include <windows.h>

// Draws the inside of the bar (SB_VERT or SB_HORZ) of `hwnd` as `info` (its GetScrollBarInfo,
// read after the new position was set) places it; true when drawn.
bool drawScrollBarInterior(HWND hwnd, int bar, const SCROLLBARINFO& info);
