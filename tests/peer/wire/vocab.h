// Key numbers, commands and error codes of the server protocol, as the test server uses them.
#pragma once

#include <cstdint>

namespace peer {

// System keys (namespace 0xFF). The top five bits are the value type.
constexpr uint32_t SYS_TO = 0x88FF0001;        // u32 array: destination path
constexpr uint32_t SYS_FROM = 0x88FF0002;      // u32 array: sender path
constexpr uint32_t SYS_TYPE = 0x08FF0003;      // u32: 1 request, 2 reply
constexpr uint32_t SYS_STATUS = 0x08FF0004;    // u32: 1 ok, 2 error
constexpr uint32_t SYS_REPLYEXP = 0x00FF0005;  // bool
constexpr uint32_t SYS_REQID = 0x08FF0006;     // u32
constexpr uint32_t SYS_CMD = 0x08FF0007;       // u32
constexpr uint32_t SYS_ERRNO = 0x08FF0008;     // u32
constexpr uint32_t SYS_ERRSTR = 0x20FF0009;    // string
constexpr uint32_t SYS_TRACE = 0xA0FF001C;     // string array

// Standard keys (namespace 0xFE).
constexpr uint32_t STD_ID = 0x08FE0001;
constexpr uint32_t STD_OBJS = 0xA8FE0002;
constexpr uint32_t STD_GETALLID = 0x08FE0003;
constexpr uint32_t STD_GETALLNO = 0x08FE0004;
constexpr uint32_t STD_NEXTID = 0x08FE0005;
constexpr uint32_t STD_DESCR = 0x20FE0009;
constexpr uint32_t STD_FINISHED = 0x00FE000B;
constexpr uint32_t STD_FILTER = 0x08FE000C;
constexpr uint32_t STD_NAME = 0x20FE0010;
constexpr uint32_t STD_DEAD = 0x08FE0013;

constexpr uint32_t TYPE_REQUEST = 1;
constexpr uint32_t TYPE_REPLY = 2;
constexpr uint32_t STATUS_OK = 1;
constexpr uint32_t STATUS_ERROR = 2;

// Commands.
constexpr uint32_t CMD_NOOP = 0xFE0000;
constexpr uint32_t CMD_GETOBJ = 0xFE0002;
constexpr uint32_t CMD_SETOBJ = 0xFE0003;
constexpr uint32_t CMD_GETALL = 0xFE0004;
constexpr uint32_t CMD_ADDOBJ = 0xFE0005;
constexpr uint32_t CMD_REMOVEOBJ = 0xFE0006;
constexpr uint32_t CMD_MOVEOBJ = 0xFE0007;
constexpr uint32_t CMD_NOTIFY = 0xFE000B;
constexpr uint32_t CMD_GET = 0xFE000D;
constexpr uint32_t CMD_SET = 0xFE000E;
constexpr uint32_t CMD_SUBSCRIBE = 0xFE0012;
constexpr uint32_t CMD_UNSUBSCRIBE = 0xFE0013;

// Error codes.
constexpr uint32_t ERROR_UNKNOWN = 0xFE0001;
constexpr uint32_t ERROR_BRKPATH = 0xFE0002;
constexpr uint32_t ERROR_NOTIMP = 0xFE0003;
constexpr uint32_t ERROR_UNKNOWNID = 0xFE0004;
constexpr uint32_t ERROR_MISSING = 0xFE0005;
constexpr uint32_t ERROR_FAILED = 0xFE0006;
constexpr uint32_t ERROR_TOOBIG = 0xFE000A;

// Fields of the version object [24,2] and the status object [103,100] (namespace 0).
constexpr uint32_t VERSION_TEXT = 0x20000016;     // string 22
constexpr uint32_t STATUS_ENABLED = 0x00000001;   // bool 1
constexpr uint32_t STATUS_DATAPATH = 0x20000002;  // string 2
constexpr uint32_t STATUS_TEXT = 0x20000003;      // string 3
constexpr uint32_t STATUS_INSTANCE = 0x08000004;  // u32 4

// Handler ids on the server side.
constexpr uint32_t H_SYSTEM = 24;
constexpr uint32_t H_ZELK = 103;
constexpr uint32_t ZELK_STATUS = 100;
constexpr uint32_t ZELK_ROOT = 1;        // [103,1]: the root list and the transactions
constexpr uint32_t ZELK_DEVICE = 78;     // [103,78,device,...]: a request routed through a device
constexpr uint32_t ZELK_ALL_ROUTERS = 79;
constexpr uint32_t H_DNS = 14;           // [14] or [103,78,agent,14]: DNS names of an address
constexpr uint32_t H_SNMP = 34;          // [34,2] query, [34] walk step
constexpr uint32_t H_FILES = 72;         // [72,1] file transfer
constexpr uint32_t H_NAMES = 104;        // [104]: the name of an address

constexpr uint32_t ERROR_EXISTS = 0xFE0007;
constexpr uint32_t ERROR_NOTALLOWED = 0xFE0009;
constexpr uint32_t ERROR_UNKNOWNNEXTID = 0xFE000B;
constexpr uint32_t ERROR_BUSY = 0xFE000C;
constexpr uint32_t ERROR_TIMEOUT = 0xFE000D;
constexpr uint32_t ERROR_TOOMUCH = 0xFE000E;

// Commands of the server's own handler (plain numbers).
constexpr uint32_t CMD_PANEL_INSERT = 1;  // on the Panel list: a new cell beside an element
constexpr uint32_t CMD_NOTIFY_TEST = 1;   // on the Notification list: try a notification now
constexpr uint32_t CMD_PANEL_CLOSE = 2;   // on the Panel list: an element's cell goes
constexpr uint32_t CMD_LOGIN_PANEL = 3;   // on the Panel list
constexpr uint32_t CMD_ACK = 4;           // on the Device and Service lists: acknowledge
constexpr uint32_t CMD_UNACK = 5;         // on the Device and Service lists: unacknowledge
constexpr uint32_t CMD_UPGRADE = 8;       // on [103,15]
constexpr uint32_t CMD_UNDO = 10;
constexpr uint32_t CMD_REDO = 11;
constexpr uint32_t CMD_TX_CONTAINER = 14;
constexpr uint32_t CMD_TX_BEGIN = 15;
constexpr uint32_t CMD_TX_FINISH = 16;
constexpr uint32_t CMD_DB_RESET = 19;     // push of a streamed table: reload
constexpr uint32_t CMD_DESCRIBE_ELEMENT = 20;  // on [103,74]: a map element's description
constexpr uint32_t CMD_REREAD = 30;       // re-read a device's table
constexpr uint32_t CMD_DISCOVER = 32;     // on the Discover Info list: discover devices into a map
constexpr uint32_t kCmdRemoveResolved = 1;  // the outage table: remove the resolved outages of a scope

// Keys of the server's own handler (namespace 0x10, block 1).
constexpr uint32_t K_FLAG = 0x001003EA;          // bool: command 3 on the Panel list
constexpr uint32_t K_TX_ID = 0x081003EF;         // u32 transaction id
constexpr uint32_t K_COPY_DONE = 0x001003F0;     // bool: last batch of a copy
constexpr uint32_t K_TX_COPY = 0x001003F1;       // bool
constexpr uint32_t K_TX_PASTE = 0x001003F2;      // bool
constexpr uint32_t K_DB_RECORDS = 0x301003F4;    // raw: records of a streamed table
constexpr uint32_t K_DB_COUNT = 0x081003F5;      // u32: records in a batch
constexpr uint32_t K_DB_INDEX = 0x201003F6;      // string: index name
constexpr uint32_t K_DB_FILTER = 0x901003F7;     // u64 array: filter
constexpr uint32_t K_AGENT = 0x081003FC;         // u32, command 30
constexpr uint32_t K_ADDRESS = 0x081003FD;       // u32, command 30
constexpr uint32_t K_FORCE = 0x00100404;         // bool, command 8
constexpr uint32_t K_VERSION_NAME = 0x20100405;  // string, command 8
constexpr uint32_t K_OUTAGE_MODE = 0x08100406;   // u32, "Remove Resolved": 0 service .. 3 all
constexpr uint32_t K_OUTAGE_ID = 0x08100407;     // u32, "Remove Resolved": the scope's id
constexpr uint32_t K_PANEL_ELEMENT = 0x08100408;   // u32, commands 1 and 2
constexpr uint32_t K_PANEL_SPLIT_TYPE = 0x08100409; // u32, command 1
constexpr uint32_t K_PANEL_KEEP_FIRST = 0x0010040A; // bool, command 1: the element stays first
constexpr uint32_t K_PANEL_OBJECT = 0x0810040B;    // u32, command 1: shown in the new cell
constexpr uint32_t K_LOGIN_PANEL = 0x0810040C;   // u32: reply to command 3
constexpr uint32_t K_PROFILE = 0x0810040D;       // u32, command 30
constexpr uint32_t K_PASTE_TARGET = 0x08100411;  // u32

// Fields of "Object List" (the root list's entries and every list type).
constexpr uint32_t F_LIST_TYPE = 0x201007D0;
constexpr uint32_t F_LIST_ORDERED = 0x001007D1;
// Fields the engine reads or writes itself.
constexpr uint32_t F_CONFIG_UNDO_SIZE = 0x0810100C;
constexpr uint32_t F_CONFIG_SECONDS = 0x08101013;
constexpr uint32_t F_CONFIG_MSECONDS = 0x08101014;
constexpr uint32_t F_HISTORY_STATUS = 0x08100BB8;
constexpr uint32_t F_HISTORY_TIME = 0x08100BB9;
constexpr uint32_t F_FILE_FULLNAME = 0x20106979;
constexpr uint32_t F_FILE_PARENT = 0x0810697A;
constexpr uint32_t F_FILE_TYPE = 0x0810697B;
constexpr uint32_t F_FILE_SIZE = 0x0810697C;
constexpr uint32_t F_FILE_CTIME = 0x0810697D;
constexpr uint32_t F_FILE_MTIME = 0x0810697E;

// File transfer (namespace 0).
constexpr uint32_t FT_NAME = 0x20000001;   // string 1
constexpr uint32_t FT_WANT = 0x08000002;   // u32 2: bytes asked for
constexpr uint32_t FT_DATA = 0x30000005;   // raw 5
constexpr uint32_t FT_LAST = 0x00000006;   // bool 6
constexpr uint32_t FT_SIZE = 0x1000000E;   // u64 14
constexpr uint32_t FT_OPEN_UPLOAD = 1, FT_WRITE = 2, FT_OPEN_DOWNLOAD = 3, FT_READ = 4, FT_CLOSE = 5;

// SNMP requests (namespace 0) and varbinds.
constexpr uint32_t SNMP_VERSION = 0x08000064;    // u32 100
constexpr uint32_t SNMP_TARGET = 0x08000065;     // u32 101
constexpr uint32_t SNMP_PORT = 0x08000066;       // u32 102
constexpr uint32_t SNMP_NEXT = 0x00000067;       // bool 103: get-next
constexpr uint32_t SNMP_VARBINDS = 0xA8000068;   // message array 104
constexpr uint32_t SNMP_ANSWER = 0x30000068;     // raw 104: the first varbind, flat
constexpr uint32_t SNMP_COMMUNITY = 0x20000005;  // string 5
constexpr uint32_t VB_OID = 0x88000001;          // u32 array 1
constexpr uint32_t VB_TYPE = 0x08000002;         // u32 2
constexpr uint32_t VB_U32 = 0x08000003;          // u32 3
constexpr uint32_t VB_IP = 0x08000004;           // u32 4
constexpr uint32_t VB_STRING = 0x20000005;       // string 5
constexpr uint32_t VB_OIDVAL = 0x88000006;       // u32 array 6
constexpr uint32_t VB_U64 = 0x10000007;          // u64 7

// Name lookups.
constexpr uint32_t DNS_ADDRESS = 0x08000004;     // u32 4 (request to [14], command 4)
constexpr uint32_t DNS_NAMES = 0xA0000005;       // string array 5
constexpr uint32_t DNS_ADDRESSES = 0x88000006;   // u32 array 6
constexpr uint32_t NAME_ADDRESS = 0x08000003;    // u32 3 (request to [104], command 3)

}  // namespace peer
