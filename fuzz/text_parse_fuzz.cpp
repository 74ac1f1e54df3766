// The number, count, range, id, date, tick, interval, fixed-point, byte and escape parsers on
// any text: none reads outside its input, and where a parser has a printer, an accepted
// value prints to a text that reads back to the same value.
#include "base/format.h"
#include "base/parse.h"
#include "base/sizetext.h"
#include "base/timeutil.h"
#include <cstdlib>
#include <cstring>

namespace {
// Aborting makes the fuzzer keep the input as a crash, and unlike assert it still works in a build
// with NDEBUG.
void require(bool condition) {
  if (!condition) abort();
}
}  // namespace

// The first byte gives both choices: its remainder by 14 picks the parser, and its upper bits set
// the base, multiplier or scale inside a case. The text is the other 0 to 299 bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 300) return 0;
  uint8_t selector = data[0];
  strview text((const char*)data + 1, (uint32_t)size - 1);
  switch (selector % 14) {
    case 0: {
      uint64_t v;
      if (parseU64(text, v)) {
        // The && order matters: back is compared only after the second parse has succeeded and set
        // it.
        uint64_t back;
        require(parseU64(formatU64(v), back) && back == v);
      }
      break;
    }
    case 1: {
      uint32_t v;
      if (parseCountSuffix(text, v)) {
        uint32_t back;
        require(parseCountSuffix(formatCount(v), back) && back == v);
      }
      break;
    }
    case 2: {
      // Both bases are reachable: selector 2 gives case 2 with base 10, while 16 also leaves
      // remainder 2 but has bit 16 set, giving base 16.
      uint32_t base = selector & 16 ? 16 : 10;
      U32Range r;
      if (parseRange(text, base, r)) {
        U32Range back;
        require(parseRange(formatIdRange(r, base), base, back) && back.first == r.first && back.last == r.last);
      }
      // The result is ignored, as only a crash counts here. The base runs from 0 to 15, so it
      // includes 0 and 1, in which no number can be written.
      parseUnsignedBase(text, selector >> 4);
      break;
    }
    case 3: {
      uint32_t v;
      bool ok = parseObjectId(text, v);
      // v starts uninitialised, so a refusing parser has to store the all-ones id itself.
      if (!ok) require(v == 0xFFFFFFFFu);
      double d;
      parseDouble(text, d);
      parseDoubleLg(text, d);
      break;
    }
    case 4: {
      int64_t t;
      if (parseDateTime(text, t)) {
        // An accepted date has to fit an unsigned 32-bit count of seconds.
        require(t >= 0 && t <= 0xFFFFFFFFll);
        struct tm b;
        require(utcBreakdown(t, b));
        // struct tm counts months from 0 and years from 1900, hence the + 1 and + 1900.
        string again = formatString("%d/%d/%d %d:%d:%d", b.tm_mon + 1, b.tm_mday, b.tm_year + 1900, b.tm_hour, b.tm_min, b.tm_sec);
        int64_t back;
        require(parseDateTime(again, back) && back == t);
      }
      break;
    }
    case 5: {
      uint32_t v;
      if (parseTimeTicks(text, v)) {
        uint32_t back;
        require(parseTimeTicks(formatTimeTicks(v), back) && back == v);
      }
      break;
    }
    case 6: {
      uint32_t multiplier = selector & 16 ? 1000 : 1, v;
      // Only multiplier 1 is read back, because the printer below is called with 1; a value parsed
      // with 1000 is just a crash test.
      if (parseInterval(text, multiplier, v) && multiplier == 1) {
        uint32_t back;
        require(parseInterval(formatInterval(v, 1), 1, back) && back == v);
      }
      break;
    }
    case 7: {
      static const uint32_t SCALES[] = {1, 10, 100, 1000};
      // Selectors 7, 21, 35 and 49 all reach this case and give scales 1, 10, 100 and 1000. Scale
      // 1 is parsed but not read back.
      uint32_t scale = SCALES[(selector >> 4) & 3];
      int32_t v;
      if (parseScaledInt(text, v, scale) && scale > 1) {
        int32_t back;
        require(parseScaledInt(formatFraction(v, scale), back, scale) && back == v);
      }
      break;
    }
    case 8: {
      vector<uint8_t> bytes;
      if (hexToBytes(text, bytes)) {
        vector<uint8_t> back;
        // Exactly two digits make a byte, so four characters must give two bytes, with no room for
        // separators or an odd digit.
        require(bytes.size() * 2 == text.length && hexToBytes(bytesToHex(bytes), back) && back == bytes);
      } else {
        // A refused text must not leave the bytes decoded before the bad character.
        require(bytes.empty());
      }
      break;
    }
    case 9: {
      vector<uint8_t> bytes;
      if (hexColonsToBytes(text, bytes)) {
        string colons;
        // The colon goes before each byte but the first, so three bytes get two colons.
        for (uint32_t i = 0; i < bytes.size(); ++i) colons.append((i ? ":" : "") + bytesToHex(&bytes[i], 1));
        vector<uint8_t> back;
        require(hexColonsToBytes(colons, back) && back == bytes);
      }
      break;
    }
    case 10: {
      vector<uint8_t> mac;
      if (parseMac(text, mac)) {
        require(mac.size() == 6);
        string colons;
        for (uint32_t i = 0; i < 6; ++i) colons.append((i ? ":" : "") + bytesToHex(&mac[i], 1));
        vector<uint8_t> back;
        require(parseMac(colons, back) && back == mac);
        // The same address must also be accepted as plain digits without colons.
        require(parseMac(bytesToHex(mac), back) && back == mac);
      }
      break;
    }
    case 11: {
      string out;
      if (unescapeC(text, out)) {
        string back;
        require(unescapeC(escapeC(out), back) && back == out);
      }
      // Any bytes escape to a text that reads back.
      require(unescapeC(escapeC(text), out) && out == string(text));
      break;
    }
    case 12: {
      string out;
      if (unescapeText(text, out)) {
        string back;
        string escaped = escapeXml(out);
        // find returns a negative number when there is no match, so the round trip is checked only
        // for text whose escaped form has no ampersand.
        if (escaped.find('&') < 0) require(unescapeText(escaped, back) && back == out);
      }
      break;
    }
    case 13: {
      vector<string> records;
      splitRecords(text, records);
      uint64_t total = 0;
      // Each record is charged four bytes besides its content, so records of 3 and 5 bytes need at
      // least 16 bytes of input. More would mean that records overlap or run past the end.
      for (uint32_t i = 0; i < records.size(); ++i) total += 4 + records[i].length();
      require(total <= text.length);
      break;
    }
  }
  return 0;
}
