// The list of the Pallix routers.
#include "client/panes/routers/pallix_devices_pane.h"
#include "base/member_listener.h"
#include "client/panes/connection_columns.h"
#include "client/panes/routers/upgrade_menus.h"
#include "client/session/session.h"
#include "client/session/session_requests.h"
#include "client/widgets/enum_menu.h"
#include "gui/buttonbar.h"
#include "gui/dc.h"
#include "gui/gdi.h"
#include "gui/menu.h"
#include "gui/resource.h"
#include "gui/table.h"
#include "gui/table_cells.h"
#include "gui/table_columns.h"
#include "gui/table_menu_binding.h"
#include "message/vocabulary.h"
#include "model/collection.h"
#include "model/condition.h"
#include "model/types/device.h"
#include "model/types/netmap.h"
#include "model/types/records.h"

namespace {

// A resource icon by a state of the row's device: "Status Icon" (connected or not) and
// "Secure Mode" (a lock while connected in secure mode).
class RouterIconCell : public TableCell {
public:
  explicit RouterIconCell(bool lock) : lock(lock) {}
  int32_t draw(DC* dc, BaseObject* object, int32_t, const Rect& cell) override {
    uint32_t id = iconId(object);
    Icon* icon = id && resourceImages ? resourceImages->getIcon(id) : nullptr;
    // A cell 15 wide stays empty, one 16 wide gets the icon.
    if (!icon || cell.width() <= 15) return 0;
    dc->drawSmallIcon(cell.left, cell.top, icon);
    return 16;
  }
  void drawCairo(_cairo*, BaseObject*, int32_t, const Rect&) override {}
  IWindow* toolTip(IWindow*, DC*, BaseObject*, const Point&, const Rect&) override { return nullptr; }
  string text(BaseObject*) override { return string(); }
  string toolTipText(BaseObject*) override { return string(); }
  // Sorting goes by icon number: connected devices (2005) come before the others (2006), and rows
  // without a lock (0) before those with one (2109).
  bool less(BaseObject* a, BaseObject* b) override { return iconId(a) < iconId(b); }
  EventSource* changeSource() override { return nullDependee(); }
  int32_t fieldOffset() override { return 0; }

private:
  // 0 stands for "no icon" and is what draw() tests; an object that is not a Device gets it too.
  uint32_t iconId(BaseObject* object) {
    Device* d = dynamic_cast<Device*>(object);
    if (!d) return 0;
    if (lock) return d->zibConnected && d->secureMode ? 2109 : 0;
    return d->zibConnected ? 2005 : 2006;
  }
  bool lock;
};

}  // namespace

PallixDevicesPane::PallixDevicesPane(Session* s, IBase* parent)
    : ListPane(parent, s, s ? s->getDeviceMirror() : nullptr, nullptr), menuDevice(0) {
  buildCommands();
  if (ButtonBar* bar = getToolbar()) {
    bar->addSeparator(ITEM_GAP);
    bar->addItem(ITEM_UPGRADE, "Upgrade", nullptr, nullptr, string());
    bar->setItemArrow(ITEM_UPGRADE, true);
    // The button starts disabled because nothing is selected yet; updateCommands() sets it from
    // the selection.
    bar->setItemEnabled(ITEM_UPGRADE, false);
    subscriptions->add(bar->getItemEvents(ITEM_UPGRADE), makeMemberListener(this, &PallixDevicesPane::onUpgradeButton));
  }
  menuBinding = new TableMenuBinding<PallixDevicesPane>(getTable(), this);
  // The mirror holds the session's devices of every kind, so this condition narrows the list to
  // those with the "pallix" flag; an object that is not a Device fails the cast and is left out.
  Ptr<ICondition> routers(newFunctionCondition([](const BaseObject* o) {
    const Device* d = dynamic_cast<const Device*>(o);
    return d && d->pallix;
  }));
  setFilter(routers);
  IEnum* maps = s ? s->mirrorOf<NetworkMap>() : nullptr;
  addFieldFilter("Map", ZELK_FIELD_OFFSET(Device, netMapIDs), orEmpty(maps), true);

  addColumn(new RouterIconCell(false), "Status Icon", 23, true, true);
  addColumn(new RouterIconCell(true), "Secure Mode", 23, true, true);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(BaseObject, name)), "Name", 100, true, false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(Device, zibStatus)), "Status", 150, true, false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(Device, zibVersion)), "Version", 60, true, false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(Device, zibArch)), "Architecture", 70, true, false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(Device, zibBoard)), "Board", 100, true, false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(Device, zibUpgradeStatus)), "Upgrade Status", 100, true, false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(Device, zibPackages)), "Packages", 400, true, false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(Device, customField1)), "Custom Field 1", 100, false, false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(Device, customField2)), "Custom Field 2", 100, false, false);
  addColumn(newStringColumn(ZELK_FIELD_OFFSET(Device, customField3)), "Custom Field 3", 100, false, false);
  // Places count from 1 in the order of the addColumn() calls, the two icon columns included, so
  // "Name" is 3 and "Status" is 4. A column added before them means changing these numbers.
  setDefaultSortOrder({3, 1, 4, 1});  // by "Name", then "Status"
  addDeviceKey(ZELK_FIELD_OFFSET(BaseObject, id));
}

PallixDevicesPane::~PallixDevicesPane() {
  // The popup is released before the menu it shows.
  versionPopup = nullptr;
  versionMenu = nullptr;
  upgrades = nullptr;
  lastMenu = nullptr;
  menuBinding = nullptr;
}

