/*
 * Reads text in layers. splitWords cuts a line but leaves quotes and escapes in place, so that
 * splitList can still tell a comma inside quotes from a separator; unquote then takes them off
 * each value. parseValue picks the number, address or list reader by value type and fills a Value,
 * and valueText and messageLine go the other way, calling each other for nested messages. The
 * readers return false on bad input, and by then the output may already hold the part read so far.
 */
#include "store/text.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "wire/bytes.h"
#include "wire/fail.h"
#include "wire/vocab.h"

namespace peer {

namespace {

// Refuses an empty run of digits, and also the signs and leading blanks that strtoull would let
// through.
bool allDigits(const std::string& s, size_t from, bool hexa) {
  if (from >= s.size()) return false;
  for (size_t i = from; i < s.size(); ++i)
    if (hexa ? hexDigit(s[i]) < 0 : (s[i] < '0' || s[i] > '9')) return false;
  return true;
}

}  // namespace

bool splitWords(const std::string& line, std::vector<std::string>& words, std::string* why) {
  words.clear();
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= n) break;
    // A '#' counts here because a word would start at it; in a#b it is an ordinary character.
    if (line[i] == '#') break;
    std::string word;
    bool quoted = false;
    while (i < n) {
      const char c = line[i];
      if (!quoted && (c == ' ' || c == '\t' || c == '\r')) break;
      if (c == '"') quoted = !quoted;
      // The escape pair is copied whole, so the quote in \" does not end the quoted part. Outside
      // quotes a backslash is an ordinary character.
      if (quoted && c == '\\' && i + 1 < n) {
        word.push_back(c);
        word.push_back(line[i + 1]);
        i += 2;
        continue;
      }
      word.push_back(c);
      ++i;
    }
    // The inner loop stops inside quotes only at the end of the line, so a quote still open here
    // was never closed.
    if (quoted) return fail(why, "unterminated quote");
    words.push_back(word);
  }
  return true;
}

bool unquote(const std::string& text, std::string& out, std::string* why) {
  out.clear();
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Quotes may open and close in the middle of the text: a"b c"d becomes ab cd.
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (quoted && c == '\\') {
      if (i + 1 >= text.size()) return fail(why, "escape at the end");
      const char e = text[++i];
      switch (e) {
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case '0': out.push_back('\0'); break;
        case '"': case '\\': out.push_back(e); break;
        case 'x': {
          // Here i is at the x and both digits must lie within the text. For \x41 the byte is 4 *
          // 16 + 1 = 65; i then moves to the second digit and the loop steps past it.
          if (i + 2 >= text.size() || hexDigit(text[i + 1]) < 0 || hexDigit(text[i + 2]) < 0)
            return fail(why, "bad \\x escape");
          out.push_back(static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])));
          i += 2;
          break;
        }
        default: return fail(why, std::string("unknown escape \\") + e);
      }
      continue;
    }
    out.push_back(c);
  }
  if (quoted) return fail(why, "unterminated quote");
  return true;
}

bool splitList(const std::string& text, std::vector<std::string>& items, std::string* why) {
  items.clear();
  // Without this the final flush would turn the empty text into one empty item. A quoted empty
  // string still gives that one item.
  if (text.empty()) return true;
  std::string item;
  bool quoted = false;
  // Items are collected with their quotes and escapes, and unquoting waits until the item's end is
  // known.
  auto flush = [&]() {
    std::string u;
    if (!unquote(item, u, why)) return false;
    items.push_back(u);
    item.clear();
    return true;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') quoted = !quoted;
    if (quoted && c == '\\' && i + 1 < text.size()) {
      item.push_back(c);
      item.push_back(text[++i]);
      continue;
    }
    if (!quoted && c == ',') {
      if (!flush()) return false;
      continue;
    }
    item.push_back(c);
  }
  // The last item has no comma after it. This flush also reports an unclosed quote, and it makes
  // "a," two items, the second one empty.
  return flush();
}

bool parseU64(const std::string& text, uint64_t& out) {
  if (text.empty()) return false;
  if (text[0] == '-') {
    uint64_t v;
    if (!parseU64(text.substr(1), v)) return false;
    // Two's complement negation in unsigned arithmetic, which cannot overflow: for 1 it gives
    // 0xFFFFFFFFFFFFFFFF.
    out = ~v + 1;
    return true;
  }
  // A bare "0x" is not taken as hexadecimal and then fails the decimal check at the x. The base is
  // passed explicitly below, so 010 is ten, not octal.
  const bool hexa = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (!allDigits(text, hexa ? 2 : 0, hexa)) return false;
  // strtoull reports a number that is too large through errno and does not clear it on success, so
  // an older error must be wiped first.
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text.c_str(), &end, hexa ? 16 : 10);
  if (errno || *end) return false;
  out = v;
  return true;
}

