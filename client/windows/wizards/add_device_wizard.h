// The two-page "Add Device" wizard. The first page takes the device's address (or DNS
// name) and its login; "Next" adds the device to the server at once, so that the second
// page shows the services of the new device; "Finish" places the device on a network map
// as a new element. "Back" from the services page removes the device; Cancel, closing the
// window and a refused step leave the server as it was before the wizard (AddChain).
//
// Two entries: on a map at a point (the map editor), and the plain one of the devices pane
// and the device address field, which offers a "Map" choice on the first page instead:
//
//   openAddDeviceWizardOnMap(session, elements, map, x, y);
//   TableViewOpeners::newAddDeviceWizard = &newAddDeviceWizard;   // at start-up
//
// GUI thread only.
#pragma once
#include "client/windows/wizards/map_wizard.h"

class AMirror;
class Device;
class NetworkMap;
class NetworkMapElement;
class ServicesPane;

class AddDeviceWizard : public MapWizard {
public:
  enum : int32_t { SLOT_DEVICE = 0, SLOT_ELEMENT = 1 };

  // elements and map null for the plain entry (then the "Map" choice).
  AddDeviceWizard(Session* session, AMirror* elements, NetworkMap* map, uint32_t x, uint32_t y, uint32_t address);
  ~AddDeviceWizard() override;

  void onPageChanged() override;

  Device* getDevice() const { return device.get(); }
  NetworkMapElement* getElement() const { return element.get(); }
  ServicesPane* getServices() const { return services.get(); }
  uint32_t getChosenMap() const { return chosenMap; }
  bool isDeviceAdded() const { return getChain().added(SLOT_DEVICE); }
  bool isElementAdded() const { return getChain().added(SLOT_ELEMENT); }

protected:
  void onAnswer(int32_t slot, uint32_t id, nv::message& reply) override;

private:
  void addDevice();
  void addElement();

  Ptr<AMirror> elements;
  Ptr<NetworkMap> map;
  uint32_t x, y;
  uint32_t chosenMap;
  Ptr<AMirror> devices;
  Ptr<Device> device;
  Ptr<NetworkMapElement> element;
  Ptr<ServicesPane> services;
  // The address typed on the first page, and a DNS name where there is no address.
  uint32_t address;
  string dnsName;
  int32_t shownBefore;
};

// The plain entry (TableViewOpeners::newAddDeviceWizard): the address (0: none) filled in.
IBase* newAddDeviceWizard(Session* session, uint32_t address);
// The map editor's entry: a new device element at (x, y) on the map of the element mirror.
IBase* newAddDeviceWizardOnMap(Session* session, AMirror* elements, NetworkMap* map, uint32_t x, uint32_t y);
// Opens it in the session's window manager under "add device wizard" and the key 0:
// answers the wizard. Each call opens a wizard of its own (one still open keeps its place).
IBase* openAddDeviceWizardOnMap(Session* session, AMirror* elements, NetworkMap* map, uint32_t x, uint32_t y);
