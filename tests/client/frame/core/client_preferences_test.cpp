// The preferences and the welcome switch: defaults, keys, one-byte values, values of
// another length ignored, and a round trip through the store's bytes.
#include "client/frame/core/client_preferences.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// One digit per switch, in the order of the braces, so a failed comparison shows at once which
// preference differs; a new preference has to be added here to be checked.
std::string flags(const ClientPreferences& p) {
  std::string out;
  for (bool b : {p.autoConnect, p.autoReconnect, p.autoUpdate, p.hideOnMinimize, p.hideTrayIcon, p.statusBar})
    out += b ? '1' : '0';
  return out;
}

TEST(ClientPreferences, Defaults) {
  Ptr<ClientPreferences> p(new ClientPreferences);
  EXPECT_EQ(flags(*p), "111101");
  Ptr<WelcomeSettings> w(new WelcomeSettings);
  EXPECT_TRUE(w->showOnStartup);
}

TEST(ClientPreferences, KeysAndRoundTrip) {
  Ptr<ClientPreferences> p(new ClientPreferences);
  p->autoConnect = false;
  p->hideTrayIcon = true;
  p->statusBar = false;
  Ptr<WelcomeSettings> w(new WelcomeSettings);
  w->showOnStartup = false;
  StringMap::Holder store;
  StringMap::make(store);
  p->save(store);
  w->save(store);
  const char* keys[] = {"prefs-autoConnect",    "prefs-autoReconnect", "prefs-autoUpdate",     "prefs-hideOnMinimize",
                        "prefs-hideTrayIcon",   "prefs-statusBar",     "welcome-showOnStartup"};
  const char values[] = {0, 1, 1, 1, 1, 0, 0};
  for (int i = 0; i < 7; ++i) {
    const string* v = store->find(keys[i]);
    ASSERT_TRUE(v) << keys[i];
    // Built with explicit lengths because a false value is a single zero byte, which a plain C
    // string comparison would read as empty.
    EXPECT_EQ(std::string(v->c_str(), v->length()), std::string(1, values[i])) << keys[i];
  }
  // Both objects write into the same store; seven entries means neither adds a key beyond those
  // listed.
  EXPECT_EQ(store->entryCount(), 7u);
  vector<uint8_t> blob = store->blob();
  StringMap::Holder read;
  StringMap::make(read);
  ASSERT_TRUE(StringMap::read(read, blob.data(), blob.size()));
  Ptr<ClientPreferences> q(new ClientPreferences);
  Ptr<WelcomeSettings> x(new WelcomeSettings);
  // The targets start from defaults, "111101", so the three flipped digits in "011110" can only
  // come from the store.
  q->load(*read);
  x->load(*read);
  EXPECT_EQ(flags(*q), "011110");
  EXPECT_FALSE(x->showOnStartup);
}

TEST(ClientPreferences, MissingOrMisshapenValuesKeepTheCurrentOnes) {
  StringMap::Holder store;
  StringMap::make(store);
  StringMap::set(store, "prefs-autoUpdate", (uint32_t)0);  // 4 bytes: not a bool
  StringMap::set(store, "prefs-statusBar", false);
  Ptr<ClientPreferences> p(new ClientPreferences);
  p->autoReconnect = false;
  p->load(*store);
  // From "111101", the missing autoReconnect key keeps the 0 set above instead of returning to the
  // default, the four-byte zero leaves autoUpdate at 1, and only statusBar is loaded as 0.
  EXPECT_EQ(flags(*p), "101100");
}

}  // namespace
