// The "Discover Infos" list pane: the server's scheduled discoveries ("Discover Info"
// objects) by the address range they scan, with the progress of a running scan and the
// time to the next one, and the standard add, open, remove, copy, paste, enable, disable
// and notes commands. A network map's window embeds it limited to the discoveries of that
// map (a new discovery then belongs to the map); over all maps it also shows each
// discovery's map. Its property window comes through PaneOpeners::newDiscoverInfoWindow.
//
//   Ptr<DiscoverInfosPane> pane = new DiscoverInfosPane(session, parentWindow, map, map->getId());
//
// GUI thread only.
#pragma once
#include "client/panes/list_pane.h"

class DiscoverInfosPane : public ListPane {
public:
  static const uint32_t ALL_MAPS = 0xFFFFFFFFu;

  // Over the session's Discover Info mirror; mapId limits the rows to the discoveries of
  // that map (ALL_MAPS: every discovery, with a "Map" column). owner: whose id pasted
  // discoveries get as their parent (null: none).
  DiscoverInfosPane(Session* session, IBase* parent, BaseObject* owner, uint32_t mapId);
  string getTitle() override { return string("Discover Infos"); }
  uint32_t getFlags() override { return ADD | OPEN | REMOVE | ENABLE | NOTES | OPEN_ALL; }
  // A new discovery belongs to the pane's map; the window of scheduled discoveries.
  IBase* createSettingsWindow(ObjectArray* objects) override;

  uint32_t getMapId() const { return mapId; }

private:
  uint32_t mapId;
};
