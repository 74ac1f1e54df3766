// The client's preferences and the welcome switch in the layout store.
#include "client/frame/core/client_preferences.h"

namespace {

// Ties each preference to its store key in one table of key names and member pointers, so loading
// and saving walk the same list and cannot disagree about a key. Loading offers the present value
// as the default, so an absent key leaves the field as it was. The welcome switch follows the same
// pattern with a single key of its own.
struct Key {
  const char* name;
  bool ClientPreferences::*member;
};

// A preference without a row here is neither loaded nor saved.
const Key KEYS[] = {
    {"prefs-autoConnect", &ClientPreferences::autoConnect},
    {"prefs-autoReconnect", &ClientPreferences::autoReconnect},
    {"prefs-autoUpdate", &ClientPreferences::autoUpdate},
    {"prefs-hideOnMinimize", &ClientPreferences::hideOnMinimize},
    {"prefs-hideTrayIcon", &ClientPreferences::hideTrayIcon},
    {"prefs-statusBar", &ClientPreferences::statusBar},
};

const char WELCOME_KEY[] = "welcome-showOnStartup";

}  // namespace

ClientPreferences::ClientPreferences()
    : autoConnect(true), autoReconnect(true), autoUpdate(true), hideOnMinimize(true), hideTrayIcon(false),
      statusBar(true) {}

void ClientPreferences::load(const StringMap& store) {
  for (const Key& k : KEYS) this->*k.member = store.getBool(k.name, this->*k.member);
}

void ClientPreferences::save(StringMap::Holder& store) const {
  for (const Key& k : KEYS) StringMap::set(store, k.name, this->*k.member);
}

void WelcomeSettings::load(const StringMap& store) { showOnStartup = store.getBool(WELCOME_KEY, showOnStartup); }

void WelcomeSettings::save(StringMap::Holder& store) const { StringMap::set(store, WELCOME_KEY, showOnStartup); }
