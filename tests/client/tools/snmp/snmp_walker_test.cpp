// SNMP walks through a connected session over an in-process connection: the requests of
// each kind of walk, how each walk ends, and what a stop does to a late reply.
#include "client/tools/snmp/snmp_text.h"
#include "client/tools/snmp/snmp_walker.h"
#include "model/types/snmp_profile.h"
#include "tests/client/session_fixture.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace clienttest;

namespace {

// Keeps each status text in order, so a test can read from the last one how the walk ended.
struct Status : WalkStatusTarget {
  std::vector<std::string> texts;
  void showStatus(const string& t) override { texts.push_back(t.c_str()); }
};
// Records the default button ids in order: 1 when a walk starts and 0 once it has ended.
struct Buttons : WalkButtonTarget {
  std::vector<uint32_t> defaults;
  void setDefaultButton(uint32_t id) override { defaults.push_back(id); }
};

// Notes the OID of each delivered result and counts the calls of onStopped. With stopOnFirst set
// it calls stop() from inside onResult, the case where the walker must notice, on return from its
// own callback, that it is no longer walking.
struct Recorder : SnmpWalker {
  std::vector<std::string> results;
  int stopped = 0;
  bool stopOnFirst = false;
  explicit Recorder(Session* s) : SnmpWalker(s) {}
  void onResult(nv::message& vb) override {
    results.push_back(OID(vb.getU32Array(VB_OID)).toString().c_str());
    if (stopOnFirst) stop();
  }
  void onStopped() override { ++stopped; }
};

class WalkerTest : public SessionTest {
public:
  Ptr<Recorder> walker;
  Ptr<Status> status{new Status};
  Ptr<Buttons> buttons{new Buttons};

  // Leaves walkType, currentOid and agent at the walker's defaults; a test that depends on one
  // sets it before start().
  void SetUp() override {
    toConnected();
    connection->sent.clear();
    walker = new Recorder(session);
    walker->statusTarget = status;
    walker->defaultButtonTarget = buttons;
    walker->address = 0x0A000001;
  }
  // The walk's requests among what the session sends (it also loads the MIB mirror).
  std::vector<nv::message> walkRequests() {
    std::vector<nv::message> out;
    for (const nv::message& m : connection->sent) {
      vector<uint32_t> to = m.getU32Array(nv::SYS_TO);
      if (to.size() && to[to.size() - 1] == 34 && m.getU32(nv::SYS_CMD) == 2) out.push_back(m);
    }
    return out;
  }
  size_t sentCount() { return walkRequests().size(); }
  // Returns a copy, so a test can keep a request and answer it after the walk has moved on. At
  // least one request must have been sent.
  nv::message lastRequest() { return walkRequests().back(); }
  std::string requestedOid() {
    nv::message vb = lastRequest().messageArrayRef(104).getMessage(0);
    return OID(vb.getU32Array(VB_OID)).toString().c_str();
  }
  // Answers the newest request. A walk that goes on sends its next request while this reply is
  // being delivered, so successive calls answer successive steps.
  void answerWith(const char* oid, uint32_t value = 1) {
    nv::message vb;
    vb.setU32Array(VB_OID, OID(oid).components());
    vb.setU32(VB_TYPE, ASN_INTEGER);
    vb.setU32(VB_VALUE, value);
    nv::message fields;
    fields.addMessage(104, vb);
    answer(lastRequest(), fields);
  }
};

}  // namespace

