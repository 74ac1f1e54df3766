// The client's version text: the one place that names it. The assertion report, the
// SYS_TRACE entry of every message sent, the XML export's root element, the window title
// and the crash report all read it from here.
#pragma once

#define ZELK_VERSION "1.0"

inline const char* clientVersion() { return ZELK_VERSION; }
