// The "Files" list pane: the server's files as a tree of folders, of every kind or of one
// kind (the files of that kind and the folders that hold one at any depth). Every kind:
// a "Type" filter (choosing a kind keeps the folders that hold such files) and column,
// and neither compressed files nor executables. Columns "Name" (the package's name for
// packages), "Size" (not for folders); open, "Remove" and "Notes".
//
//   Ptr<FilesPane> all(new FilesPane(session, tabs, nullptr, 0, nullptr));
//   Ptr<FilesPane> images(new FilesPane(session, window, nullptr, FILE_KIND_IMAGE, nullptr));
//
// The folders come from the server: a folder whose parent chain loops is shown once, at
// the top. While a kind is chosen (the pane's own, or the "Type" filter's), a folder shows
// as long as it holds such a file: the list is filtered again after the server adds,
// changes or removes files (once per burst). GUI thread only.
#pragma once
#include "base/timer.h"
#include "client/panes/list_pane.h"

class ICondition;
class PaneRegistry;

class FilesPane : public ListPane {
public:
  enum : uint32_t { FLAGS = OPEN | REMOVE | NOTES };

  // kind 0: every kind; extra: a condition the rows must also pass (null: none).
  FilesPane(Session* session, IBase* parent, BaseObject* owner, uint32_t kind, ICondition* extra);
  string getTitle() override { return string("Files"); }
  uint32_t getFlags() override { return FLAGS; }

  ~FilesPane() override;
  uint32_t getKind() const { return kind; }

private:
  // Whether a folder's showing depends on the files below it.
  bool kindChosen();
  void onFilesChanged(uint32_t code, void* object);
  void refilter();

  uint32_t kind;
  Ptr<IBase> filesSubscription;
  Ptr<Timer> refilterTimer;
};

// The "Packages" tab: the package files (kind 6) with their names, versions and
// architectures, by architecture and then version.
class PackageFilesPane : public FilesPane {
public:
  PackageFilesPane(Session* session, IBase* parent, BaseObject* owner);
};
