// The native build has no drawing toolkit: marks keep drawing nothing.
#include "model/marks.h"

void installMarkDrawing() {}
