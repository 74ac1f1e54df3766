// The list of the Pallix routers ("Pallix Devices"): the session's devices whose "pallix"
// flag is set, with their router connection, version, board and packages.
//
//   Ptr<PallixDevicesPane> routers(new PallixDevicesPane(session, tabs));
//
// Tool bar: the drop-down "Upgrade" (507), enabled while rows are selected, lists every
// Version; choosing one upgrades each selected router (last of the selection first).
// Row menu: "Upgrade" (507) and "Force Upgrade" (508) with the versions of the router's
// architecture (only when it has one), then "Reconnect" (509).
// Upgrade: {SYS_CMD 8, SYS_TO [103, 15], STD_ID the router, string 0x100405 the version's
// name, bool 0x100404 force} (sendVersionCommand, client/session/session_requests.h; the
// submenus are client/panes/routers/upgrade_menus.h); reconnect: the device list's command 10 with the device's
// fields. Neither waits for a reply. GUI thread only.
#pragma once
#include "client/panes/list_pane.h"
#include "client/panes/routers/upgrade_menus.h"
#include "gui/menu.h"

class TableMenuEvent;

class PallixDevicesPane : public ListPane {
public:
  enum : int32_t { ITEM_GAP = 500, ITEM_UPGRADE = 507, ITEM_FORCE_UPGRADE = 508, ITEM_RECONNECT = 509 };
  static const uint32_t CMD_UPGRADE = 8;
  static const uint32_t CMD_RECONNECT = 10;
  static const uint32_t KEY_FORCE = 0x100404;
  static const uint32_t KEY_VERSION = 0x100405;

  PallixDevicesPane(Session* session, IBase* parent);
  ~PallixDevicesPane() override;
  string getTitle() override { return string("Pallix Devices"); }
  uint32_t getFlags() override { return OPEN | OPEN_ALL; }
  void updateCommands() override;

  // Sends the upgrade of one router to the version (nothing for a version no longer in
  // the session's Version list); whether it was sent.
  bool upgrade(uint32_t deviceId, uint32_t versionId, bool force);
  // The selected routers, last first; the number of requests.
  uint32_t upgradeSelected(uint32_t versionId, bool force);
  // Each selected router still in the list, first to last; the number of requests.
  uint32_t reconnectSelected();

  // The row menu (public for tests and the table's binding).
  void fillTableMenu(TableMenuEvent* event);
  void onTableMenuCommand(MenuChoiceEvent* event);
  IMenu* getUpgradeMenu() const { return upgrades ? upgrades->getUpgradeMenu() : nullptr; }
  IMenu* getForceUpgradeMenu() const { return upgrades ? upgrades->getForceMenu() : nullptr; }

private:
  void onUpgradeButton(IEvent* event);
  void onUpgradeChoice(IEvent* event);

  Ptr<IBase> menuBinding;
  Ptr<IMenu> lastMenu;
  Ptr<UpgradeMenus> upgrades;
  uint32_t menuDevice;
  Ptr<IMenu> versionMenu;
  Ptr<PopupMenuHandle> versionPopup;
};
