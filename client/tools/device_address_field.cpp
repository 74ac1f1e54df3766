// The device address field.
#include "client/tools/device_address_field.h"
#include "base/event_records.h"
#include "base/member_listener.h"
#include "base/ostream.h"
#include "client/session/session.h"
#include "gui/buttonbar.h"
#include "gui/core/interface_ids.h"
#include "gui/edit.h"
#include "gui/textviews.h"
#include "gui/view_factories.h"
#include "model/address_convertors.h"
#include "model/types/connection_lookups.h"
#include "model/types/types.h"

namespace {

// Starts the log lines of this field, and is handed to the menu's actions as their log prefix too.
const char* const LOG_PREFIX = "DeviceAddressField";

}  // namespace

// A bound name overrides both flags: with n given, readOnly and allowZero become false whatever r
// and z say, so such a field can be edited and refuses 0.
DeviceAddressField::DeviceAddressField(const string& caption, uint32_t* v, Session* s, bool r, bool z, string* n)
    : CompositeView(caption, nullptr), session(s), readOnly(r && !n), allowZero(z && !n), value(v), boundName(n),
      actions({MENU_ADD_DEVICE, MENU_DEVICE_SETTINGS, MENU_SHOW_ON_MAP, MENU_TOOLS}) {
  // The copy is filled before the inner view is made, because that view is bound to it by pointer:
  // to the whole of current when a name is bound, otherwise to current.address alone.
  takeBound();
  if (boundName)
    inner = new AddressView(caption, &current, newAddressOrNameConvertor());
  else if (readOnly)
    inner = newInfoView(caption, &current.address, newIpAddressConvertor(true), 0, 1);
  else
    inner = newAddressView(caption, &current.address, allowZero);
}

DeviceAddressField::~DeviceAddressField() {}

// An id other than IID_TEXT_EDIT gets null without the inner view being asked.
void* DeviceAddressField::queryInterface(int id) {
  if (id == IID_TEXT_EDIT && !readOnly) return inner->queryInterface(id);
  return nullptr;
}

IBase* DeviceAddressField::createWidget(IBase* parent, IBase* caption) {
  if (!buttons.create(parent, false)) return buttons.pane.get();
  Ptr<IBase> widget(inner->createWidget(buttons.row, captionFor(caption)));
  // On the east side, where the bar gets the width of its items: inside the flow row it
  // would be asked for its width without a bound and claim the most it can.
  buttons.createBar(false);
  if (ButtonBar* bar = buttons.bar.get()) {
    bar->addItem(ACTION_ITEM, "Action", resourceIcon(2049), nullptr, "");
    bar->setItemArrow(ACTION_ITEM, true);
    buttons.subscriptions->add(bar->getItemEvents(ACTION_ITEM),
                               makeMemberListener(this, &DeviceAddressField::onActionButton));
  }
  return buttons.pane.get();
}

void DeviceAddressField::takeBound() {
  // A field without a bound value works as if the address were 0. If both an address and a name
  // are bound and filled, the name is left out of the copy.
  current.address = value ? *value : 0;
  // A name stands only where there is no address.
  current.name = boundName && !current.address ? *boundName : string();
}

void DeviceAddressField::load() {
  takeBound();
  inner->load();
}

void DeviceAddressField::save() {
  // The inner view has to save first, as it moves the typed text into current. Both bound targets
  // are then written, so typing an address also clears a name stored earlier.
  inner->save();
  if (value) *value = current.address;
  if (boundName) *boundName = current.name;
}

void DeviceAddressField::refresh() {
  takeBound();
  inner->refresh();
}

