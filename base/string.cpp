/*
 * Keeps each text behind one pointer to a block that is either heap memory owned by a single
 * string or static memory that many strings point at. Operations that grow a text call reserve
 * first, which also moves a static text to the heap, then place the bytes and write the length and
 * closing NUL. Insertions and growing replacements open a gap, shrinking ones go through erase.
 * Since reserve may free the old block, sources inside the text are turned into offsets or copied
 * out beforehand. The free search functions work on plain byte ranges and allocate nothing.
 */
#include "base/string.h"
#include <atomic>

namespace {
// The shared empty block: length 0 and a NUL; never written or freed.
alignas(8) const unsigned char emptyBlock[8] = {0, 0, 0, 0, 0, 0, 0, 0};
// The cast only gives the constant bytes the type of the block member. They must not be written,
// so code that sets a length first gets a heap block or checks that there is a text to change.
char* const EMPTY = const_cast<char*>(reinterpret_cast<const char*>(emptyBlock));
const char ALLOC_OOM[] = "string::allocateBlock out of memory";
const char RESERVE_OOM[] = "string::reserve out of memory";
const uint32_t MAX_TEXT = 0xFFFFFFFFu - 16;  // the largest text whose block size fits 32 bits

// Needs pos <= length, or the subtraction wraps; callers deal with a larger pos first. With length
// 10, pos 8 and n = npos the answer is 2.
uint32_t clip(uint32_t pos, uint32_t n, uint32_t length) {
  uint32_t rest = length - pos;
  return n > rest ? rest : n;
}
// Length after adding n bytes; exhausted memory when it cannot be represented.
uint32_t grownLength(uint32_t length, uint64_t n) {
  // The sum is made in 64 bits: in 32 bits it could wrap to a small number and pass the check.
  if ((uint64_t)length + n > MAX_TEXT) abortWith(RESERVE_OOM);
  return (uint32_t)(length + n);
}
}  // namespace

// ---- construction -------------------------------------------------------------------------

string::string() : block(EMPTY) {}
string::string(const char* text) : block(EMPTY) { init(text, (uint32_t)strlen(text)); }
string::string(const char* text, uint32_t length) : block(EMPTY) { init(text, length); }
string::string(const char* first, const char* last) : block(EMPTY) { init(first, (uint32_t)(last - first)); }
string::string(const string& other, uint32_t pos, uint32_t n) : block(EMPTY) {
  if (pos > other.length()) pos = other.length();
  init(other.data() + pos, clip(pos, n, other.length()));
}
string::string(uint32_t n, char c) : block(EMPTY) {
  allocateBlock(n);
  memset(block + 4, c, n);
  setLength(n);
}
string::string(strview v) : block(EMPTY) { init(v.data, v.length); }
string::string(const string& other) : block(EMPTY) {
  if (other.isShared())
    block = other.block;
  else
    init(other.data(), other.length());
}
string::string(string&& other) : block(other.block) {
  moveHook(this, &other);
  // Both strings hold the same block at this point; pointing other at EMPTY keeps its destructor
  // from freeing it.
  other.block = EMPTY;
}

void string::allocateBlock(uint32_t length) {
  if (length > MAX_TEXT) abortWith(ALLOC_OOM);
  // Rounding length + 16 down to a multiple of 8 leaves room for the 4-byte length, the text and
  // the NUL: length 7 gives 16 bytes, length 8 gives 24. Even length 0 takes 16 bytes, so
  // setLength has heap memory to write to. The previous block is not freed, so callers come here
  // with block at EMPTY.
  uint32_t size = (length + 16) & ~7u;
  char* b = (char*)allocHook(this, size);
  if (!b) abortWith(ALLOC_OOM);
  block = b;
  setLength(0);
}

void string::init(const char* text, uint32_t length) {
  allocateBlock(length);
  if (length) memcpy(block + 4, text, length);
  setLength(length);
}

void string::destroy() {
  if (!isShared()) freeHook(this, block);
}

bool string::isSharedEmpty() const { return block == EMPTY; }
bool string::isShared() const { return block == EMPTY || isSharedText(); }

