// The SNMP walk window against a real agent: net-snmp's snmpd, started by the test on
// 127.0.0.1 with a configuration of its own (a port of its own, a v2c community and a v3
// user with authentication and privacy, a view of mib-2's system and interfaces groups),
// reached through the test server, which forwards the walker's requests to it. The walk of
// 1.3.6.1.2.1 in the window equals `snmpwalk -On` of the same agent value for value
// (counters and time ticks may only have grown between the two), with the v2c community and
// with the v3 user; the window's "Timeout" and "Tries" go with every request; closing the
// window mid-walk leaves no request going.
#include "tests/client/tools/snmp_agent_fixture.h"  // first: Winsock's headers before the C library's
#include "client/tools/snmp_walk_window.h"
#include "gui/buttonbar.h"
#include "gui/form.h"
#include "gui/statusbar.h"
#include "tests/client/round_trip.h"
#include <map>
#include <sstream>

namespace {

using namespace snmpagent;

// One value as both sides write it: the type, and the value in the agent tool's words.
struct Value {
  std::string type;
  std::string text;
  bool operator==(const Value& o) const { return type == o.type && text == o.text; }
};

// "snmpwalk -m '' -On -Ox" output: OID -> value.
std::map<std::string, Value> parseWalk(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '.') lines.push_back(line);
    else if (!lines.empty()) lines.back() += " " + line;
  }
  std::map<std::string, Value> values;
  for (const std::string& line : lines) {
    size_t eq = line.find(" = ");
    if (eq == std::string::npos) continue;
    std::string oid = line.substr(1, eq - 1), v = line.substr(eq + 3);
    Value value;
    size_t colon = v.find(": ");
    if (v == "\"\"") {
      value = {"Hex-STRING", ""};
    } else if (colon != std::string::npos) {
      value.type = v.substr(0, colon);
      value.text = v.substr(colon + 2);
      if (value.type == "STRING") value.type = "Hex-STRING";
      if (value.type == "Timeticks") value.text = value.text.substr(1, value.text.find(')') - 1);
      if (value.type == "OID") value.text = value.text.substr(1);
      // Hex bytes single-spaced, without the line breaks' blanks.
      std::istringstream words(value.text);
      std::string w, joined;
      if (value.type == "Hex-STRING") {
        while (words >> w) joined += (joined.empty() ? "" : " ") + w;
        value.text = joined;
      }
    } else {
      continue;
    }
    values[oid] = value;
  }
  return values;
}

// A varbind of the window's rows in the same words.
Value valueOf(const nv::message& v) {
  char buf[32];
  switch (v.getU32(2)) {
    case 4: {
      std::string bytes = str(v.getString(5)), hex;
      for (unsigned char c : bytes) {
        snprintf(buf, sizeof buf, "%s%02X", hex.empty() ? "" : " ", c);
        hex += buf;
      }
      return {"Hex-STRING", hex};
    }
    case 2: return {"INTEGER", std::to_string((int32_t)v.getU32(3))};
    case 6: return {"OID", str(OID(v.getU32Array(6)).toString())};
    case 65: return {"Counter32", std::to_string(v.getU32(3))};
    case 66: return {"Gauge32", std::to_string(v.getU32(3))};
    case 67: return {"Timeticks", std::to_string(v.getU32(3))};
    case 70: return {"Counter64", std::to_string(v.getU64(7))};
    default: return {"type " + std::to_string(v.getU32(2)), ""};
  }
}

bool grows(const std::string& type) { return type == "Counter32" || type == "Counter64" || type == "Timeticks"; }

