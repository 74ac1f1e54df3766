// A small program whose console output the stream tests read:
//   stream_child order      lines through cout, logLine and cerr, in a known order
//   stream_child unflushed  a line with endl, then text that nothing flushes
//   stream_child exports    (product build) checks the executable's export table
#include "base/log.h"
#include "base/ostream.h"
#include <cstring>
#ifndef ZELK_NATIVE
#include <windows.h>
#endif

// Prints known console output in the mode named by the first argument, for a test that reads it
// from outside. One mode mixes cout, cerr and logLine, one ends with text left unflushed, and one
// compares the executable's export table with the addresses the code itself uses. Every mode
// returns 0, even when exports are missing, so results must be read from the printed lines; an
// unknown mode returns 2.
static int order() {
  for (int i = 0; i < 500; ++i) {
    cout << "cout line " << i << endl;
    cerr << "cerr line " << i << endl;
    string text("logLine ");
    // Lengths run from 0 to 299 and the letter changes with each line, so a lost or misplaced line
    // can be told from its neighbours.
    text.append(string(i % 300, (char)('a' + i % 26)));
    logLine(text);
    if (i % 50 == 0) {
      char block[300];
      memset(block, 'x', sizeof block);
      // The block has no terminating null, so it needs a write with an explicit length.
      cout.write(block, sizeof block);
      // The base stays set after hex, so without dec the next "cout line" number would print in
      // hex.
      cout << hex << i << dec << endl;
    }
  }
  cout << "end" << endl;
  return 0;
}

static int unflushed() {
  cout << "flushed" << endl;
  // With neither endl nor flush after it, this text is still the stream's to deliver when main
  // returns.
  cout << "never flushed";
  return 0;
}

#ifndef ZELK_NATIVE
struct Export {
  const char* name;
  void* address;
};

static int exports() {
  // The casts pick one overload, as the address of an overloaded name is ambiguous alone. Turning
  // a member function pointer into void* is a GCC extension that yields the code address.
  const Export table[] = {
      {"sizeOfAllocatedMem", (void*)&sizeOfAllocatedMem},
      {"_ZN3ios4setfEjj", (void*)static_cast<unsigned int (ios::*)(unsigned int, unsigned int)>(&ios::setf)},
      {"_ZN7ostream3putEc", (void*)&ostream::put},
      {"_ZN7ostream5flushEv", (void*)&ostream::flush},
      {"_ZN7ostream5seekpEj", (void*)static_cast<ostream& (ostream::*)(unsigned int)>(&ostream::seekp)},
      {"_ZN7ostream5seekpEjj", (void*)static_cast<ostream& (ostream::*)(unsigned int, unsigned int)>(&ostream::seekp)},
      {"_ZN7ostream5tellpEv", (void*)&ostream::tellp},
      {"_ZN7ostream5writeEPKcj", (void*)&ostream::write},
      {"_Z4endlR7ostream", (void*)&endl},
      {"_ZlsR7ostreamP9streambuf", (void*)static_cast<ostream& (*)(ostream&, streambuf*)>(&operator<<)},
      {"_ZlsR7ostreamPKc", (void*)static_cast<ostream& (*)(ostream&, const char*)>(&operator<<)},
      {"_ZlsR7ostreamPKv", (void*)static_cast<ostream& (*)(ostream&, const void*)>(&operator<<)},
      {"_ZlsR7ostreamb", (void*)static_cast<ostream& (*)(ostream&, bool)>(&operator<<)},
      {"_ZlsR7ostreamc", (void*)static_cast<ostream& (*)(ostream&, char)>(&operator<<)},
      {"_ZlsR7ostreamd", (void*)static_cast<ostream& (*)(ostream&, double)>(&operator<<)},
      {"_ZlsR7ostreami", (void*)static_cast<ostream& (*)(ostream&, int)>(&operator<<)},
      {"_ZlsR7ostreamj", (void*)static_cast<ostream& (*)(ostream&, unsigned int)>(&operator<<)},
      {"_ZlsR7ostreamx", (void*)static_cast<ostream& (*)(ostream&, long long)>(&operator<<)},
      {"_ZlsR7ostreamy", (void*)static_cast<ostream& (*)(ostream&, unsigned long long)>(&operator<<)},
      {"cout", (void*)&cout},
      {"cerr", (void*)&cerr},
  };
  // A null name means the executable itself, not a DLL.
  HMODULE self = GetModuleHandleW(nullptr);
  int found = 0;
  for (const Export& e : table) {
    // A name that is not exported gives null, which equals no address in the table, so it is
    // reported below.
    void* p = (void*)GetProcAddress(self, e.name);
    if (p == e.address)
      ++found;
    else
      cout << "missing or wrong: " << e.name << endl;
  }
  // The exported insertion works when called through the export table.
  typedef ostream& (*InsertText)(ostream&, const char*);
  InsertText insert = (InsertText)(void*)GetProcAddress(self, "_ZlsR7ostreamPKc");
  // An exported variable's address is the object itself, so it is used without another
  // indirection.
  ostream* out = (ostream*)GetProcAddress(self, "cout");
  if (insert && out) insert(*out, "through the export table") << endl;
  cout << "exports found: " << found << " of " << (int)(sizeof table / sizeof table[0]) << endl;
  return 0;
}
#endif

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  if (!strcmp(mode, "order")) return order();
  if (!strcmp(mode, "unflushed")) return unflushed();
#ifndef ZELK_NATIVE
  if (!strcmp(mode, "exports")) return exports();
#endif
  // Native builds end here for "exports" too, since that branch is compiled out.
  cerr << "usage: stream_child order|unflushed|exports" << endl;
  return 2;
}
