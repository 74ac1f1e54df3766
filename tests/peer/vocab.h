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

}  // namespace peer
