#include "gui/vt102.h"

// Native builds (tests, fuzzing) have no bell.
void terminalBell() {}
