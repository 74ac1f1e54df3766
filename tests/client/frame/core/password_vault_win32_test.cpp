// Kept passwords under the system's data protection: sealed bytes that never hold the
// password, opened back to it (texts outside ASCII and the empty password too); bytes cut
// short or never sealed that do not open, logged; and a remembered login's stored form, read back.
#include "client/frame/core/connection_settings.h"
#include "client/frame/core/password_vault.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <string>

namespace password_vault_win32_test {

namespace {

std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

TEST(PasswordVault, SealsAndOpens) {
  for (const char* password : {"Sw0rdf1sh", "", "p\xc3\xa4ss w\xc3\xb6rd", "a:b\"c"}) {
    string sealed, opened;
    ASSERT_TRUE(sealPassword(string(password), sealed)) << password;
    EXPECT_GT(sealed.length(), strlen(password));
    if (*password) {
      EXPECT_EQ(s(sealed).find(password), std::string::npos) << "sealed bytes never hold the password";
    }
    ASSERT_TRUE(openPassword(sealed, opened)) << password;
    EXPECT_EQ(s(opened), password);
  }
}

TEST(PasswordVault, DamagedBytesDoNotOpen) {
  string sealed, opened("unchanged");
  ASSERT_TRUE(sealPassword(string("secret"), sealed));
  StreamCapture log(cout);
  EXPECT_FALSE(openPassword(sealed.substr(0, sealed.length() / 2), opened)) << "cut short";
  EXPECT_FALSE(openPassword(string("not sealed"), opened));
  EXPECT_EQ(s(opened), "unchanged");
  EXPECT_NE(log.text().find("CryptUnprotectData"), std::string::npos) << log.text();
  EXPECT_EQ(log.text().find("secret"), std::string::npos);
}

TEST(PasswordVault, ARememberedLoginKeepsItsPasswordSealed) {
  Ptr<ServerLogin> login(newServerLogin());
  login->password = "Sw0rdf1sh";
  login->rememberPassword = true;
  StringMap::Holder store = saveLogin(*login);
  EXPECT_FALSE(store->find("password"));
  ASSERT_TRUE(store->find("sealedPassword"));
  vector<uint8_t> blob = store->blob();
  EXPECT_EQ(std::string(blob.begin(), blob.end()).find("Sw0rdf1sh"), std::string::npos);
  Ptr<ServerLogin> back(newServerLogin());
  loadLogin(*back, *store);
  EXPECT_EQ(s(back->password), "Sw0rdf1sh");
  EXPECT_TRUE(back->rememberPassword);
  // Not remembered: nothing of it is stored.
  login->rememberPassword = false;
  EXPECT_FALSE(saveLogin(*login)->find("sealedPassword"));
}

TEST(PasswordVault, SavedServersKeepTheirSealedPasswords) {
  Ptr<ConnectionSettings> settings(new ConnectionSettings);
  settings->current->address = "10.0.0.1";
  settings->current->password = "kept";
  settings->current->rememberPassword = true;
  settings->saveCurrent();
  StringMap::Holder store;
  StringMap::make(store);
  settings->save(store);
  Ptr<ConnectionSettings> back(new ConnectionSettings);
  back->load(*store);
  ASSERT_EQ(back->saved->size(), 1u);
  EXPECT_EQ(s(back->saved->get(1)->password), "kept");
  EXPECT_EQ(s(back->current->password), "kept");
}

}  // namespace

}  // namespace password_vault_win32_test
