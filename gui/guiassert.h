// Assertions of the GUI toolkit: a failed one prints the BUG line and stops the process.
#pragma once

[[noreturn]] void guiAssertFailed(const char* expression, const char* function, const char* file, int line);

#define GUI_ASSERT(e) ((e) ? (void)0 : guiAssertFailed(#e, __PRETTY_FUNCTION__, __FILE__, __LINE__))
