// The pane of the list of panels ("Panel" objects): their names and notes, with the
// standard commands of a list pane (add, open, remove, copy, paste, notes).
//
//   Ptr<IPane> panels(getPaneRegistry()->createPane(session, area, panelListEntry));
//
// GUI thread only.
#pragma once
#include "client/panes/list_pane.h"

class PaneRegistry;

class PanelsListPane : public ListPane {
public:
  // Over the session's mirror of the Panel list (none when the server lists no panels).
  PanelsListPane(Session* session, IWindow* parent);
  string getTitle() override;
};

// The registry's factory for "Panel" (the object is not used).
IPane* makePanelsListPane(Session* session, IWindow* parent, BaseObject* object);
void registerPanelsListPane(PaneRegistry* registry);
