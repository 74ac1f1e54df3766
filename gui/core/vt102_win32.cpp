/*
 * Rings the terminal bell; Beep holds the caller until the tone ends.
 */
#include "gui/core/vt102.h"
#include <windows.h>

void terminalBell() { Beep(600, 50); }
