// The menu of what can be done for an address or the device that owns it, as the table
// view's rows and the device address field offer it: "Device Settings" and "Show On Map"
// for a device, "Add Device" for an address that no device owns, and a "Tools" submenu of
// the server's tools for that device (or, with no device, the tools for every device).
//
//   DeviceMenu menu({ADD, SETTINGS, MAP, TOOLS});
//   menu.fill(popup, session, device, false);                 // device may be null
//   ...
//   menu.choose(session, choice, device, address, window, "table view");
//
// The items' ids are the caller's; a tool keeps its own id in the submenu, and the choice
// is told apart by its command number, so a tool numbered like one of the menu's items is
// still run as a tool. What the items open outside the panes (the wizard, the property
// window, the map, the tool windows) goes through TableViewOpeners; a missing opener is a
// log line. GUI thread only.
#pragma once
#include "base/ibase.h"
#include <cstdint>

class BaseObject;
class IMenu;
class IWindow;
class MenuChoiceEvent;
class Session;

class DeviceMenu {
public:
  struct Ids {
    int32_t addDevice;
    int32_t deviceSettings;
    int32_t showOnMap;
    int32_t tools;
  };

  explicit DeviceMenu(const Ids& ids) : ids(ids) {}

  // Adds the items to the menu (kept until the next fill or forget); toolsFirst puts the
  // "Tools" submenu before the others.
  void fill(IMenu* menu, Session* session, BaseObject* device, bool toolsFirst);
  // Runs the choice made in the menu last filled; false when it is none of its items.
  // device: the owner of the address (null for none); parent: the window of the property
  // window's placement; who: the prefix of log lines.
  bool choose(Session* session, MenuChoiceEvent* choice, BaseObject* device, uint32_t address, IWindow* parent,
              const char* who);
  void forget();

  IMenu* getMenu() const { return menu.get(); }
  IMenu* getToolsMenu() const { return toolsMenu.get(); }

private:
  Ids ids;
  Ptr<IMenu> menu;
  Ptr<IMenu> toolsMenu;
};

// The add-device wizard for the address, brought to the front when one is open for it
// ("add device wizard", keyed by the address, under the session's window manager).
void openAddDeviceWizard(Session* session, uint32_t address, const char* who);
