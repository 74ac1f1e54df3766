// The drawing of the model's shared marks through the toolkit: a flag's letter in the
// context's current font, a status mark's icon from the program's pictures.
#pragma once
#include "base/geometry.h"
#include <cstdint>

class IMark;
struct _cairo;

// Installs the marks' drawing hooks (Flag::drawLetter, StatusMark::drawIcon). The native
// build has no toolkit and leaves marks drawing nothing. Repeated calls do nothing more.
void installMarkDrawing();

// The mark on paper (a print-out's cairo context): a flag's letter in the context's current
// font, a status mark's icon as a picture as high as the rectangle, at the rectangle's left
// and top. The width used; 0 (nothing drawn) when it does not fit or the mark has no letter
// or picture.
int32_t drawMarkCairo(_cairo* cr, IMark* mark, const Rect& r);
