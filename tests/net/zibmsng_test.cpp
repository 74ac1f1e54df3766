// The messenger over an in-process connection: request ids, reply matching, time-outs,
// late replies, withdrawn requests, handlers and pushes. The scenarios are one table: each
// row plays a script and states the callbacks it must have seen, in order.
#include "net/zibmsng.h"
#include "tests/client/client_test_util.h"
#include <gtest/gtest.h>
#include <functional>
#include <sstream>

using namespace clienttest;

namespace {

// The timers come first because members are built from top to bottom and destroyed in reverse: the
// driven clock is in place before the messenger is made and is still there when the messenger
// goes.
struct World {
  DrivenTimers timers;
  Ptr<FakeConnection> connection{new FakeConnection};
  Ptr<ZibMsng> msng{new ZibMsng(connection)};
  std::ostringstream seen;  // "name:kind " per callback

  // The callback keeps a pointer to this World, so it must not run after the World is gone. An
  // error is written in hex (a time-out reads "errfe000d"), and std::dec then puts the shared
  // stream back to decimal for the values that follow. The key read here names the same field that
  // reply() sets as 1; a message without it records 0.
  PendingRequest::Callback recorder(const std::string& name) {
    return PendingRequest::Callback([this, name](nv::message& m) {
      uint32_t code = 0;
      if (m.isError(&code))
        seen << name << ":err" << std::hex << code << std::dec << " ";
      else
        seen << name << ":" << m.getU32(0x08000001, 0) << " ";
    });
  }
  // Sends a request to [24, 2] and returns its handle.
  Ptr<PendingRequest> ask(const std::string& name, uint32_t timeout = 0) {
    nv::message m;
    m.setU32Array(nv::SYS_TO, path({24, 2}));
    // The caller has to keep the returned handle: letting it go withdraws the request, and its
    // callback then stays silent.
    return msng->send(m, recorder(name), timeout);
  }
  // The reply to the n-th message sent, carrying the value v in u32 field 1.
  nv::message reply(size_t n, uint32_t v) {
    // n counts from 0 over what the connection has recorded, so the ask being answered must
    // already have been sent.
    nv::message r = replyTo(connection->sent.at(n));
    r.setU32(1, v);
    return r;
  }
};

// The expected text is compared whole, including the space after each callback; an empty text
// means that no callback may run. A script can write a "| " of its own to show what came before
// and after a certain moment.
struct Scenario {
  const char* name;
  std::function<void(World&)> script;
  const char* expected;
};

const Scenario SCENARIOS[] = {
    {"one request, one reply",
     [](World& w) {
       // The local handle looks unused but keeps the request alive until the script returns.
       auto a = w.ask("a");
       w.connection->deliver(w.reply(0, 7));
     },
     "a:7 "},
    {"interleaved replies reach their own callbacks",
     [](World& w) {
       auto a = w.ask("a"), b = w.ask("b"), c = w.ask("c");
       // The replies come in the order third, first, second, so matching by arrival order would
       // give the values to the wrong names.
       w.connection->deliver(w.reply(2, 3));
       w.connection->deliver(w.reply(0, 1));
       w.connection->deliver(w.reply(1, 2));
     },
     "c:3 a:1 b:2 "},
    {"a second reply with the same id is unsolicited and dropped",
     [](World& w) {
       auto a = w.ask("a");
       w.connection->deliver(w.reply(0, 1));
       // The handle is still held here, so it is the first reply, not a release, that has ended
       // the request.
       w.connection->deliver(w.reply(0, 2));
     },
     "a:1 "},
    {"time-out 0 never times out",
     [](World& w) {
       auto a = w.ask("a", 0);
       w.timers.tick(1000000);
     },
     ""},
    {"the time-out arrives once as ERROR_TIMEOUT",
     [](World& w) {
       auto a = w.ask("a", 500);
       // One unit short of the limit nothing may have run, which the bar written next proves. The
       // tick of 1 then reaches 500, and the last 5000 show that the error does not come again.
       w.timers.tick(499);
       w.seen << "| ";
       w.timers.tick(1);
       w.timers.tick(5000);
     },
     "| a:errfe000d "},
    {"a late reply after the time-out reaches nobody",
     [](World& w) {
       auto a = w.ask("a", 100);
       w.timers.tick(100);
       // The request is already over and no handler is registered, so the reply's id matches
       // nothing.
       w.connection->deliver(w.reply(0, 9));
     },
     "a:errfe000d "},
    {"a reply before the time-out cancels it",
     [](World& w) {
       auto a = w.ask("a", 100);
       w.connection->deliver(w.reply(0, 4));
       w.timers.tick(1000);
     },
     "a:4 "},
    {"a released request is never answered",
     [](World& w) {
       auto a = w.ask("a", 100);
       // This drops the last reference, which must silence both the reply and the time-out that
       // follow.
       a = nullptr;
       w.connection->deliver(w.reply(0, 5));
       w.timers.tick(1000);
     },
     ""},
    {"a push goes to the handler its SYS_TO names",
     [](World& w) {
       Ptr<PendingRequest> h(w.msng->addHandler(w.recorder("h")));
       nv::message push = notification(h->id, {});
       push.setU32(1, 6);
       w.connection->deliver(push);
     },
     "h:6 "},
    {"a push to an unknown handler is dropped",
     [](World& w) {
       Ptr<PendingRequest> h(w.msng->addHandler(w.recorder("h")));
       // With one handler registered, the next id up belongs to nobody. The two messages after
       // this one have no SYS_TO at all and an empty one, so there is no first element to look up;
       // all three must be dropped quietly.
       nv::message push = notification(h->id + 1, {});
       w.connection->deliver(push);
       nv::message noPath;
       noPath.setU32(1, 1);
       w.connection->deliver(noPath);
       nv::message emptyPath;
       emptyPath.setU32Array(nv::SYS_TO, vector<uint32_t>());
       w.connection->deliver(emptyPath);
     },
     ""},
    {"a released handler hears nothing more",
     [](World& w) {
       Ptr<PendingRequest> h(w.msng->addHandler(w.recorder("h")));
       // The id is copied first because the handle is null once released.
       uint32_t id = h->id;
       h = nullptr;
       w.connection->deliver(notification(id, {}));
     },
     ""},
    {"a pending reply that also names a handler goes to the request only",
     [](World& w) {
       Ptr<PendingRequest> h(w.msng->addHandler(w.recorder("h")));
       auto a = w.ask("a");
       nv::message r = w.reply(0, 8);
       // The message now matches twice, the request by its id and the handler by its path. The
       // request wins, and an "h:8" in the result would mean it was delivered to both.
       r.setU32Array(nv::SYS_TO, vector<uint32_t>{h->id});
       w.connection->deliver(r);
     },
     "a:8 "},
    {"a late reply that names a handler goes to the handler",
     [](World& w) {
       Ptr<PendingRequest> h(w.msng->addHandler(w.recorder("h")));
       auto a = w.ask("a", 10);
       // Once the time-out has ended the request, the same kind of message no longer matches by
       // id, so its path decides.
       w.timers.tick(10);
       nv::message r = w.reply(0, 2);
       r.setU32Array(nv::SYS_TO, vector<uint32_t>{h->id});
       w.connection->deliver(r);
     },
     "a:errfe000d h:2 "},
    {"a message too large for the connection is answered with ERROR_TOOBIG on the next turn",
     [](World& w) {
       // The refusal must be set before the request is sent.
       w.connection->refuse = nv::ERROR_TOOBIG;
       auto a = w.ask("a", 5000);
       // The bar shows that send() did not run the callback itself, when the caller had no handle
       // yet. A tick of 0 is enough to bring the error, and the 10000 after it pass the time-out
       // of 5000 without a second one.
       w.seen << "| ";
       w.timers.tick(0);
       w.timers.tick(10000);
     },
     "| a:errfe000a "},
    {"a refused message whose handle is released is never answered",
     [](World& w) {
       w.connection->refuse = nv::ERROR_FAILED;
       auto a = w.ask("a");
       // The release falls between the refusal and the turn that would report it, so the waiting
       // answer must be withdrawn too.
       a = nullptr;
       w.timers.tick(0);
     },
     ""},
    {"a callback may release its own handle",
     [](World& w) {
       Ptr<PendingRequest> a;
       nv::message m;
       m.setU32Array(nv::SYS_TO, path({24, 2}));
       a = w.msng->send(m, PendingRequest::Callback([&](nv::message&) {
                          // This releases the last handle while its callback is running. The next
                          // line still uses the captured references, so the callback has to stay
                          // alive until it returns.
                          a = nullptr;
                          w.seen << "a ";
                        }),
                        0);
       w.connection->deliver(w.reply(0, 1));
     },
     "a "},
    {"a reply after the messenger is gone reaches nobody",
     [](World& w) {
       auto a = w.ask("a");
       nv::message r = w.reply(0, 1);
       // The reply was built beforehand and the request handle is still held, so what is tested is
       // the messenger's end alone: it must unlink the request, whose state can still be read
       // afterwards.
       w.msng = nullptr;
       w.connection->deliver(r);
       w.seen << (a->isPending() ? "pending" : "unlinked");
     },
     "unlinked"},
};

class MessengerScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(MessengerScenario, Callbacks) {
  World w;
  // Handles local to the script are released when it returns, before the result is compared.
  GetParam().script(w);
  // The row's name is added to the failure text because the generated test names carry just an
  // index.
  EXPECT_EQ(w.seen.str(), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Table, MessengerScenario, ::testing::ValuesIn(SCENARIOS));

TEST(ZibMsng, RequestIdsRunFromOneAndWrapBeforeTheLargest) {
  DrivenTimers timers;
  Ptr<FakeConnection> connection(new FakeConnection);
  Ptr<ZibMsng> msng(new ZibMsng(connection));
  EXPECT_EQ(msng->nextRequestId(), 1u);
  EXPECT_EQ(msng->nextRequestId(), 2u);
  // From 0xFFFFFFFD the next id is 0xFFFFFFFE; the one after skips both 0xFFFFFFFF and 0 and
  // starts again at 1.
  msng->setLastRequestId(0xFFFFFFFDu);
  EXPECT_EQ(msng->nextRequestId(), 0xFFFFFFFEu);
  EXPECT_EQ(msng->nextRequestId(), 1u);
}

TEST(ZibMsng, RequestsCarryIdTypeAndReplyFlagOnlyWithACallback) {
  DrivenTimers timers;
  Ptr<FakeConnection> connection(new FakeConnection);
  Ptr<ZibMsng> msng(new ZibMsng(connection));
  nv::message plain;
  plain.setU32(nv::SYS_CMD, nv::CMD_SUBSCRIBE);
  // Without a callback there is nothing to wait for: no handle comes back, the message gets no
  // request fields, and the time-out of 100 starts no timer.
  EXPECT_EQ(msng->send(plain, PendingRequest::Callback(), 100), nullptr);
  ASSERT_EQ(connection->sent.size(), 1u);
  EXPECT_FALSE(connection->sent[0].hasU32(nv::SYS_REQID));
  EXPECT_FALSE(connection->sent[0].hasU32(nv::SYS_TYPE));
  EXPECT_FALSE(connection->sent[0].hasBool(nv::SYS_REPLYEXP));
  EXPECT_EQ(timers.pending(), 0u);

  nv::message asked;
  Ptr<PendingRequest> p(msng->send(asked, PendingRequest::Callback([](nv::message&) {}), 0));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->refCount(), 1u);  // handed back with count 0, adopted here
  EXPECT_EQ(connection->sent[1].getU32(nv::SYS_REQID, 0), p->id);
  EXPECT_EQ(connection->sent[1].getU32(nv::SYS_TYPE, 0), nv::TYPE_REQUEST);
  EXPECT_TRUE(connection->sent[1].getBool(nv::SYS_REPLYEXP));
  EXPECT_EQ(msng->pendingCount(), 1u);
  // Dropping the handle is all it takes to remove the request from the messenger.
  p = nullptr;
  EXPECT_EQ(msng->pendingCount(), 0u);
}

TEST(ZibMsng, HandlerIdsStartAt1001) {
  DrivenTimers timers;
  Ptr<FakeConnection> connection(new FakeConnection);
  Ptr<ZibMsng> msng(new ZibMsng(connection));
  Ptr<PendingRequest> a(msng->addHandler(PendingRequest::Callback([](nv::message&) {})));
  Ptr<PendingRequest> b(msng->addHandler(PendingRequest::Callback([](nv::message&) {})));
  // Both handles are held to the end, or the count below would fall.
  EXPECT_EQ(a->id, 1001u);
  EXPECT_EQ(b->id, 1002u);
  EXPECT_EQ(msng->handlerCount(), 2u);
}

TEST(ZibMsng, GoingAwayLeavesTheConnectionWithoutItsCallback) {
  DrivenTimers timers;
  Ptr<FakeConnection> connection(new FakeConnection);
  Ptr<ZibMsng> first(new ZibMsng(connection));
  EXPECT_TRUE((bool)connection->getMessageCallback());
  // The second messenger replaces the first one's callback on the shared connection. When the
  // first goes, it must clear the callback only if it is still its own, which the context check
  // below confirms.
  Ptr<ZibMsng> second(new ZibMsng(connection));
  first = nullptr;  // the newer messenger's callback stays
  EXPECT_TRUE((bool)connection->getMessageCallback());
  EXPECT_EQ(connection->getMessageCallback().context(), second.get());
  second = nullptr;
  EXPECT_FALSE((bool)connection->getMessageCallback());
  nv::message m;
  connection->deliver(m);  // nothing to call
}

TEST(ZibMsng, LogPrefixNamesTheConnection) {
  DrivenTimers timers;
  Ptr<FakeConnection> connection(new FakeConnection);
  Ptr<ZibMsng> msng(new ZibMsng(connection));
  EXPECT_EQ(text(msng->logPrefix()), "ZibMsng: FakeConnection: ");
}

}  // namespace
