// The one text type of the client: UTF-8 (or any bytes) in a heap block {u32 length, bytes,
// NUL} that carries its own length. A string owns its heap block alone (copies copy the
// bytes; only a move hands a block over); empty strings that never held text share one
// static block. Block memory goes through the memory hooks with the string as owner.
//
// Shared texts: string::shared makes a text that lives in a static block for the rest of the
// process (the defaults of model fields: a million devices that all say "admin" hold one
// block between them). Copies of a shared text share its block; the first change of such a
// string, or a pointer to its bytes that allows writing (non-const data, begin, end, [] ),
// gives it a heap block of its own first, so a shared block is never written. Assigning a
// shared string the very text it holds changes nothing.
//
//   static const string defaultUser = string::shared("admin");
//   string user = defaultUser;       // no heap block
//   user += "2";                     // now its own block "admin2"
#pragma once
#include "base/memory.h"
#include "base/vector.h"
#include <cstdint>
#include <cstring>

class string;

// A read-only view of text; owns nothing.
struct strview {
  const char* data;
  uint32_t length;
  strview() : data(""), length(0) {}
  strview(const char* s) : data(s), length((uint32_t)strlen(s)) {}
  strview(const char* s, uint32_t n) : data(s), length(n) {}
  strview(const string& s);
  const char* begin() const { return data; }
  const char* end() const { return data + length; }
  bool empty() const { return length == 0; }
  char operator[](uint32_t i) const { return data[i]; }
  bool operator==(strview o) const { return length == o.length && memcmp(data, o.data, length) == 0; }
  bool operator!=(strview o) const { return !(*this == o); }
};

class string {
public:
  static const uint32_t npos = 0xFFFFFFFFu;

  string();
  string(const char* text);
  string(const char* text, uint32_t length);
  string(const char* first, const char* last);
  string(const string& other, uint32_t pos, uint32_t n = npos);
  string(uint32_t n, char c);
  explicit string(strview v);
  string(const string& other);
  string(string&& other);
  ~string() { destroy(); }

  string& operator=(const string& other);
  string& operator=(string&& other);
  string& operator=(const char* text) { return assign(text); }
  string& assign(const string& other);
  string& assign(const char* text) { return assign(text, (uint32_t)strlen(text)); }
  string& assign(const char* text, uint32_t length);
  string& assign(const char* first, const char* last) { return assign(first, (uint32_t)(last - first)); }
  string& assign(const string& other, uint32_t pos, uint32_t n);
  string& assign(uint32_t n, char c);
  void swap(string& other) {
    char* b = block;
    block = other.block;
    other.block = b;
  }

  // A text in a static block shared by every copy (see above); when the static room is
  // used up, an ordinary string of the text.
  static string shared(strview text);

  // Reading.
  uint32_t length() const { return *reinterpret_cast<const uint32_t*>(block); }
  uint32_t size() const { return length(); }
  bool empty() const { return length() == 0; }
  const char* c_str() const { return block + 4; }
  const char* data() const { return block + 4; }
  char* data() { return writable() + 4; }
  char* begin() { return writable() + 4; }
  char* end() { return writable() + 4 + length(); }
  const char* begin() const { return block + 4; }
  const char* end() const { return block + 4 + length(); }
  char operator[](uint32_t i) const { return block[4 + i]; }
  char& operator[](uint32_t i) { return writable()[4 + i]; }
  char back() const { return block[4 + length() - 1]; }
  // 0 for the shared empty block and shared texts.
  uint32_t capacity() const;
  bool isSharedEmpty() const;
  // Whether the string holds a static block: the shared empty one or a shared text.
  bool isShared() const;

  int64_t find(const char* needle, uint32_t pos = 0) const;
  int64_t find(const string& needle, uint32_t pos = 0) const;
  int64_t find(strview needle, uint32_t pos = 0) const;
  int64_t find(char c, uint32_t pos = 0) const;
  int64_t rfind(char c, uint32_t pos = npos) const;
  int64_t rfind(strview needle, uint32_t pos = npos) const;
  string substr(uint32_t pos, uint32_t n = npos) const;
  uint32_t copy(char* buffer, uint32_t n, uint32_t pos = 0) const;
  int compare(strview v) const;
  int compare(const char* text) const { return compare(strview(text)); }
  int compare(const string& other) const { return compare(strview(other)); }
  int compare(uint32_t pos, uint32_t n, strview v) const;
  bool startsWith(strview prefix) const;
  bool endsWith(strview suffix) const;

  // Changing the text.
  string& append(const char* first, const char* last);
  string& append(const char* text) { return append(text, text + strlen(text)); }
  string& append(const char* text, uint32_t length) { return append(text, text + length); }
  string& append(const string& other) { return append(other.begin(), other.end()); }
  string& append(const string& other, uint32_t pos, uint32_t n);
  string& append(strview v) { return append(v.data, v.data + v.length); }
  string& append(uint32_t n, char c);
  string& operator+=(const char* text) { return append(text); }
  string& operator+=(const string& other) { return append(other); }
  string& operator+=(strview v) { return append(v); }
  string& operator+=(char c) {
    push_back(c);
    return *this;
  }
  void push_back(char c);
  void pop_back();

