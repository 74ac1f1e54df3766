// The server's side of file transfers over an in-process connection: files by remote name,
// transfer handles, and the chunk exchange (chunks shorter than asked are the last).
#pragma once
#include "client/session/file_transfer.h"
#include "tests/client/client_test_util.h"
#include <map>
#include <string>

namespace clienttest {

class FakeFileStore {
public:
  std::map<std::string, std::string> files;  // remote name -> contents
  std::map<uint32_t, std::pair<std::string, size_t>> handles;  // handle -> (name, offset)
  uint32_t nextHandle = 1;
  size_t opens = 0, closes = 0;
  bool holdChunks = false;  // chunk requests wait in `held` (played by release())
  std::vector<nv::message> held;

  // Answers every request sent since the last call (and those its answers cause).
  void serve(FakeConnection& c) {
    while (seen < c.sent.size()) {
      nv::message m = c.sent[seen++];
      vector<uint32_t> to = m.getU32Array(nv::SYS_TO);
      if (to.size() < 2 || to[to.size() - 2] != 72 || to.back() != 1) continue;
      answer(m, c);
    }
  }
  void release(FakeConnection& c) {
    std::vector<nv::message> now;
    now.swap(held);
    bool hold = holdChunks;
    holdChunks = false;
    for (nv::message& m : now) answer(m, c);
    holdChunks = hold;
    serve(c);
  }

private:
  size_t seen = 0;
  void answer(const nv::message& m, FakeConnection& c) {
    uint32_t cmd = m.getU32(nv::SYS_CMD, 0);
    if (cmd == ZibFileTrans::CLOSE) {
      ++closes;
      handles.erase(m.getU32(nv::STD_ID, 0));
      return;
    }
    if (cmd == ZibFileTrans::OPEN_DOWNLOAD) {
      ++opens;
      std::string name = text(m.getString(ZibFileTrans::KEY_NAME));
      auto f = files.find(name);
      if (f == files.end()) {
        c.deliver(errorTo(m, nv::ERROR_FAILED, ("no file " + name).c_str()));
        return;
      }
      uint32_t h = nextHandle++;
      handles[h] = {name, 0};
      nv::message r = replyTo(m);
      r.setU32(nv::STD_ID, h);
      r.setU64(ZibFileTrans::KEY_SIZE, f->second.size());
      c.deliver(r);
      return;
    }
    if (cmd == ZibFileTrans::READ_CHUNK) {
      if (holdChunks) {
        held.push_back(m);
        return;
      }
      auto h = handles.find(m.getU32(nv::STD_ID, 0));
      if (h == handles.end()) {
        c.deliver(errorTo(m, nv::ERROR_UNKNOWNID, "no such handle"));
        return;
      }
      const std::string& content = files[h->second.first];
      size_t offset = h->second.second, take = std::min<size_t>(4096, content.size() - std::min(offset, content.size()));
      nv::message r = replyTo(m);
      r.setRaw(ZibFileTrans::KEY_DATA, nv::bytes((const uint8_t*)content.data() + offset, (const uint8_t*)content.data() + offset + take));
      h->second.second += take;
      if (take < 4096) {
        r.setBool(ZibFileTrans::KEY_LAST, true);
        handles.erase(h);
      }
      c.deliver(r);
    }
  }
};

}  // namespace clienttest
