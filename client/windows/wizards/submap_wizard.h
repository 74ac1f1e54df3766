// The "Add Submap" wizard of the map editor: links the edited map to another network map,
// a new one or an existing one, with a pair of submap elements that point at each other at
// the clicked point (the same numbers on both maps). The first page asks "New Map"; Next
// leads to the new map's name or to the choice of an existing map (every map but the
// edited one, told apart by id: two maps of one name are both offered), each with
// "Finish". The new map (in the server configuration's map defaults), the element on the
// edited map and the element on the other map are added one after the other; an error at
// any step removes what the wizard added.
//
//   openAddSubmapWizard(session, elements, map, x, y);
//
// GUI thread only.
#pragma once
#include "client/windows/wizards/map_wizard.h"
#include "model/collection.h"

class AMirror;
class IEnum;
class NetworkMap;
class NetworkMapElement;

class SubmapWizard : public MapWizard {
public:
  enum : int32_t { SLOT_MAP = 0, SLOT_HERE = 1, SLOT_THERE = 2 };
  // The pages by index (1, 2, 4 and 5 are never shown as such).
  enum : int32_t { PAGE_NEW_MAP = 0, PAGE_CHOICE = 3, PAGE_NAME = 6 };

  SubmapWizard(Session* session, AMirror* elements, NetworkMap* map, uint32_t x, uint32_t y);
  ~SubmapWizard() override;

  void onPageChanged() override;

  NetworkMap* getOtherMap() const { return other.get(); }
  IEnum* getMapChoices() const { return mapChoices.get(); }
  bool isNewMap() const { return newMap; }

protected:
  void onAnswer(int32_t slot, uint32_t id, nv::message& reply) override;

private:
  void addElementHere();

  Ptr<AMirror> elements;
  Ptr<NetworkMap> map;
  uint32_t x, y;
  Ptr<AMirror> maps;
  Ptr<AMirror> allElements;
  Ptr<NetworkMap> other;
  Ptr<NetworkMapElement> here, there;
  Ptr<IEnum> mapChoices;
  Ptr<BaseObject> holder;
  bool newMap;
  uint32_t chosenMap;
};

IBase* newAddSubmapWizard(Session* session, AMirror* elements, NetworkMap* map, uint32_t x, uint32_t y);
// Opens it in the session's window manager under "add submap wizard" and the key 0.
// Each call opens a wizard of its own (one still open keeps its place).
IBase* openAddSubmapWizard(Session* session, AMirror* elements, NetworkMap* map, uint32_t x, uint32_t y);