uint32_t string::capacity() const {
  // The 9 mirrors the rounding in allocateBlock and reserve: a 24-byte block counts as room for 15
  // bytes, and (15 + 16) & ~7 is 24 again. Static blocks answer 0 because none of their bytes may
  // be written.
  return isShared() ? 0 : sizeHook(const_cast<string*>(this), block) - 9;
}

// ---- shared texts -------------------------------------------------------------------------

alignas(8) char string::sharedRoom[string::SHARED_ROOM];

namespace {
// The bytes of the shared room handed out so far; blocks are taken whole, 8-byte aligned.
std::atomic<uint32_t> sharedUsed{0};
}  // namespace

string string::shared(strview text) {
  if (text.length == 0) return string();
  uint64_t size = ((uint64_t)text.length + 12) & ~(uint64_t)7;  // {length, bytes, NUL}
  if (size > SHARED_ROOM) return string(text);
  // fetch_add gives each caller a range of its own without a lock, even when several threads make
  // shared texts at once. "admin" takes (5 + 12) & ~7 = 16 bytes, enough for the 10 it needs.
  uint32_t at = sharedUsed.fetch_add((uint32_t)size);
  if ((uint64_t)at + size > SHARED_ROOM) return string(text);
  char* b = sharedRoom + at;
  *reinterpret_cast<uint32_t*>(b) = text.length;
  memcpy(b + 4, text.data, text.length);
  b[4 + text.length] = 0;
  string s;
  s.block = b;
  return s;
}

void string::own() {
  // The old address is kept because init replaces block. Nothing is freed: the static block stays
  // for the other strings that point at it.
  const char* shared = block;
  uint32_t length = *reinterpret_cast<const uint32_t*>(shared);
  block = EMPTY;
  init(shared + 4, length);
}

void string::reserve(uint32_t n) {
  // A static block goes on even for n = 0, so after reserve the block is heap memory that may be
  // written.
  if (!isShared() && capacity() >= n) return;
  if (n > MAX_TEXT) abortWith(RESERVE_OOM);
  if (n < length()) n = length();  // a shared text keeps its bytes in its own block
  // The smallest block made here is (15 + 16) & ~7 = 24 bytes, so a short text can grow a little
  // without moving. Beyond that the size follows the request and is not doubled: n = 20 gives 32
  // bytes, room for 23. Code that adds many pieces saves moves by reserving the total first.
  uint32_t size = ((n < 15 ? 15 : n) + 16) & ~7u;
  char* b = (char*)allocHook(this, size);
  if (!b) abortWith(RESERVE_OOM);
  // Takes the length, the text and the NUL along in one copy; it has to come before destroy, which
  // may free the source.
  memcpy(b, block, 4 + length() + 1);
  destroy();
  block = b;
}

// ---- assignment ---------------------------------------------------------------------------

string& string::operator=(const string& other) {
  if (this != &other) assign(other);
  return *this;
}

string& string::operator=(string&& other) {
  moveHook(this, &other);
  destroy();
  block = other.block;
  other.block = EMPTY;
  return *this;
}

string& string::assign(const string& other) {
  if (other.isSharedText()) {
    if (block != other.block) {
      destroy();
      block = other.block;
    }
    return *this;
  }
  return assign(other.data(), other.length());
}

string& string::assign(const char* text, uint32_t length) {
  // A shared text stays shared when it is given the text it holds.
  if (isSharedText()) {
    if (length == this->length() && memcmp(text, block + 4, length) == 0) return *this;
    // Going back to EMPTY spares the heap block that reserve would take just to hold a length of
    // 0.
    if (length == 0) {
      block = EMPTY;
      return *this;
    }
  }
  // reserve could free the bytes text points at, and memcpy must not get overlapping ranges, so
  // the part is copied out first. After the swap, the destructor of copy disposes of the old
  // block.
  if (length && inside(text)) {  // a part of our own text
    string copy(text, length);
    swap(copy);
    return *this;
  }
  reserve(length);
  if (length) memcpy(block + 4, text, length);
  setLength(length);
  return *this;
}

string& string::assign(const string& other, uint32_t pos, uint32_t n) {
  if (pos > other.length()) pos = other.length();
  return assign(other.data() + pos, clip(pos, n, other.length()));
}