AddressOrName DeviceAddressField::typedTarget() {
  // The cast is unchecked: it relies on each editable inner view being an EditView, which is why
  // the read-only view is sorted out first. Until an edit and a convertor exist, the loaded value
  // is the answer.
  EditView* edit = readOnly ? nullptr : static_cast<EditView*>(inner.get());
  if (!edit || !edit->getEdit() || !edit->getConvertor()) return current;
  string text = edit->getEdit()->getTrimmedText();
  IConvertor* convertor = edit->getConvertor();
  if (!convertor->isValidString(text)) return current;
  // Read into a copy: the menu does not save the typed text.
  AddressOrName typed = current;
  // The convertor writes through an untyped pointer, so the target must match the one chosen in
  // the constructor: an AddressOrName when a name is bound, a bare uint32_t otherwise. A mismatch
  // would compile and overwrite the wrong bytes.
  convertor->fromString(boundName ? (void*)&typed : (void*)&typed.address, text);
  return typed;
}

Device* DeviceAddressField::deviceFor(const AddressOrName& typed) {
  if (!session) return nullptr;
  // A name stands only where the address is 0 (the convertor empties the other).
  if (!typed.address && !typed.name.empty()) return findDeviceByDnsName(session, typed.name);
  return findDeviceByAddress(session, typed.address);
}

void DeviceAddressField::onActionButton(IEvent* event) {
  Point at = static_cast<ButtonBarEvent*>(event)->getPoint();
  showActionMenu(&at);
}

void DeviceAddressField::showActionMenu(const Point* screen) {
  Ptr<IMenu> menu(newMenu());
  if (!menu) return;
  AddressOrName typed = typedTarget();
  Ptr<Device> device(deviceFor(typed));
  // Filling comes before the changes below, since they disable items that have to be in the menu
  // already.
  actions.fill(menu, session, device, true);
  if (!device && !typed.name.empty()) {
    // Only the server resolves names: the actions would run on the address 0.
    menu->enable(MENU_TOOLS, false);
    menu->enable(MENU_ADD_DEVICE, false);
    menu->addItem(MENU_NOT_RESOLVED, "Name not resolved", false);
    menu->enable(MENU_NOT_RESOLVED, false);
  }
  menuHandle = showPopupMenu(menu, makeMemberListener(this, &DeviceAddressField::onMenuChoice), screen, 0);
}

void DeviceAddressField::onMenuChoice(IEvent* event) {
  // The handle is released before the action runs; done afterwards, it would drop the handle of a
  // menu that the action itself had opened.
  menuHandle = nullptr;
  onAction(static_cast<MenuChoiceEvent*>(event));
}

void DeviceAddressField::onAction(MenuChoiceEvent* choice) {
  if (!choice || !choice->itemId() || !session) return;
  // What is typed now (the menu may have stayed open while the text changed elsewhere).
  AddressOrName typed = typedTarget();
  Ptr<Device> device(deviceFor(typed));
  if (!device && !typed.name.empty()) {
    cout << LOG_PREFIX << ": name " << typed.name << " is not resolved: nothing to do" << endl;
    return;
  }
  uint32_t address = typed.address;
  // A device found by its name comes with the typed address 0, so its first listed address is
  // used. A device without addresses leaves the 0 in place.
  if (device && !address && !device->addresses.empty()) address = device->addresses[0];
  IWindow* window = buttons.pane ? buttons.pane->getWindow() : nullptr;
  actions.choose(session, choice, device, address, window, LOG_PREFIX);
}

DeviceAddressField* newDeviceAddressField(const string& caption, uint32_t* value, Session* session, bool allowZero) {
  return new DeviceAddressField(caption, value, session, false, allowZero);
}

// Both pointers arrive untyped or as a base type and are cast without a check: cell has to point
// to a uint32_t and session has to be a Session or null.
View* newDeviceAddressElementField(const string& caption, void* cell, IBase* session) {
  return new DeviceAddressField(caption, static_cast<uint32_t*>(cell), static_cast<Session*>(session), false, true);
}

DeviceAddressField* newDeviceAddressInfoField(const string& caption, uint32_t* value, Session* session) {
  return new DeviceAddressField(caption, value, session, true, true);
}

DeviceAddressField* newDeviceAddressOrNameField(const string& caption, uint32_t* address, string* name,
                                                Session* session) {
  return new DeviceAddressField(caption, address, session, false, false, name);
}
