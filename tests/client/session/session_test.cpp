// The session's sequence over an in-process connection with a driven clock: status codes and
// texts, every failure text, the poll, the getters and the services of the object model.
#include "client/session/session.h"
#include "model/template.h"
#include "model/types/types.h"
#include "tests/client/session_fixture.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <functional>
#include <sstream>

using namespace clienttest;

namespace {

// Disconnecting before any connection leaves status 0 and the empty text, so "disconnected" never
// appears for a session that was never opened. A request at this stage returns null instead of
// being queued.
TEST_F(SessionTest, ANewSessionIsQuiet) {
  EXPECT_EQ(session->getStatus(), 0u);
  EXPECT_EQ(text(session->getStatusText()), "");
  session->disconnect();
  timers.tick(0);
  EXPECT_EQ(session->getStatus(), 0u);
  EXPECT_EQ(text(session->getStatusText()), "");
  nv::message m;
  EXPECT_EQ(session->request(m, [](nv::message&) {}), nullptr);
  EXPECT_EQ(text(session->getLogin()->address), "localhost");
  EXPECT_EQ(session->getLogin()->port, 8291u);
  EXPECT_EQ(text(session->getLogin()->user), "admin");
  EXPECT_EQ(session->getPanelId(), 0xFFFFFFFFu);
}

TEST_F(SessionTest, TheWholeSequenceToConnected) {
  connect();
  EXPECT_EQ(session->getStatus(), 1u);
  EXPECT_EQ(text(session->getStatusText()), "connecting");
  EXPECT_EQ(take(), "");  // reported on the next turn
  timers.tick(0);
  EXPECT_EQ(take(), "1:connecting ");
  EXPECT_EQ(connectedTo, 0x0100007Fu);
  EXPECT_EQ(port, 8291);
  EXPECT_EQ(connection->user, "admin");
  EXPECT_EQ(connection->password, "secret");

  connection->completeLogin(true);
  // Each step of the sequence is triggered by the answer to the one before, so the test has to
  // fetch the latest request and reply to it before the next request exists.
  nv::message version = last(24);
  EXPECT_EQ(version.getU32(nv::SYS_CMD, 0), nv::CMD_GET);
  EXPECT_EQ(version.getU32Array(nv::SYS_TO), path({24, 2}));
  answer(version, versionReply("1.0 (build 7)"));
  // The version is cut at the first space: "1.0 (build 7)" becomes "1.0", the form that is
  // compared and shown.
  EXPECT_EQ(text(session->getServerVersion()), "1.0");
  nv::message subscription = last(103, nv::CMD_SUBSCRIBE);
  EXPECT_EQ(subscription.getU32Array(nv::SYS_TO), path({103, 100}));
  // The single number in SYS_FROM is the handler id to which the server addresses its later status
  // pushes. The subscription carries no request id, so no reply is matched to it; the separate GET
  // fetches the current state.
  EXPECT_EQ(subscription.getU32Array(nv::SYS_FROM).size(), 1u);
  EXPECT_FALSE(subscription.hasU32(nv::SYS_REQID));
  nv::message status = last(103, nv::CMD_GET);
  EXPECT_EQ(status.getU32Array(nv::SYS_TO), path({103, 100}));

  answer(status, statusFields(true, "/var/zelk", "server is running", 7));
  EXPECT_EQ(take(), "1:getting stuff ");
  // The server sent the path without its final slash, and the session added it.
  EXPECT_EQ(text(session->getDataPath()), "/var/zelk/");
  EXPECT_EQ(session->getServerInstance(), 7u);
  nv::message rootPage = last(103, nv::CMD_GETALL);
  EXPECT_EQ(rootPage.getU32Array(nv::SYS_TO), path({103, 1}));
  ASSERT_TRUE(session->getRootList());

  // The root list tells the session where the configuration list is, so list 3 can be requested
  // only after this page. Nothing is reported yet, because the status stays at 1 until a
  // configuration record arrives.
  connection->deliver(page(rootPage, loginEntries()));
  nv::message configPage = last(103, nv::CMD_GETALL);
  EXPECT_EQ(configPage.getU32Array(nv::SYS_TO), path({103, 3}));
  EXPECT_EQ(take(), "");
  connection->deliver(page(configPage, {record(1, "config")}));
  EXPECT_EQ(take(), "2:connected ");
  ASSERT_TRUE(session->getConfig());
  EXPECT_EQ(session->getConfig()->getId(), 1u);
  EXPECT_TRUE(session->getSnmpQuerier());
  EXPECT_TRUE(session->findMirror(58));  // the helpers made the Snmp Profile mirror
}

// A differing version ends in status 4 with the server's version as its text, in place of 2. The
// session is still set up in full, as the querier shows.
TEST_F(SessionTest, AnotherServerVersionGivesStatus4) {
  toConnected("2.5 beta");
  EXPECT_EQ(take(), "1:connecting 1:getting stuff 4:2.5 ");
  EXPECT_TRUE(session->getSnmpQuerier());
}

// A server that names no version cannot be compared, so it ends in status 2 and not in the
// mismatch status 4.
TEST_F(SessionTest, AnEmptyServerVersionCountsAsEqual) {
  toConnected("");
  EXPECT_EQ(take(), "1:connecting 1:getting stuff 2:connected ");
}

// The refusal is reported at once, without waiting for a turn of the timers, and the messenger is
// already gone by then. The extra turn afterwards proves that closing the connection queued no
// second report.
TEST_F(SessionTest, ARefusedLoginIsStatus3) {
  connect();
  timers.tick(0);
  take();
  connection->completeLogin(false);
  EXPECT_EQ(take(), "3:login failed ");
  EXPECT_FALSE(session->getMessenger());
  timers.tick(0);
  EXPECT_EQ(take(), "");  // the disconnect's report was replaced
}

// Each row plays the sequence up to some point and then one failure.
struct Failure {
  const char* name;
  // The script drives the fixture from outside the class, so the helpers and members it uses must
  // be public in SessionTest.
  std::function<void(SessionTest&)> script;
  // This is the beginning of the expected status text. Rows such as "get version failed: " leave
  // the error's own wording after it unchecked.
  const char* text;
};

class SessionFailure : public SessionTest, public ::testing::WithParamInterface<Failure> {};

const Failure FAILURES[] = {
    {"the connection closes",
     [](SessionTest& t) {
       t.toStatus();
       t.connection->notifyClosed(string("connection closed"));
     },
     "connection closed"},
    {"the version request fails",
     [](SessionTest& t) {
       t.connect();
       t.timers.tick(0);
       t.connection->completeLogin(true);
       t.connection->deliver(errorTo(t.connection->lastTo(24), nv::ERROR_NOTALLOWED, "go away"));
     },
     "get version failed: "},
    {"the status path is unknown",
     [](SessionTest& t) {
       t.toStatus();
       t.connection->deliver(errorTo(t.connection->lastTo(103, nv::CMD_GET), nv::ERROR_BRKPATH));
     },
     "no zelk package"},
    {"the status request fails otherwise",
     [](SessionTest& t) {
       t.toStatus();
       t.connection->deliver(errorTo(t.connection->lastTo(103, nv::CMD_GET), nv::ERROR_FAILED, "disk"));
     },
     "get settings failed: "},
    {"the status lacks the enabled flag",
     [](SessionTest& t) {
       t.toStatus();
       nv::message fields = statusFields(true, "d", "running", 1);
       // Field 1 is the enabled flag. The other fields stay good, so the row proves that a missing
       // flag is treated like false.
       fields.removeBool(1);
       t.answer(t.connection->lastTo(103, nv::CMD_GET), fields);
     },
     "zelk not enabled"},
    {"the server is disabled",
     [](SessionTest& t) {
       t.toStatus();
       t.answer(t.connection->lastTo(103, nv::CMD_GET), statusFields(false, "d", "running", 1));
     },
     "zelk not enabled"},
    {"the server is not running",
     [](SessionTest& t) {
       t.toStatus();
       t.answer(t.connection->lastTo(103, nv::CMD_GET), statusFields(true, "d", "starting up", 1));
     },
     "server status: starting up"},
    {"a status push names another instance",
     [](SessionTest& t) {
       t.toConnected();
       nv::message sub = t.connection->lastToPath(path({103, 100}), nv::CMD_SUBSCRIBE);
       // A push is recognised by the handler id that the subscription gave in SYS_FROM; a
       // notification to another id would not reach the status handler.
       nv::message push = notification(sub.getU32Array(nv::SYS_FROM)[0], {});
       // The session connected to instance 7. A push naming 8 means the server process was
       // replaced, so what was mirrored from the old one can no longer be relied on.
       push.merge(statusFields(true, "data", "running", 8));
       t.connection->deliver(push);
     },
     "server likely crashed"},
    {"a status push without the enabled flag",
     [](SessionTest& t) {
       t.toConnected();
       nv::message sub = t.connection->lastToPath(path({103, 100}), nv::CMD_SUBSCRIBE);
       nv::message push = notification(sub.getU32Array(nv::SYS_FROM)[0], {});
       push.setString(3, string("running"));
       // The instance is kept at 7 and the text at "running", so the absent flag is the one thing
       // that can end the session here.
       push.setU32(4, 7);
       t.connection->deliver(push);
     },
     "zelk not enabled"},
    {"a poll reply names another instance",
     [](SessionTest& t) {
       t.toConnected();
       // The first poll is due 10 s after connecting. Its reply goes through the same instance
       // check as a push: 9 differs from 7.
       t.timers.tick(10000);
       t.answer(t.connection->lastTo(103, nv::CMD_GET), statusFields(true, "data", "running", 9));
     },
     "server likely crashed"},
    {"the root list has no configuration",
     [](SessionTest& t) { t.toRoot({rootEntry(15, "Device")}); },
     "no server configuration"},
    {"the configuration list is empty",
     [](SessionTest& t) {
       t.toRoot(t.loginEntries());
       t.connection->deliver(page(t.connection->lastTo(103, nv::CMD_GETALL), {}));
     },
     "server configuration is empty"},
    {"the configuration list fails to load",
     [](SessionTest& t) {
       t.toRoot(t.loginEntries());
       // A failed load gives the same text as an empty list, since both leave the session without
       // a configuration record.
       t.connection->deliver(errorTo(t.connection->lastTo(103, nv::CMD_GETALL), nv::ERROR_FAILED));
     },
     "server configuration is empty"},
    {"the address does not resolve",
     [](SessionTest& t) {
       t.connect("no.such.host.invalid");
       t.timers.tick(0);
     },
     "cannot resolve address"},
    {"the port is out of range",
     [](SessionTest& t) {
       // 70000 does not fit in 16 bits, whose largest value is 65535; cut down it would silently
       // become port 4464.
       t.connect("127.0.0.1", 70000);
       t.timers.tick(0);
     },
     "invalid port"},
};

TEST_P(SessionFailure, EndsWithStatus0AndItsText) {
  StreamCapture log(cout);
  GetParam().script(*this);
  EXPECT_EQ(session->getStatus(), 0u) << GetParam().name;
  // Searching backwards from position 0 can match only at the start, so a result of 0 means
  // "begins with".
  EXPECT_EQ(text(session->getStatusText()).rfind(GetParam().text, 0), 0u)
      << GetParam().name << ": " << text(session->getStatusText());
  EXPECT_FALSE(session->getMessenger());
  EXPECT_EQ(session->mirrorCount(), 0u);
  std::string r = take();
  // Everything from the last "0:" to the end must be the failure. Earlier reports such as
  // "1:connecting" may differ from row to row, but none may follow it.
  EXPECT_EQ(r.substr(r.rfind("0:")), "0:" + text(session->getStatusText()) + " ") << r;
  timers.tick(0);
  EXPECT_EQ(take(), "");  // one report only
  // One minute covers six poll periods, so a poll timer that outlived the failure would show
  // itself here.
  timers.tick(60000);     // no poll is left running
  EXPECT_EQ(take(), "");
}

INSTANTIATE_TEST_SUITE_P(Table, SessionFailure, ::testing::ValuesIn(FAILURES));

// An empty path becomes "/" and a path that already ends in a slash gets no second one. Each pass
// disconnects, so that the next row starts the sequence afresh.
TEST_F(SessionTest, DataPathsEndInASlash) {
  const std::pair<const char*, const char*> rows[] = {{"", "/"}, {"x", "x/"}, {"x/", "x/"}, {"/a/b", "/a/b/"}};
  for (auto& row : rows) {
    toStatus();
    answer(last(103, nv::CMD_GET), statusFields(true, row.first, "running", 1));
    EXPECT_EQ(text(session->getDataPath()), row.second);
    session->disconnect();
  }
}

TEST_F(SessionTest, ThePollAsksEvery10Seconds) {
  toConnected();
  // The sequence itself has sent GETs, so the polls are counted relative to this number.
  size_t before = connection->countCommand(nv::CMD_GET);
  timers.tick(9999);
  EXPECT_EQ(connection->countCommand(nv::CMD_GET), before);
  timers.tick(1);
  EXPECT_EQ(connection->countCommand(nv::CMD_GET), before + 1);
  EXPECT_EQ(last(103, nv::CMD_GET).getU32Array(nv::SYS_TO), path({103, 100}));
  // An unanswered poll is replaced by the next one: its late reply reaches nobody.
  nv::message unanswered = last(103, nv::CMD_GET);
  timers.tick(10000);
  EXPECT_EQ(connection->countCommand(nv::CMD_GET), before + 2);
  // Instance 9 would end the session with "server likely crashed" if this reply were heard. Status
  // 2 therefore proves that the older request was dropped when the second poll went out at 20 s.
  answer(unanswered, statusFields(true, "data", "running", 9));
  EXPECT_EQ(session->getStatus(), 2u);
  answer(last(103, nv::CMD_GET), statusFields(true, "data", "running", 7));
  EXPECT_EQ(session->getStatus(), 2u);
}

// The status and text change immediately while the report waits for a turn. Code that reads the
// getters right after the call sees the new state before any listener does.
TEST_F(SessionTest, DisconnectReportsOnTheNextTurn) {
  toConnected();
  take();
  session->disconnect();
  EXPECT_EQ(session->getStatus(), 0u);
  EXPECT_EQ(text(session->getStatusText()), "disconnected");
  EXPECT_EQ(take(), "");
  timers.tick(0);
  EXPECT_EQ(take(), "0:disconnected ");
  EXPECT_EQ(session->mirrorCount(), 0u);
  EXPECT_EQ(session->getRootList(), nullptr);
  EXPECT_FALSE(session->getSnmpQuerier());
}

TEST_F(SessionTest, ReconnectingReportsOnlyConnecting) {
  toConnected();
  take();
  // The extra reference keeps the first connection alive. Its address cannot then be reused by the
  // second, which would spoil the comparison, and its callback can still be inspected.
  Ptr<FakeConnection> first(connection);
  connect();
  timers.tick(0);
  // The old connection is dropped without a "0:disconnected" report: the new status replaces the
  // waiting one before the turn comes.
  EXPECT_EQ(take(), "1:connecting ");
  EXPECT_NE(connection.get(), first.get());
  // A cleared callback means that late messages from the old connection cannot reach the session.
  EXPECT_FALSE((bool)first->getMessageCallback());
}

TEST_F(SessionTest, GettersFindListsThroughTheRootList) {
  toConnected();
  // The mirror is made on the first call and its list requested then. Later calls return the same
  // object, so callers may ask repeatedly without new traffic.
  AMirror* devices = session->mirrorOf<Device>();
  ASSERT_TRUE(devices);
  EXPECT_EQ(session->mirrorOf<Device>(), devices);
  EXPECT_EQ(devices->getPath(), path({103, 15}));
  connection->deliver(page(last(103, nv::CMD_GETALL), {record(4, "router")}));
  // The session fills the Device list with the client's own subclass, which callers can rely on
  // when they cast.
  EXPECT_TRUE(dynamic_cast<ClientDevice*>(devices->find(4)));
  // Ordered lists of the root list are mirrored in order.
  AMirror* types = session->mirrorOf<DeviceType>();
  ASSERT_TRUE(types);
  EXPECT_TRUE(types->ordered);
  // A type the root list does not name gives null and makes nothing.
  uint32_t before = session->mirrorCount();
  StreamCapture log(cout);
  EXPECT_EQ(session->mirrorOf<Chart>(), nullptr);
  EXPECT_EQ(session->mirrorCount(), before);
  EXPECT_NE(log.text().find("the server lists no Chart list"), std::string::npos);
  // The overloads skip the root list.
  AMirror* notes = session->mirrorOf<Note>(9, false);
  ASSERT_TRUE(notes);
  EXPECT_EQ(notes->getPath(), path({103, 9}));
  EXPECT_EQ(session->getMirror(9, false), notes);
  // Mirrors are shared whichever way they were asked for: list 15 was first found through the root
  // list and is found again here by its number.
  EXPECT_EQ(session->getMirror(15, false), devices);
}

TEST_F(SessionTest, TheConfigurationOutlivesItsRemoval) {
  toConnected();
  Config* c = session->getConfig();
  nv::message sub;
  AMirror* m = session->mirrorOf<Config>();
  ASSERT_TRUE(m);
  // The removal empties the mirror but not the session's configuration, so code holding the
  // pointer goes on working until another record replaces it.
  connection->deliver(notification(m->handlerId(), {deadRecord(1)}));
  EXPECT_EQ(m->size(), 0u);
  EXPECT_EQ(session->getConfig(), c);
  connection->deliver(notification(m->handlerId(), {record(2, "new config")}));
  EXPECT_EQ(session->getConfig()->getId(), 2u);
}

TEST_F(SessionTest, DeviceRefreshGoesOnlyForAKnownDeviceWithAnAddress) {
  toConnected();
  AMirror* devices = session->mirrorOf<Device>();
  nv::message withAddress = record(4, "router");
  withAddress.setU32Array(0x101F40, vector<uint32_t>{0x0101A8C0});
  withAddress.setU32(0x101F4D, 12);
  withAddress.setU32(0x101F4E, 3);
  connection->deliver(page(last(103, nv::CMD_GETALL), {withAddress, record(5, "bare")}));
  size_t before = connection->sent.size();
  // Device 5 exists but has no address and 99 is unknown; both calls return without sending
  // anything.
  session->sendDeviceRefresh(devices, 5);
  session->sendDeviceRefresh(devices, 99);
  EXPECT_EQ(connection->sent.size(), before);
  session->sendDeviceRefresh(devices, 4);
  ASSERT_EQ(connection->sent.size(), before + 1);
  nv::message c = connection->sent.back();
  EXPECT_EQ(c.getU32(nv::SYS_CMD, 0), 30u);
  EXPECT_EQ(c.getU32Array(nv::SYS_TO), path({103, 15}));
  // The values 12 and 3 are copied from the device's record into the command under other field
  // numbers, together with its first address.
  EXPECT_EQ(c.getU32(0x1003FC, 0), 12u);
  EXPECT_EQ(c.getU32(0x1003FD, 0), 0x0101A8C0u);
  EXPECT_EQ(c.getU32(0x10040D, 0), 3u);
  // Without a request id no reply is expected, so the refresh leaves nothing pending.
  EXPECT_FALSE(c.hasU32(nv::SYS_REQID));
}

TEST_F(SessionTest, LogLinesCarryTheSessionPrefix) {
  // The capture starts before connecting because the version line is logged in the middle of the
  // login sequence.
  StreamCapture log(cout);
  toConnected("3.0");
  std::string prefix = text(session->logPrefix());
  EXPECT_NE(prefix.find(":127.0.0.1: "), std::string::npos) << prefix;
  EXPECT_EQ(prefix.rfind("Session 0x", 0), 0u) << prefix;
  EXPECT_NE(log.text().find("server version: 3.0"), std::string::npos) << log.text();
}

}  // namespace

