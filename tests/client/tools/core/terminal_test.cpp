// The terminal session's messages, captions and states.
#include "client/tools/core/terminal.h"
#include "message/vocabulary.h"
#include "tests/client/client_test_util.h"
#include <gtest/gtest.h>

namespace terminal_test {

using namespace clienttest;

namespace {

nv::message openReply(uint32_t id) {
  nv::message r;
  r.setU32(nv::SYS_STATUS, nv::STATUS_OK);
  r.setU32(nv::STD_ID, id);
  return r;
}

// The parentheses of the call keep the commas of a byte list together; a bare braced list inside a
// gtest macro would be split into several arguments.
nv::bytes of(std::initializer_list<uint8_t> b) { return nv::bytes(b); }

}  // namespace

// An empty address or password is left out of the request altogether, not sent as an empty string.
TEST(Terminal, OpenRequestSendsOnlyWhatIsGiven) {
  TerminalSession console(5, 1001, TERMINAL_CONSOLE, "", "admin", "");
  nv::message m = console.openRequest();
  EXPECT_EQ(m.getU32Array(nv::SYS_TO), path({103, 78, 5, 76}));
  EXPECT_EQ(m.getU32Array(nv::SYS_FROM), path({1001}));
  EXPECT_EQ(m.getU32(nv::SYS_CMD), 0xA0065u);
  EXPECT_FALSE(m.hasString(9));
  EXPECT_EQ(text(m.getString(10)), "admin");
  EXPECT_FALSE(m.hasString(1));
  EXPECT_EQ(text(m.getString(7)), "vt102");
  // The 9 is what a missing field would give, so reading 0 proves that the field is present and
  // holds zero.
  EXPECT_EQ(m.getU32(5, 9), 0u);
  EXPECT_EQ(m.getU32(6, 9), 0u);
  EXPECT_EQ(m.getU32(8, 9), 0u);
  TerminalSession mac(5, 1001, TERMINAL_MAC, "00:0C:42:01:02:03", "admin", "pw");
  m = mac.openRequest();
  EXPECT_EQ(text(m.getString(9)), "00:0C:42:01:02:03");
  EXPECT_EQ(text(m.getString(1)), "pw");
  EXPECT_EQ(m.getU32(8), 3u);
}

// The user appears for SSH alone: Telnet is given "ops" too but shows just the address, and a
// console shows neither.
TEST(Terminal, Captions) {
  EXPECT_EQ(text(terminalCaption("gw", TERMINAL_CONSOLE, "", "admin")), "gw Terminal");
  EXPECT_EQ(text(terminalCaption("gw", TERMINAL_SSH, "10.0.0.2", "ops")), "gw SSH to ops@10.0.0.2");
  EXPECT_EQ(text(terminalCaption("gw", TERMINAL_TELNET, "10.0.0.2", "ops")), "gw Telnet to 10.0.0.2");
  EXPECT_EQ(text(terminalCaption("gw", TERMINAL_MAC, "00:01:02:03:04:05", "")),
            "gw MAC Console to 00:01:02:03:04:05");
}

TEST(Terminal, OneSizeMessagePerChangeAndNoneBeforeTheSessionOpens) {
  TerminalSession t(5, 1001, TERMINAL_CONSOLE, "", "", "");
  nv::message m;
  // The refused size must not be remembered as sent, or the same 80 by 24 after opening would
  // count as no change and the terminal would never learn its size.
  EXPECT_FALSE(t.resize(80, 24, m));  // not open yet
  string error;
  ASSERT_TRUE(t.onOpenReply(openReply(12), error));
  ASSERT_TRUE(t.resize(80, 24, m));
  EXPECT_EQ(m.getU32(nv::SYS_CMD), 0xA0068u);
  EXPECT_EQ(m.getU32(nv::STD_ID), 12u);
  EXPECT_EQ(m.getU32(5), 80u);
  EXPECT_EQ(m.getU32(6), 24u);
  EXPECT_FALSE(t.resize(80, 24, m));
  // A change of either the columns or the rows is enough for a new message.
  EXPECT_TRUE(t.resize(100, 24, m));
  EXPECT_TRUE(t.resize(100, 30, m));
}

TEST(Terminal, InputCtrlDAndTheEndOfTheSession) {
  TerminalSession t(5, 1001, TERMINAL_CONSOLE, "", "", "");
  nv::message m;
  EXPECT_EQ(t.input(of({'l', 's'}), m), TerminalSession::DROP);  // not open
  string error;
  t.onOpenReply(openReply(3), error);
  ASSERT_EQ(t.input(of({0x03}), m), TerminalSession::SEND);  // other control characters go out
  EXPECT_EQ(m.getU32(nv::SYS_CMD), 0xA0067u);
  EXPECT_EQ(m.getRaw(2), of({0x03}));
  // Ctrl-D closes the session when it is the whole input. Together with other bytes, as in pasted
  // text, it is sent on like the rest.
  EXPECT_EQ(t.input(of({0x04}), m), TerminalSession::CLOSE);
  EXPECT_EQ(t.input(of({0x04, 'x'}), m), TerminalSession::SEND);
  nv::bytes screen;
  nv::message push;
  push.setRaw(2, of({'h', 'i'}));
  EXPECT_TRUE(t.onPushed(push, screen, error));
  EXPECT_EQ(screen, of({'h', 'i'}));
  // An error pushed by the other side ends the session. From then on input is dropped, and close
  // has no message to send, as there is no session left to close.
  EXPECT_FALSE(t.onPushed(nv::message(nv::ERROR_FAILED, "gone"), screen, error));
  EXPECT_FALSE(t.isOpen());
  EXPECT_EQ(t.input(of({'a'}), m), TerminalSession::DROP);
  EXPECT_FALSE(t.close(m));
}

TEST(Terminal, CloseOnceAndRefusedOpen) {
  TerminalSession t(5, 1001, TERMINAL_CONSOLE, "", "", "");
  string error;
  // A refused open leaves the object usable: a good reply afterwards still opens it, under the id
  // of that reply.
  EXPECT_FALSE(t.onOpenReply(nv::message(nv::ERROR_FAILED, "refused"), error));
  EXPECT_FALSE(t.isOpen());
  t.onOpenReply(openReply(4), error);
  nv::message m;
  ASSERT_TRUE(t.close(m));
  EXPECT_EQ(m.getU32(nv::SYS_CMD), 0xA0066u);
  EXPECT_EQ(m.getU32(nv::STD_ID), 4u);
  // The first close already ended the session, so a caller may close again without a second
  // message going out.
  EXPECT_FALSE(t.close(m));
}

}  // namespace terminal_test
