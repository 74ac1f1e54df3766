/*
 * Holds the console lock across text, newline and flush.
 */
#include "base/log.h"
#include "base/consolebuf.h"
#include "base/ostream.h"

void logLine(strview line) {
  consolebuf* b = coutBuffer();
  b->lock();
  cout.write(line.data, line.length);
  cout << endl;
  b->unlock();
}
