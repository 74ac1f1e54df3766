// The "Device Groups" list pane: the server's device groups by name with the names of their
// devices, the standard add, open, remove, copy, paste and notes commands, and the upgrade
// of every device of the selected groups to a version of the server's "Version" list:
// "Upgrade" and "Force Upgrade" submenus in the row menu, and the "Upgrade" drop-down
// button (enabled while a group is selected). Registered for lists of "Device Group"
// (not listed).
//
//   Ptr<IPane> pane = new DeviceGroupsPane(session, parentWindow, list);
//
// GUI thread only.
#pragma once
#include "client/panes/list_pane.h"
#include "gui/menu.h"

class PaneRegistry;

class DeviceGroupsPane : public ListPane {
public:
  enum : int32_t { ITEM_UPGRADE = 501, ITEM_FORCE_UPGRADE = 502 };
  DeviceGroupsPane(Session* session, IBase* parent, BaseObject* list);
  ~DeviceGroupsPane() override;
  string getTitle() override { return string("Device Groups"); }
  uint32_t getFlags() override { return DEFAULT_FLAGS; }
  // "Upgrade" follows the selection.
  void updateCommands() override;

  // The upgrade command for every device of the selected groups still listed, the groups
  // taken from the last selected to the first (a device in two groups gets it twice).
  void upgradeSelected(uint32_t versionId, bool force);
  // The versions as a menu at the screen point (the "Upgrade" button's menu).
  void showUpgradeMenu(const Point* screen);

  // The row menu's part of this pane (TableMenuBinding's members).
  void fillTableMenu(TableMenuEvent* event);
  void onTableMenuCommand(MenuChoiceEvent* event);

  // The submenus of the last row menu (null when none is kept).
  IMenu* getUpgradeMenu() const { return upgradeMenu; }
  IMenu* getForceUpgradeMenu() const { return forceMenu; }

private:
  IMenu* newVersionMenu();
  void onUpgradeButton(IEvent* event);
  void onUpgradeChoice(IEvent* event);

  Ptr<IBase> menuBinding;
  Ptr<IMenu> upgradeMenu;
  Ptr<IMenu> forceMenu;
  Ptr<IMenu> buttonMenu;
  Ptr<PopupMenuHandle> buttonPopup;
};

// Registers the pane for "Device Group" (not listed).
void registerDeviceGroupsPane(PaneRegistry* registry);
