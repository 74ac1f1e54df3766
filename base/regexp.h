// A small regular-expression engine: a pattern compiles into a nondeterministic automaton of
// at most 63 states whose state sets are 64-bit masks, so matching allocates nothing and
// never backtracks. Search semantics: a pattern matches when it occurs anywhere in the text.
//
// Syntax (bytes, no case folding): ordinary bytes, "\x" for any byte x taken literally, ".",
// bracket expressions with ranges, "^" complement and [:class:] members, "(" ")" groups,
// "|" alternatives, one "*", "+" or "?" after an atom or group, "^" and "$" anchors.
// "{" and "}" are ordinary bytes.
//
//   Ptr<Regexp> r = createRegexp("zelk[0-9a-f]+\\.[0-9a-f]{8}");
//   if (r->isValid() && r->matches(name)) ...
#pragma once
#include "base/ibase.h"
#include "base/string.h"
#include <cstdint>

// The compiled automaton; bit i of every mask stands for state i.
struct RegexBlock {
  uint32_t count;  // states made so far; state `count` is the current end state
  uint32_t limit;  // 63, one less per open group (the group's join state); 0: empty pattern
  uint64_t start;  // states active before any text
  uint64_t accept;
  uint64_t bol;  // states standing for "^"
  uint64_t eol;  // states standing for "$"
  uint64_t follow[64];    // the states entered after each state
  uint64_t byteSet[256];  // the states that consume each byte value
};

// Compiles [begin, end) into the block. 0 on success; -1 on error with the error text and the
// position in the pattern stored when the pointers are not null (the block then matches
// nothing). A null or empty pattern compiles to the empty pattern, which matches every text.
int regex_compile(RegexBlock* block, const char* begin, const char* end, const char** error, const char** position);
// True when the pattern occurs in [begin, end). A null block matches.
bool regex_match(const RegexBlock* block, const char* begin, const char* end);

// Step by step: the set after no text, one or more steps over text, and whether a set has
// matched (a match, once found, is kept by later steps).
uint64_t regex_initial(const RegexBlock* block);
void regex_step(const RegexBlock* block, uint64_t& set, const char* begin, const char* end);
void regex_step(const RegexBlock* block, uint64_t& set, const char* text);
bool regex_accepts(const RegexBlock* block, uint64_t set);

class Regexp : public IBase {
public:
  explicit Regexp(const string& pattern);
  virtual bool isValid() { return valid; }
  // An invalid pattern matches nothing.
  virtual bool matches(const string& text);

private:
  bool valid;
  RegexBlock block;
};

// A new Regexp (count 0, to be adopted by a Ptr).
Regexp* createRegexp(const string& pattern);