// Three requests go out, for 0.0, 1.3.6.1.2.1.1.1.0 and 1.3.6.1.2.1.1.2.0, each asking for what
// follows the last result. The third answer repeats the identifier asked for, so it is not
// delivered and no fourth request follows. Without that rule, an agent that repeats itself would
// keep the walk going for ever.
TEST_F(WalkerTest, WalkOfEverythingStartsAtZeroZeroAndEndsAtTheEndOfTheMib) {
  walker->walkType = SnmpWalker::WALK_ALL;
  walker->currentOid = OID("1.3.6");  // not used by a walk of everything
  walker->start();
  ASSERT_EQ(sentCount(), 1u);
  nv::message r = lastRequest();
  EXPECT_EQ(r.getU32Array(nv::SYS_TO), path({34}));
  EXPECT_EQ(r.getU32(nv::SYS_CMD), 2u);
  EXPECT_EQ(r.getU32(101), 0x0A000001u);
  EXPECT_TRUE(r.getBool(103));
  EXPECT_EQ(requestedOid(), "0.0");
  EXPECT_EQ(status->texts, std::vector<std::string>{"walking..."});
  EXPECT_EQ(buttons->defaults, std::vector<uint32_t>{1});
  answerWith("1.3.6.1.2.1.1.1.0");
  EXPECT_EQ(requestedOid(), "1.3.6.1.2.1.1.1.0");
  answerWith("1.3.6.1.2.1.1.2.0");
  // The agent answers with the same identifier again: the end, not a loop.
  answerWith("1.3.6.1.2.1.1.2.0");
  EXPECT_EQ(walker->results, (std::vector<std::string>{"1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.2.0"}));
  EXPECT_EQ(status->texts.back(), "end of mib");
  EXPECT_FALSE(walker->isWalking());
  EXPECT_EQ(walker->stopped, 1);
  EXPECT_EQ(buttons->defaults.back(), 0u);
  EXPECT_EQ(sentCount(), 3u);
}

TEST_F(WalkerTest, SubtreeWalkStopsAtTheFirstResultOutsideIt) {
  walker->walkType = SnmpWalker::WALK_SUBTREE;
  walker->currentOid = OID("1.3.6.1.2.1.1");
  walker->agent = 7;
  walker->start();
  // With an agent set, the request is routed through it, its id standing before the final 34.
  EXPECT_EQ(lastRequest().getU32Array(nv::SYS_TO), path({103, 78, 7, 34}));
  EXPECT_EQ(requestedOid(), "1.3.6.1.2.1.1");
  // This result begins with 1.3.6.1.2.1.1 and is delivered. The next has 2 as its seventh number
  // where the subtree has 1, so it ends the walk, and the request count stays at two.
  answerWith("1.3.6.1.2.1.1.1.0");
  answerWith("1.3.6.1.2.1.2.1.0");  // outside: not delivered
  EXPECT_EQ(walker->results, std::vector<std::string>{"1.3.6.1.2.1.1.1.0"});
  EXPECT_EQ(status->texts.back(), "done");
  EXPECT_EQ(sentCount(), 2u);
}

// The reply carries the very identifier asked for, which would end the other kinds of walk without
// a result. A get must deliver it, and then finishes after its single request.
TEST_F(WalkerTest, GetDeliversOneResultEvenWhenNotBeyond) {
  walker->walkType = SnmpWalker::WALK_SPECIFIC;
  walker->currentOid = OID("1.3.6.1.2.1.1.5.0");
  // Agent 0 means none: the request goes straight to 34.
  walker->agent = 0;
  walker->start();
  nv::message r = lastRequest();
  EXPECT_EQ(r.getU32Array(nv::SYS_TO), path({34}));
  EXPECT_FALSE(r.hasBool(103));  // a get, not a get-next
  answerWith("1.3.6.1.2.1.1.5.0");
  EXPECT_EQ(walker->results, std::vector<std::string>{"1.3.6.1.2.1.1.5.0"});
  EXPECT_EQ(status->texts.back(), "done");
  EXPECT_EQ(sentCount(), 1u);
}

// SNMP's encoding packs the first two numbers of an identifier into one value, so a request needs
// at least two. The single 1 goes out as 1.0.
TEST_F(WalkerTest, ShortIdentifiersArePaddedWithZeros) {
  walker->walkType = SnmpWalker::WALK_SUBTREE;
  walker->currentOid = OID("1");
  walker->start();
  EXPECT_EQ(requestedOid(), "1.0");
}

TEST_F(WalkerTest, ErrorsAndEmptyRepliesEndTheWalk) {
  walker->start();
  connection->deliver(errorTo(lastRequest(), nv::ERROR_TIMEOUT, "timeout"));
  EXPECT_FALSE(walker->isWalking());
  // rfind with position 0 tests only whether the text begins with timeout; more may follow it.
  EXPECT_EQ(status->texts.back().rfind("timeout", 0), 0u) << status->texts.back();
  walker->start();
  // A reply without field 104 holds no varbind and ends the walk, though it is not an error.
  answer(lastRequest(), nv::message());
  EXPECT_EQ(status->texts.back(), "no response");
  // One call of onStopped for each of the two walks. An ended walker can be started again.
  EXPECT_EQ(walker->stopped, 2);
}

