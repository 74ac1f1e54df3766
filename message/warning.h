// The message library's warning lines (on the standard error stream).
#pragma once

namespace nv {
void warningLine(const char* text);
}
