// What several fuzz targets share: a log that goes nowhere (the parsers log every rejected
// input, which would only slow the runs down) and the check of a mirror's indexes.
#pragma once
#include "base/ostream.h"
#include "base/streambuf.h"
#include "common/mirror.h"
#include <cstdint>
#include <cstdlib>

namespace fuzzsupport {

class Discard : public streambuf {
public:
  int overflow(int c) override { return c == -1 ? 0 : c; }
  uint32_t xsputn(const char*, uint32_t n) override { return n; }
};

// Sends cout nowhere for the rest of the process.
inline void quietLog() {
  static Discard discard;
  cout.rdbuf(&discard);
}

// Each object of the mirror is findable by its id, and an ordered mirror's order ring holds
// exactly the objects of its id tree; aborts otherwise.
inline void checkMirror(AMirror* m) {
  uint32_t inTree = 0;
  for (BaseObject* o = m->byId.first(); o; o = m->byId.next(o)) {
    ++inTree;
    if (o->id == -1 || m->find(o->getId()) != o) abort();
  }
  if (inTree != m->size()) abort();
  if (m->ordered) {
    uint32_t inRing = 0;
    for (BaseObject* o = m->next(nullptr); o; o = m->next(o)) {
      if (++inRing > inTree) abort();  // a cycle or a stranger
      if (m->find(o->getId()) != o) abort();
    }
    if (inRing != inTree) abort();
  }
}

}  // namespace fuzzsupport
