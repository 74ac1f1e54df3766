/*
 * Gives the base ordering, which builds both texts through toString at every comparison.
 */
#include "model/convertor.h"
#include "base/event.h"

EventSource* IConvertor::getChangeSource() { return nullDependee(); }

bool IConvertor::less(const void* a, const void* b) {
  string x, y;
  toString(x, a);
  toString(y, b);
  return string::compareBytes(x.data(), x.length(), y.data(), y.length()) < 0;
}