void PallixDevicesPane::updateCommands() {
  // An upgrade goes to the selected rows, so the button is of use only while there are some.
  if (ButtonBar* bar = getToolbar()) bar->setItemEnabled(ITEM_UPGRADE, !selectedIds().empty());
}

bool PallixDevicesPane::upgrade(uint32_t deviceId, uint32_t versionId, bool force) {
  return sendVersionCommand(getSession(), deviceId, versionId, force);
}

uint32_t PallixDevicesPane::upgradeSelected(uint32_t versionId, bool force) {
  vector<uint32_t> ids = selectedIds();
  uint32_t sent = 0;
  // The test comes before the decrement, so the unsigned index never wraps: three ids are visited
  // as 2, 1, 0, and an empty selection skips the body. Only commands that upgrade() reports as
  // sent are counted.
  for (uint32_t i = ids.size(); i-- > 0;) sent += upgrade(ids[i], versionId, force) ? 1 : 0;
  return sent;
}

uint32_t PallixDevicesPane::reconnectSelected() {
  AMirror* devices = getMirror();
  if (!devices) return 0;
  uint32_t sent = 0;
  for (uint32_t id : selectedIds()) {
    // An id may have left the mirror since it was selected; it is skipped and not counted.
    BaseObject* device = devices->find(id);
    if (!device) continue;
    // The callback is empty, so the returned count tells how many commands were issued, not how
    // many devices reconnected.
    Ptr<PendingRequest> none(devices->sendCommand(CMD_RECONNECT, PendingRequest::Callback(), device, true));
    ++sent;
  }
  return sent;
}

void PallixDevicesPane::onUpgradeButton(IEvent* event) {
  ButtonBarEvent* press = dynamic_cast<ButtonBarEvent*>(event);
  Session* s = getSession();
  if (!press || !s) return;
  // The menu is built anew at each press from the current Version rows, and kept in a field
  // because onUpgradeChoice() checks the chosen command against it.
  versionMenu = createEnumMenu(orEmpty(s->mirrorOf<Version>()));
  if (!versionMenu) return;
  Point at = press->getPoint();
  versionPopup = showPopupMenu(versionMenu, makeMemberListener(this, &PallixDevicesPane::onUpgradeChoice), &at, 0);
}

void PallixDevicesPane::onUpgradeChoice(IEvent* event) {
  MenuChoiceEvent* choice = dynamic_cast<MenuChoiceEvent*>(event);
  Ptr<IMenu> menu(versionMenu);
  // The item id is the version's id, so 0 means no version was chosen. A command that this menu
  // does not hold is ignored.
  if (!choice || !choice->itemId() || !menu || !menu->hasCommand(choice->commandId())) return;
  // This reference keeps the pane alive until the commands are sent. The button always upgrades
  // without force; forced upgrades come only from the table's menu.
  Ptr<PallixDevicesPane> self(this);
  upgradeSelected((uint32_t)choice->itemId(), false);
}

void PallixDevicesPane::fillTableMenu(TableMenuEvent* event) {
  // The state of the previous menu is cleared before any early return, so that
  // onTableMenuCommand() cannot match a choice against an old menu.
  lastMenu = nullptr;
  upgrades = nullptr;
  if (!event || !event->menu || !event->object) return;
  Device* device = dynamic_cast<Device*>(event->object);
  Session* s = getSession();
  if (!device) return;
  // The row under the menu is remembered by id, not by pointer, since it may be gone by the time a
  // choice arrives.
  menuDevice = (uint32_t)device->getId();
  // The version menus are built for one architecture, so a device whose architecture is still
  // empty gets only "Reconnect".
  if (!device->zibArch.empty() && s && s->mirrorOf<Version>()) {
    upgrades = new UpgradeMenus(s, device->zibArch);
    upgrades->addTo(event->menu, ITEM_UPGRADE, ITEM_FORCE_UPGRADE);
  }
  event->menu->addItem(ITEM_RECONNECT, "Reconnect", false);
  // Set last, so a non-null lastMenu means the menu was filled to the end.
  lastMenu = event->menu;
}

void PallixDevicesPane::onTableMenuCommand(MenuChoiceEvent* event) {
  Ptr<IMenu> menu(lastMenu);
  Ptr<UpgradeMenus> versions(upgrades);
  // The version menus move into a local reference, so they live through this call and serve one
  // choice only.
  upgrades = nullptr;
  if (!event || !menu) return;
  Ptr<PallixDevicesPane> self(this);
  uint32_t command = event->commandId();
  // Both tests are needed: the command must belong to this menu, and its item must be "Reconnect".
  // The command then goes to all selected rows, not just the one under the menu.
  if (menu->hasCommand(command) && event->itemId() == ITEM_RECONNECT) {
    reconnectSelected();
    return;
  }
  bool forced = false;
  // holds() tells whether the command came from the version menus and, through "forced", whether
  // from the forced one.
  if (!versions || !versions->holds(command, &forced)) return;
  AMirror* devices = getMirror();
  // If the device the menu was opened on has left the mirror, nothing is sent, even when other
  // rows are selected. Otherwise the chosen version goes to the whole selection, although the menu
  // was built for this one device's architecture.
  if (!devices || !devices->find(menuDevice) || !versions->getForceMenu()) return;
  upgradeSelected((uint32_t)event->itemId(), forced);
}
