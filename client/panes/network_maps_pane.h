// The "Network Maps" list pane: the server's network maps ("Network Map" objects) by name,
// with how many devices each shows and which of them are down, a filter by the map's
// status, and the add, open, remove, enable, disable and notes commands. Activating a row
// (Enter or a double click) does not open the map's property window ("Settings" in the
// row menu does): it asks the host to open the map itself, through the pane's open
// listener; dragging a row out tells the drag listener. Registered for lists of
// "Network Map".
//
//   Ptr<IPane> pane = new NetworkMapsPane(session, parentWindow, list);
//   pane->setOpenListener(host);        // PaneEvent: the map, -1, the pane
//
// GUI thread only.
#pragma once
#include "client/panes/list_pane.h"

class PaneRegistry;

class NetworkMapsPane : public ListPane {
public:
  enum : uint32_t { FLAGS = ADD | OPEN | REMOVE | ENABLE | NOTES | OPEN_ALL };
  // Over the session's Network Map mirror; the list object is the one the host shows.
  NetworkMapsPane(Session* session, IBase* parent, BaseObject* list);
  ~NetworkMapsPane() override;
  string getTitle() override { return string("Network Maps"); }
  uint32_t getFlags() override { return FLAGS; }

protected:
  // The open listener gets the row's map.
  void activateRow(BaseObject* row) override;

private:
  void onDrag(TableRowEvent* event);
};

// Registers the pane for "Network Map" (listed among the contents choices).
void registerNetworkMapsPane(PaneRegistry* registry);
