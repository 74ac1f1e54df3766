// The property view of one IPv4 address that knows the connection's devices: the address
// (an edit, or only shown) and an "Action" drop-down button whose menu runs the tools on
// the address, opens the settings of the device that owns it, shows that device on its
// map, or starts the add-device wizard with the address filled in.
//
//   form->addView(newDeviceAddressField("To", &settings.address, session, true));
//   form->addView(newDeviceAddressInfoField("Next Hop", &route->nextHop, session));
//   newMultiView("Addresses", &device->addresses, type, &newDeviceAddressElementField, session, 1, 30);
//   form->addView(newDeviceAddressOrNameField("Address", &address, &dnsName, session));
//
// The last takes a DNS name as well: a typed IPv4 address goes to the address (the name
// emptied), any other name to the name (the address 0). The menu works on the address, or
// on the device whose DNS names hold the typed name; a name that no device holds is not
// resolved here, so the menu then offers no action, only a hint, and never runs anything
// on the address 0.
//
// The inner view edits a copy of the address: the bound value changes only when the form
// saves. The menu works on what is typed so far (the form need not be applied first): a
// valid text is read without saving it, so the caption keeps showing the edit as unsaved;
// while the text is invalid the menu works on the last loaded address. A tool on an
// address that no device owns runs on a temporary device with that one address. What the
// menu opens outside the tools (the wizard, the property window, the map) goes through
// TableViewOpeners, as the table view's device menu does. GUI thread only.
#pragma once
#include "base/event.h"
#include "client/panes/device_menu.h"
#include "client/widgets/composite_view.h"
#include "gui/menu.h"
#include "model/address_convertors.h"
#include <cstdint>

class Device;
class MenuChoiceEvent;
class Session;

class DeviceAddressField : public CompositeView {
public:
  // The button's item and the menu's own items.
  enum : int32_t { ACTION_ITEM = 1 };
  enum : int32_t { MENU_ADD_DEVICE = 100, MENU_DEVICE_SETTINGS = 101, MENU_SHOW_ON_MAP = 102, MENU_TOOLS = 103 };
  // The greyed hint under the greyed actions when a typed name is not resolved.
  enum : int32_t { MENU_NOT_RESOLVED = 104 };

  // readOnly: the address is only shown (the menu stays); allowZero: 0.0.0.0 is valid.
  // With a name to bind, the field takes an address or a DNS name (editable, 0 not valid).
  DeviceAddressField(const string& caption, uint32_t* value, Session* session, bool readOnly, bool allowZero,
                     string* name = nullptr);
  ~DeviceAddressField() override;
  // IID_TEXT_EDIT: the address edit (null when read-only).
  void* queryInterface(int id) override;

  // The inner view's widget and the "Action" button in one row.
  IBase* createWidget(IBase* parent, IBase* caption) override;
  // current = value (and the name); the inner view loads.
  void load() override;
  // The inner view saves into current; value = current (and the name).
  void save() override;
  // current = value (and the name); the inner view refreshes (keeping an edit of the user).
  void refresh() override;

  // Builds the menu for the address typed now and shows it at the screen point (the
  // cursor when null); the handle of the shown menu replaces the previous one.
  void showActionMenu(const Point* screen);
  // Withdraws a menu that is not shown yet.
  void closeActionMenu() { menuHandle = nullptr; }
  // The menu's choice.
  void onAction(MenuChoiceEvent* choice);
  // What the menu works on: the valid text of the edit, else the last loaded value (an
  // address, or in a field that takes names, a DNS name with the address 0).
  AddressOrName typedTarget();

  uint32_t getCurrent() const { return current.address; }
  const string& getCurrentName() const { return current.name; }
  bool isReadOnly() const { return readOnly; }
  bool allowsZero() const { return allowZero; }
  // The menu last built (null before the first), for tests.
  IMenu* getMenu() const { return actions.getMenu(); }
  IMenu* getToolsMenu() const { return actions.getToolsMenu(); }

private:
  void onActionButton(IEvent* event);
  void onMenuChoice(IEvent* event);
  // The bound address (and name) into the field's own copy.
  void takeBound();
  // The device the menu works on for what is typed: the owner of the address, or the
  // device whose DNS names hold the name; null when none.
  Device* deviceFor(const AddressOrName& typed);

  Ptr<Session> session;
  bool readOnly;
  bool allowZero;
  uint32_t* value;
  // The bound DNS name (null: an address alone).
  string* boundName;
  // The field's own copy that the inner view edits: the address ("current") and the name.
  AddressOrName current;
  DeviceMenu actions;
  Ptr<PopupMenuHandle> menuHandle;
};

// An editable address with the menu.
DeviceAddressField* newDeviceAddressField(const string& caption, uint32_t* value, Session* session, bool allowZero);
// An element of an address list (a MultiView's element function: cell is the u32, context
// the session); 0 is allowed.
View* newDeviceAddressElementField(const string& caption, void* cell, IBase* session);
// A shown address with the menu; 0 is allowed.
DeviceAddressField* newDeviceAddressInfoField(const string& caption, uint32_t* value, Session* session);
// An address or a DNS name (the add-device wizard's "Address"), with the menu.
DeviceAddressField* newDeviceAddressOrNameField(const string& caption, uint32_t* address, string* name,
                                                Session* session);
