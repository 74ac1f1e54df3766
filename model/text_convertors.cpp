// Text and byte convertors.
#include "model/text_convertors.h"
#include "base/format.h"
#include "base/parse.h"
#include "base/regexp.h"
#include "base/vector.h"
#include <cstring>

namespace {

// The cast is unchecked: a convertor must be paired with a field of exactly the type it expects.
// The same holds for the two helpers below.
const string& strOf(const void* v) { return *static_cast<const string*>(v); }
string& strOf(void* v) { return *static_cast<string*>(v); }
const vector<uint8_t>& bytesOf(const void* v) { return *static_cast<const vector<uint8_t>*>(v); }

// A strict order, so equal contents are not less in either direction, as sorting requires.
bool bytesLess(const uint8_t* a, uint32_t na, const uint8_t* b, uint32_t nb) {
  return string::compareBytes(reinterpret_cast<const char*>(a), na, reinterpret_cast<const char*>(b), nb) < 0;
}

// The string convertors' shared parts: set when not empty, default empty, string order.
class StringConvertor : public IConvertor {
public:
  bool isSet(const void* value) override { return !strOf(value).empty(); }
  void setDefault(void* value) override { strOf(value).clear(); }
  bool less(const void* a, const void* b) override { return strOf(a) < strOf(b); }
  // The first eight bytes, big-endian, shorter texts padded with zero bytes: byte order
  // decides between keys, and texts alike in their first eight bytes go to less.
  bool sortKey(const void* value, uint64_t& key) override {
    const string& s = strOf(value);
    // Reading the bytes as unsigned matters: a signed char above 0x7f would be sign-extended and
    // overwrite the higher bytes of the key.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(s.data());
    uint32_t n = s.length() < 8 ? s.length() : 8;
    key = 0;
    // Each round moves the key up one byte, so the first character ends at the top. "ab" gives
    // 0x6162000000000000, which sorts before "b" at 0x6200000000000000, just as the texts do.
    for (uint32_t i = 0; i < 8; ++i) key = key << 8 | (i < n ? p[i] : 0);
    return true;
  }
};

class TextConvertor : public StringConvertor {
public:
  // The limits count for isValidString and the description. fromString stores a text of any
  // length, so a caller that needs the range must validate first.
  TextConvertor(uint32_t minimum, uint32_t maximum) : minimum(minimum), maximum(maximum) {}
  void toString(string& out, const void* value) override { out = strOf(value); }
  void fromString(void* value, const string& text) override { strOf(value) = text; }
  // Both ends belong to the range: with 2 and 4, lengths 2, 3 and 4 pass.
  bool isValidString(const string& text) override { return text.length() >= minimum && text.length() <= maximum; }
  void getDescription(string& out) override {
    out = formatString("%s [%u;%u]", "text with number of symbols in range", minimum, maximum);
  }

private:
  uint32_t minimum, maximum;
};

class PlainTextConvertor : public StringConvertor {
public:
  // Keeps the pointer without copying, so the description must outlive the convertor. The literals
  // passed by the factories do.
  explicit PlainTextConvertor(const char* description) : what(description) {}
  void toString(string& out, const void* value) override { out = strOf(value); }
  void fromString(void* value, const string& text) override { strOf(value) = text; }
  bool isValidString(const string& text) override { return true; }
  void getDescription(string& out) override { out = what; }

private:
  const char* what;
};

class OneLineTextConvertor : public StringConvertor {
public:
  void toString(string& out, const void* value) override {
    out = strOf(value);
    // Works on the copy, so the stored text keeps its line breaks. Each character is replaced
    // singly: "a\r\nb" becomes a and b with two spaces between them.
    for (uint32_t i = 0; i < out.length(); ++i)
      if (out[i] == '\r' || out[i] == '\n') out[i] = ' ';
  }
  bool isValidString(const string& text) override { return true; }
};

class EscapedTextConvertor : public StringConvertor {
public:
  void toString(string& out, const void* value) override { out = escapeC(strOf(value)); }
  void fromString(void* value, const string& text) override {
    string s;
    // Decodes into a separate string first, so a malformed escape leaves the stored value as it
    // was.
    if (unescapeC(text, s)) strOf(value) = s;
  }
  bool isValidString(const string& text) override {
    string s;
    return unescapeC(text, s);
  }
  void getDescription(string& out) override { out = "escape sequence string"; }
};

// Displays and stores like an escaped text, and adds a check of the pattern. That check is in
// isValidString alone; the inherited fromString accepts any text with well-formed escapes.
class RegexConvertor : public EscapedTextConvertor {
public:
  bool isValidString(const string& text) override {
    string s;
    // The pattern is tested in its unescaped form, since that is the form fromString stores.
    if (!unescapeC(text, s)) return false;
    Ptr<Regexp> r(createRegexp(s));
    return r->isValid();
  }
  void getDescription(string& out) override { out = "regular expression"; }
};

class XmlStringConvertor : public StringConvertor {
public:
  void toString(string& out, const void* value) override { out = escapeXml(strOf(value)); }
  void fromString(void* value, const string& text) override {
    string s;
    // Stores the decoded text, and toString escapes it again. Input that cannot be decoded changes
    // nothing.
    if (unescapeText(text, s)) strOf(value) = s;
  }
  bool isValidString(const string& text) override {
    string s;
    return unescapeText(text, s);
  }
  void getDescription(string& out) override { out = "xml string"; }
};

class TextListConvertor : public IConvertor {
public:
  void toString(string& out, const void* value) override {
    out.clear();
    // Joins the entries with commas for display. This class defines no fromString, so it adds no
    // way to read such a text back into a list.
    for (const string& s : *static_cast<const vector<string>*>(value)) {
      if (!out.empty()) out.append(", ");
      out.append(s);
    }
  }
  bool isSet(const void* value) override { return !static_cast<const vector<string>*>(value)->empty(); }
  void setDefault(void* value) override { static_cast<vector<string>*>(value)->clear(); }
  void getDescription(string& out) override { out = "text"; }
};

class RawConvertor : public IConvertor {
public:
  void toString(string& out, const void* value) override { out = bytesToHex(bytesOf(value)); }
  void fromString(void* value, const string& text) override {
    vector<uint8_t>& v = *static_cast<vector<uint8_t>*>(value);
    // The old content goes before the text is parsed, so invalid hex leaves an empty list, unlike
    // the string convertors, which keep their value.
    v.clear();
    vector<uint8_t> read;
    if (hexToBytes(text, read)) v.insert(v.end(), read.begin(), read.end());
  }
  bool isValidString(const string& text) override {
    vector<uint8_t> read;
    return hexToBytes(text, read);
  }
  bool isSet(const void* value) override { return !bytesOf(value).empty(); }
  void setDefault(void* value) override { static_cast<vector<uint8_t>*>(value)->clear(); }
  void getDescription(string& out) override { out = "raw"; }
  bool less(const void* a, const void* b) override {
    return bytesLess(bytesOf(a).data(), bytesOf(a).size(), bytesOf(b).data(), bytesOf(b).size());
  }
};

class HexDataConvertor : public IConvertor {
public:
  // The value is a plain block of this many bytes with no length of its own, so the size must
  // equal the field's.
  explicit HexDataConvertor(uint32_t size) : size(size) {}
  void toString(string& out, const void* value) override { out = bytesToHex(static_cast<const uint8_t*>(value), size); }
  void fromString(void* value, const string& text) override {
    vector<uint8_t> read;
    // The length test protects the copy: fewer bytes would make memcpy read past the parsed data,
    // and more would be cut off silently. On failure the field is unchanged.
    if (hexToBytes(text, read) && read.size() == size) memcpy(value, read.data(), size);
  }
  bool isValidString(const string& text) override {
    vector<uint8_t> read;
    return hexToBytes(text, read) && read.size() == size;
  }
  void getDescription(string& out) override { out = "hex data"; }
  bool less(const void* a, const void* b) override {
    return bytesLess(static_cast<const uint8_t*>(a), size, static_cast<const uint8_t*>(b), size);
  }

private:
  uint32_t size;
};

class ColorConvertor : public IConvertor {
public:
  void toString(string& out, const void* value) override {
    uint32_t c = *static_cast<const uint32_t*>(value);
    // The lowest byte comes first in the text, and the top byte is not shown. The value 0x332211
    // is written as 112233.
    uint8_t rgb[3] = {(uint8_t)c, (uint8_t)(c >> 8), (uint8_t)(c >> 16)};
    out = bytesToHex(rgb, 3);
  }
  void fromString(void* value, const string& text) override {
    vector<uint8_t> read;
    // The reverse of toString: 112233 gives 0x332211 with a zero top byte. Anything but three
    // bytes leaves the value unchanged.
    if (hexToBytes(text, read) && read.size() == 3)
      *static_cast<uint32_t*>(value) = (uint32_t)read[0] | (uint32_t)read[1] << 8 | (uint32_t)read[2] << 16;
  }
  bool isValidString(const string& text) override {
    vector<uint8_t> read;
    return hexToBytes(text, read) && read.size() == 3;
  }
  void getDescription(string& out) override { out = "color hex data"; }
  bool less(const void* a, const void* b) override {
    // Compares the whole numbers, so the last byte pair of the text weighs most: 000001 is greater
    // than ff0000.
    return *static_cast<const uint32_t*>(a) < *static_cast<const uint32_t*>(b);
  }
};

}  // namespace

IConvertor* newTextConvertor(uint32_t minimum, uint32_t maximum) { return new TextConvertor(minimum, maximum); }
// Email addresses and DNS names are not checked for form. These two convertors accept any text and
// differ only in their descriptions.
IConvertor* newEmailConvertor() { return new PlainTextConvertor("email address"); }
IConvertor* newDnsNameConvertor() { return new PlainTextConvertor("dns name"); }
IConvertor* newOneLineTextConvertor() { return new OneLineTextConvertor(); }
IConvertor* newEscapedTextConvertor() { return new EscapedTextConvertor(); }
IConvertor* newRegexConvertor() { return new RegexConvertor(); }
IConvertor* newXmlStringConvertor() { return new XmlStringConvertor(); }
IConvertor* newTextListConvertor() { return new TextListConvertor(); }
IConvertor* newRawConvertor() { return new RawConvertor(); }
IConvertor* newHexDataConvertor(uint32_t size) { return new HexDataConvertor(size); }
IConvertor* newColorConvertor() { return new ColorConvertor(); }
