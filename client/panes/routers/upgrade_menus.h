// The "Upgrade" and "Force Upgrade" submenus of a router's menu (the row menu of the Pallix
// routers, a router's element on a map): each lists the session's Version objects whose
// "arch" equals the router's architecture byte for byte, the entry ids being the Version
// ids. A choice from either sends the upgrade command (sendVersionCommand,
// client/session/session_requests.h) with the force flag of "Force Upgrade".
//
//   Ptr<UpgradeMenus> upgrades(new UpgradeMenus(session, device->zibArch));
//   upgrades->addTo(menu, 507, 508);
//   ... on the menu's choice:
//   bool force;
//   if (upgrades->holds(choice->commandId(), &force)) upgrades->send(device id, choice->itemId(), force);
//
// GUI thread only.
#pragma once
#include "base/ibase.h"
#include "base/string.h"
#include "gui/menu.h"
#include <cstdint>

class Session;

class UpgradeMenus : public IBase {
public:
  UpgradeMenus(Session* session, const string& arch);
  ~UpgradeMenus() override;

  // Appends the two submenus to the menu as "Upgrade" (upgradeId) and "Force Upgrade"
  // (forceId).
  void addTo(IMenu* menu, int32_t upgradeId, int32_t forceId);
  // Whether the menu command is an entry of either submenu; force: of "Force Upgrade".
  bool holds(uint32_t command, bool* force) const;
  // The upgrade of the device to the version; whether it was sent (not for a version no
  // longer in the session's Version list).
  bool send(uint32_t deviceId, uint32_t versionId, bool force);

  IMenu* getUpgradeMenu() const { return upgrade; }
  IMenu* getForceMenu() const { return force; }

private:
  Ptr<Session> session;
  Ptr<IMenu> upgrade;
  Ptr<IMenu> force;
};
