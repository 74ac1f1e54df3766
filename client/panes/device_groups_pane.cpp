// The device groups list pane.
#include "client/panes/device_groups_pane.h"
#include "base/member_listener.h"
#include "client/panes/pane_registry.h"
#include "client/session/session.h"
#include "client/session/session_requests.h"
#include "client/widgets/enum_menu.h"
#include "gui/buttonbar.h"
#include "gui/table.h"
#include "gui/table_columns.h"
#include "gui/table_menu_binding.h"
#include "model/choice_convertors.h"
#include "model/collection.h"
#include "model/list_convertors.h"
#include "model/types/device.h"
#include "model/types/records.h"
#include "model/valuetype.h"

namespace {

IPane* makeDeviceGroupsPane(Session* session, IWindow* parent, BaseObject* list) {
  return new DeviceGroupsPane(session, parent, list);
}

}  // namespace

DeviceGroupsPane::DeviceGroupsPane(Session* session, IBase* parent, BaseObject* list)
    : ListPane(parent, session, session ? session->mirrorOf<DeviceGroup>() : nullptr, nullptr) {
  buildCommands();
  menuBinding = new TableMenuBinding<DeviceGroupsPane>(getTable(), this);
  if (ButtonBar* bar = getToolbar()) {
    bar->addItem(ITEM_UPGRADE, "Upgrade", nullptr, nullptr, string());
    bar->setItemArrow(ITEM_UPGRADE, true);
    // Starts disabled, as there is nothing to upgrade until a group is selected; updateCommands
    // sets the state from the selection afterwards.
    bar->setItemEnabled(ITEM_UPGRADE, false);
    subscriptions->add(bar->getItemEvents(ITEM_UPGRADE), makeMemberListener(this, &DeviceGroupsPane::onUpgradeButton));
    if (TableView* view = getTableView()) view->layoutToolbar();
  }
  IEnum* devices = session ? session->mirrorOf<Device>() : nullptr;
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(BaseObject, name)), "Name", 100, true, false);
  // Each device id in the group is looked up in the device mirror and shown by name; the empty
  // list stands in when there is no session.
  IConvertor* names = newListConvertor(newU32ValueType(), newSelectionConvertor(devices ? devices : emptyEnum()), false,
                                       false, false);
  addColumn(newColumn(ZELK_FIELD_OFFSET(DeviceGroup, deviceIDs), names, nullptr, true), "Devices", 500, true, false);
  setDefaultSortOrder({1, 1});  // by "Name"
  addNotesColumn();
}

DeviceGroupsPane::~DeviceGroupsPane() {
  // The popup and the binding are let go before the menus, so that neither is left holding on to a
  // pane whose menus are already gone.
  buttonPopup = nullptr;
  menuBinding = nullptr;
  upgradeMenu = nullptr;
  forceMenu = nullptr;
  buttonMenu = nullptr;
}

void DeviceGroupsPane::updateCommands() {
  if (ButtonBar* bar = getToolbar()) bar->setItemEnabled(ITEM_UPGRADE, !selectedIds().empty());
}

// Makes a new menu on each call. The plain and the forced submenu must be separate objects,
// because the command handler tells them apart by asking which one has the chosen command.
IMenu* DeviceGroupsPane::newVersionMenu() {
  Session* session = getSession();
  IEnum* versions = session ? session->mirrorOf<Version>() : nullptr;
  return createEnumMenu(versions ? versions : emptyEnum());
}

void DeviceGroupsPane::fillTableMenu(TableMenuEvent* event) {
  // Cleared before the early returns, so that a menu opened without upgrade entries leaves none
  // from an earlier opening for onTableMenuCommand to match.
  upgradeMenu = nullptr;
  forceMenu = nullptr;
  if (!event || !event->menu) return;
  // With no row under the cursor the upgrade entries still appear as long as some group is
  // selected, since the upgrade works on the selection.
  if (!event->object && selectedIds().empty()) return;
  upgradeMenu = newVersionMenu();
  forceMenu = newVersionMenu();
  if (upgradeMenu) event->menu->addSubmenu(ITEM_UPGRADE, "Upgrade", upgradeMenu, nullptr);
  if (forceMenu) event->menu->addSubmenu(ITEM_FORCE_UPGRADE, "Force Upgrade", forceMenu, nullptr);
}

