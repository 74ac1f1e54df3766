// The message library's output to the base library's streams: key names, the dumps of
// messages, flat bytes and stores, and address texts. Each dump line ends with endl.
#include "base/ostream.h"
#include "message/address.h"
#include "message/flat_message.h"
#include "message/string_map.h"
#include "message/vocabulary.h"

namespace {

// Writes text made of "\n"-ended lines, each through endl.
void writeLines(ostream& out, const string& text) {
  uint32_t start = 0;
  for (uint32_t i = 0; i < text.length(); ++i) {
    if (text[i] != '\n') continue;
    out << strview(text.data() + start, i - start) << endl;
    start = i + 1;
  }
  if (start < text.length()) out << strview(text.data() + start, text.length() - start);
}

}  // namespace

namespace nv {

ostream& printKey(ostream& out, uint32_t key) { return out << keyName(key); }

void indent(ostream& out, const char* prefix, uint32_t level) { out << indentText(prefix, level); }

void message::dump(ostream& out, const char* prefix, uint32_t level) const { writeLines(out, dumpText(prefix, level)); }

void flat_message::dump(ostream& out, const char* prefix, const bytes& flat, uint32_t level) {
  string text;
  flatDumpText(text, prefix, flat.data(), flat.size(), level);
  writeLines(out, text);
}

}  // namespace nv

ostream& operator<<(ostream& out, const StringMap& store) {
  writeLines(out, store.dumpText(0));
  return out;
}

ostream& operator<<(ostream& out, const IPv6Address& address) { return out << address.toString(); }
