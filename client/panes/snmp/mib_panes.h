// The MIB in the lists: the "Mibs" tab pane (registered for lists of "Mib Node", listed)
// with the tabs "Tree" (the node tree), "Module" (the compiled modules) and "File" (the
// MIB files on the server).
//
// MibNodesPane ("Mib Nodes"): the nodes under their parents, with filters by module,
// type, access and status and the columns "Oid" (hidden), "Node" (name and number,
// ordered by number), "Type", "Access", "Status" and "Description" (on one line); a
// double click opens the node's read-only window.
// MibModulesPane ("Mib Modules", registered for "Mib Module", not listed): the modules
// with the names of the modules they import and the imports the server could not find.
//
// The server's nodes may name one another as parents in a circle: those are shown once,
// at the top. GUI thread only.
#pragma once
#include "client/panes/list_pane.h"
#include "client/panes/tab_pane.h"

class PaneRegistry;

class MibNodesPane : public ListPane {
public:
  MibNodesPane(Session* session, IBase* parent, BaseObject* list);
  string getTitle() override { return string("Mib Nodes"); }
  uint32_t getFlags() override { return OPEN; }
};

class MibModulesPane : public ListPane {
public:
  MibModulesPane(Session* session, IBase* parent, BaseObject* list);
  string getTitle() override { return string("Mib Modules"); }
  uint32_t getFlags() override { return 0; }
};

class MibsPane : public TabPane {
public:
  MibsPane(Session* session, IBase* parent, BaseObject* list);
  string getTitle() override { return string("Mibs"); }
};

// Registers "Mib Node" (MibsPane, listed) and "Mib Module" (MibModulesPane, not listed).
void registerMibPanes(PaneRegistry* registry);
