// The upgrade submenus of a router (see upgrade_menus.h).
#include "client/panes/routers/upgrade_menus.h"
#include "client/session/session.h"
#include "client/session/session_requests.h"
#include "model/types/records.h"

// Fills two menus with the same Version entries, those whose arch equals the router's, and turns a
// choice into an upgrade command. Without a Version mirror both menus stay empty. The entries are
// read once, here, so later versions need a new object.
UpgradeMenus::UpgradeMenus(Session* s, const string& arch) : session(s) {
  upgrade = newMenu();
  force = newMenu();
  AMirror* versions = session ? session->mirrorOf<Version>() : nullptr;
  if (!versions) return;
  for (BaseObject* o = versions->next(nullptr); o; o = versions->next(o)) {
    Version* v = static_cast<Version*>(o);
    if (!(v->arch == arch)) continue;
    if (upgrade) upgrade->addItem((int32_t)v->getId(), v->name.c_str(), false);
    if (force) force->addItem((int32_t)v->getId(), v->name.c_str(), false);
  }
}

UpgradeMenus::~UpgradeMenus() {
  force = nullptr;
  upgrade = nullptr;
}

void UpgradeMenus::addTo(IMenu* menu, int32_t upgradeId, int32_t forceId) {
  if (!menu) return;
  if (upgrade) menu->addSubmenu(upgradeId, "Upgrade", upgrade, nullptr);
  if (force) menu->addSubmenu(forceId, "Force Upgrade", force, nullptr);
}

// Expects the choice's command id, not its item id: both menus use the Version ids as item ids, so
// those could not tell a forced upgrade from a plain one.
bool UpgradeMenus::holds(uint32_t command, bool* forced) const {
  bool inForce = force && force->hasCommand(command);
  bool inUpgrade = upgrade && upgrade->hasCommand(command);
  if (forced) *forced = inForce;
  return inForce || inUpgrade;
}

bool UpgradeMenus::send(uint32_t deviceId, uint32_t versionId, bool forced) {
  return sendVersionCommand(session, deviceId, versionId, forced);
}
