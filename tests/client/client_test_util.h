// Helpers of the session, messenger and mirror tests: a connection whose traffic the test
// sees and plays, timers on a clock the test drives, and builders of server records.
#pragma once
#include "base/event.h"
#include "base/globals.h"
#include "base/timer.h"
#include "message/message.h"
#include "message/vocabulary.h"
#include "net/connection.h"
#include "tests/base/loop_test_util.h"
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace clienttest {

// A connection that keeps what is sent and delivers what the test plays.
class FakeConnection : public Connection {
public:
  string describe() const override { return string("FakeConnection: "); }
  uint32_t send(const nv::message& m) override {
    sent.push_back(m);
    return refuse;
  }
  void start(const string& u, const string& p, const Completion& c) override {
    user = std::string(u.c_str(), u.length());
    password = std::string(p.c_str(), p.length());
    loginDone = c;
    ++starts;
  }
  // Hands one message to the installed callback, as the record layer would.
  void deliver(nv::message m) {
    Ptr<FakeConnection> self(this);
    MessageCallback callback(messageCallback);
    if (callback) callback(m);
  }
  void completeLogin(bool ok) {
    Completion c(loginDone);
    c(ok);
  }
  // The last message sent to a path (the first element) and command, or an empty one.
  nv::message lastTo(uint32_t first, uint32_t cmd = 0xFFFFFFFFu) const {
    for (size_t i = sent.size(); i-- > 0;) {
      vector<uint32_t> to = sent[i].getU32Array(nv::SYS_TO);
      if (to.size() && to[0] == first && (cmd == 0xFFFFFFFFu || sent[i].getU32(nv::SYS_CMD, 0) == cmd)) return sent[i];
    }
    return nv::message();
  }
  // The last message sent to exactly this path with this command, or an empty one.
  nv::message lastToPath(const vector<uint32_t>& to, uint32_t cmd) const {
    for (size_t i = sent.size(); i-- > 0;)
      if (sent[i].getU32Array(nv::SYS_TO) == to && sent[i].getU32(nv::SYS_CMD, 0) == cmd) return sent[i];
    return nv::message();
  }
  size_t countCommand(uint32_t cmd) const {
    size_t n = 0;
    for (const nv::message& m : sent)
      if (m.getU32(nv::SYS_CMD, 0) == cmd) ++n;
    return n;
  }

  std::vector<nv::message> sent;
  uint32_t refuse = 0;
  std::string user, password;
  Completion loginDone;
  int starts = 0;
};

// The process's TimerManager replaced for one test by one on a driven clock.
class DrivenTimers {
public:
  DrivenTimers() {
    saved = base->timerManager;
    base->timerManager = new TimerManager;
    backend = new looptest::FakeBackend(1000);
    base->timerManager->setBackend(backend);
  }
  ~DrivenTimers() {
    delete base->timerManager;
    base->timerManager = saved;
  }
  // Advances the clock and runs what is due (0: the 0 ms timers).
  void tick(uint32_t ms = 0) {
    backend->ticks += ms;
    base->timerManager->onTimer(nullptr);
  }
  uint32_t pending() const { return base->timerManager->size(); }
  looptest::FakeBackend* backend;

private:
  TimerManager* saved;
};

inline vector<uint32_t> path(std::initializer_list<uint32_t> items) { return vector<uint32_t>(items); }

// A reply to a request: its SYS_REQID, SYS_TYPE 2, SYS_STATUS 1.
inline nv::message replyTo(const nv::message& request) {
  nv::message r;
  r.setU32(nv::SYS_REQID, request.getU32(nv::SYS_REQID, 0xFFFFFFFFu));
  r.setU32(nv::SYS_TYPE, nv::TYPE_REPLY);
  r.setU32(nv::SYS_STATUS, nv::STATUS_OK);
  return r;
}
inline nv::message errorTo(const nv::message& request, uint32_t code, const char* text = "") {
  nv::message r(code, strview(text));
  r.setU32(nv::SYS_REQID, request.getU32(nv::SYS_REQID, 0xFFFFFFFFu));
  r.setU32(nv::SYS_TYPE, nv::TYPE_REPLY);
  return r;
}
// Signal levels (dBm) of a radio scan's sample, written as plain numbers.
inline vector<int8_t> levels(std::initializer_list<int> l) {
  vector<int8_t> v;
  for (int x : l) v.push_back((int8_t)x);
  return v;
}
// A record {STD_ID, STD_NAME} with STD_NEXTID when next is given.
inline nv::message record(uint32_t id, const char* name, int64_t next = -2) {
  nv::message r;
  r.setU32(nv::STD_ID, id);
  r.setString(nv::STD_NAME, string(name));
  if (next != -2) r.setU32(nv::STD_NEXTID, (uint32_t)next);
  return r;
}
inline nv::message deadRecord(uint32_t id) {
  nv::message r;
  r.setU32(nv::STD_ID, id);
  r.setU32(nv::STD_DEAD, 1);
  return r;
}
// A page reply to a GETALL request: the records and the next cookie (none: absent).
inline nv::message page(const nv::message& request, const std::vector<nv::message>& records, int64_t cookie = -1) {
  nv::message r = replyTo(request);
  for (const nv::message& rec : records) r.addMessage(nv::STD_OBJS, rec);
  if (cookie >= 0) r.setU32(nv::STD_GETALLID, (uint32_t)cookie);
  return r;
}
// A notification {SYS_TO = [handler], SYS_CMD = CMD_NOTIFY, STD_OBJS = records}.
inline nv::message notification(uint32_t handler, const std::vector<nv::message>& records) {
  nv::message n;
  n.setU32Array(nv::SYS_TO, vector<uint32_t>{handler});
  n.setU32(nv::SYS_TYPE, nv::TYPE_REQUEST);
  n.setU32(nv::SYS_CMD, nv::CMD_NOTIFY);
  for (const nv::message& rec : records) n.addMessage(nv::STD_OBJS, rec);
  return n;
}

inline std::string text(const string& s) { return std::string(s.c_str(), s.length()); }

// Counts the events of a source.
struct EventCounter : EventListener {
  int fired = 0;
  void onEvent(IEvent*) override { ++fired; }
};

}  // namespace clienttest
