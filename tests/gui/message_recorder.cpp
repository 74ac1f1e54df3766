/*
 * Window owners append what they are offered to one shared log, seq, under their own name; a
 * message is logged before intercept may answer it. okSequence keeps the log entries its table
 * names and walks both in step. The first difference becomes a test failure.
 */
#include "tests/gui/message_recorder.h"
#include <gtest/gtest.h>

namespace msgseq {

std::vector<Entry> seq;

Recorder::~Recorder() {
  if (deaths) ++*deaths;
}

IWindow* Recorder::create(IBase* parent, const char* cls, uint32_t style, const char* text) {
  window = createWindow(parent, this, cls, string(text), style, 0);
  return window.get();
}

bool Recorder::onMessage(uint32_t m, WPARAM w, LPARAM l, LRESULT* r) {
  seq.push_back({name, m});
  return intercept && intercept(m, w, l, r);
}

void Recorder::onWindowDestroyed() {
  seq.push_back({name, DESTROYED});
  window = nullptr;
}

void Recorder::layout() { seq.push_back({name, LAYOUT}); }

bool Recorder::setRect(WindowPosBatch*, Rect*, uint32_t) {
  seq.push_back({name, SETRECT});
  return handleSetRect;
}

void Recorder::onSysColorChange() { seq.push_back({name, COLORS}); }

void okSequence(const std::vector<Expect>& expected, const char* context) {
  std::vector<Entry> actual;
  // Messages the table does not name are dropped, but a repeat of a named one stays and needs a
  // row of its own.
  for (const Entry& e : seq)
    for (const Expect& x : expected)
      if (x.who == e.who && x.msg == e.msg) {
        actual.push_back(e);
        break;
      }
  size_t a = 0;
  // The index a advances only on a match: with rows A, B optional, C and a log of A, C, row B
  // leaves a at 1, where C then matches.
  for (const Expect& x : expected) {
    if (a < actual.size() && actual[a].who == x.who && actual[a].msg == x.msg) {
      ++a;
    } else if (!x.optional) {
      ADD_FAILURE() << context << ": expected " << x.who << " 0x" << std::hex << x.msg << " at position " << std::dec
                    << a << (a < actual.size() ? " but got " + actual[a].who + " " + std::to_string(actual[a].msg)
                                               : std::string(" but the sequence ended"));
      return;
    }
  }
  if (a != actual.size())
    ADD_FAILURE() << context << ": unexpected " << actual[a].who << " 0x" << std::hex << actual[a].msg;
  seq.clear();
}

}  // namespace msgseq
