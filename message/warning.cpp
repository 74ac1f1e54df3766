/*
 * Prints a text to cerr and ends the line itself, so callers pass no newline.
 */
#include "message/warning.h"
#include "base/ostream.h"

namespace nv {

void warningLine(const char* text) { cerr << text << endl; }

}  // namespace nv