string& string::assign(uint32_t n, char c) {
  clear();
  return append(n, c);
}

// ---- reading ------------------------------------------------------------------------------

int64_t string::find(const char* needle, uint32_t pos) const {
  return findBytes(data(), length(), needle, pos, (uint32_t)strlen(needle));
}
int64_t string::find(const string& needle, uint32_t pos) const {
  return findBytes(data(), length(), needle.data(), pos, needle.length());
}
int64_t string::find(strview needle, uint32_t pos) const {
  return findBytes(data(), length(), needle.data, pos, needle.length);
}
int64_t string::find(char c, uint32_t pos) const { return findChar(data(), length(), c, pos); }
int64_t string::rfind(char c, uint32_t pos) const { return rfindChar(data(), length(), c, pos); }
int64_t string::rfind(strview needle, uint32_t pos) const {
  return rfindBytes(data(), length(), needle.data, pos, needle.length);
}

string string::substr(uint32_t pos, uint32_t n) const {
  if (pos > length()) pos = length();
  return string(data() + pos, clip(pos, n, length()));
}

// Writes no closing NUL; the answer tells how many bytes were written, 0 when pos lies past the
// end.
uint32_t string::copy(char* buffer, uint32_t n, uint32_t pos) const {
  if (pos > length()) return 0;
  n = clip(pos, n, length());
  memcpy(buffer, data() + pos, n);
  return n;
}

int string::compareBytes(const char* a, uint32_t alen, const char* b, uint32_t blen) {
  uint32_t n = alen < blen ? alen : blen;
  for (uint32_t i = 0; i < n; ++i) {
    // Without the casts, UTF-8 bytes above 0x7F would sort before ASCII wherever char is signed.
    // When one text begins with the other, the shorter one is less: "ab" comes before "abc".
    unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
    if (x != y) return x < y ? -1 : 1;
  }
  return alen == blen ? 0 : (alen < blen ? -1 : 1);
}

int string::compare(strview v) const { return compareBytes(data(), length(), v.data, v.length); }

int string::compare(uint32_t pos, uint32_t n, strview v) const {
  if (pos > length()) pos = length();
  return compareBytes(data() + pos, clip(pos, n, length()), v.data, v.length);
}

bool string::startsWith(strview p) const { return length() >= p.length && memcmp(data(), p.data, p.length) == 0; }
bool string::endsWith(strview s) const {
  return length() >= s.length && memcmp(data() + length() - s.length, s.data, s.length) == 0;
}

// ---- changing the text --------------------------------------------------------------------

string& string::append(const char* first, const char* last) {
  uint32_t n = (uint32_t)(last - first), len = length();
  if (n == 0) return *this;
  uint32_t total = grownLength(len, n);
  if (inside(first)) {  // appending a part of our own text: the block may move
    // Appending the "bc" inside "abc" to itself keeps offset 1, so first finds the same two bytes
    // in the new block and the result is "abcbc".
    uint32_t offset = (uint32_t)(first - (block + 4));
    reserve(total);
    first = block + 4 + offset;
  } else {
    reserve(total);
  }
  memmove(block + 4 + len, first, n);
  setLength(total);
  return *this;
}

string& string::append(const string& other, uint32_t pos, uint32_t n) {
  if (pos > other.length()) pos = other.length();
  const char* p = other.data() + pos;
  return append(p, p + clip(pos, n, other.length()));
}

string& string::append(uint32_t n, char c) {
  memset(openGap(length(), n), c, n);
  return *this;
}

void string::push_back(char c) {
  uint32_t len = length(), total = grownLength(len, 1);
  reserve(total);
  block[4 + len] = c;
  setLength(total);
}

void string::pop_back() {
  if (isSharedText()) own();
  // Needs a non-empty text: the length is unsigned, so 0 - 1 would wrap.
  setLength(length() - 1);
}

string& string::insert(uint32_t index, const char* first, const char* last) {
  uint32_t n = (uint32_t)(last - first);
  if (n == 0) return *this;
  // Opening the gap shifts the tail and may move the block, which would spoil a source inside this
  // text. The second call gets its bytes from copy and goes straight on.
  if (inside(first) || inside(last - 1)) {
    string copy(first, n);
    return insert(index, copy.begin(), copy.end());
  }
  memcpy(openGap(index, n), first, n);
  return *this;
}