bool parseU32(const std::string& text, uint32_t& out) {
  uint64_t v;
  if (!parseU64(text, v)) return false;
  if (text[0] == '-') {
    // -1 arrives as 64 one bits and the cast keeps the low 32, 0xFFFFFFFF. -2147483649 is below
    // INT32_MIN and is refused.
    if (static_cast<int64_t>(v) < INT32_MIN) return false;
    out = static_cast<uint32_t>(v);
    return true;
  }
  if (v > 0xFFFFFFFFull) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

bool parseIpv4(const std::string& text, uint32_t& out) {
  in_addr a;
  if (inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
  out = a.s_addr;  // network order in memory, read as the host's u32
  return true;
}

std::string ipv4Text(uint32_t v) {
  char buf[32];
  // Takes the low byte as the first number, which matches parseIpv4 on a little-endian host:
  // 0x0100000A prints as 10.0.0.1.
  std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", v & 255, (v >> 8) & 255, (v >> 16) & 255, v >> 24);
  return buf;
}

bool parseListPath(const std::string& text, std::vector<uint32_t>& path) {
  path.clear();
  std::string t = text;
  // Remembered because the brackets are gone by the time the numbers are counted. "[]" has no
  // items and is refused.
  const bool literal = t.size() >= 2 && t.front() == '[' && t.back() == ']';
  if (literal) t = t.substr(1, t.size() - 2);
  std::vector<std::string> items;
  if (!splitList(t, items, nullptr) || items.empty()) return false;
  for (const auto& item : items) {
    uint32_t v;
    if (!parseU32(item, v)) return false;
    path.push_back(v);
  }
  if (path.size() == 1 && !literal) path.insert(path.begin(), H_ZELK);
  return true;
}

std::string pathText(const std::vector<uint32_t>& path) {
  // Brackets are written even around one number, so parseListPath reads [34] back as the same path
  // and puts nothing in front.
  std::string out = "[";
  for (size_t i = 0; i < path.size(); ++i) out += (i ? "," : "") + std::to_string(path[i]);
  return out + "]";
}

bool parseCommand(const std::string& text, uint32_t& out) {
  struct Name {
    const char* name;
    uint32_t cmd;
  };
  static const Name names[] = {
      {"noop", CMD_NOOP},         {"getobj", CMD_GETOBJ},       {"setobj", CMD_SETOBJ},
      {"getall", CMD_GETALL},     {"addobj", CMD_ADDOBJ},       {"removeobj", CMD_REMOVEOBJ},
      {"moveobj", CMD_MOVEOBJ},   {"notify", CMD_NOTIFY},       {"get", CMD_GET},
      {"set", CMD_SET},           {"subscribe", CMD_SUBSCRIBE}, {"unsubscribe", CMD_UNSUBSCRIBE},
      {"add", CMD_ADDOBJ},        {"remove", CMD_REMOVEOBJ},    {"move", CMD_MOVEOBJ},
  };
  for (const auto& n : names)
    if (text == n.name) {
      out = n.cmd;
      return true;
    }
  // Names are compared exactly, case included; other text has to be a number.
  return parseU32(text, out);
}

bool parseOid(const std::string& text, std::vector<uint32_t>& out) {
  out.clear();
  std::string t = text;
  if (!t.empty() && t[0] == '.') t.erase(0, 1);
  size_t at = 0;
  // The bound includes t.size() so that a trailing dot yields an empty last part, which is
  // refused: "1.3." fails, and so does "1..3".
  while (at <= t.size()) {
    const size_t dot = t.find('.', at);
    const std::string part = t.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
    uint32_t v;
    // The digit check comes first because parseU32 alone would accept hexadecimal and negative
    // parts.
    if (!allDigits(part, 0, false) || !parseU32(part, v)) return false;
    out.push_back(v);
    if (dot == std::string::npos) break;
    at = dot + 1;
  }
  return !out.empty();
}

std::string oidText(const std::vector<uint32_t>& oid) {
  std::string out;
  for (size_t i = 0; i < oid.size(); ++i) out += (i ? "." : "") + std::to_string(oid[i]);
  return out;
}

bool parseValue(uint32_t type, const std::string& text, Value& out, std::string* why) {
  out = Value();
  out.type = type;
  std::string plain;
  auto bad = [&](const char* what) { return fail(why, std::string("not ") + what + ": " + text); };
  auto u32Item = [&](const std::string& item, std::vector<uint64_t>& nums) {
    const size_t slash = item.find('/');
    uint32_t v;
    if (slash != std::string::npos) {
      uint32_t addr, len;
      if (!parseIpv4(item.substr(0, slash), addr) || !parseU32(item.substr(slash + 1), len) || len > 32)
        return false;
      // Length 0 is handled apart because shifting a 32-bit value by 32 is undefined. For /8 the
      // mask is 0xFF000000, and htonl gives it the byte order parseIpv4 uses for the address.
      const uint32_t hostMask = len ? 0xFFFFFFFFu << (32 - len) : 0;
      nums.push_back(addr);
      nums.push_back(htonl(hostMask));
      return true;
    }
    if (parseU32(item, v) || parseIpv4(item, v)) {
      nums.push_back(v);
      return true;
    }
    return false;
  };
  switch (type) {
    case T_BOOL: {
      if (!unquote(text, plain, why)) return false;
      if (plain == "1" || plain == "true" || plain == "yes" || plain == "on") out.num = 1;
      else if (plain == "0" || plain == "false" || plain == "no" || plain == "off") out.num = 0;
      else return bad("a bool");
      return true;
    }
    case T_U32: {
      if (!unquote(text, plain, why)) return false;
      uint32_t v;
      if (!parseU32(plain, v) && !parseIpv4(plain, v)) return bad("a u32");
      out.num = v;
      return true;
    }
    case T_U64:
      if (!unquote(text, plain, why)) return false;
      if (!parseU64(plain, out.num)) return bad("a u64");
      return true;
    case T_STRING:
      return unquote(text, out.bytes, why);
    case T_RAW: {
      // The leading quote decides: "ab" in quotes is two text bytes, while bare ab is read as hex
      // digits.
      if (!text.empty() && text[0] == '"') return unquote(text, out.bytes, why);
      Bytes b;
      if (!unhex(text, b)) return bad("hex bytes");
      out.bytes = toString(b);
      return true;
    }
    case T_ADDR6: {
      if (!unquote(text, plain, why)) return false;
      Bytes b;
      in6_addr a;
      // Address text is tried first; 32 bare hex digits are not valid address text and fall
      // through to unhex, where the size check demands 16 bytes.
      if (inet_pton(AF_INET6, plain.c_str(), &a) == 1) {
        out.bytes.assign(reinterpret_cast<const char*>(&a), 16);
        return true;
      }
      if (!unhex(plain, b) || b.size() != 16) return bad("an IPv6 address");
      out.bytes = toString(b);
      return true;
    }
    case T_BOOL_ARRAY:
    case T_U32_ARRAY:
    case T_U64_ARRAY: {
      std::vector<std::string> items;
      if (!splitList(text, items, why)) return false;
      for (const auto& item : items) {
        if (type == T_U32_ARRAY) {
          if (!u32Item(item, out.nums)) return bad("a u32 list");
        } else if (type == T_U64_ARRAY) {
          uint64_t v;
          if (!parseU64(item, v)) return bad("a u64 list");
          out.nums.push_back(v);
        } else {
          Value b;
          // Going back through parseValue allows words such as yes and off in lists, and an error
          // names the single item rather than the whole list.
          if (!parseValue(T_BOOL, item, b, why)) return false;
          out.nums.push_back(b.num);
        }
      }
      return true;
    }
    case T_STRING_ARRAY:
      return splitList(text, out.items, why);
    default:
      return fail(why, "values of this type cannot be written as text");
  }
}

std::string valueText(const Value& v) {
  switch (v.type) {
    case T_BOOL: return v.num ? "true" : "false";
    case T_U32:
    case T_U64: return std::to_string(v.num);
    case T_STRING: return quoteText(v.bytes);
    case T_RAW:
    case T_ADDR6: return hex(reinterpret_cast<const uint8_t*>(v.bytes.data()), v.bytes.size());
    case T_BOOL_ARRAY:
    case T_U32_ARRAY:
    case T_U64_ARRAY: {
      std::string out;
      for (size_t i = 0; i < v.nums.size(); ++i) out += (i ? "," : "") + std::to_string(v.nums[i]);
      return out;
    }
    case T_STRING_ARRAY: {
      std::string out;
      for (size_t i = 0; i < v.items.size(); ++i) out += (i ? "," : "") + quoteText(v.items[i]);
      return out;
    }
    case T_MESSAGE: {
      Msg inner;
      // Bytes that do not parse give a marker, so one bad nested message does not spoil the rest
      // of the line.
      if (!inner.parse(reinterpret_cast<const uint8_t*>(v.bytes.data()), v.bytes.size())) return "{malformed}";
      return "{" + messageLine(inner) + "}";
    }
    case T_MESSAGE_ARRAY: {
      std::string out;
      for (size_t i = 0; i < v.items.size(); ++i) {
        Msg inner;
        out += i ? "," : "";
        if (inner.parse(reinterpret_cast<const uint8_t*>(v.items[i].data()), v.items[i].size()))
          out += "{" + messageLine(inner) + "}";
        else
          out += "{malformed}";
      }
      return out;
    }
    // Remaining types print their items as hex; a value without items gives empty text.
    default: {
      std::string out;
      for (size_t i = 0; i < v.items.size(); ++i)
        out += (i ? "," : "") + hex(reinterpret_cast<const uint8_t*>(v.items[i].data()), v.items[i].size());
      return out;
    }
  }
}

std::string hexKey(uint32_t key) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08x", key);
  return buf;
}

std::string messageLine(const Msg& m) {
  std::string out;
  for (const auto& [k, v] : m.fields()) {
    if (!out.empty()) out += " ";
    std::string name = keyName(k);
    out += name + "=" + valueText(v);
  }
  return out;
}

}  // namespace peer
