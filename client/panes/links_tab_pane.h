// The "Links" tab pane: the links ("Links", LinksPane) and their kinds ("Types",
// LinkTypesPane) side by side as tabs. Registered for lists of "Link".
//
//   Ptr<IPane> pane = new LinksTabPane(session, parentWindow, list);
//
// GUI thread only.
#pragma once
#include "client/panes/tab_pane.h"

class LinkTypesPane;
class LinksPane;
class PaneRegistry;
class Session;

class LinksTabPane : public TabPane {
public:
  LinksTabPane(Session* session, IBase* parent, BaseObject* list);
  string getTitle() override { return string("Links"); }

  LinksPane* getLinksPane() const;
  LinkTypesPane* getLinkTypesPane() const;
};

// Registers the pane for "Link" (listed among the contents choices).
void registerLinksTabPane(PaneRegistry* registry);
