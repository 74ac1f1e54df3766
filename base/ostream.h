// The output stream and its insertion operators, the manipulators endl, dec and hex, and
// the two console streams cout (standard output) and cerr (standard error).
//
//   cout << "ERROR: " << text << ": " << code << endl;
//
// Every text insertion is padded to width() (which then returns to 0, so a width holds for
// one insertion); numbers follow the base flags. Output is dropped while any state bit is
// set. cout is flushed only by endl and flush.
#pragma once
#include "base/ios.h"
#include "base/streambuf.h"
#include "base/string.h"

class ostream : virtual public ios {
public:
  explicit ostream(streambuf* buffer) { init(buffer); }
  ostream(ostream&& other) : ios(static_cast<ios&&>(other)) {}
  virtual ~ostream() {}

  ostream& put(char c);
  // Hands the bytes to the buffer until all went out; a buffer that takes none sets bad.
  ostream& write(const char* data, unsigned int n);
  ostream& flush();
  ostream& seekp(unsigned int position);
  ostream& seekp(unsigned int offset, unsigned int direction);
  streamoff tellp();

  // Writes a text padded to the width with the fill character (after it when the left flag
  // is set), then resets the width to 0 and the adjustment to right.
  ostream& writePadded(const char* text, uint32_t length);

protected:
  ostream() {}
};

ostream& endl(ostream& s);

ostream& operator<<(ostream& s, streambuf* source);
ostream& operator<<(ostream& s, const char* text);  // null writes "(null)"
ostream& operator<<(ostream& s, const void* p);     // "0x" and lower-case hex digits
ostream& operator<<(ostream& s, bool b);            // "1"/"0", or "true"/"false" with boolalpha
ostream& operator<<(ostream& s, char c);
ostream& operator<<(ostream& s, double d);          // precision() digits after the point
ostream& operator<<(ostream& s, int n);
ostream& operator<<(ostream& s, unsigned int n);
ostream& operator<<(ostream& s, long long n);
ostream& operator<<(ostream& s, unsigned long long n);
ostream& operator<<(ostream& s, strview text);
ostream& operator<<(ostream& s, const string& text);
inline ostream& operator<<(ostream& s, char* text) { return s << (const char*)text; }
inline ostream& operator<<(ostream& s, long n) { return s << (long long)n; }
inline ostream& operator<<(ostream& s, unsigned long n) { return s << (unsigned long long)n; }
// Wide texts have no byte form here; convert them with utf16ToUtf8 first.
ostream& operator<<(ostream& s, const wchar_t* text) = delete;
ostream& operator<<(ostream& s, const char16_t* text) = delete;
ostream& operator<<(ostream& s, wchar_t c) = delete;

inline ostream& operator<<(ostream& s, ios& (*manipulator)(ios&)) {
  manipulator(s);
  return s;
}
inline ostream& operator<<(ostream& s, ostream& (*manipulator)(ostream&)) { return manipulator(s); }

extern ostream cout;
extern ostream cerr;
