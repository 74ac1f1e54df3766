// The one-page "Add Network" wizard of the map editor: a new "Network" (name and subnets),
// then its network element at the clicked point, then the Network tied to that element
// (CMD_SETOBJ of its netMapElementID). An error at any step removes what the wizard added,
// so that no Network is left without its element; closing the window before "Finish"
// sends nothing.
//
//   openAddNetworkWizard(session, elements, map, x, y);
//
// GUI thread only.
#pragma once
#include "client/windows/wizards/map_wizard.h"

class AMirror;
class Network;
class NetworkMap;
class NetworkMapElement;

class AddNetworkWizard : public MapWizard {
public:
  enum : int32_t { SLOT_NETWORK = 0, SLOT_ELEMENT = 1, SLOT_TIE = 2 };

  AddNetworkWizard(Session* session, AMirror* elements, NetworkMap* map, uint32_t x, uint32_t y);
  ~AddNetworkWizard() override;

  void onPageChanged() override;

  Network* getNetwork() const { return network.get(); }
  NetworkMapElement* getElement() const { return element.get(); }

protected:
  void onAnswer(int32_t slot, uint32_t id, nv::message& reply) override;

private:
  Ptr<AMirror> elements;
  Ptr<NetworkMap> map;
  uint32_t x, y;
  Ptr<AMirror> networks;
  Ptr<Network> network;
  Ptr<NetworkMapElement> element;
};

IBase* newAddNetworkWizard(Session* session, AMirror* elements, NetworkMap* map, uint32_t x, uint32_t y);
// Opens it in the session's window manager under "add network wizard" and the key 0.
// Each call opens a wizard of its own (one still open keeps its place).
IBase* openAddNetworkWizard(Session* session, AMirror* elements, NetworkMap* map, uint32_t x, uint32_t y);