string& string::insert(uint32_t index, const string& other, uint32_t pos, uint32_t n) {
  if (pos > other.length()) pos = other.length();
  const char* p = other.data() + pos;
  return insert(index, p, p + clip(pos, n, other.length()));
}

string& string::insert(uint32_t index, uint32_t n, char c) {
  if (n == 0) return *this;
  memset(openGap(index, n), c, n);
  return *this;
}

// Needs index <= length, as len - index is unsigned. Addresses are worked out after reserve, which
// may move the block. The tail moves without its NUL; setLength writes a new one. Opening 2 bytes
// at index 1 of "abc" moves "bc" to index 3 and makes the length 5.
char* string::openGap(uint32_t index, uint32_t n) {
  uint32_t len = length(), total = grownLength(len, n);
  reserve(total);
  memmove(block + 4 + index + n, block + 4 + index, len - index);
  setLength(total);
  return block + 4 + index;
}

char* string::insert(char* position, char c) {
  // The index survives a move of the block, the pointer does not, so the answer is built from the
  // new data().
  uint32_t index = (uint32_t)(position - (block + 4));
  insert(index, 1, c);
  return data() + index;
}

char* string::erase(char* first, const char* last) {
  uint32_t n = (uint32_t)(last - first);
  if (n == 0) return first;
  if (isSharedText()) {  // the positions move to the string's own block
    uint32_t at = (uint32_t)(first - (block + 4));
    own();
    first = block + 4 + at;
    last = first + n;
  }
  uint32_t len = length();
  // The + 1 takes the closing NUL along, so only the length is left to write. Erasing "bc" from
  // "abcd" moves "d" and the NUL to index 1 and leaves length 2.
  memmove(first, last, (size_t)(end() - last) + 1);
  *reinterpret_cast<uint32_t*>(block) = len - n;
  return first;
}

string& string::erase(uint32_t pos, uint32_t n) {
  if (pos > length()) pos = length();
  n = clip(pos, n, length());
  if (n == 0) return *this;
  erase(data() + pos, data() + pos + n);
  return *this;
}

string& string::replace(uint32_t pos, uint32_t n, const char* first, const char* last) {
  if (pos > length()) pos = length();
  n = clip(pos, n, length());
  uint32_t m = (uint32_t)(last - first);
  if (m && (inside(first) || inside(last - 1))) {
    string copy(first, m);
    return replace(pos, n, copy.begin(), copy.end());
  }
  // The overlapping part is overwritten in place and only the difference shifts the tail.
  // Replacing "bc" in "abcd" by "XYZ" writes "XY" over it and inserts "Z" at index 3, giving
  // "aXYZd"; replacing it by "X" erases one byte instead.
  if (m > n) {
    memcpy(data() + pos, first, n);
    insert(pos + n, first + n, last);
  } else {
    memcpy(data() + pos, first, m);
    erase(pos + m, n - m);
  }
  return *this;
}

string& string::replace(uint32_t pos, uint32_t n, const string& other, uint32_t opos, uint32_t on) {
  if (opos > other.length()) opos = other.length();
  const char* p = other.data() + opos;
  return replace(pos, n, p, p + clip(opos, on, other.length()));
}

string& string::replace(uint32_t pos, uint32_t n, uint32_t count, char c) {
  string fill(count, c);
  return replace(pos, n, fill.begin(), fill.end());
}

string& string::replace(char* first, char* last, const char* sfirst, const char* slast) {
  return replace((uint32_t)(first - data()), (uint32_t)(last - first), sfirst, slast);
}

