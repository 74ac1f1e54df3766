// The login of a device window's nested session: the device's first address (0.0.0.0
// without one), the server port (8291, moved by tests), the device's user and its stored
// password (neither the mirror's placeholder nor a password typed and not yet sent is
// taken for it); the comparison that decides whether a change of the device calls for a
// new login; and the maker's hook (nothing made, logged, without one).
#include "client/session/server_login.h"
#include "client/session/session.h"
#include "client/windows/nested_session.h"
#include "model/types/device.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

struct LoginCase {
  const char* what;
  std::vector<uint32_t> addresses;  // network order: 127.0.0.1 is 0x0100007F
  const char* user;
  const char* stored;               // "pwd", as the server sent it
  const char* typed;                // null: the mirror's placeholder in "passwordCopy"
  const char* address;
  const char* sentPassword;
};

TEST(NestedLogin, FromTheDevice) {
  const LoginCase cases[] = {
      {"one address", {0x0100007Fu}, "admin", "", nullptr, "127.0.0.1", ""},
      {"the first of two", {0x0A00000Au, 0x0100007Fu}, "ops", "", nullptr, "10.0.0.10", ""},
      {"none", {}, "admin", "", nullptr, "0.0.0.0", ""},
      {"a stored password", {0x0100007Fu}, "ops", "s3cret", nullptr, "127.0.0.1", "s3cret"},
      {"a typed password not yet sent", {0x0100007Fu}, "admin", "s3cret", "typed", "127.0.0.1", "s3cret"},
      {"no stored password", {0x0100007Fu}, "", "", "", "127.0.0.1", ""},
  };
  for (const LoginCase& c : cases) {
    SCOPED_TRACE(c.what);
    Ptr<ClientDevice> device(new ClientDevice);
    device->addresses.clear();
    for (uint32_t a : c.addresses) device->addresses.push_back(a);
    device->user = c.user;
    device->pwd = c.stored;
    if (c.typed) device->passwordCopy = c.typed;
    Ptr<ServerLogin> login(nestedLogin(device));
    EXPECT_EQ(s(login->address), c.address);
    EXPECT_EQ(login->port, 8291u);
    EXPECT_EQ(s(login->user), c.user);
    EXPECT_EQ(s(login->password), c.sentPassword);
  }
}

TEST(NestedLogin, ThePortMovesForTestsAndComesBack) {
  Ptr<ClientDevice> device(new ClientDevice);
  setNestedServerPort(40123);
  Ptr<ServerLogin> moved(nestedLogin(device));
  setNestedServerPort(0);
  Ptr<ServerLogin> back(nestedLogin(device));
  EXPECT_EQ(moved->port, 40123u);
  EXPECT_EQ(back->port, 8291u);
}

TEST(NestedLogin, SameLoginComparesWhatTheConnectionUses) {
  Ptr<ServerLogin> a(new ServerLogin("127.0.0.1", 8291, "admin", ""));
  EXPECT_TRUE(sameLogin(a, Ptr<ServerLogin>(new ServerLogin("127.0.0.1", 8291, "admin", ""))));
  EXPECT_FALSE(sameLogin(a, Ptr<ServerLogin>(new ServerLogin("127.0.0.2", 8291, "admin", ""))));
  EXPECT_FALSE(sameLogin(a, Ptr<ServerLogin>(new ServerLogin("127.0.0.1", 8292, "admin", ""))));
  EXPECT_FALSE(sameLogin(a, Ptr<ServerLogin>(new ServerLogin("127.0.0.1", 8291, "ops", ""))));
  EXPECT_FALSE(sameLogin(a, Ptr<ServerLogin>(new ServerLogin("127.0.0.1", 8291, "admin", "x"))));
  // The comment and the remember flag are not part of the connection.
  Ptr<ServerLogin> b(new ServerLogin("127.0.0.1", 8291, "admin", ""));
  b->comment = "lab";
  b->rememberPassword = false;
  EXPECT_TRUE(sameLogin(a, b));
  EXPECT_FALSE(sameLogin(a, nullptr));
  EXPECT_TRUE(sameLogin(nullptr, nullptr));
}

TEST(NestedSessionFactory, NoneMakesNothingAndSaysSo) {
  setNestedSessionFactory(nullptr);
  Ptr<IBase> content(new ServerLogin);
  StreamCapture log(cout);
  Ptr<Session> made(newNestedSession(nullptr, content));
  EXPECT_FALSE(made);
  EXPECT_FALSE(content);
  EXPECT_NE(log.text().find("DeviceWindow: no nested session in this program"), std::string::npos) << log.text();
}

}  // namespace
