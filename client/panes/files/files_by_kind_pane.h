// The window of the server's files of one kind that the picture, sound and font choosers
// of the property forms open ("Images", "Sounds", "Fonts", ...): a resizable top-level
// window holding the files list of that kind. The window manager keeps it under the
// chooser's kind ("images", "sounds", "fonts") and key 0.
//
//   Ptr<FilesByKindPane> sounds(new FilesByKindPane(session, getMainWindow(), FILE_KIND_SOUND));
//   session->windowManager()->open(sounds, "sounds", 0, nullptr);
//
// The window's keyboard focus goes on to the list. GUI thread only.
#pragma once
#include "base/ibase.h"
#include <cstdint>

class FilesPane;
class IWindow;
class Session;
class TopWindow;

class FilesByKindPane : public IBase {
public:
  FilesByKindPane(Session* session, IWindow* parent, uint32_t kind);
  ~FilesByKindPane() override;
  // 1: the top-level window.
  void* queryInterface(int id) override;

  IWindow* getWindow() const;
  FilesPane* getFilesPane() const { return pane; }
  uint32_t getKind() const { return kind; }

private:
  uint32_t kind;
  Ptr<TopWindow> top;
  Ptr<FilesPane> pane;
};

// ViewOpeners::newFilesByKindPane: a new window of the kind (count 0).
IBase* newFilesByKindPane(Session* session, IWindow* parent, uint32_t kind);