TEST_F(WalkerTest, StopDropsTheOutstandingRequest) {
  walker->start();
  // Kept before the stop, so that the late reply can still be addressed to this request.
  nv::message request = lastRequest();
  walker->stop();
  EXPECT_EQ(walker->stopped, 1);
  walker->stop();  // nothing when not walking
  EXPECT_EQ(walker->stopped, 1);
  nv::message vb;
  vb.setU32Array(VB_OID, OID("1.3.6.1").components());
  nv::message fields;
  fields.addMessage(104, vb);
  answer(request, fields);  // the late reply is ignored
  EXPECT_TRUE(walker->results.empty());
  EXPECT_EQ(sentCount(), 1u);
  // A result listener that stops the walk gets no further request.
  walker->stopOnFirst = true;
  walker->start();
  answerWith("1.3.6.1.2.1.1.1.0");
  // One request from each of the two starts. A third would mean the walker went on after its
  // listener had stopped it.
  EXPECT_EQ(sentCount(), 2u);
  EXPECT_FALSE(walker->isWalking());
}

TEST_F(WalkerTest, ProfileFieldsGoIntoEveryRequest) {
  Ptr<SnmpProfile> profile(new SnmpProfile);
  profile->community = "private";
  profile->version = 1;
  walker->setProfile(profile);
  walker->start();
  nv::message r = lastRequest();
  EXPECT_EQ(r.getString(5), string("private"));
  EXPECT_EQ(r.getU32(100), 1u);
  answerWith("1.3.6.1.2.1.1.1.0");
  // The second request is checked too, because the profile's fields must go with each step and not
  // just the first.
  EXPECT_EQ(lastRequest().getString(5), string("private"));
}

// The walk ends inside start() itself, without waiting for a timer, and shows the same text as an
// empty reply.
TEST_F(WalkerTest, WithoutConnectionNothingIsSent) {
  session->disconnect();
  walker->start();
  EXPECT_FALSE(walker->isWalking());
  EXPECT_EQ(status->texts.back(), "no response");
}

TEST_F(WalkerTest, TheWalkersTimeOutAndTriesGoWithTheRequestAndALostReplyEndsTheWalk) {
  Ptr<SnmpProfile> profile(new SnmpProfile);
  profile->community = "public";
  profile->tryCount = 2;
  profile->tryTimeout = 1000;
  walker->setProfile(profile);
  // setProfile copies the profile's tries and time-out into the walker, so values assigned
  // afterwards win and a later setProfile would replace them. The community still comes from the
  // profile.
  EXPECT_EQ(walker->tries, 2u);
  EXPECT_EQ(walker->timeout, 1000u);
  // The window's fields change them after the profile.
  walker->tries = 5;
  walker->timeout = 200;
  walker->walkType = SnmpWalker::WALK_ALL;
  walker->start();
  ASSERT_EQ(sentCount(), 1u);
  EXPECT_EQ(lastRequest().getU32(105), 5u);
  EXPECT_EQ(lastRequest().getU32(106), 200u);
  EXPECT_EQ(text(lastRequest().getString(5)), "public");
  // Nothing comes back: after tries x time-out and the margin the walk ends with an error.
  timers.tick(5 * 200 + SnmpWalker::REPLY_MARGIN_MS - 1);
  EXPECT_TRUE(walker->isWalking());
  // The limit is 5 tries of 200 ms, which is 1000 ms, plus REPLY_MARGIN_MS. One millisecond
  // earlier the walk is still running, and this tick reaches the limit exactly.
  timers.tick(1);
  EXPECT_FALSE(walker->isWalking());
  EXPECT_EQ(walker->stopped, 1);
  ASSERT_FALSE(status->texts.empty());
  EXPECT_NE(status->texts.back(), "walking...");
  // Back to the defaults: the request carries neither field.
  walker->tries = 3;
  walker->timeout = 3000;
  walker->start();
  // At 3 tries and 3000 ms, fields 105 and 106 are left out, so the receiver has to take their
  // absence as these values.
  EXPECT_FALSE(lastRequest().hasU32(105));
  EXPECT_FALSE(lastRequest().hasU32(106));
}
