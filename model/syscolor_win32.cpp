/*
 * Passes the index straight to the Win32 GetSysColor.
 */
#include "model/syscolor.h"
#include <windows.h>

uint32_t sysColor(int index) { return (uint32_t)GetSysColor(index); }
