// The pane of the server's list of files: the tabs "All" (the files of every kind as a
// folder tree) and "Packages" (the package files). Registered for lists of "File" (listed
// among the contents choices). GUI thread only.
#pragma once
#include "client/panes/tab_pane.h"

class FilesPane;
class PackageFilesPane;
class PaneRegistry;
class Session;

class FilesTabPane : public TabPane {
public:
  FilesTabPane(Session* session, IBase* parent, BaseObject* list);
  string getTitle() override { return string("Files"); }

  FilesPane* getAllPane() const;
  PackageFilesPane* getPackagesPane() const;
};

// Registers the pane for "File" (listed).
void registerFilesTabPane(PaneRegistry* registry);
