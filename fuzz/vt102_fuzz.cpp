// The terminal engine under any host output and any resizing: it must never crash, and
// after every step the grid keeps its invariants (cursor on the screen, the screen no
// taller than its rows, bounded history, lines no longer than the widest screen so far,
// attributes without stray bits, the dirty rectangle inside the screen).
//
// Input: chunks separated by the byte 0xFE. A chunk starting with 0xFD resizes the screen
// (next two bytes: columns 1-160, rows 1-60); any other chunk is fed as it is.
#include "base/event_records.h"
#include "gui/core/vt102.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

class Sink : public EventListener {
public:
  void onEvent(IEvent* e) override {
    if (e) bytes += static_cast<TextEvent*>(e)->text().length();
  }
  uint64_t bytes = 0;
};

#define CHECK(e)                                                  \
  do {                                                            \
    if (!(e)) {                                                   \
      fprintf(stderr, "invariant failed: %s (line %d)\n", #e, __LINE__); \
      abort();                                                    \
    }                                                             \
  } while (0)

// The cheap invariants, after every step: sizes, cursor, history bounds, the screen lines
// (the history only changes through scrolling and resizing, checked in full at the end).
void checkStep(TerminalScreen* t, int32_t widest, const Rect& dirty) {
  int32_t cols = t->getCols(), rows = t->getRows();
  CHECK(cols >= 1 && rows >= 1);
  CHECK(t->cursorX() >= 0 && t->cursorX() < cols);
  CHECK(t->cursorY() >= 0 && t->cursorY() < rows);
  int32_t history = t->historyCount();
  CHECK(history >= 0 && history <= t->lineCount());
  CHECK(t->lineCount() - history <= rows);
  if (t->alternateScreen())
    CHECK(history == 0);
  else
    CHECK(history <= (1000 - rows > 0 ? 1000 - rows : 0));
  for (int32_t i = history; i < t->lineCount(); ++i) {
    const TerminalLine& l = t->line(i);
    CHECK((int32_t)l.size() <= widest);
    for (uint32_t c = 0; c < l.size(); ++c) CHECK((l[c].attr & ~TERM_KNOWN_BITS) == 0);
  }
  if (dirty.width() > 0 && dirty.height() > 0) {
    CHECK(dirty.left >= 0 && dirty.top >= 0);
    CHECK(dirty.right <= widest + 1 && dirty.bottom <= rows);
  }
}

// Every line, the copy of everything and the colours of every cell, once at the end.
void checkAll(TerminalScreen* t, int32_t widest) {
  string all = terminalCopyText(t, TerminalPos(0, 0), TerminalPos(0, t->lineCount()));
  CHECK(memchr(all.c_str(), 0, all.length()) == nullptr);
  for (int32_t i = 0; i < t->lineCount(); ++i) {
    const TerminalLine& l = t->line(i);
    CHECK((int32_t)l.size() <= widest);
    for (uint32_t c = 0; c < l.size(); ++c) {
      CHECK((l[c].attr & ~TERM_KNOWN_BITS) == 0);
      TerminalColours col = terminalCellColours(l[c].attr, (c & 1) != 0, c == 0);
      CHECK(col.text >= 0 && col.text <= 15 && col.background >= 0 && col.background <= 15);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Ptr<TerminalScreen> t = new TerminalScreen;
  Ptr<Sink> sink = new Sink;
  t->setOutputListener(sink);
  int32_t widest = t->getCols();
  size_t pos = 0;
  while (pos <= size) {
    const uint8_t* end = (const uint8_t*)memchr(data + pos, 0xFE, size - pos);
    size_t n = end ? (size_t)(end - (data + pos)) : size - pos;
    const uint8_t* chunk = data + pos;
    Rect dirty;
    if (n >= 3 && chunk[0] == 0xFD) {
      int32_t cols = 1 + chunk[1] % 160, rows = 1 + chunk[2] % 60;
      t->setCols(cols);
      t->setRows(rows);
      if (cols > widest) widest = cols;
    } else if (n > 0) {
      dirty = t->feed((const char*)chunk, (uint32_t)n);
    }
    checkStep(t, widest, dirty);
    pos += n + 1;
  }
  checkAll(t, widest);
  for (int alternate = 0; alternate < 2; ++alternate) {
    // The other buffer too.
    t->feed(alternate ? "\x1b[?47l" : "\x1b[?47h");
    checkAll(t, widest);
  }
  return 0;
}