  string& insert(uint32_t index, const char* first, const char* last);
  string& insert(uint32_t index, const char* text) { return insert(index, text, text + strlen(text)); }
  string& insert(uint32_t index, const char* text, uint32_t length) { return insert(index, text, text + length); }
  string& insert(uint32_t index, const string& other) { return insert(index, other.begin(), other.end()); }
  string& insert(uint32_t index, const string& other, uint32_t pos, uint32_t n);
  string& insert(uint32_t index, uint32_t n, char c);
  char* insert(char* position, char c);

  char* erase(char* first, const char* last);
  char* erase(char* position) { return erase(position, position + 1); }
  string& erase(uint32_t pos = 0, uint32_t n = npos);

  string& replace(uint32_t pos, uint32_t n, const char* first, const char* last);
  string& replace(uint32_t pos, uint32_t n, const char* text) { return replace(pos, n, text, text + strlen(text)); }
  string& replace(uint32_t pos, uint32_t n, const char* text, uint32_t length) { return replace(pos, n, text, text + length); }
  string& replace(uint32_t pos, uint32_t n, const string& other) { return replace(pos, n, other.begin(), other.end()); }
  string& replace(uint32_t pos, uint32_t n, const string& other, uint32_t opos, uint32_t on);
  string& replace(uint32_t pos, uint32_t n, uint32_t count, char c);
  string& replace(char* first, char* last, const char* sfirst, const char* slast);
  string& replace(char* first, char* last, const string& other) { return replace(first, last, other.begin(), other.end()); }
  // Replaces every occurrence of pattern, left to right; a replacement is never searched again.
  string& replaceAll(strview pattern, strview replacement);

  void resize(uint32_t n);
  void resize(uint32_t n, char c);
  void clear();
  void reserve(uint32_t n);

  // Cuts text at separator into at most maxParts parts (0: no limit); the last part keeps
  // the rest. A separator at the very end yields no empty last part.
  static vector<strview> split(strview text, strview separator, uint32_t maxParts = 0);
  // Byte-wise unsigned comparison: -1, 0 or 1.
  static int compareBytes(const char* a, uint32_t alen, const char* b, uint32_t blen);

private:
  char* block;
  // The block, given a heap block of its own first when it holds a shared text (the
  // shared empty block stays: nothing can be written into an empty text but its NUL).
  char* writable() {
    if (isSharedText()) own();
    return block;
  }
  bool isSharedText() const { return (uintptr_t)block - (uintptr_t)sharedRoom < SHARED_ROOM; }
  void own();
  // The static room of the shared texts (string::shared hands it out from the start on).
  static const uint32_t SHARED_ROOM = 16384;
  alignas(8) static char sharedRoom[SHARED_ROOM];
  void init(const char* text, uint32_t length);
  void allocateBlock(uint32_t length);
  void destroy();
  void setLength(uint32_t n) {
    *reinterpret_cast<uint32_t*>(block) = n;
    block[4 + n] = 0;
  }
  bool inside(const char* p) const { return p >= block + 4 && p <= block + 4 + length(); }
  // Makes room for n bytes at index (the text from index on moves up) and answers where
  // they go; the caller fills them.
  char* openGap(uint32_t index, uint32_t n);
};

inline strview::strview(const string& s) : data(s.data()), length(s.length()) {}

bool operator==(const string& a, const string& b);
bool operator!=(const string& a, const string& b);
bool operator==(const string& a, const char* b);
inline bool operator!=(const string& a, const char* b) { return !(a == b); }
bool operator<(const string& a, const string& b);
inline bool operator>(const string& a, const string& b) { return b < a; }
string operator+(const string& a, const char* b);
string operator+(const char* a, const string& b);
string operator+(const string& a, const string& b);
string operator+(const string& a, strview b);

// Search functions over byte ranges; positions are 64-bit and -1 means "not found".
int64_t findBytes(const char* data, uint32_t length, const char* needle, uint32_t pos, uint32_t needleLength);
int64_t findChar(const char* data, uint32_t length, char c, uint32_t pos);
int64_t rfindBytes(const char* data, uint32_t length, const char* needle, uint32_t pos, uint32_t needleLength);
int64_t rfindChar(const char* data, uint32_t length, char c, uint32_t pos);
int64_t findFirstOf(const char* data, uint32_t length, const char* set, uint32_t pos, uint32_t setLength);
int64_t findFirstNotOf(const char* data, uint32_t length, const char* set, uint32_t pos, uint32_t setLength);
int64_t findFirstNotOf(const char* data, uint32_t length, char c, uint32_t pos);

// The table's find matcher: pattern, optionally ignoring ASCII case.
struct containsText {
  string pattern;
  bool caseSensitive;
  containsText(const string& p, bool cs) : pattern(p), caseSensitive(cs) {}
  bool operator()(strview text) const;
};

string toBackslashPath(strview path);
void trimLineEnd(string& s);
string toCrLf(strview text);
string labelValue(strview name, strview text);
