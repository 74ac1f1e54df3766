/*
 * Keeps the text of a stream in one string and lays the put and get areas directly over its
 * storage. A write that finds the put area full grows the string through overflow, and a read that
 * reaches the end of the get area goes to underflow, which extends it to the bytes written since.
 * Whatever replaces, resizes or moves the string must set the area pointers again, because they
 * point into its storage.
 */
#include "base/stringstream.h"

stringbuf::stringbuf(const string& t, unsigned int m) : mode(m) { str(t); }

void stringbuf::str(const string& t) {
  if (&t != &text) text = t;
  char* b = text.begin();
  char* e = text.end();
  setp(nullptr, nullptr);
  setg(nullptr, nullptr, nullptr);
  if (mode & ios::out) {
    setp(b, e);
    if (mode & ios::app) pnext = e;
  }
  if (mode & ios::in) setg(b, b, e);
}

string stringbuf::str() const {
  if (mode & ios::out) return pbegin ? string(pbegin, pnext) : string();
  return text;
}

string stringbuf::takeStr() {
  // Cuts off the unwritten tail that overflow added, while the put pointers still match the text.
  if (mode & ios::out) text.resize(pbegin ? (uint32_t)(pnext - pbegin) : 0);
  string out(static_cast<string&&>(text));
  setp(nullptr, nullptr);
  setg(nullptr, nullptr, nullptr);
  return out;
}

// Grows the text by its length (at least 20 bytes), keeping the put and read positions,
// stores c, and makes the get area run up to the new put position.
int stringbuf::overflow(int c) {
  if (c == -1) return -1;
  // Both positions are saved as offsets because the resize may move the storage.
  uint32_t putOffset = pbegin ? (uint32_t)(pnext - pbegin) : 0;
  uint32_t getOffset = gbegin ? (uint32_t)(gnext - gbegin) : 0;
  uint32_t length = text.length();
  // A length of 5 grows to 25, and 30 grows to 60.
  text.resize(length + (length > 20 ? length : 20), '\0');
  char* b = text.begin();
  setp(b, text.end());
  pnext = b + putOffset;
  *pnext++ = (char)c;
  setg(b, b + getOffset, pnext);
  return (unsigned char)c;
}

int stringbuf::underflow() {
  if (gnext < gend) return (unsigned char)*gnext;
  if (pnext && (!gend || pnext > gend)) {
    if (!gbegin) {
      setg(pbegin, pbegin, pnext);
    } else {
      gend = pnext;
    }
    if (gnext < gend) return (unsigned char)*gnext;
  }
  return -1;
}

istringstream::istringstream(const string& text, unsigned int mode) : istream(), buf(new stringbuf(text, mode)) { init(buf); }

istringstream::~istringstream() { delete buf; }

ostringstream::ostringstream(const string& text, unsigned int mode)
    : ostream(), buf(new stringbuf(text, mode | ios::out)) {
  init(buf);
}

ostringstream::~ostringstream() { delete buf; }
