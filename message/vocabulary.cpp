/*
 * Prints protocol keys, values, error codes and whole messages as readable text, and builds the id
 * lists used as handler paths. The constant tables pair numbers with names and are searched by
 * lookup; keyName and valueName fall back to numeric text when a number is not listed, so unknown
 * input still prints. message::dumpText walks the storage of a message body, names its fields
 * through these two functions, and passes nested messages, which are kept as serialized bytes, to
 * flatDumpText one level deeper. The tables are never modified, and no function here keeps state
 * between calls.
 */
#include "message/vocabulary.h"
#include "message/flat_message.h"
#include "message/message_body.h"
#include <cstdarg>
#include "message/utils.h"
#include "base/diag.h"
#include <cstdio>
#include <cstring>

namespace nv {

namespace {

struct named {
  uint32_t value;
  const char* name;
};

// Keys are listed whole, type byte included. A key added to the header but not here still compiles
// and prints as its namespace prefix and number.
const named KEY_NAMES[] = {
    {SYS_TO, "SYS_TO"},
    {SYS_FROM, "SYS_FROM"},
    {SYS_TYPE, "SYS_TYPE"},
    {SYS_STATUS, "SYS_STATUS"},
    {SYS_REPLYEXP, "SYS_REPLYEXP"},
    {SYS_REQID, "SYS_REQID"},
    {SYS_CMD, "SYS_CMD"},
    {SYS_ERRNO, "SYS_ERRNO"},
    {SYS_ERRSTR, "SYS_ERRSTR"},
    {SYS_USER, "SYS_USER"},
    {SYS_POLICY, "SYS_POLICY"},
    {SYS_CTRL, "SYS_CTRL"},
    {SYS_CTRL_ARG, "SYS_CTRL_ARG"},
    {SYS_USER_ID, "SYS_USER_ID"},
    {SYS_NOTIFYCMD, "SYS_NOTIFYCMD"},
    {SYS_CREDITS, "SYS_CREDITS"},
    {SYS_RADDR6, "SYS_RADDR6"},
    {SYS_UNSET, "SYS_UNSET"},
    {SYS_DREASON, "SYS_DREASON"},
    {SYS_RMACADDR, "SYS_RMACADDR"},
    {SYS_RMON, "SYS_RMON"},
    {SYS_BUNDLE, "SYS_BUNDLE"},
    {SYS_CONN_TYPE, "SYS_CONN_TYPE"},
    {SYS_TRACE, "SYS_TRACE"},
    {SYS_BUNDLEID, "SYS_BUNDLEID"},
    {SYS_BUNDLETAG, "SYS_BUNDLETAG"},
    {STD_ID, "STD_ID"},
    {STD_OBJS, "STD_OBJS"},
    {STD_GETALLID, "STD_GETALLID"},
    {STD_GETALLNO, "STD_GETALLNO"},
    {STD_NEXTID, "STD_NEXTID"},
    {STD_UNDOID, "STD_UNDOID"},
    {STD_DYNAMIC, "STD_DYNAMIC"},
    {STD_INACTIVE, "STD_INACTIVE"},
    {STD_DESCR, "STD_DESCR"},
    {STD_DISABLED, "STD_DISABLED"},
    {STD_FINISHED, "STD_FINISHED"},
    {STD_FILTER, "STD_FILTER"},
    {STD_PRESET, "STD_PRESET"},
    {STD_PAGENO, "STD_PAGENO"},
    {STD_PAGE, "STD_PAGE"},
    {STD_NAME, "STD_NAME"},
    {STD_INTERVAL, "STD_INTERVAL"},
    {STD_VERSION, "STD_VERSION"},
    {STD_DEAD, "STD_DEAD"},
    {STD_GETALL_COOKIE, "STD_GETALL_COOKIE"},
    {STD_QUERY, "STD_QUERY"},
    {STD_QUERY_OP, "STD_QUERY_OP"},
    {STD_MAXOBJS, "STD_MAXOBJS"},
    {STD_OBJ_COUNT, "STD_OBJ_COUNT"},
    {STD_CLASS, "STD_CLASS"},
    {STD_SNMP_QUERY, "STD_SNMP_QUERY"},
    {STD_ADDR_AFI, "STD_ADDR_AFI"},
    {STD_ADDR_4, "STD_ADDR_4"},
    {STD_ADDR_6, "STD_ADDR_6"},
    {STD_ADDR_IFACE, "STD_ADDR_IFACE"},
    {STD_ADDR_VRF, "STD_ADDR_VRF"},
    {STD_ADDR_RTAB, "STD_ADDR_RTAB"},
    {STD_ADDR_PLEN, "STD_ADDR_PLEN"},
    {STD_ADDR_DNAME, "STD_ADDR_DNAME"},
    {STD_ADDR_RD, "STD_ADDR_RD"},
};
// Change the count together with the table; it catches entries dropped or added by accident.
static_assert(sizeof KEY_NAMES / sizeof KEY_NAMES[0] == 61, "61 named keys");

// Indexed by bits 16 to 23 of a key. The order has no effect on the result, as each number occurs
// once.
const named NAMESPACES[] = {
    {0xFF, "sys::"},     {0xFE, "std::"},     {0xFD, "local::"},  {0x2C, "route::"},  {0x1F, "radv::"},
    {0x12, "cerm::"},    {0x11, "console::"}, {0x10, "zelk::"},   {0x0F, "diskd::"},  {0x0E, "bridge::"},
    {0x0D, "hotplug::"}, {0x0C, "radius::"},  {0x0B, "pppman::"}, {0x0A, "mepty::"},  {0x09, "log::"},
    {0x08, "undo::"},    {0x07, "ping::"},    {0x06, "system::"}, {0x04, "notify::"}, {0x03, "sermgr::"},
    {0x02, "moduler::"}, {0x01, "net::"},     {0x00, ""},
};

const named COMMANDS[] = {
    {CMD_NOOP, "CMD_NOOP"},
    {CMD_GETPOLICIES, "CMD_GETPOLICIES"},
    {CMD_GETOBJ, "CMD_GETOBJ"},
    {CMD_SETOBJ, "CMD_SETOBJ"},
    {CMD_GETALL, "CMD_GETALL"},
    {CMD_ADDOBJ, "CMD_ADDOBJ"},
    {CMD_REMOVEOBJ, "CMD_REMOVEOBJ"},
    {CMD_MOVEOBJ, "CMD_MOVEOBJ"},
    {CMD_SETFORM, "CMD_SETFORM"},
    {CMD_NOTIFY, "CMD_NOTIFY"},
    {CMD_SHUTDOWN, "CMD_SHUTDOWN"},
    {CMD_GET, "CMD_GET"},
    {CMD_SET, "CMD_SET"},
    {CMD_START, "CMD_START"},
    {CMD_POLL, "CMD_POLL"},
    {CMD_CANCEL, "CMD_CANCEL"},
    {CMD_SUBSCRIBE, "CMD_SUBSCRIBE"},
    {CMD_UNSUBSCRIBE, "CMD_UNSUBSCRIBE"},
    {CMD_DISCONNECTED, "CMD_DISCONNECTED"},
    {CMD_GETCOUNT, "CMD_GETCOUNT"},
    {CMD_RESET, "CMD_RESET"},
    {CMD_NOTIFYACK, "CMD_NOTIFYACK"},
    {CMD_STOP_GETALL, "CMD_STOP_GETALL"},
};

const named ERRORS[] = {
    {ERROR_OK, "ERROR_OK"},
    {ERROR_UNKNOWN, "ERROR_UNKNOWN"},
    {ERROR_BRKPATH, "ERROR_BRKPATH"},
    {ERROR_NOTIMP, "ERROR_NOTIMP"},
    {ERROR_UNKNOWNID, "ERROR_UNKNOWNID"},
    {ERROR_MISSING, "ERROR_MISSING"},
    {ERROR_FAILED, "ERROR_FAILED"},
    {ERROR_EXISTS, "ERROR_EXISTS"},
    {ERROR_NOTALLOWED, "ERROR_NOTALLOWED"},
    {ERROR_TOOBIG, "ERROR_TOOBIG"},
    {ERROR_UNKNOWNNEXTID, "ERROR_UNKNOWNNEXTID"},
    {ERROR_BUSY, "ERROR_BUSY"},
    {ERROR_TIMEOUT, "ERROR_TIMEOUT"},
    {ERROR_TOOMUCH, "ERROR_TOOMUCH"},
};

const named TYPES[] = {{TYPE_REQUEST, "TYPE_REQUEST"}, {TYPE_REPLY, "TYPE_REPLY"}};
const named STATUSES[] = {{STATUS_OK, "STATUS_OK"}, {STATUS_ERROR, "STATUS_ERROR"}};
const named DREASONS[] = {{DREASON_DISCONNECTED, "DREASON_DISCONNECTED"}, {DREASON_CRASHED, "DREASON_CRASHED"}};

// Texts of the standard error codes, by code & 0xFFFF.
const char* const STD_ERROR_TEXTS[15] = {
    "no error",      "unknown error",   "broken path", "not implemented", "unknown id",
    "missing fields", "failed",         "already exists", "???",          "not allowed",
    "message too big", "unknown next id", "busy",       "timeout",         "too much",
};

// Linear search, first match wins; null when the value is not listed. The table size is deduced
// from the array, so a table can grow without a change here. The names are string literals and
// stay valid for the whole run.
template <size_t N>
const char* lookup(const named (&table)[N], uint32_t value) {
  for (const named& n : table)
    if (n.value == value) return n.name;
  return nullptr;
}


}  // namespace

// The mask clears the low three bits of the type byte, which are zero in the listed keys, so
// 0x09FE0001 still prints as STD_ID. The other type bits must match: 0x20FE0001 has the number of
// STD_ID but a different type, and prints as "std::1".
string keyName(uint32_t key) {
  if (const char* name = lookup(KEY_NAMES, key & 0xF8FFFFFFu)) return name;
  uint32_t ns = (key >> 16) & 0xFF;
  const char* prefix = lookup(NAMESPACES, ns);
  // A namespace without a prefix is printed as its number still shifted into place: key 0x08050003
  // gives "327680::3".
  string out = prefix ? string(prefix) : format("%u::", ns << 16);
  out += format("%u", key & 0xFFFF);
  return out;
}

string valueName(uint32_t key, uint32_t value) {
  const char* name = nullptr;
  switch (key & 0xFFFFFF) {
    case SYS_TYPE & 0xFFFFFF: name = lookup(TYPES, value); break;
    case SYS_STATUS & 0xFFFFFF: name = lookup(STATUSES, value); break;
    case SYS_DREASON & 0xFFFFFF: name = lookup(DREASONS, value); break;
    case SYS_CMD & 0xFFFFFF: name = lookup(COMMANDS, value); break;
    case SYS_ERRNO & 0xFFFFFF: name = lookup(ERRORS, value); break;
    default: break;
  }
  if (name) return name;
  return format("%d 0x%x %u.%u.%u.%u", (int32_t)value, value, value & 0xFF, (value >> 8) & 0xFF,
                 (value >> 16) & 0xFF, value >> 24);
}

string indentText(const char* prefix, uint32_t level) {
  string out(prefix ? prefix : "");
  out.append(4 * level, ' ');
  return out;
}

// A given text replaces the wording entirely, and the namespace is then not shown: 0xFE000D with
// "no answer" gives "no answer (13)". Without a text the same code gives "std failure: timeout
// (13)", and 0xFF0005 gives "sys failure: 5". The top byte of the code is ignored.
string formatError(uint32_t code, strview text) {
  uint32_t ns = code & 0xFF0000, n = code & 0xFFFF;
  if (!text.empty()) return string(text) + format(" (%d)", (int)n);
  const char* word;
  switch (ns) {
    case 0xFF0000: word = "sys"; break;
    case 0xFE0000: word = "std"; break;
    case 0: word = "global"; break;
    case 0xFD0000: word = "local"; break;
    default: word = "undefined"; break;
  }
  string out(word);
  out += " failure:";
  // The limit is the last index of STD_ERROR_TEXTS and must move with its size; higher codes print
  // as a bare number.
  if (ns == 0xFE0000 && n <= 14)
    out += format(" %s (%d)", STD_ERROR_TEXTS[n], (int)n);
  else
    out += format(" %d", (int)n);
  return out;
}

// The terminator is required, because the loop has no other way to find the end of the arguments.
// 0xFFFFFFFF can therefore not be an element of a path, and each argument must be 32 bits wide to
// be read correctly.
vector<uint32_t> makePath(uint32_t first, ...) {
  vector<uint32_t> path;
  if (first == 0xFFFFFFFFu) return path;
  path.push_back(first);
  va_list args;
  va_start(args, first);
  for (;;) {
    uint32_t id = va_arg(args, uint32_t);
    if (id == 0xFFFFFFFFu) break;
    path.push_back(id);
  }
  va_end(args);
  return path;
}

// Must not be inlined: the loop drops a fixed two entries, one of them this function's own frame,
// and without that frame it would drop a caller instead. Asking for count + 2 makes up for the
// two. If no more than two are captured, the result is "backtrace:[]".
__attribute__((noinline)) string backtraceText(uint32_t count) {
  vector<uintptr_t> frames = captureBacktrace(count + 2);
  string text = "backtrace:[";
  // The first two entries are captureBacktrace and this function.
  for (uint32_t i = 2; i < frames.size(); ++i) {
    if (i > 2) text += ", ";
    text += format("%llx", (unsigned long long)frames[i]);
  }
  text += "]";
  return text;
}

// ---- the message dump ------------------------------------------------------------------------

namespace {

const char* boolText(bool v) { return v ? "true" : "false"; }

// Leaves the bracket around the key open, as in " u32[3] [SYS_TO"; the caller closes it with "]="
// before values or "]..", and a newline, before nested messages.
void arrayHeader(string& out, const string& ind, const char* opening, uint32_t count, uint32_t key) {
  out += ind;
  out += opening;
  out += format("%u] [", count);
  out += keyName(key);
}

}  // namespace

// Fields appear in storage order, not sorted by key: bools, u32 values, other single values, then
// arrays. Two messages with the same fields may thus print their lines in a different order. Each
// line repeats the prefix and indentation.
string message::dumpText(const char* prefix, uint32_t level) const {
  string out;
  string ind = indentText(prefix, level);
  out += ind + "--- nv::message --------\n";
  const message_body* body = b;
  auto boolLine = [&](uint32_t key, bool v) {
    out += ind + " bool [" + keyName(key) + "]=" + boolText(v) + "\n";
  };
  // One bool can sit directly in the body, outside the table; SLOT_EMPTY as its key means there is
  // none. The table is reached through a pointer that may be null, so both places have to be
  // looked at.
  if (body->inlineBoolKey != SLOT_EMPTY) boolLine(body->inlineBoolKey, body->inlineBool != 0);
  if (body->bools)
    for (uint32_t i = 0; i < body->bools->capacity; ++i) {
      uint32_t k = body->bools->slots[i].key;
      if (k != SLOT_EMPTY && k != SLOT_DELETED) boolLine(k, body->bools->slots[i].value != 0);
    }
  for (uint32_t i = 0; i < body->u32s.capacity; ++i) {
    uint32_t k = body->u32s.slots[i].key;
    // The loop covers the whole capacity, so slots never filled and slots whose entry was removed
    // must both be passed over.
    if (k != SLOT_EMPTY && k != SLOT_DELETED)
      out += ind + " u32 [" + keyName(k) + "]=" + valueName(k, body->u32s.slots[i].value) + "\n";
  }
  for (const field_node* n = body->scalars; n; n = n->next) {
    string name = keyName(n->key);
    switch (n->type()) {
      case VT_U64: out += ind + " u64 [" + name + "]=" + format("%llu", (unsigned long long)n->as<uint64_t>()) + "\n"; break;
      case VT_ADDR6: out += ind + " addr6 [" + name + "]=" + n->as<IPv6Address>().toString() + "\n"; break;
      case VT_STRING: out += ind + " string [" + name + "]=" + n->as<string>() + "\n"; break;
      case VT_MESSAGE: {
        out += ind + " message [" + name + "]...\n";
        const bytes& v = n->as<bytes>();
        flatDumpText(out, prefix, v.data(), v.size(), level + 1);
        break;
      }
      case VT_RAW: {
        const bytes& v = n->as<bytes>();
        out += ind + " raw [" + name + "]=#" + format("%u", v.size()) + " ";
        // Shows at most the first six bytes, last one first and without leading zeros: the bytes
        // 01 02 03 print as "#3 3 2 1 ". The size before them is the full one.
        uint32_t shown = v.size() < 6 ? v.size() : 6;
        // The test comes before the decrement, so the unsigned index ends correctly at 0 and an
        // empty value prints no bytes.
        for (uint32_t i = shown; i-- > 0;) out += format("%x ", v[i]);
        out += "\n";
        break;
      }
      default: break;
    }
  }
  // A case that breaks out of the switch gets its newline after it; one that continues goes
  // straight to the next node. Message arrays continue because their header line is already ended,
  // and unknown types because they printed nothing. Each element is followed by ", ", the last one
  // too.
  for (const field_node* n = body->arrays; n; n = n->next) {
    uint32_t k = n->key;
    switch (n->type()) {
      case VT_BOOL_ARRAY: {
        const vector<uint8_t>& v = n->as<vector<uint8_t>>();
        arrayHeader(out, ind, " bool[", v.size(), k);
        out += "]=";
        for (uint8_t x : v) out += string(boolText(x != 0)) + ", ";
        break;
      }
      case VT_U32_ARRAY: {
        const vector<uint32_t>& v = n->as<vector<uint32_t>>();
        arrayHeader(out, ind, " u32[", v.size(), k);
        out += "]=";
        // The elements of SYS_UNSET are themselves keys, so they are printed by name instead of as
        // numbers.
        bool keysOf = (k & 0xFFFFFF) == (SYS_UNSET & 0xFFFFFF);
        for (uint32_t x : v) out += (keysOf ? keyName(x) : format("%u", x)) + ", ";
        break;
      }
      case VT_U64_ARRAY: {
        const vector<uint64_t>& v = n->as<vector<uint64_t>>();
        arrayHeader(out, ind, " u64[", v.size(), k);
        out += "]=";
        for (uint64_t x : v) out += format("%llu, ", (unsigned long long)x);
        break;
      }
      case VT_ADDR6_ARRAY: {
        const vector<IPv6Address>& v = n->as<vector<IPv6Address>>();
        arrayHeader(out, ind, " addr6[", v.size(), k);
        out += "]=";
        for (const IPv6Address& x : v) out += x.toString() + ", ";
        break;
      }
      case VT_STRING_ARRAY: {
        const vector<string>& v = n->as<vector<string>>();
        arrayHeader(out, ind, " string[", v.size(), k);
        out += "]=";
        for (const string& x : v) out += x + ", ";
        break;
      }
      case VT_RAW_ARRAY: {
        const vector<bytes>& v = n->as<vector<bytes>>();
        arrayHeader(out, ind, " raw[", v.size(), k);
        out += "]=";
        // Only the sizes of raw elements are shown, not their bytes.
        for (const bytes& x : v) out += format("#%u, ", x.size());
        break;
      }
      case VT_MESSAGE_ARRAY: {
        const vector<bytes>& v = n->as<vector<bytes>>();
        arrayHeader(out, ind, " message[", v.size(), k);
        out += "]..\n";
        for (const bytes& x : v) flatDumpText(out, prefix, x.data(), x.size(), level + 1);
        continue;
      }
      default: continue;
    }
    out += "\n";
  }
  return out;
}

}  // namespace nv

// makeDevicePath(5, 24, 0xFFFFFFFF) gives [103, 78, 5, 24], and makeDevicePath(0, 24, 1) gives
// [24, 1]. The handler is added unchecked, so the path is never empty.
vector<uint32_t> makeDevicePath(uint32_t device, uint32_t handler, uint32_t sub) {
  vector<uint32_t> path;
  if (device != 0 && device != 0xFFFFFFFFu) {
    path.push_back(103);
    path.push_back(78);
    path.push_back(device);
  }
  path.push_back(handler);
  if (sub != 0xFFFFFFFFu) path.push_back(sub);
  return path;
}
