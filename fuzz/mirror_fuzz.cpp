// The mirror of a server list under any sequence of pages and notifications: records with
// or without ids, removals, next-ids naming anything (themselves included), pages with and
// without cookies, errors and refreshes, on an ordered and an unordered mirror. After every
// step each object is findable by its id, the order ring holds exactly the objects of the
// id tree, and nothing leaks or is used after release (the sanitizers watch that).
#include "base/globals.h"
#include "common/mirror.h"
#include "fuzz/fuzz_support.h"
#include "message/vocabulary.h"
#include "model/types/registry.h"
#include "model/types/types.h"
#include <cstdlib>

namespace {

class SinkConnection : public Connection {
public:
  string describe() const override { return string("SinkConnection: "); }
  uint32_t send(const nv::message& m) override {
    if (m.getU32(nv::SYS_CMD, 0) == nv::CMD_GETALL) lastPage = m;
    return 0;
  }
  nv::message lastPage;
};

struct Reader {
  const uint8_t* p;
  size_t n;
  bool more() const { return n > 0; }
  uint8_t byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
};

nv::message readRecord(Reader& in) {
  uint8_t flags = in.byte();
  nv::message r;
  if (!(flags & 1)) {
    uint8_t id = in.byte() & 0x1F;
    r.setU32(nv::STD_ID, id == 0x1F ? 0xFFFFFFFFu : id);
  }
  if (flags & 2) r.setU32(nv::STD_DEAD, 1);
  if (flags & 4) {
    uint8_t next = in.byte() & 0x1F;
    r.setU32(nv::STD_NEXTID, next == 0x1F ? 0xFFFFFFFFu : next);
  }
  if (flags & 8) r.setString(nv::STD_NAME, string(1, (char)('a' + (flags >> 4))));
  return r;
}


}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  new BaseGlobals;
  registerObjectTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  Reader in{data, size};
  Ptr<SinkConnection> connection(new SinkConnection);
  Ptr<ZibMsng> msng(new ZibMsng(connection));
  Ptr<AMirror> mirrors[2] = {new TypedMirror<DeviceType>(msng), new TypedMirror<Device>(msng)};
  mirrors[0]->start(nv::makePath(103, 14, 0xFFFFFFFFu), true, -1);
  uint32_t events = 0;
  Ptr<IBase> sub(mirrors[0]->subscribe(EnumCallback([&events](uint32_t, void*) { ++events; })));
  while (in.more()) {
    uint8_t op = in.byte();
    AMirror* m = mirrors[op & 1];
    if (m->getPath().empty()) m->start(nv::makePath(103, 15, 0xFFFFFFFFu), false, -1);
    uint8_t count = (op >> 4) & 7;
    vector<nv::message> records;
    for (uint8_t i = 0; i < count; ++i) records.push_back(readRecord(in));
    switch ((op >> 1) & 7) {
      case 0:
      case 1: {  // a page reply, with or without a cookie
        nv::message reply;
        reply.setU32(nv::SYS_REQID, connection->lastPage.getU32(nv::SYS_REQID, 0));
        for (const nv::message& r : records) reply.addMessage(nv::STD_OBJS, r);
        if (op & 2) reply.setU32(nv::STD_GETALLID, in.byte());
        msng->onMessage(reply);
        break;
      }
      case 2:
      case 3: {  // a notification
        nv::message n;
        n.setU32Array(nv::SYS_TO, vector<uint32_t>{m->handlerId()});
        n.setU32(nv::SYS_CMD, nv::CMD_NOTIFY);
        for (const nv::message& r : records) n.addMessage(nv::STD_OBJS, r);
        msng->onMessage(n);
        break;
      }
      case 4: {  // a failed page
        nv::message error(nv::ERROR_FAILED, strview("fuzz"));
        error.setU32(nv::SYS_REQID, connection->lastPage.getU32(nv::SYS_REQID, 0));
        msng->onMessage(error);
        break;
      }
      case 5:
        m->refresh(7);
        break;
      case 6:
        m->start(m->getPath(), m == mirrors[0], -1);
        break;
      default:  // a raw flat message of the following bytes
      {
        uint8_t length = in.byte();
        nv::message raw;
        if (length <= in.n && raw.parse(in.p, length)) msng->onMessage(raw);
        in.p += length <= in.n ? length : in.n;
        in.n -= length <= in.n ? length : in.n;
        break;
      }
    }
    fuzzsupport::checkMirror(mirrors[0]);
    fuzzsupport::checkMirror(mirrors[1]);
  }
  sub = nullptr;
  return 0;
}
