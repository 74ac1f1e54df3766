#include "base/regexp.h"
#include <cstring>

namespace {

const char TOO_COMPLEX[] = "regular expression too complex";

inline uint64_t bit(uint32_t s) { return 1ull << s; }

// The union of the follow sets of the states in mask.
inline uint64_t followOf(const RegexBlock* b, uint64_t mask) {
  uint64_t r = 0;
  while (mask) {
    r |= b->follow[__builtin_ctzll(mask)];
    mask &= mask - 1;
  }
  return r;
}

struct Compiler {
  RegexBlock* b;
  const char* end;
  const char* error;
  const char* position;

  bool fail(const char* text, const char* at) {
    error = text;
    position = at;
    return false;
  }

  // Renames state `from` to `to` in start and in every follow set.
  void moveState(uint32_t from, uint32_t to) {
    if (from == to) return;
    uint64_t f = bit(from), t = bit(to);
    if (b->start & f) b->start = (b->start & ~f) | t;
    for (int s = 0; s < 64; ++s)
      if (b->follow[s] & f) b->follow[s] = (b->follow[s] & ~f) | t;
  }

  // Every state below `below` that enters `state`, and start when it holds it, also enters
  // the states of `add`.
  void alsoEnter(uint32_t state, uint32_t below, uint64_t add) {
    for (uint32_t s = 0; s < below; ++s)
      if (b->follow[s] & bit(state)) b->follow[s] |= add;
    if (b->start & bit(state)) b->start |= add;
  }

  // The states of [first, last] that entering state `first` leads to: what the group's
  // entrances (the states below it that enter it, and start) enter inside it. A group is
  // entered at every alternative and past every optional leading atom, and a repetition
  // must enter it the same way.
  uint64_t entered(uint32_t first, uint32_t last) {
    uint64_t upTo = last >= 63 ? ~0ull : bit(last + 1) - 1;
    uint64_t range = upTo & ~(bit(first) - 1);
    uint64_t r = 0;
    for (uint32_t s = 0; s < first; ++s)
      if (b->follow[s] & bit(first)) r |= b->follow[s] & range;
    if (b->start & bit(first)) r |= b->start & range;
    return r;
  }

  static bool inClass(const char* name, uint32_t n, int c, bool& known) {
    struct Class {
      const char* name;
      bool (*test)(int);
    };
    static const Class CLASSES[] = {
        {"alnum", [](int c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }},
        {"alpha", [](int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }},
        {"blank", [](int c) { return c == '\t' || c == ' '; }},
        {"cntrl", [](int c) { return c < 32 || c == 127; }},
        {"digit", [](int c) { return c >= '0' && c <= '9'; }},
        {"graph", [](int c) { return c >= '!' && c <= '~'; }},
        {"lower", [](int c) { return c >= 'a' && c <= 'z'; }},
        {"print", [](int c) { return c >= ' ' && c <= '~'; }},
        {"punct", [](int c) { return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126); }},
        {"space", [](int c) { return (c >= 9 && c <= 13) || c == ' '; }},
        {"upper", [](int c) { return c >= 'A' && c <= 'Z'; }},
        {"xdigit", [](int c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }},
    };
    for (const Class& k : CLASSES) {
      if (strlen(k.name) == n && memcmp(k.name, name, n) == 0) {
        known = true;
        return k.test(c);
      }
    }
    known = false;
    return false;
  }

  // A bracket expression at p (on the "["): the member bytes of state s.
  bool bracket(const char*& p, uint32_t s) {
    bool members[256] = {};
    const char* q = p + 1;
    bool complement = false;
    if (q < end && *q == '^') {
      complement = true;
      ++q;
    }
    for (bool first = true;; first = false) {
      if (q == end) return fail("expected ']'", end);
      unsigned char c = (unsigned char)*q;
      if (c == ']' && !first) {
        ++q;
        break;
      }
      if (c == '[' && q + 1 < end && (q[1] == '.' || q[1] == '=' || q[1] == ':')) {
        if (q[1] == '.') return fail("collating elements are not supported", q);
        if (q[1] == '=') return fail("equivalence classes are not supported", q);
        const char* name = q + 2;
        const char* close = nullptr;
        for (const char* r = name; r + 1 < end; ++r) {
          if (r[0] == ':' && r[1] == ']') {
            close = r;
            break;
          }
        }
        if (!close) return fail("expected ':]'", end - 1);
        q = close + 2;
        bool known = false;
        for (int v = 0; v < 256; ++v)
          if (inClass(name, (uint32_t)(close - name), v, known)) members[v] = true;
        inClass(name, (uint32_t)(close - name), 0, known);
        if (!known) return fail("unknown character class name", q);
        continue;
      }
      ++q;
      if (q + 1 < end && *q == '-' && q[1] != ']') {
        unsigned char hi = (unsigned char)q[1];
        if (hi < c) return fail("invalid range", q);
        for (int v = c; v <= hi; ++v) members[v] = true;
        q += 2;
      } else {
        members[c] = true;
      }
    }
    for (int v = 0; v < 256; ++v)
      if (members[v] != complement) b->byteSet[v] |= bit(s);
    p = q;
    return true;
  }

  // One atom at p into state s; p moves past it.
  bool atom(const char*& p, uint32_t s) {
    unsigned char c = (unsigned char)*p;
    switch (c) {
      case '\\':
        if (p + 1 == end) return fail("expected '.', '[', '(' or a character", p);
        b->byteSet[(unsigned char)p[1]] |= bit(s);
        p += 2;
        return true;
      case '.':
        for (int v = 0; v < 256; ++v) b->byteSet[v] |= bit(s);
        ++p;
        return true;
      case '[': return bracket(p, s);
      case '^':
        b->bol |= bit(s);
        ++p;
        return true;
      case '$':
        b->eol |= bit(s);
        ++p;
        return true;
      default:
        b->byteSet[c] |= bit(s);
        ++p;
        return true;
    }
  }