void DeviceGroupsPane::onTableMenuCommand(MenuChoiceEvent* event) {
  Ptr<DeviceGroupsPane> self(this);
  // The menus move into locals and the fields are cleared, so each pair serves one command at
  // most, and the locals keep them alive for the checks below.
  Ptr<IMenu> upgrade(upgradeMenu), force(forceMenu);
  upgradeMenu = nullptr;
  forceMenu = nullptr;
  if (!event) return;
  // Commands that belong to neither submenu are not upgrades and end here. Of the two, the submenu
  // that has the command decides whether the upgrade is forced.
  bool plain = upgrade && upgrade->hasCommand(event->commandId());
  bool forced = force && force->hasCommand(event->commandId());
  if (!plain && !forced) return;
  // The row under the cursor must be one of the list's groups.
  AMirror* groups = getMirror();
  if (!groups || !groups->find(event->flags())) return;
  // The row found above only serves as a check; the upgrade goes to all selected groups, with the
  // chosen item's id as the version.
  upgradeSelected(event->itemId(), forced);
}

void DeviceGroupsPane::onUpgradeButton(IEvent* event) {
  ButtonBarEvent* press = dynamic_cast<ButtonBarEvent*>(event);
  Point at = press ? press->getPoint() : Point();
  // An event of another kind has no position, so a null point is passed on instead of a made-up
  // one.
  showUpgradeMenu(press ? &at : nullptr);
}

void DeviceGroupsPane::showUpgradeMenu(const Point* screen) {
  // Kept in a field because the choice arrives later, in onUpgradeChoice, which checks the command
  // against this very menu.
  buttonMenu = newVersionMenu();
  if (!buttonMenu) return;
  buttonPopup = showPopupMenu(buttonMenu, makeMemberListener(this, &DeviceGroupsPane::onUpgradeChoice), screen, 0);
}

void DeviceGroupsPane::onUpgradeChoice(IEvent* event) {
  Ptr<DeviceGroupsPane> self(this);
  MenuChoiceEvent* choice = dynamic_cast<MenuChoiceEvent*>(event);
  Ptr<IMenu> menu(buttonMenu);
  buttonMenu = nullptr;
  // Item id 0 is not taken as a version, and a command that the remembered menu does not have is
  // ignored.
  if (!choice || !choice->itemId() || !menu || !menu->hasCommand(choice->commandId())) return;
  upgradeSelected(choice->itemId(), false);
}

void DeviceGroupsPane::upgradeSelected(uint32_t versionId, bool force) {
  Session* session = getSession();
  AMirror* groups = getMirror();
  if (!session || !groups) return;
  vector<uint32_t> ids = selectedIds();
  // Counts down with an unsigned index: the test comes before the decrement, so three ids are
  // visited as 2, 1, 0 and an empty selection never enters the loop.
  for (uint32_t i = ids.size(); i-- > 0;) {
    DeviceGroup* group = dynamic_cast<DeviceGroup*>(groups->find(ids[i]));
    // A selected id whose group is no longer in the mirror is skipped, and the rest still go out.
    if (!group) continue;
    // A copy: sending may let the mirror change the group under the loop.
    vector<uint32_t> devices = group->deviceIDs;
    // One command goes out per device and group, so a device listed in two selected groups is sent
    // two.
    for (uint32_t device : devices) sendVersionCommand(session, device, versionId, force);
  }
}

void registerDeviceGroupsPane(PaneRegistry* registry) {
  registry->registerPane(string("Device Group"), &makeDeviceGroupsPane, false);
}
