// The protocol's vocabulary: system (SYS_*) and standard (STD_*) keys, commands, error
// codes and enumerated values, and the functions that print keys and values by name, build
// error texts and build handler paths.
#pragma once
#include "base/string.h"
#include "base/vector.h"
#include <cstdint>

// Windows' error headers define two of the protocol's error names as macros; the protocol's
// names win wherever this header is included (include it after windows.h).
#ifdef ERROR_TIMEOUT
#undef ERROR_TIMEOUT
#endif
#ifdef ERROR_BUSY
#undef ERROR_BUSY
#endif
#ifdef ERROR_UNKNOWN
#undef ERROR_UNKNOWN
#endif

class ostream;

namespace nv {

// System keys (namespace 0xFF).
const uint32_t SYS_TO = 0x88FF0001;        // u32 array: destination path
const uint32_t SYS_FROM = 0x88FF0002;      // u32 array: sender path
const uint32_t SYS_TYPE = 0x08FF0003;      // TYPE_REQUEST or TYPE_REPLY
const uint32_t SYS_STATUS = 0x08FF0004;    // STATUS_OK or STATUS_ERROR
const uint32_t SYS_REPLYEXP = 0x00FF0005;  // bool: the request expects a reply
const uint32_t SYS_REQID = 0x08FF0006;
const uint32_t SYS_CMD = 0x08FF0007;
const uint32_t SYS_ERRNO = 0x08FF0008;
const uint32_t SYS_ERRSTR = 0x20FF0009;
const uint32_t SYS_USER = 0x20FF000A;
const uint32_t SYS_POLICY = 0x08FF000B;
const uint32_t SYS_CTRL = 0x08FF000D;
const uint32_t SYS_CTRL_ARG = 0x08FF000F;
const uint32_t SYS_USER_ID = 0x08FF0010;
const uint32_t SYS_NOTIFYCMD = 0x08FF0011;
const uint32_t SYS_CREDITS = 0x08FF0012;
const uint32_t SYS_RADDR6 = 0x18FF0013;
const uint32_t SYS_UNSET = 0x88FF0014;  // u32 array of keys
const uint32_t SYS_DREASON = 0x08FF0016;
const uint32_t SYS_RMACADDR = 0x30FF0017;
const uint32_t SYS_RMON = 0x30FF0018;
const uint32_t SYS_BUNDLE = 0x20FF001A;
const uint32_t SYS_CONN_TYPE = 0x08FF001B;
const uint32_t SYS_TRACE = 0xA0FF001C;  // string array
const uint32_t SYS_BUNDLEID = 0x08FF001E;
const uint32_t SYS_BUNDLETAG = 0x20FF001F;

// Standard keys (namespace 0xFE).
const uint32_t STD_ID = 0x08FE0001;
const uint32_t STD_OBJS = 0xA8FE0002;  // message array
const uint32_t STD_GETALLID = 0x08FE0003;
const uint32_t STD_GETALLNO = 0x08FE0004;
const uint32_t STD_NEXTID = 0x08FE0005;
const uint32_t STD_UNDOID = 0x08FE0006;
const uint32_t STD_DYNAMIC = 0x00FE0007;
const uint32_t STD_INACTIVE = 0x00FE0008;
const uint32_t STD_DESCR = 0x20FE0009;
const uint32_t STD_DISABLED = 0x00FE000A;
const uint32_t STD_FINISHED = 0x00FE000B;
const uint32_t STD_FILTER = 0x08FE000C;
const uint32_t STD_PRESET = 0x00FE000D;
const uint32_t STD_PAGENO = 0x08FE000E;
const uint32_t STD_PAGE = 0x28FE000F;
const uint32_t STD_NAME = 0x20FE0010;
const uint32_t STD_INTERVAL = 0x08FE0011;
const uint32_t STD_VERSION = 0x08FE0012;
const uint32_t STD_DEAD = 0x08FE0013;
const uint32_t STD_GETALL_COOKIE = 0x28FE0015;
const uint32_t STD_QUERY = 0xA8FE0016;
const uint32_t STD_QUERY_OP = 0x08FE0017;
const uint32_t STD_MAXOBJS = 0x08FE0018;
const uint32_t STD_OBJ_COUNT = 0x08FE0019;
const uint32_t STD_CLASS = 0x08FE001A;
const uint32_t STD_SNMP_QUERY = 0x28FE001B;
const uint32_t STD_ADDR_AFI = 0x08FEFF1F;
const uint32_t STD_ADDR_4 = 0x08FEFF20;
const uint32_t STD_ADDR_6 = 0x18FEFF21;
const uint32_t STD_ADDR_IFACE = 0x08FEFF22;
const uint32_t STD_ADDR_VRF = 0x08FEFF23;
const uint32_t STD_ADDR_RTAB = 0x08FEFF24;
const uint32_t STD_ADDR_PLEN = 0x08FEFF25;
const uint32_t STD_ADDR_DNAME = 0x20FEFF26;
const uint32_t STD_ADDR_RD = 0x20FEFF27;

// Values of SYS_TYPE, SYS_STATUS and SYS_DREASON.
const uint32_t TYPE_REQUEST = 1;
const uint32_t TYPE_REPLY = 2;
const uint32_t STATUS_OK = 1;
const uint32_t STATUS_ERROR = 2;
const uint32_t DREASON_DISCONNECTED = 0;
const uint32_t DREASON_CRASHED = 1;

// Commands (SYS_CMD values).
const uint32_t CMD_NOOP = 0xFE0000;
const uint32_t CMD_GETPOLICIES = 0xFE0001;
const uint32_t CMD_GETOBJ = 0xFE0002;
const uint32_t CMD_SETOBJ = 0xFE0003;
const uint32_t CMD_GETALL = 0xFE0004;
const uint32_t CMD_ADDOBJ = 0xFE0005;
const uint32_t CMD_REMOVEOBJ = 0xFE0006;
const uint32_t CMD_MOVEOBJ = 0xFE0007;
const uint32_t CMD_SETFORM = 0xFE0008;
const uint32_t CMD_NOTIFY = 0xFE000B;
const uint32_t CMD_SHUTDOWN = 0xFE000C;
const uint32_t CMD_GET = 0xFE000D;
const uint32_t CMD_SET = 0xFE000E;
const uint32_t CMD_START = 0xFE000F;
const uint32_t CMD_POLL = 0xFE0010;
const uint32_t CMD_CANCEL = 0xFE0011;
const uint32_t CMD_SUBSCRIBE = 0xFE0012;
const uint32_t CMD_UNSUBSCRIBE = 0xFE0013;
const uint32_t CMD_DISCONNECTED = 0xFE0014;
const uint32_t CMD_GETCOUNT = 0xFE0015;
const uint32_t CMD_RESET = 0xFE0016;
const uint32_t CMD_NOTIFYACK = 0xFE0017;
const uint32_t CMD_STOP_GETALL = 0xFE0018;

// Error codes (SYS_ERRNO values).
const uint32_t ERROR_OK = 0;
const uint32_t ERROR_UNKNOWN = 0xFE0001;
const uint32_t ERROR_BRKPATH = 0xFE0002;
const uint32_t ERROR_NOTIMP = 0xFE0003;
const uint32_t ERROR_UNKNOWNID = 0xFE0004;
const uint32_t ERROR_MISSING = 0xFE0005;
const uint32_t ERROR_FAILED = 0xFE0006;
const uint32_t ERROR_EXISTS = 0xFE0007;
const uint32_t ERROR_NOTALLOWED = 0xFE0009;
const uint32_t ERROR_TOOBIG = 0xFE000A;
const uint32_t ERROR_UNKNOWNNEXTID = 0xFE000B;
const uint32_t ERROR_BUSY = 0xFE000C;
const uint32_t ERROR_TIMEOUT = 0xFE000D;
const uint32_t ERROR_TOOMUCH = 0xFE000E;

// The name of a key, or its namespace prefix and field number ("mepty::66").
string keyName(uint32_t key);
ostream& printKey(ostream& out, uint32_t key);
// The name of a u32 value of the key, or "%d 0x%x %s" (signed, hexadecimal, dotted quad of
// its bytes least significant first).
string valueName(uint32_t key, uint32_t value);
// The prefix and four blanks per level.
string indentText(const char* prefix, uint32_t level);
void indent(ostream& out, const char* prefix, uint32_t level);
// The text shown for an error code with an optional text.
string formatError(uint32_t code, strview text);
// The arguments up to a terminating 0xFFFFFFFF (-1), which is not included.
vector<uint32_t> makePath(uint32_t first, ...);
// "backtrace:[a, b, ...]": up to count return addresses of the caller's stack in
// hexadecimal, for the log lines of oversize messages.
string backtraceText(uint32_t count);

}  // namespace nv

// [103, 78, device, handler, sub] for a device other than 0 and 0xFFFFFFFF, else
// [handler, sub]; sub is left out when it is 0xFFFFFFFF.
vector<uint32_t> makeDevicePath(uint32_t device, uint32_t handler, uint32_t sub);