class SnmpWalkWindowTest : public AgentTest {
protected:
  // mib-2's system group but sysUpTime (which no two walks agree on), and the interfaces.
  std::vector<std::string> agentView() override {
    return {"included .1.3.6.1.2.1.1", "excluded .1.3.6.1.2.1.1.3", "included .1.3.6.1.2.1.2"};
  }
  std::string statusOf(SnmpWalkWindow* w) {
    StatusBar* s = w->getStatus();
    return s && s->findField(1) ? str(s->findField(1)->text) : "?";
  }
  // Walks 1.3.6.1.2.1 in a window with the profile; the list rows by OID.
  std::map<std::string, Value> walkInWindow(uint32_t profileId, std::string& status) {
    Ptr<SnmpWalkWindow> w(new SnmpWalkWindow(session, 0, profileId));
    EXPECT_TRUE(w->getWindow());
    SnmpWalkSettings* s = w->getSettings();
    s->address = LOOPBACK;
    s->profileId = profileId;
    s->walkType = SnmpWalker::WALK_SUBTREE;
    s->oid = OID("1.3.6.1.2.1").components();
    w->getForm()->load();
    w->getButtons()->clickItem(ToolWindow::BUTTON_START);
    EXPECT_TRUE(w->getView()->isWalking());
    EXPECT_TRUE(loop->run([&] { return !w->getView()->isWalking(); }, 120000));
    status = statusOf(w.get());
    std::map<std::string, Value> rows;
    TypedCollection<SnmpWalkNode>* list = w->getView()->getList();
    for (BaseObject* o = list->next(nullptr); o; o = list->next(o)) {
      SnmpWalkNode* row = static_cast<SnmpWalkNode*>(o);
      rows[str(row->oid.toString())] = valueOf(row->varbind);
    }
    EXPECT_EQ(str(w->getWindow()->getText()), "Snmp Walk 127.0.0.1");
    w->getWindow()->destroy();
    return rows;
  }
  void expectSameWalk(bool v3, uint32_t profileId) {
    std::map<std::string, Value> before = parseWalk(testfiles::capture(snmp("snmpwalk", v3) + " .1.3.6.1.2.1"));
    std::string status;
    std::map<std::string, Value> window = walkInWindow(profileId, status);
    std::map<std::string, Value> after = parseWalk(testfiles::capture(snmp("snmpwalk", v3) + " .1.3.6.1.2.1"));
    ASSERT_GT(before.size(), 10u);
    EXPECT_NE(before.count("1.3.6.1.2.1.2.2.1.2.1"), 0u) << "the agent lists no interface";
    ASSERT_EQ(window.size(), before.size()) << "status: " << status;
    for (const auto& b : before) {
      auto w = window.find(b.first);
      ASSERT_TRUE(w != window.end()) << b.first << " missing in the window";
      const Value& a = after[b.first];
      EXPECT_EQ(w->second.type, b.second.type) << b.first;
      if (grows(b.second.type)) {
        unsigned long long lo = std::stoull(b.second.text), hi = std::stoull(a.text),
                           got = std::stoull(w->second.text);
        // Along the count, which wraps at 2^32 (2^64 for Counter64): the loopback's octet
        // counters of a busy machine pass 2^32 within minutes, now and then between two walks.
        unsigned long long wrap = b.second.type == "Counter64" ? ~0ull : 0xFFFFFFFFull;
        EXPECT_LE((got - lo) & wrap, (hi - lo) & wrap)
            << b.first << ": " << got << " not in [" << lo << ", " << hi << "] along the count";
      } else {
        EXPECT_EQ(w->second.text, b.second.text) << b.first;
      }
    }
    EXPECT_EQ(window["1.3.6.1.2.1.1.5.0"].text, "77 61 6C 6B 2D 61 67 65 6E 74");  // "walk-agent"
    // The agent's view ends after the interfaces group: the walk runs off its end.
    EXPECT_EQ(status, "end of mib");
  }
};

TEST_F(SnmpWalkWindowTest, WalkOfMib2EqualsSnmpwalkOfTheSameAgent) { expectSameWalk(false, 1); }

TEST_F(SnmpWalkWindowTest, V3WalkWithTheUsersAuthenticationAndPrivacy) { expectSameWalk(true, 2); }

TEST_F(SnmpWalkWindowTest, TimeoutAndTriesGoWithEveryRequest) {
  Ptr<SnmpWalkWindow> w(new SnmpWalkWindow(session, 0, 1));
  SnmpWalkSettings* s = w->getSettings();
  s->address = LOOPBACK;
  s->walkType = SnmpWalker::WALK_SUBTREE;
  s->oid = OID("1.3.6.1.2.1.1").components();
  s->timeout = 1500;
  s->tries = 2;
  w->getForm()->load();
  w->getTimingForm()->load();
  w->getButtons()->clickItem(ToolWindow::BUTTON_START);
  ASSERT_TRUE(loop->run([&] { return !w->getView()->isWalking(); }, 60000));
  EXPECT_GT(w->getView()->getList()->size(), 3u);
  // The test server logs each step it sent on with the tries and time-out it was given.
  std::string log = peer.log();
  EXPECT_NE(log.find("SNMP forward snmpgetnext .1.3.6.1.2.1.1 (tries 2, time-out 1500 ms)"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("(tries 3, time-out 3000 ms)"), std::string::npos) << log;
  w->getWindow()->destroy();
}

TEST_F(SnmpWalkWindowTest, ClosingMidWalkLeavesNoRequestGoing) {
  Ptr<SnmpWalkWindow> w(new SnmpWalkWindow(session, 0, 1));
  SnmpWalkSettings* s = w->getSettings();
  s->address = LOOPBACK;
  s->walkType = SnmpWalker::WALK_SUBTREE;
  s->oid = OID("1.3.6.1.2.1").components();
  w->getForm()->load();
  w->getButtons()->clickItem(ToolWindow::BUTTON_START);
  ASSERT_TRUE(loop->run([&] { return w->getView()->getList()->size() + w->getView()->bufferedCount() >= 3; }, 60000));
  w->getWindow()->destroy();
  EXPECT_FALSE(w->getView()->isWalking());
  // After a round trip whatever was in flight has been received; after a second one,
  // nothing more has come.
  ASSERT_TRUE(clienttest::roundTrip(session, *loop));
  std::string n1 = peer.control("snmp-forwarded");
  ASSERT_TRUE(clienttest::roundTrip(session, *loop));
  EXPECT_EQ(peer.control("snmp-forwarded"), n1);
}

}  // namespace
