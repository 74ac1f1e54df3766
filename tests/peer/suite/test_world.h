// The test server's engine and services in memory, for message-level tests: requests go in,
// replies and pushes are captured per connection.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "program/services.h"
#include "store/fields.h"
#include "store/text.h"
#include "wire/record.h"
#include "wire/vocab.h"

namespace peertest {

using namespace peer;

struct Sent {
  uint64_t conn;
  Msg msg;
  uint32_t delayMs = 0;
};

class Capture : public Outbox {
 public:
  void send(uint64_t conn, const Msg& m) override { sent.push_back({conn, m, 0}); }
  void sendLater(uint64_t conn, const Msg& m, uint32_t delayMs) override { sent.push_back({conn, m, delayMs}); }
  void closeConnection(uint64_t conn, const std::string& why) override { closed.emplace_back(conn, why); }
  std::vector<Sent> sent;
  std::vector<std::pair<uint64_t, std::string>> closed;
};

inline Msg request(const std::vector<uint32_t>& to, uint32_t cmd, uint32_t reqId = 1) {
  Msg m;
  m.setU32Array(SYS_TO, to);
  m.setU32(SYS_CMD, cmd);
  if (reqId) {
    m.setU32(SYS_REQID, reqId);
    m.setU32(SYS_TYPE, TYPE_REQUEST);
    m.setBool(SYS_REPLYEXP, true);
  }
  return m;
}

inline bool isError(const Msg& m) { return m.getU32(SYS_STATUS) == STATUS_ERROR; }

// A client's change of a record of the list [103, list]: the command, STD_ID (unless kNone)
// and fields written as in seed lines ("mapID=1500 itemType=0 name=x"). reqId 0 makes a
// message of a transaction.
inline Msg objectRequest(uint32_t list, uint32_t cmd, uint32_t id, const std::string& fields = "",
                         uint32_t reqId = 1) {
  Msg m = request({H_ZELK, list}, cmd, reqId);
  if (id != kNone) m.setU32(STD_ID, id);
  std::vector<std::string> words;
  EXPECT_TRUE(splitWords(fields, words, nullptr)) << fields;
  for (const std::string& word : words) {
    const size_t eq = word.find('=');
    const TypeInfo* type = findType(list);
    const FieldName* f = type && eq != std::string::npos ? findField(type->name, word.substr(0, eq)) : nullptr;
    EXPECT_TRUE(f) << word;
    if (!f) continue;
    Value v;
    EXPECT_TRUE(parseValue(Msg::typeOf(f->key), word.substr(eq + 1), v, nullptr)) << word;
    m.setValue(f->key, v);
  }
  return m;
}

class World {
 public:
  explicit World(const std::string& seed = "@minimal") : engine(config, log), services(engine, log) {
    std::string why;
    EXPECT_TRUE(services.setDataDir("", &why)) << why;
    if (!seed.empty()) {
      if (seed[0] == '@')
        EXPECT_TRUE(services.loadSeedFile(seed, &why)) << why;
      else
        EXPECT_TRUE(services.loadSeedText(seed, "test", &why)) << why;
    }
    services.clock.fixedSeconds = 1700000000;
  }

  // Sends a request and returns what came back to that connection with its request id (an
  // empty message when nothing did). Everything else that was sent stays in `out.sent`.
  Msg ask(Msg m, uint64_t conn = 1) {
    const uint32_t id = ++lastReq;
    if (m.has(SYS_REQID)) m.setU32(SYS_REQID, id);
    const size_t before = out.sent.size();
    engine.onMessage(conn, m, out);
    for (size_t i = before; i < out.sent.size(); ++i)
      if (out.sent[i].conn == conn && out.sent[i].msg.has(SYS_REQID) && out.sent[i].msg.getU32(SYS_REQID) == id &&
          out.sent[i].msg.getU32(SYS_TYPE) == TYPE_REPLY) {
        Msg reply = out.sent[i].msg;
        out.sent.erase(out.sent.begin() + static_cast<std::ptrdiff_t>(i));
        return reply;
      }
    return Msg();
  }
  Msg ask(const std::vector<uint32_t>& to, uint32_t cmd, uint64_t conn = 1) { return ask(request(to, cmd), conn); }

  void subscribe(const std::vector<uint32_t>& path, uint32_t handler, uint64_t conn = 1) {
    Msg m = request(path, CMD_SUBSCRIBE, 0);
    m.setU32Array(SYS_FROM, {handler});
    engine.onMessage(conn, m, out);
  }

  // The pushes (messages without a reply's type) that went to a connection, taken out.
  std::vector<Msg> pushes(uint64_t conn = 1) {
    std::vector<Msg> got;
    for (auto it = out.sent.begin(); it != out.sent.end();) {
      if (it->conn == conn && it->msg.getU32(SYS_TYPE) != TYPE_REPLY) {
        got.push_back(it->msg);
        it = out.sent.erase(it);
      } else {
        ++it;
      }
    }
    return got;
  }

  // The records of all notifications to a connection, in order.
  std::vector<Msg> notified(uint64_t conn = 1) {
    std::vector<Msg> records;
    for (const Msg& p : pushes(conn)) {
      EXPECT_EQ(p.getU32(SYS_CMD), CMD_NOTIFY);
      std::vector<Msg> objs;
      EXPECT_TRUE(p.getMessageArray(STD_OBJS, objs));
      for (auto& o : objs) records.push_back(o);
    }
    return records;
  }

  // Every page of a list, as the client's mirror reads them: the first request with cookie
  // 0xffffffff, then each reply's cookie until a reply has none or no objects.
  std::vector<Msg> readAll(const std::vector<uint32_t>& path, uint32_t filter = 7, std::vector<Msg>* pages = nullptr,
                           uint64_t conn = 1) {
    std::vector<Msg> records;
    uint32_t cookie = kNone;
    for (int guard = 0; guard < 100000; ++guard) {
      Msg m = request(path, CMD_GETALL);
      m.setU32(STD_GETALLID, cookie);
      m.setU32(STD_FILTER, filter);
      Msg reply = ask(m, conn);
      if (pages) pages->push_back(reply);
      std::vector<Msg> objs;
      EXPECT_TRUE(reply.getMessageArray(STD_OBJS, objs));
      for (auto& o : objs) records.push_back(o);
      cookie = reply.getU32(STD_GETALLID, kNone);
      if (cookie == kNone || objs.empty()) break;
    }
    return records;
  }

  std::string control(const std::string& line) { return services.control(line, out); }

  Log log{nullptr, true};
  EngineConfig config;
  Engine engine;
  Services services;
  Capture out;
  uint32_t lastReq = 0;
};

}  // namespace peertest