namespace {

TEST_F(SessionTest, TemplateVariablesAreBuiltOnce) {
  toConnected();
  TemplateContextSet* variables = session->getVariableContext();
  ASSERT_TRUE(variables);
  EXPECT_EQ(session->getVariableContext(), variables);
  session->disconnect();
  timers.tick(0);
  toConnected();
  // After a reconnect the test asks just for a usable set; it does not promise that the earlier
  // pointer is still the one returned.
  EXPECT_TRUE(session->getVariableContext());
}

}  // namespace

namespace {

TEST_F(SessionTest, AnAsynchronousLookupOpensWithItsFirstAddress) {
  nv::message none;
  // The lookup's answer is handed in directly. A message without the address array in field 6
  // counts as a failed lookup and must not open a connection.
  session->onResolved(none);
  EXPECT_EQ(session->getStatus(), 0u);
  EXPECT_EQ(text(session->getStatusText()), "cannot resolve address");
  EXPECT_FALSE(connection);
  nv::message found;
  found.setU32Array(6, vector<uint32_t>{0x0200000A, 0x0300000A});
  session->onResolved(found);
  ASSERT_TRUE(connection);
  EXPECT_EQ(connectedTo, 0x0200000Au);
  EXPECT_EQ(connection->starts, 1);
}

}  // namespace
