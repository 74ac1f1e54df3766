// The device menu of table rows and address fields.
#include "client/panes/device_menu.h"
#include "base/event_records.h"
#include "base/ipv4text.h"
#include "base/ostream.h"
#include "client/panes/table_view.h"
#include "client/session/session.h"
#include "client/widgets/enum_menu.h"
#include "gui/menu.h"
#include "gui/persist_manager.h"
#include "gui/resource.h"
#include "model/types/connection_lookups.h"
#include "model/types/types.h"

namespace {

// Builds the menu for one device or address and later turns the operator's choice into the call of
// an opener. fill() keeps the menu it added to and the tools submenu; choose() then matches the
// choice's command number against these two, so it finds nothing before fill() or after forget().
// Windows outside the panes are reached through the function pointers of TableViewOpeners, which
// are tested before each call because they may be unset.
Bitmap* menuBitmap(uint32_t id) { return resourceImages ? resourceImages->getBitmap(id) : nullptr; }

const char* const WIZARD_KIND = "add device wizard";

}  // namespace

void DeviceMenu::fill(IMenu* m, Session* session, BaseObject* device, bool toolsFirst) {
  // Dropped before the null test, so a call without a menu also ends the old one: choose() then
  // returns false.
  forget();
  if (!m) return;
  Ptr<IEnum> tools(session ? toolsForDevice(session, device) : nullptr);
  if (tools) toolsMenu = createEnumMenu(tools);
  if (toolsFirst && toolsMenu) m->addSubmenu(ids.tools, "Tools", toolsMenu, menuBitmap(2118));
  if (device) {
    m->addImageItem(ids.deviceSettings, "Device Settings", menuBitmap(2014));
    m->addItem(ids.showOnMap, "Show On Map", false);
  } else {
    m->addImageItem(ids.addDevice, "Add Device", menuBitmap(2003));
  }
  if (!toolsFirst && toolsMenu) m->addSubmenu(ids.tools, "Tools", toolsMenu, menuBitmap(2118));
  menu = m;
}

void DeviceMenu::forget() {
  menu = nullptr;
  toolsMenu = nullptr;
}

bool DeviceMenu::choose(Session* session, MenuChoiceEvent* choice, BaseObject* device, uint32_t address,
                        IWindow* parent, const char* who) {
  uint32_t item = choice ? choice->itemId() : 0;
  if (!item || !session) return false;
  // Tool ids may be any number, this menu's own ones included: the command number tells.
  bool tool = toolsMenu && toolsMenu->hasCommand(choice->commandId());
  bool own = menu && menu->hasCommand(choice->commandId());
  if (!tool && !own) return false;
  if (tool) {
    // A device given by the caller wins over the address lookup. The cast is unchecked, so a
    // non-null object has to be a Device.
    Ptr<Device> target(device ? static_cast<Device*>(device) : deviceForAddress(session, address));
    if (!TableViewOpeners::runTool) {
      cout << who << ": no tools to run for " << ipToText(address) << endl;
      return true;
    }
    TableViewOpeners::runTool(session, target, item);
    return true;
  }
  int32_t id = (int32_t)item;
  // The device is the one passed with the choice, not the one given to fill(). If it is null by
  // now, a settings or map choice does nothing but still counts as handled.
  if (id == ids.addDevice) {
    openAddDeviceWizard(session, address, who);
  } else if (id == ids.deviceSettings && device) {
    if (!TableViewOpeners::openObjectWindow) {
      cout << who << ": no property window to open for device " << device->getId() << endl;
      return true;
    }
    TableViewOpeners::openObjectWindow(session, session->getDeviceMirror(), device->getId(), parent);
  } else if (id == ids.showOnMap && device) {
    if (!TableViewOpeners::showObjectOnMap) {
      cout << who << ": no map to show device " << device->getId() << " on" << endl;
      return true;
    }
    TableViewOpeners::showObjectOnMap(session, device->getId());
  }
  return true;
}

void openAddDeviceWizard(Session* session, uint32_t address, const char* who) {
  WindowManager* manager = session ? session->windowManager() : nullptr;
  // The address is the window's key, cast the same way here and in open() so that the two match:
  // 0xC0A80001 becomes -1062731775 in both.
  if (!manager || manager->activate(WIZARD_KIND, (int32_t)address, true)) return;
  if (!TableViewOpeners::newAddDeviceWizard) {
    cout << who << ": no add-device wizard to open for " << ipToText(address) << endl;
    return;
  }
  Ptr<IBase> wizard(TableViewOpeners::newAddDeviceWizard(session, address));
  // An opener may return null; then no window is registered.
  if (wizard) manager->open(wizard, WIZARD_KIND, (int32_t)address, nullptr);
}