string& string::replaceAll(strview pattern, strview replacement) {
  // An empty pattern would match at every step without p getting any nearer to the end.
  if (pattern.length == 0) return *this;
  string pat(pattern), rep(replacement);  // either may point into this string
  uint64_t p = 0;
  // The first test keeps the unsigned subtraction from wrapping once the text is shorter than the
  // pattern. Replacing "aa" by "b" in "aaa" gives "ba": p is then 1, past the last possible start
  // 0.
  while (length() >= pat.length() && p <= length() - pat.length()) {
    // data() is the writable one here, so a shared text gets a heap block even when nothing
    // matches.
    if (memcmp(data() + p, pat.data(), pat.length()) == 0) {
      replace((uint32_t)p, pat.length(), rep.begin(), rep.end());
      p += rep.length();
    } else {
      ++p;
    }
  }
  return *this;
}

void string::resize(uint32_t n) {
  uint32_t len = length();
  if (n < len) {
    erase(n, len - n);
  } else if (n > len) {
    // The added bytes are not initialized and are the caller's to fill; only the length and the
    // NUL at n are written. The overload with c fills them.
    reserve(n);
    setLength(n);
  }
}

void string::resize(uint32_t n, char c) {
  uint32_t len = length();
  if (n < len)
    erase(n, len - n);
  else if (n > len)
    append(n - len, c);
}

// A heap block is kept, so its room serves the next text. The length test also keeps setLength
// away from the constant empty block.
void string::clear() {
  if (isSharedText())
    block = EMPTY;
  else if (length() != 0)
    setLength(0);
}

// The parts are views into text and last only as long as its bytes do. "a,b," gives "a" and "b";
// "a,b,c" with maxParts 2 gives "a" and "b,c".
vector<strview> string::split(strview text, strview separator, uint32_t maxParts) {
  vector<strview> parts;
  // An empty separator would be found at start again and again without moving on, so the text
  // stays whole.
  if (separator.length == 0) {
    parts.push_back(text);
    return parts;
  }
  uint32_t start = 0;
  for (;;) {
    if (maxParts && parts.size() + 1 == maxParts) {
      parts.push_back(strview(text.data + start, text.length - start));
      break;
    }
    int64_t at = findBytes(text.data, text.length, separator.data, start, separator.length);
    if (at < 0) {
      // parts.empty() matters for an empty text, which yields one empty part rather than none.
      if (start < text.length || parts.empty()) parts.push_back(strview(text.data + start, text.length - start));
      break;
    }
    parts.push_back(strview(text.data + start, (uint32_t)at - start));
    start = (uint32_t)at + separator.length;
    if (start == text.length) break;  // a separator at the very end yields no empty part
  }
  return parts;
}

// ---- operators ----------------------------------------------------------------------------

bool operator==(const string& a, const string& b) {
  return a.length() == b.length() && string::compareBytes(a.data(), a.length(), b.data(), b.length()) == 0;
}
bool operator!=(const string& a, const string& b) {
  return a.length() != b.length() || string::compareBytes(a.data(), a.length(), b.data(), b.length()) != 0;
}
bool operator==(const string& a, const char* b) { return a.compare(b) == 0; }
bool operator<(const string& a, const string& b) { return a.compare(b) < 0; }

string operator+(const string& a, const char* b) {
  // r may share the static block of a; append moves it to the heap before adding bytes, so a stays
  // as it is.
  string r(a);
  r.append(b);
  return r;
}
string operator+(const char* a, const string& b) {
  string r(a);
  r.append(b);
  return r;
}
string operator+(const string& a, const string& b) {
  string r(a);
  r.append(b);
  return r;
}
string operator+(const string& a, strview b) {
  string r(a);
  r.append(b);
  return r;
}

// ---- search functions ---------------------------------------------------------------------

int64_t findBytes(const char* data, uint32_t length, const char* needle, uint32_t pos, uint32_t needleLength) {
  if (pos > length) return -1;
  // An empty needle is found at pos itself, even when pos is the very end.
  if (needleLength == 0) return pos;
  if (needleLength > length - pos) return -1;
  // The last start where the whole needle still fits, so memcmp stays within the data. memchr
  // jumps to the next byte equal to the needle's first: for "ab" in "abcab" from pos 1, last is 3
  // and the match is found there.
  const char* last = data + length - needleLength;
  for (const char* p = data + pos; p <= last; ++p) {
    p = (const char*)memchr(p, needle[0], (size_t)(last - p) + 1);
    if (!p) return -1;
    if (memcmp(p, needle, needleLength) == 0) return p - data;
  }
  return -1;
}

