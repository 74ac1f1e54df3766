// The "Links" list pane: the connections drawn between devices on the maps ("Link"
// objects) by the device that masters them, how it measures them and their map, with
// filters by mastering type and by map, and the open, remove and notes commands (links
// are added on the maps). A row's "Device" names the device of the row menu's tools. One
// tab of the links tab pane.
//
//   Ptr<IPane> pane = new LinksPane(session, tabs, list);
//
// GUI thread only.
#pragma once
#include "client/panes/list_pane.h"

class LinksPane : public ListPane {
public:
  enum : uint32_t { FLAGS = OPEN | REMOVE | NOTES };
  // Over the session's Link mirror; owner: the list object the host shows (not used).
  LinksPane(Session* session, IBase* parent, BaseObject* owner);
  string getTitle() override { return string("Links"); }
  uint32_t getFlags() override { return FLAGS; }
};
