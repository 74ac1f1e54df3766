// The drawing of the model's shared marks through the toolkit: a flag's letter in the
// context's current font, a status mark's icon from the program's pictures.
#pragma once

// Installs the marks' drawing hooks (Flag::drawLetter, StatusMark::drawIcon). The native
// build has no toolkit and leaves marks drawing nothing. Repeated calls do nothing more.
void installMarkDrawing();
