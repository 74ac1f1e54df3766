// The logins of the connect form: the current login (the one the form edits and the main
// window connects with), the saved servers, and the connect-request flag. The main window
// keeps them in the layout store "zelk.viw" under "info-def" (the current login) and
// "info-servers" (the saved ones); a login is a nested store:
//
//   "address" text, "newport" 4 bytes little-endian, "username" text, "rememberPassword" one
//   byte 0 or 1, "comment" text, and only when remember password is on, "sealedPassword":
//   the password protected for the signed-in user (client/frame/core/password_vault.h).
//
// A password is kept only when the operator asks (remember password starts off) and never
// in clear; an older store's clear "password" is still read, and is written back sealed.
//
//   Ptr<ConnectionSettings> logins = new ConnectionSettings;
//   logins->load(*store);                  // "info-def", "info-servers"
//   logins->saveCurrent();                 // the form's Save
//   logins->save(store);
//
// GUI thread only.
#pragma once
#include "base/ibase.h"
#include "base/vector.h"
#include "client/session/server_login.h"
#include "message/string_map.h"
#include "model/collection.h"
#include <cstdint>

// A new login with the form's defaults: "localhost", 8291, "admin", no password, remember
// password off, no comment.
ServerLogin* newServerLogin();
// The stored form of a login (the password sealed, when it is to be remembered and the
// system can seal it).
StringMap::Holder saveLogin(const ServerLogin& login);
// Reads a stored login: a missing key leaves its field; a port whose value is not 4 bytes
// is ignored; a sealed password that does not open is logged and leaves the password.
void loadLogin(ServerLogin& login, const StringMap& store);

class ConnectionSettings : public BaseObject {
public:
  ConnectionSettings();
  ~ConnectionSettings() override;

  // "info-def" into the current login; "info-servers" replaces the saved logins, which are
  // numbered 1, 2, 3 ... in the stored order (elements that do not parse are skipped).
  void load(const StringMap& store);
  void save(StringMap::Holder& store) const;

  // The form's Save: the current login goes into the saved entry of the same address and
  // user name (announced as changed) or into a new entry (announced as added). Its
  // password reaches the entry only when remember password is on; otherwise the entry
  // keeps the password it had. Answers the entry.
  ServerLogin* saveCurrent();
  // Removes the saved logins of the ids.
  void removeSaved(const vector<uint32_t>& ids);
  // Copies a saved login into the current one through its stored form: every field, the
  // password only when it was remembered. False for an unknown id.
  bool pickSaved(uint32_t id);
  // A login given on the command line takes the place of the current login's address,
  // port, user name and password; the saved logins stay as they are.
  void takeLogin(const ServerLogin& login);

  ServerLogin* getCurrent() const { return current; }
  TypedCollection<ServerLogin>* getSaved() const { return saved; }

  Ptr<ServerLogin> current;
  bool connectRequest;
  Ptr<TypedCollection<ServerLogin>> saved;
};
