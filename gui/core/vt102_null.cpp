#include "gui/core/vt102.h"

// Native builds (tests, fuzzing) have no bell.
void terminalBell() {}
