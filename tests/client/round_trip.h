// A round trip to the test server over a live session: a request of the test's own (a get of
// the server's version, [24, 2]) sent through the session's messenger and awaited until its
// reply. The server reads a connection's messages in the order they came and records each
// one (its transcript line, its lists) before it reads the next, so once the reply is in,
// everything the client had sent before the request has been received. A test judges
// "nothing was sent" after one, never after a fixed wait:
//
//   size_t from = received().size();
//   ... the operator's input, its own effect seen (the window closed, the question gone) ...
//   ASSERT_TRUE(clienttest::roundTrip(session, *loop));
//   EXPECT_TRUE(changesFrom(from).empty());
#pragma once
#include "tests/net/live_loop.h"  // first: Winsock's headers before the C library's
#include "client/session/session.h"
#include "message/vocabulary.h"

namespace clienttest {

// False when the session has no connection, or no reply came within the limit.
inline bool roundTrip(Session* session, nettest::LiveLoop& loop, uint32_t ms = 15000) {
  if (!session) return false;
  nv::message request;
  request.setU32(nv::SYS_CMD, nv::CMD_GET);
  request.setU32Array(nv::SYS_TO, nv::makePath(24, 2, 0xFFFFFFFFu));
  bool answered = false, replied = false;
  Ptr<IBase> pending(session->sendRequest(
      request,
      [&](nv::message& reply) {
        answered = true;
        replied = reply.getU32(nv::SYS_ERRNO, 0) == 0;
      },
      ms));
  if (!pending) return false;
  loop.run([&] { return answered; }, ms + 1000);
  pending = nullptr;  // withdrawn if it is still waiting: the callback never runs later
  return replied;
}

}  // namespace clienttest
