// The logins of the connect form and their stored form.
#include "client/frame/core/connection_settings.h"
#include "base/ostream.h"
#include "client/frame/core/password_vault.h"

namespace {

// Moves logins between the current login, the saved collection and their nested stores. One pair
// of functions converts a single login to and from a store, and the settings object applies it to
// the current login and to each saved one. Saving the form and picking an entry copy fields
// directly between the current login and an entry, and both let the password across only when
// remember password is on. Ids are not stored but given out again at each load.
const char KEY_ADDRESS[] = "address";
const char KEY_PORT[] = "newport";
const char KEY_USER[] = "username";
const char KEY_PASSWORD[] = "password";  // clear text, read from older stores only
const char KEY_SEALED[] = "sealedPassword";
const char KEY_REMEMBER[] = "rememberPassword";
const char KEY_COMMENT[] = "comment";
const char KEY_CURRENT[] = "info-def";
const char KEY_SAVED[] = "info-servers";

}  // namespace

ServerLogin* newServerLogin() {
  ServerLogin* login = new ServerLogin;
  login->rememberPassword = false;
  return login;
}

StringMap::Holder saveLogin(const ServerLogin& login) {
  StringMap::Holder store;
  StringMap::make(store);
  StringMap::set(store, KEY_ADDRESS, login.address);
  StringMap::set(store, KEY_PORT, login.port);
  StringMap::set(store, KEY_USER, login.user);
  StringMap::set(store, KEY_REMEMBER, login.rememberPassword);
  StringMap::set(store, KEY_COMMENT, login.comment);
  // The sealed key appears only when the flag is on and sealing succeeds. If sealing fails, the
  // flag is still stored as on, but the store holds no password.
  if (login.rememberPassword) {
    string sealed;
    if (sealPassword(login.password, sealed)) StringMap::set(store, KEY_SEALED, sealed);
  }
  return store;
}

void loadLogin(ServerLogin& login, const StringMap& store) {
  if (const string* v = store.find(KEY_ADDRESS)) login.address = *v;
  const string* port = store.find(KEY_PORT);
  // The port is stored as four bytes, so a value of any other length is passed over and the login
  // keeps its port.
  if (port && port->length() == 4) login.port = (uint32_t)store.getInt(KEY_PORT, (int32_t)login.port);
  if (const string* v = store.find(KEY_USER)) login.user = *v;
  login.rememberPassword = store.getBool(KEY_REMEMBER, login.rememberPassword);
  if (const string* v = store.find(KEY_COMMENT)) login.comment = *v;
  // A sealed password takes precedence: the clear one is looked at only when there is no sealed
  // key, not when the sealed one fails to open.
  if (const string* sealed = store.find(KEY_SEALED)) {
    // Opened into a local, so the login's password changes only on success.
    string password;
    if (openPassword(*sealed, password))
      login.password = password;
    else
      cout << "ServerLogin: the kept password of " << login.user << "@" << login.address << " cannot be read" << endl;
  } else if (const string* clear = store.find(KEY_PASSWORD)) {
    login.password = *clear;
  }
}

ConnectionSettings::ConnectionSettings()
    : current(newServerLogin()), connectRequest(false), saved(new TypedCollection<ServerLogin>) {}

ConnectionSettings::~ConnectionSettings() {
  saved = nullptr;
  current = nullptr;
}

void ConnectionSettings::load(const StringMap& store) {
  StringMap::Holder none;
  // A null default lets the two cases below be told apart: key present but no map means damaged,
  // key absent means nothing to report.
  StringMap::Holder def = store.getMap(KEY_CURRENT, none);
  if (def)
    loadLogin(*current, *def);
  else if (store.find(KEY_CURRENT))
    cout << "ConnectionSettings: the stored current login is damaged, the defaults stay" << endl;
  // Without the key the saved logins stay; with it they are cleared first, so the stored list
  // replaces them and is not appended.
  if (!store.find(KEY_SAVED)) return;
  saved->reset();
  StringMap::List list = store.getMapList(KEY_SAVED, StringMap::List());
  int32_t id = 1;
  for (uint32_t i = 0; i < list.size(); ++i) {
    Ptr<ServerLogin> login(newServerLogin());
    loadLogin(*login, *list[i]);
    // Ids follow the position in the list. If login 1 of three is removed and the rest are saved,
    // the former 2 and 3 come back as 1 and 2.
    login->id = id++;
    saved->add(login);
  }
}

void ConnectionSettings::save(StringMap::Holder& store) const {
  StringMap::setMap(store, KEY_CURRENT, *saveLogin(*current));
  StringMap::List list;
  for (BaseObject* o = saved->next(nullptr); o; o = saved->next(o)) list.push_back(saveLogin(*static_cast<ServerLogin*>(o)));
  StringMap::setMapList(store, KEY_SAVED, list);
}

ServerLogin* ConnectionSettings::saveCurrent() {
  ServerLogin* match = nullptr;
  // The port takes no part in the match, so saving the same address and user with another port
  // updates the existing entry.
  for (BaseObject* o = saved->next(nullptr); o && !match; o = saved->next(o)) {
    ServerLogin* s = static_cast<ServerLogin*>(o);
    if (s->address == current->address && s->user == current->user) match = s;
  }
  Ptr<ServerLogin> entry(match ? match : newServerLogin());
  string keptPassword = entry->password;
  entry->address = current->address;
  entry->port = current->port;
  entry->user = current->user;
  entry->rememberPassword = current->rememberPassword;
  entry->comment = current->comment;
  // With remember password off, an existing entry keeps its earlier password and a new one keeps
  // its initial value.
  entry->password = current->rememberPassword ? current->password : keptPassword;
  // The entry is filled in completely before the collection announces it, so listeners see the
  // final values.
  if (match)
    saved->emit(ENUM_CHANGED, match);
  else
    saved->add(entry);
  return entry;
}

void ConnectionSettings::removeSaved(const vector<uint32_t>& ids) {
  // The lookup skips unknown ids, and an id listed twice is removed once.
  for (uint32_t id : ids)
    if (saved->find(id)) saved->remove(id);
}

bool ConnectionSettings::pickSaved(uint32_t id) {
  ServerLogin* s = saved->get(id);
  if (!s) return false;
  current->address = s->address;
  current->port = s->port;
  current->user = s->user;
  current->rememberPassword = s->rememberPassword;
  current->comment = s->comment;
  // An entry without a remembered password leaves the current password as it is.
  if (s->rememberPassword) current->password = s->password;
  return true;
}

// The remember flag and the comment are not taken over, so the current login's own flag decides
// whether this password is stored at the next save.
void ConnectionSettings::takeLogin(const ServerLogin& login) {
  current->address = login.address;
  current->port = login.port;
  current->user = login.user;
  current->password = login.password;
}
