// The files tab pane.
#include "client/panes/files/files_tab_pane.h"
#include "client/panes/files/files_pane.h"
#include "client/panes/pane_registry.h"
#include "gui/tabbedpane.h"

namespace {

// Registers a factory for file lists that returns a two-tab pane; the constructor builds both list
// panes inside the pane's own tab control.
IPane* makeFilesTabPane(Session* session, IWindow* parent, BaseObject* list) {
  return new FilesTabPane(session, parent, list);
}

}  // namespace

FilesTabPane::FilesTabPane(Session* session, IBase* parent, BaseObject*) : TabPane(parent) {
  // getAllPane and getPackagesPane look the tabs up by index, so "All" has to be added first and
  // "Packages" second.
  addTab("All", new FilesPane(session, getTabControl(), nullptr, 0, nullptr));
  addTab("Packages", new PackageFilesPane(session, getTabControl(), nullptr));
}

FilesPane* FilesTabPane::getAllPane() const { return dynamic_cast<FilesPane*>(tabAt(0)); }

PackageFilesPane* FilesTabPane::getPackagesPane() const { return dynamic_cast<PackageFilesPane*>(tabAt(1)); }

void registerFilesTabPane(PaneRegistry* registry) { registry->registerPane(string("File"), &makeFilesTabPane, true); }
