// A server login.
#include "client/session/server_login.h"

// Fills in a new login; both constructors turn the remember-password flag on and leave the comment
// empty.
ServerLogin::ServerLogin() : address("localhost"), port(DEFAULT_PORT), user("admin"), rememberPassword(true) {}

ServerLogin::ServerLogin(const char* a, uint32_t p, const char* u, const char* pw)
    : address(a), port(p), user(u), password(pw), rememberPassword(true) {}
