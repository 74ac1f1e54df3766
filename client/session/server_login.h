// One login of a server: the address (a name or a dotted IPv4 address), the port, the user
// name and the password, with the remember-password flag and a comment. The session
// copies address, port, user name and password from the login it is asked to connect
// with. (The connect form and the saved-server list store and edit these.)
#pragma once
#include "base/string.h"
#include "model/baseobject.h"
#include <cstdint>

class ServerLogin : public BaseObject {
public:
  static const uint32_t DEFAULT_PORT = 8291;
  // "localhost", 8291, "admin", no password, remember password on, no comment.
  ServerLogin();
  ServerLogin(const char* address, uint32_t port, const char* user, const char* password);

  string address;
  uint32_t port;
  string user;
  string password;
  bool rememberPassword;
  string comment;
};
