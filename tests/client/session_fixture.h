// A session driven over an in-process connection: the fixture of the session tests and of
// the tests of look-ups that need a connected session.
#pragma once
#include "client/session/session.h"
#include "model/types/types.h"
#include "tests/client/client_test_util.h"
#include <gtest/gtest.h>
#include <sstream>

namespace clienttest {

// One root entry: an "Object List" record of a type.
inline nv::message rootEntry(uint32_t typeId, const char* typeName, bool ordered = false) {
  // The type name is handed to record() and set again under 0x1007D0. The ordered flag is written
  // even when false, so a root entry made here carries both fields.
  nv::message r = record(typeId, typeName);
  r.setString(0x1007D0, string(typeName));
  r.setBool(0x1007D1, ordered);
  return r;
}

inline nv::message statusFields(bool enabled, const char* dataPath, const char* text, uint32_t instance) {
  nv::message m;
  m.setBool(1, enabled);
  m.setString(2, string(dataPath));
  m.setString(3, string(text));
  m.setU32(4, instance);
  return m;
}

class SessionTest : public ::testing::Test {
public:
  DrivenTimers timers;
  // Null until the session calls the factory. last() and answer() dereference it, so use them only
  // after that call.
  Ptr<FakeConnection> connection;
  uint32_t connectedTo = 0;
  uint16_t port = 0;
  Ptr<Session> session{new Session};
  std::ostringstream reports;

  SessionTest() {
    // The factory is static state of Session and captures this fixture, so the destructor has to
    // replace it before the fixture is gone.
    Session::setConnectionFactory([this](uint32_t address, uint16_t p) -> Connection* {
      connection = new FakeConnection;
      connectedTo = address;
      port = p;
      return connection;
    });
  }
  ~SessionTest() override {
    // Let go of the session here, not in member destruction: reports is declared after session and
    // would be destroyed first, while the connect callback writes to it.
    session = nullptr;
    Session::setConnectionFactory(Session::ConnectionFactory());
  }

  void connect(const char* address = "127.0.0.1", uint32_t p = 8291) {
    Ptr<ServerLogin> login(new ServerLogin(address, p, "admin", "secret"));
    session->connect(login, [this](uint32_t code) { reports << code << ":" << text(session->getStatusText()) << " "; });
  }
  std::string take() {
    std::string s = reports.str();
    reports.str("");
    return s;
  }
  nv::message last(uint32_t first, uint32_t cmd = 0xFFFFFFFFu) { return connection->lastTo(first, cmd); }
  // The reply is built from the request first and the fields are merged into it afterwards.
  void answer(const nv::message& request, nv::message fields) {
    nv::message r = replyTo(request);
    r.merge(fields);
    connection->deliver(r);
  }
  nv::message versionReply(const char* version) {
    nv::message m;
    m.setString(22, string(version));
    return m;
  }
  // Runs the sequence up to the first status reply.
  void toStatus(const char* version = "1.0") {
    connect();
    timers.tick(0);
    // completeLogin() goes through connection, so the factory must have run by now.
    connection->completeLogin(true);
    answer(last(24, nv::CMD_GET), versionReply(version));
  }
  // ... and on to the loaded root list.
  void toRoot(const std::vector<nv::message>& entries, const char* version = "1.0") {
    toStatus(version);
    answer(last(103, nv::CMD_GET), statusFields(true, "data", "running", 7));
    connection->deliver(page(last(103, nv::CMD_GETALL), entries));
  }
  std::vector<nv::message> loginEntries() {
    // Only "Device Type" is marked ordered.
    return {rootEntry(3, "Server Configuration"), rootEntry(15, "Device"),       rootEntry(58, "Snmp Profile"),
            rootEntry(14, "Device Type", true),   rootEntry(4, "Tool"),          rootEntry(27, "Snmp Interface"),
            rootEntry(62, "Mac Mapping"),         rootEntry(53, "Mib Node")};
  }
  // Loads a list of the connected session with records.
  AMirror* loadList(uint32_t typeId, const std::vector<nv::message>& records) {
    AMirror* m = session->getTypeMirror(typeId);
    if (!m) return nullptr;
    nv::message request = connection->lastToPath(m->getPath(), nv::CMD_GETALL);
    // A list that is already synced gets no second page, so for it the records argument is
    // ignored.
    if (!m->isSynced()) connection->deliver(page(request, records));
    return m;
  }
  void toConnected(const char* version = "1.0") {
    toRoot(loginEntries(), version);
    // Handler 103 served the root list too. The look-up of its last CMD_GETALL must therefore come
    // after toRoot(), or it would find the root request.
    connection->deliver(page(last(103, nv::CMD_GETALL), {record(1, "config")}));
  }
};

}  // namespace clienttest
