// The one-page "Add Link" wizard of a link drawn on a map from one element to another: it
// adds a "Link", then the map's element of type link that draws it, then ties the Link to
// that element (CMD_SETOBJ of its netMapElementID). An error at any step removes what the
// wizard added (the element whose add failed leaves its Link removed too); closing the
// window before "Finish" sends nothing. The two "Interface" lists offer the interfaces of
// the device the "Device" row shows, whether the operator chose it or the row shows it by
// itself (its first device, also when the device list arrives after the page loaded); the
// "Interface" of mastering type 2 offers the device's router interfaces while the device is
// a router, and nothing otherwise.
//
//   openAddLinkWizard(session, elements, map, from, to);
//
// GUI thread only.
#pragma once
#include "client/windows/wizards/map_wizard.h"
#include "client/windows/link_end_interfaces.h"
#include <memory>

class AMirror;
class ChoiceView;
class IEnum;
class Link;
class NetworkMap;
class NetworkMapElement;
class SwitchableEnum;

class AddLinkWizard : public MapWizard {
public:
  enum : int32_t { SLOT_LINK = 0, SLOT_ELEMENT = 1, SLOT_TIE = 2 };

  AddLinkWizard(Session* session, AMirror* elements, NetworkMap* map, NetworkMapElement* from, NetworkMapElement* to);
  ~AddLinkWizard() override;

  void onPageChanged() override;

  Link* getLink() const { return link.get(); }
  NetworkMapElement* getElement() const { return element.get(); }
  IEnum* getDeviceChoices() const;
  // The "Interface" choices of mastering types 1 (the SNMP interfaces) and 2 (the router's
  // interfaces), and the device whose interfaces they offer (-1: none).
  ChoiceView* getSnmpInterfaceView() const { return snmpInterfaceView.get(); }
  ChoiceView* getZibInterfaceView() const { return zibInterfaceView.get(); }
  uint32_t getInterfacesDevice() const { return interfaces->device(); }

protected:
  void onAnswer(int32_t slot, uint32_t id, nv::message& reply) override;

private:
  Ptr<AMirror> elements;
  Ptr<NetworkMap> map;
  Ptr<NetworkMapElement> from, to;
  Ptr<AMirror> links;
  Ptr<Link> link;
  Ptr<NetworkMapElement> element;
  Ptr<SwitchableEnum> deviceChoices;
  std::unique_ptr<LinkEndInterfaces> interfaces;
  Ptr<ChoiceView> deviceView, snmpInterfaceView, zibInterfaceView;
};

IBase* newAddLinkWizard(Session* session, AMirror* elements, NetworkMap* map, NetworkMapElement* from,
                        NetworkMapElement* to);
// Opens it in the session's window manager under "add link wizard" and the key 0.
// Each call opens a wizard of its own (one still open keeps its ends).
IBase* openAddLinkWizard(Session* session, AMirror* elements, NetworkMap* map, NetworkMapElement* from,
                         NetworkMapElement* to);
