// The window of the files of one kind.
#include "client/panes/files/files_by_kind_pane.h"
#include "client/panes/files/files_pane.h"
#include "client/panes/rows/file_kinds.h"
#include "gui/core/interface_ids.h"
#include "gui/toplevel.h"
#include "gui/window.h"

// Puts one FilesPane into a top-level window of its own, the window first because the list needs
// it as parent. If no window comes about, the constructor stops early and both getWindow() and
// getFilesPane() return null.
FilesByKindPane::FilesByKindPane(Session* session, IWindow* parent, uint32_t k) : kind(k) {
  Size size(350, 400);
  top = newTopWindow(parent, fileKindTitle(kind), nullptr, 0, 0, true, &size);
  IWindow* window = top ? top->getWindow() : nullptr;
  if (!window) return;
  pane = new FilesPane(session, window, nullptr, kind, nullptr);
  top->setCenter(pane.get());
}

FilesByKindPane::~FilesByKindPane() {
  // Released in the reverse order of creation: the list lives inside the window.
  pane = nullptr;
  top = nullptr;
}

void* FilesByKindPane::queryInterface(int id) { return id == IID_WINDOW ? getWindow() : nullptr; }

IWindow* FilesByKindPane::getWindow() const { return top ? top->getWindow() : nullptr; }

IBase* newFilesByKindPane(Session* session, IWindow* parent, uint32_t kind) {
  return new FilesByKindPane(session, parent, kind);
}
