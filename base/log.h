// One line to the console: the line and a newline through cout, flushed, held together
// under cout's lock so that lines of different threads do not mix.
#pragma once
#include "base/string.h"

void logLine(strview line);
