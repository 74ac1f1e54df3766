// The connect form's logins: the stored form of a login, the saved-server list in the
// layout store (order, ids, a list cut short, damaged elements), Save with its matching by
// address and user name, Remove, picking a saved login, a command-line login that replaces
// only the current one, and passwords that are kept only when asked for (natively there
// is no data protection, so none is kept at all; password_vault_win32_test.cpp has the
// sealed ones).
#include "client/frame/core/connection_settings.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <string>

namespace connection_settings_test {

namespace {

// Checks how a login moves between the form's current login, the saved list and a StringMap store.
// The tests build logins with login(), pass them through saveLogin and loadLogin or through the
// methods of ConnectionSettings, then compare the text that describe() and savedList() give. Many
// expected strings depend on that text's exact format. A login outside the saved list shows id -1,
// while entries of the list are numbered from 1.
std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

// Returns a bare new object that callers hand straight to a Ptr, to current or to the saved list;
// nobody deletes it. The id is left alone, so it stays -1 until the list gives one.
ServerLogin* login(const char* address, uint32_t port, const char* user, const char* password, bool remember,
                   const char* comment = "") {
  ServerLogin* l = new ServerLogin(address, port, user, password);
  l->rememberPassword = remember;
  l->comment = comment;
  return l;
}

std::string describe(ServerLogin* l) {
  return std::to_string(l->id) + " " + s(l->address) + ":" + std::to_string(l->port) + " " + s(l->user) + " [" +
         s(l->password) + "] " + (l->rememberPassword ? "r" : "-") + " " + s(l->comment);
}

// Walks with next(), where null asks for the first entry and a null result ends the list, so the
// text pins the order as well as the contents. An empty list gives an empty string.
std::string savedList(ConnectionSettings* c) {
  std::string out;
  for (BaseObject* o = c->saved->next(nullptr); o; o = c->saved->next(o)) out += describe(static_cast<ServerLogin*>(o)) + "\n";
  return out;
}

TEST(ServerLoginStore, DefaultsOfTheForm) {
  Ptr<ServerLogin> l(newServerLogin());
  EXPECT_EQ(describe(l), "-1 localhost:8291 admin [] - ");
}

TEST(ServerLoginStore, KeysAndValues) {
  Ptr<ServerLogin> l(login("10.0.0.1", 8300, "ops", "pw", false, "lab"));
  StringMap::Holder store = saveLogin(*l);
  EXPECT_EQ(s(store->getString("address", "")), "10.0.0.1");
  const string* port = store->find("newport");
  ASSERT_TRUE(port);
  // 8300 is 0x206C, so the low byte 6c comes first. The explicit length 4 keeps the two zero
  // bytes, which a plain C string would lose.
  EXPECT_EQ(s(*port), std::string("\x6c\x20\x00\x00", 4));  // 8300 little-endian
  EXPECT_EQ(s(store->getString("username", "")), "ops");
  // False is written as one zero byte; the key is not left out.
  EXPECT_EQ(s(*store->find("rememberPassword")), std::string(1, '\0'));
  EXPECT_EQ(s(store->getString("comment", "")), "lab");
  EXPECT_FALSE(store->find("password")) << "never in clear";
  EXPECT_FALSE(store->find("sealedPassword")) << "not asked to remember";
  // Address, port, user name, the remember flag and the comment make five, so a key written beyond
  // these fails here.
  EXPECT_EQ(store->entryCount(), 5u);
}

TEST(ServerLoginStore, ARememberedPasswordIsNeverWrittenInClear) {
  Ptr<ServerLogin> l(login("10.0.0.1", 8291, "ops", "Sw0rdf1sh", true));
  StreamCapture log(cout);
  StringMap::Holder store = saveLogin(*l);
  EXPECT_FALSE(store->find("password"));
  // Searching the whole blob also catches the password if it were written under some other key.
  vector<uint8_t> blob = store->blob();
  EXPECT_EQ(std::string(blob.begin(), blob.end()).find("Sw0rdf1sh"), std::string::npos);
  EXPECT_EQ(s(*store->find("rememberPassword")), std::string(1, '\1'));
}

TEST(ServerLoginStore, LoadingLeavesMissingFieldsAndIgnoresBadPorts) {
  Ptr<ServerLogin> l(login("keep", 1234, "keepuser", "keeppw", false, "keepcomment"));
  StringMap::Holder store;
  StringMap::make(store);
  StringMap::set(store, "newport", string("\x01\x02", 2));  // not 4 bytes
  StringMap::set(store, "username", "new");
  // Only the user name changes: the two-byte port is passed over, so 1234 stays, and the keys that
  // are absent leave their fields as they were.
  loadLogin(*l, *store);
  EXPECT_EQ(describe(l), "-1 keep:1234 new [keeppw] - keepcomment");
  // The cast stores a four-byte integer, the form loadLogin accepts, so 99 now replaces 1234.
  StringMap::set(store, "newport", (uint32_t)99);
  StringMap::set(store, "rememberPassword", true);
  loadLogin(*l, *store);
  EXPECT_EQ(describe(l), "-1 keep:99 new [keeppw] r keepcomment");
}

// saveLogin does not write the "password" key, yet loadLogin must go on reading it, or passwords
// in such stores would be lost.
TEST(ServerLoginStore, AClearPasswordOfAnOlderStoreIsRead) {
  Ptr<ServerLogin> l(newServerLogin());
  StringMap::Holder store;
  StringMap::make(store);
  StringMap::set(store, "password", "old");
  StringMap::set(store, "rememberPassword", true);
  loadLogin(*l, *store);
  EXPECT_EQ(s(l->password), "old");
}

TEST(ServerLoginStore, ASealedPasswordThatDoesNotOpenIsLoggedAndLeavesThePassword) {
  Ptr<ServerLogin> l(login("a", 1, "u", "typed", true));
  StringMap::Holder store;
  StringMap::make(store);
  StringMap::set(store, "sealedPassword", "not sealed here");
  StreamCapture log(cout);
  loadLogin(*l, *store);
  EXPECT_EQ(s(l->password), "typed");
  EXPECT_NE(log.text().find("cannot be read"), std::string::npos) << log.text();
  // The log line may say that opening failed but must not repeat the stored bytes.
  EXPECT_EQ(log.text().find("not sealed here"), std::string::npos);
}

TEST(ConnectionSettings, RoundTripThroughTheStore) {
  Ptr<ConnectionSettings> c(new ConnectionSettings);
  c->current = login("10.0.0.9", 8291, "cur", "pw", false, "now");
  c->saved->add(login("10.0.0.1", 8291, "a", "", false, "first"));
  c->saved->add(login("host.example", 9000, "b", "", false, "second"));
  StringMap::Holder store;
  StringMap::make(store);
  c->save(store);
  ASSERT_TRUE(store->find("info-def"));
  ASSERT_TRUE(store->find("info-servers"));
  // Through the bytes, as the file keeps them.
  vector<uint8_t> blob = store->blob();
  StringMap::Holder read;
  StringMap::make(read);
  ASSERT_TRUE(StringMap::read(read, blob.data(), blob.size()));
  Ptr<ConnectionSettings> d(new ConnectionSettings);
  d->load(*read);
  // "pw" was not to be remembered, so the store has no password and d keeps its empty default.
  EXPECT_EQ(describe(d->current), "-1 10.0.0.9:8291 cur [] - now");
  EXPECT_EQ(savedList(d), "1 10.0.0.1:8291 a [] - first\n2 host.example:9000 b [] - second\n");
}

TEST(ConnectionSettings, EmptyStoreKeepsTheDefaults) {
  Ptr<ConnectionSettings> c(new ConnectionSettings);
  StringMap::Holder store;
  StringMap::make(store);
  c->load(*store);
  EXPECT_EQ(describe(c->current), "-1 localhost:8291 admin [] - ");
  EXPECT_EQ(c->saved->size(), 0u);
  EXPECT_FALSE(c->connectRequest);
}

// The list value: elements of a 32-bit little-endian length and a nested store.
std::string element(const StringMap& nested) {
  vector<uint8_t> b = nested.blob();
  uint32_t n = b.size();
  std::string out;
  // Takes the lowest byte first: a length of 300 (0x12C) becomes 2c 01 00 00.
  for (int i = 0; i < 4; ++i) out += (char)(n >> (8 * i));
  return out + std::string(b.begin(), b.end());
}

TEST(ConnectionSettings, SavedListCutShortOrDamaged) {
  Ptr<ServerLogin> a(login("10.0.0.1", 8291, "a", "", false)), b(login("10.0.0.2", 8291, "b", "", false));
  // Two whole elements that the cases join and cut. With three bytes cut off, the second's length
  // promises more than is left. In the damaged case the length is right and only the contents are
  // bad, so the reader still finds the next element, which then gets id 1.
  std::string first = element(*saveLogin(*a)), second = element(*saveLogin(*b));
  struct Case {
    std::string list;
    const char* expected;
  } cases[] = {
      {first + second, "1 10.0.0.1:8291 a [] - \n2 10.0.0.2:8291 b [] - \n"},
      // The last element cut short: the ones before it load.
      {first + second.substr(0, second.size() - 3), "1 10.0.0.1:8291 a [] - \n"},
      {first + second.substr(0, 4), "1 10.0.0.1:8291 a [] - \n"},
      {first + "\x01\x02", "1 10.0.0.1:8291 a [] - \n"},
      // An element that is no store is skipped; the ids count the loaded ones.
      {std::string("\x03\x00\x00\x00\xff\xff\xff", 7) + second, "1 10.0.0.2:8291 b [] - \n"},
      {"", ""},
  };
  for (const Case& k : cases) {
    StringMap::Holder store;
    StringMap::make(store);
    // The list holds zero bytes, so it must be passed with its length.
    StringMap::set(store, "info-servers", string(k.list.data(), (uint32_t)k.list.size()));
    Ptr<ConnectionSettings> c(new ConnectionSettings);
    // This entry is in none of the expected lists: load replaces the saved list instead of adding
    // to it, even when the stored value is empty.
    c->saved->add(login("old", 1, "old", "", false));
    c->load(*store);
    EXPECT_EQ(savedList(c), k.expected);
  }
}

TEST(ConnectionSettings, ADamagedCurrentLoginKeepsTheDefaultsWithALogLine) {
  StringMap::Holder store;
  StringMap::make(store);
  StringMap::set(store, "info-def", string("\x05zz", 3));
  Ptr<ConnectionSettings> c(new ConnectionSettings);
  StreamCapture log(cout);
  c->load(*store);
  EXPECT_EQ(describe(c->current), "-1 localhost:8291 admin [] - ");
  EXPECT_NE(log.text().find("damaged"), std::string::npos);
}

TEST(ConnectionSettings, SaveMatchesAddressAndUserName) {
  Ptr<ConnectionSettings> c(new ConnectionSettings);
  std::string events;
  // Records each change as "code:id". In this test code 0 comes with a new entry and code 1 with
  // an updated one.
  Ptr<IBase> sub(c->saved->subscribe(
      [&](uint32_t code, void* item) { events += std::to_string(code) + ":" + std::to_string(((BaseObject*)item)->getId()) + " "; }));
  c->current = login("10.0.0.1", 8291, "admin", "pw", false, "one");
  EXPECT_EQ(c->saveCurrent()->getId(), 1u);
  c->current->comment = "changed";
  // The port takes no part in the match: it goes from 8291 to 9000 and the save still lands on
  // entry 1.
  c->current->port = 9000;
  EXPECT_EQ(c->saveCurrent()->getId(), 1u) << "same address and user name: the entry is updated";
  c->current->user = "other";
  EXPECT_EQ(c->saveCurrent()->getId(), 2u) << "same address, another user: a new entry";
  c->current->user = "Admin";
  EXPECT_EQ(c->saveCurrent()->getId(), 3u) << "the comparison is exact";
  EXPECT_EQ(events, "0:1 1:1 0:2 0:3 ");
  // Entry 1 still says "admin" after the current login's user changed twice, so the list holds
  // copies and not the current login itself.
  EXPECT_EQ(savedList(c),
            "1 10.0.0.1:9000 admin [] - changed\n2 10.0.0.1:9000 other [] - changed\n3 10.0.0.1:9000 Admin [] - changed\n");
}

TEST(ConnectionSettings, ThePasswordReachesASavedEntryOnlyWhenRemembered) {
  Ptr<ConnectionSettings> c(new ConnectionSettings);
  c->current = login("10.0.0.1", 8291, "admin", "first", true);
  c->saveCurrent();
  EXPECT_EQ(s(c->saved->get(1)->password), "first");
  c->current->password = "second";
  // With the flag off, the next save carries over the flag but not "second", and it does not erase
  // "first" either.
  c->current->rememberPassword = false;
  c->saveCurrent();
  EXPECT_EQ(s(c->saved->get(1)->password), "first") << "an entry keeps the password it had";
  EXPECT_FALSE(c->saved->get(1)->rememberPassword);
  // A new address matches no entry, so this save makes entry 2, with an empty password although
  // the current login still holds "second".
  c->current->address = "10.0.0.2";
  c->saveCurrent();
  EXPECT_EQ(s(c->saved->get(2)->password), "") << "a new entry without remembering has none";
}

TEST(ConnectionSettings, RemoveAndPick) {
  Ptr<ConnectionSettings> c(new ConnectionSettings);
  c->saved->add(login("10.0.0.1", 8291, "a", "apw", true, "ca"));
  c->saved->add(login("10.0.0.2", 8300, "b", "bpw", false, "cb"));
  c->saved->add(login("10.0.0.3", 8291, "c", "", false));
  c->current->password = "typed";
  EXPECT_TRUE(c->pickSaved(2));
  EXPECT_EQ(describe(c->current), "-1 10.0.0.2:8300 b [typed] - cb") << "not remembered: the typed password stays";
  EXPECT_TRUE(c->pickSaved(1));
  EXPECT_EQ(describe(c->current), "-1 10.0.0.1:8291 a [apw] r ca");
  // An id that is not in the list is refused with false.
  EXPECT_FALSE(c->pickSaved(7));
  // Id 9 does not exist and is passed over. Entry 2 keeps its id when its neighbours go; ids are
  // counted anew only when a store is loaded.
  c->removeSaved(vector<uint32_t>{1, 3, 9});
  EXPECT_EQ(savedList(c), "2 10.0.0.2:8300 b [bpw] - cb\n");
}

TEST(ConnectionSettings, ACommandLineLoginReplacesOnlyTheCurrentLogin) {
  Ptr<ConnectionSettings> c(new ConnectionSettings);
  c->saved->add(login("10.0.0.1", 8291, "a", "", false, "kept"));
  c->current->comment = "mine";
  Ptr<ServerLogin> given(login("host.example", 9000, "ops", "pw", false));
  // Takes over address, port, user and password. The given login's empty comment does not replace
  // "mine".
  c->takeLogin(*given);
  EXPECT_EQ(describe(c->current), "-1 host.example:9000 ops [pw] - mine");
  EXPECT_EQ(savedList(c), "1 10.0.0.1:8291 a [] - kept\n");
  // What is written at exit still holds the saved servers, and not the password.
  StringMap::Holder store;
  StringMap::make(store);
  c->save(store);
  Ptr<ConnectionSettings> d(new ConnectionSettings);
  d->load(*store);
  EXPECT_EQ(savedList(d), "1 10.0.0.1:8291 a [] - kept\n");
  EXPECT_EQ(describe(d->current), "-1 host.example:9000 ops [] - mine");
}

}  // namespace

}  // namespace connection_settings_test