int64_t findChar(const char* data, uint32_t length, char c, uint32_t pos) {
  if (pos >= length) return -1;
  const char* p = (const char*)memchr(data + pos, c, length - pos);
  return p ? p - data : -1;
}

int64_t rfindBytes(const char* data, uint32_t length, const char* needle, uint32_t pos, uint32_t needleLength) {
  if (needleLength > length) return -1;
  uint32_t start = length - needleLength;
  // pos is the highest start allowed: in "abab", "ab" is found at 2 for npos but at 0 for pos 1.
  if (pos < start) start = pos;
  // p is signed so that it can drop below 0 and end the loop.
  for (int64_t p = start; p >= 0; --p)
    if (memcmp(data + p, needle, needleLength) == 0) return p;
  return -1;
}

int64_t rfindChar(const char* data, uint32_t length, char c, uint32_t pos) {
  if (length == 0) return -1;
  int64_t p = pos < length - 1 ? pos : length - 1;
  for (; p >= 0; --p)
    if (data[p] == c) return p;
  return -1;
}

int64_t findFirstOf(const char* data, uint32_t length, const char* set, uint32_t pos, uint32_t setLength) {
  if (pos >= length || setLength == 0) return -1;
  for (uint32_t i = pos; i < length; ++i)
    if (memchr(set, data[i], setLength)) return i;
  return -1;
}

// With an empty set every byte counts as outside it, so pos is the answer; findFirstOf answers -1
// for such a set.
int64_t findFirstNotOf(const char* data, uint32_t length, const char* set, uint32_t pos, uint32_t setLength) {
  if (pos >= length) return -1;
  for (uint32_t i = pos; i < length; ++i)
    if (!setLength || !memchr(set, data[i], setLength)) return i;
  return -1;
}

int64_t findFirstNotOf(const char* data, uint32_t length, char c, uint32_t pos) {
  if (pos >= length) return -1;
  for (uint32_t i = pos; i < length; ++i)
    if (data[i] != c) return i;
  return -1;
}

// ---- small text functions -----------------------------------------------------------------

static inline unsigned char asciiLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// Only A to Z are folded, so other letters in UTF-8 must match byte for byte. An empty pattern
// matches every text in both modes.
bool containsText::operator()(strview text) const {
  uint32_t n = pattern.length();
  if (caseSensitive) return findBytes(text.data, text.length, pattern.data(), 0, n) >= 0;
  // Also keeps text.length - n in the loop from wrapping.
  if (text.length < n) return false;
  // Compare exactly the pattern's length at every start, so a match may sit anywhere.
  for (uint32_t start = 0; start <= text.length - n; ++start) {
    uint32_t i = 0;
    while (i < n && asciiLower((unsigned char)text.data[start + i]) == asciiLower((unsigned char)pattern[i])) ++i;
    if (i == n) return true;
  }
  return false;
}

string toBackslashPath(strview path) {
  string r(path);
  for (char* p = r.begin(); p != r.end(); ++p)
    if (*p == '/') *p = '\\';
  return r;
}

// Takes off a whole run of line ends in any mix: "ab\r\n\n" becomes "ab". Reading through the
// non-const [] gives a shared text a heap block even when nothing is trimmed.
void trimLineEnd(string& s) {
  uint32_t n = s.length();
  while (n && (s[n - 1] == '\n' || s[n - 1] == '\r')) --n;
  if (n != s.length()) s.resize(n);
}

string toCrLf(strview text) {
  string r;
  r.reserve(text.length);
  for (uint32_t i = 0; i < text.length; ++i) {
    // A line feed that already follows a \r is left alone, so "a\nb\r\n" becomes "a\r\nb\r\n". The
    // reserve above covers the input only; added bytes may still grow the block.
    if (text.data[i] == '\n' && (i == 0 || text.data[i - 1] != '\r')) r.push_back('\r');
    r.push_back(text.data[i]);
  }
  return r;
}

// The name "Port" with the text "80" gives "Port: 80".
string labelValue(strview name, strview text) {
  string r(name);
  r.append(": ");
  r.append(text);
  return r;
}