  // One level: the whole pattern or the inside of a group, up to its ")" or the end.
  // entry receives the states at which the level's alternatives begin.
  bool level(const char*& p, bool inGroup, uint64_t& entry) {
    const uint32_t a = b->count;
    entry = bit(a);
    bool haveAtom = false;
    uint32_t atomStart = 0;
    uint64_t atomEntry = 0;
    while (p < end) {
      char c = *p;
      if (c == ')') {
        if (inGroup) break;
        return fail("expected end", p);
      }
      if (c == '|') {
        // Who enters the level is taken before the finished alternative's end moves to the
        // join state, so that an empty first alternative keeps the level's entrances.
        uint64_t enters = 0;
        for (uint32_t s = 0; s < a; ++s)
          if (b->follow[s] & bit(a)) enters |= bit(s);
        bool fromStart = (b->start & bit(a)) != 0;
        moveState(b->count, b->limit);
        for (uint32_t s = 0; s < a; ++s)
          if (enters & bit(s)) b->follow[s] |= bit(b->count);
        if (fromStart) b->start |= bit(b->count);
        entry |= bit(b->count);
        haveAtom = false;
        ++p;
        continue;
      }
      if ((c == '*' || c == '+' || c == '?') && haveAtom) {
        uint32_t e = b->count;
        // Skip: what enters the atom from outside may go straight to its end.
        if (c != '+') alsoEnter(atomStart, atomStart, bit(e));
        // Repeat: whatever reaches the end may enter the atom again, at any alternative.
        if (c != '?') alsoEnter(e, e, atomEntry);
        haveAtom = false;
        ++p;
        continue;
      }
      if (c == '(') {
        if (b->limit == 0 || b->limit - 1 < b->count) return fail(TOO_COMPLEX, p);
        ++p;
        --b->limit;
        uint32_t groupStart = b->count;
        uint64_t groupEntry;
        if (!level(p, true, groupEntry)) return false;
        if (p == end || *p != ')') return fail("expected ')'", p);
        ++p;
        ++b->limit;
        haveAtom = true;
        atomStart = groupStart;
        atomEntry = bit(groupStart) | groupEntry | entered(groupStart, b->count);
        continue;
      }
      uint32_t s = b->count;
      if (!atom(p, s)) return false;
      if (s + 1 > b->limit) return fail(TOO_COMPLEX, p);
      b->follow[s] |= bit(s + 1);
      b->count = s + 1;
      haveAtom = true;
      atomStart = s;
      atomEntry = bit(s);
    }
    moveState(b->limit, b->count);
    return true;
  }
};

}  // namespace

int regex_compile(RegexBlock* block, const char* begin, const char* end, const char** error, const char** position) {
  memset(block, 0, sizeof *block);
  if (!begin || begin == end) return 0;  // the empty pattern: limit 0, nothing to start
  block->limit = 63;
  block->start = 1;
  Compiler c = {block, end, nullptr, nullptr};
  const char* p = begin;
  uint64_t entry;
  if (!c.level(p, false, entry)) {
    if (error) *error = c.error;
    if (position) *position = c.position;
    // A failed pattern matches nothing.
    memset(block, 0, sizeof *block);
    block->limit = 63;
    return -1;
  }
  block->accept = bit(block->count);
  return 0;
}

uint64_t regex_initial(const RegexBlock* b) {
  if (!b || b->limit == 0) return 0;
  return followOf(b, b->start & b->bol);
}

void regex_step(const RegexBlock* b, uint64_t& set, const char* begin, const char* end) {
  if (!b || b->limit == 0) return;
  const uint64_t free = b->start & ~b->bol;
  uint64_t x = set;
  for (const char* p = begin; p < end; ++p) {
    uint64_t s = x | free;
    if (s & b->accept) {
      set = b->accept;  // matched: stays matched
      return;
    }
    x = followOf(b, s & b->byteSet[(unsigned char)*p]);
  }
  set = x;
}

void regex_step(const RegexBlock* b, uint64_t& set, const char* text) { regex_step(b, set, text, text + strlen(text)); }

bool regex_accepts(const RegexBlock* b, uint64_t set) {
  if (!b || b->limit == 0) return true;
  uint64_t s = set | (b->start & ~b->bol);
  if (s & b->accept) return true;
  return (followOf(b, s & b->eol) & b->accept) != 0;
}

bool regex_match(const RegexBlock* b, const char* begin, const char* end) {
  if (!b || b->limit == 0) return true;
  const uint64_t free = b->start & ~b->bol;
  uint64_t x = followOf(b, b->start & b->bol);
  for (const char* p = begin; p < end; ++p) {
    uint64_t s = x | free;
    if (!s) return false;
    if (s & b->accept) return true;
    x = followOf(b, s & b->byteSet[(unsigned char)*p]);
  }
  uint64_t s = x | free;
  if (s & b->accept) return true;
  return (followOf(b, s & b->eol) & b->accept) != 0;
}

Regexp::Regexp(const string& pattern) {
  valid = regex_compile(&block, pattern.begin(), pattern.end(), nullptr, nullptr) == 0;
}

bool Regexp::matches(const string& text) { return regex_match(&block, text.begin(), text.end()); }

Regexp* createRegexp(const string& pattern) { return new Regexp(pattern); }
