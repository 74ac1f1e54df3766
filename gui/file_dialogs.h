// The system's open, save and colour dialogs without a modal loop on the GUI thread. Each
// dialog runs on a thread of its own; the thread posts WM_APP+200 (request id, the
// dialog's answer) back to the GUI thread, whose wait loop hands it to the
// ThreadMessageRegistry, and there the requester's listener gets a FileDialogResult:
//
//   void Drawer::onSaveDone(IEvent* e) {
//     FileDialogResult* r = static_cast<FileDialogResult*>(e);
//     if (r->isOk()) export(r->getFile());            // "Z:\tmp\picture.png"
//   }
//   id = getFileDialogs()->saveFile("Portable Network Graphics", "png", "picture",
//                                   makeMemberListener(this, &Drawer::onSaveDone));
//   ...
//   getFileDialogs()->cancel(id);                    // closes it; nobody is told
//
// One dialog is open at a time: a new request first closes the pending ones and tells
// their listeners ok = false at once. Paths are UTF-8 with backslashes. The dialog
// threads touch only their own request's buffers and never a reference count.
#pragma once
#include "base/event.h"
#include "base/event_records.h"
#include "base/handle_manager.h"
#include "base/ibase.h"
#include "base/map.h"
#include "base/string.h"
#include "base/thread.h"
#include "base/vector.h"
#include <windows.h>
#include <commdlg.h>

// The thread message of an answered dialog (request id, BOOL answer) and the message that
// hides, shows and raises a dialog through its hook (raise, show).
const uint32_t WM_FILE_DIALOG_DONE = WM_APP + 200;
const uint32_t WM_FILE_DIALOG_SHOW = WM_APP + 201;

// What a dialog answered, handed to the requester's listener.
class FileDialogResult : public IEvent {
public:
  FileDialogResult() : ok(false), color(0) {}
  virtual bool isOk() { return ok; }
  // The chosen file (open and save); the first chosen one of a multiple selection.
  virtual string getFile() { return file; }
  // Every chosen file of an open dialog, with its full path.
  virtual vector<string> getFiles() { return files; }
  virtual uint32_t getColor() { return color; }
  virtual vector<uint32_t> getCustomColors() { return customColors; }

  bool ok;
  string file;
  vector<string> files;
  uint32_t color;
  vector<uint32_t> customColors;
};

// A filter of the file dialogs: pairs of a description and a pattern, each ended by a NUL.
class FileFilter {
public:
  // Appends "name (*.ext)" NUL "*.ext" NUL.
  FileFilter& add(const string& name, const string& extension);
  const string& text() const { return filter; }

private:
  string filter;
};

// The body of a thread that hands one result to the thread that made it. The result is
// guarded by the lock: finish sets it (and done), join spins until done is set.
class Worker : public IBase {
public:
  Worker();
  ~Worker() override;
  virtual int32_t run() = 0;

  // The thread body (a Thread's body with this worker as context): stores the creating
  // thread's id, runs, then finishes with null.
  static int32_t threadMain(void* worker, uint32_t argument);
  // done = true, result = value (under the lock).
  void finish(void* value);
  // Waits until done is set and answers the result. The GUI thread keeps serving
  // messages that other threads send to its windows while it waits.
  void* join();
  bool isDone();
  // Runs the worker's own wait loop until a WM_QUIT taken on its thread; answers its
  // wParam.
  int32_t runLoop();

protected:
  HandleManager loop;
  uint32_t argument;
  uint32_t ownThreadId;

private:
  bool done;
  void* result;
  Mutex lock;
};

// The thread of one system dialog (kind 0 save, 1 open, 2 colour).
class DialogThread : public Worker {
public:
  DialogThread(uint32_t requestId, int32_t kind, OPENFILENAMEW* ofn, CHOOSECOLORW* cc);
  int32_t run() override;

private:
  uint32_t requestId;
  int32_t kind;
  OPENFILENAMEW* ofn;
  CHOOSECOLORW* cc;
};

// One pending dialog with the buffers that its thread fills.
class FileDialogRequest : public IBase {
public:
  static const uint32_t TITLE_SIZE = 200;
  static const uint32_t FILTER_SIZE = 500;
  static const uint32_t PATH_SIZE = 8192;

  FileDialogRequest(EventListener* listener, int32_t kind);
  ~FileDialogRequest() override;

  Ptr<DialogThread> dialogThread;
  Ptr<Thread> thread;
  Ptr<EventListener> listener;
  int32_t kind;
  OPENFILENAMEW ofn;
  string defaultExtension;
  wchar_t title[TITLE_SIZE];
  wchar_t filter[FILTER_SIZE];
  wchar_t fileName[PATH_SIZE];
  wchar_t initialDirectory[PATH_SIZE];
  CHOOSECOLORW cc;
  COLORREF customColors[16];
};

class FileDialogs {
public:
  enum Kind { SAVE = 0, OPEN = 1, COLOR = 2 };

  // Registers for WM_APP+200 on the calling (GUI) thread; the last directory starts as the
  // desktop folder.
  FileDialogs();

  // "Save <type>" with the filter of the type (when given) and "All Files"; the suggested
  // path's directory (else the last directory) and name (with ".ext" unless it holds it).
  virtual uint32_t saveFile(const string& typeName, const string& extension, const string& suggestedPath,
                            EventListener* listener);
  // "Open <type>" in the last directory, for an existing file.
  virtual uint32_t openFile(const string& typeName, const string& extension, EventListener* listener);
  // The same with the caller's title and NUL-separated filter, optionally several files.
  virtual uint32_t openFiles(const string& title, const string& filter, bool multiple, EventListener* listener);
  // The colour dialog, fully open, starting at initial with the 16 custom colours.
  virtual uint32_t chooseColor(COLORREF initial, const COLORREF* custom, EventListener* listener);
  // Close a pending dialog (its result never arrives) without telling its listener.
  virtual void cancel(uint32_t requestId);
  virtual void cancelFor(EventListener* listener);
  virtual void bringToFront(uint32_t requestId);
  // Every pending dialog: shown unless hide, raised when raise.
  virtual void setAllVisible(bool raise, bool hide);

  // The result of a dialog thread on the GUI thread (WM_APP+200).
  void onResult(ThreadMessageEvent* event);

  // For tests and diagnostics.
  uint32_t pendingCount() const { return requests.size(); }
  bool isPending(uint32_t requestId) const { return requests.find(requestId) != requests.end(); }
  string getLastDirectory() const;
  void setLastDirectory(const string& directory);
  void setLastRequestId(uint32_t id) { lastRequestId = id; }
  // The dialog's own window once it is shown (null before and after, or when unknown).
  HWND dialogWindow(uint32_t requestId);
  // The result that a request's buffers give (what onResult hands to the listener).
  FileDialogResult buildResult(FileDialogRequest* request, bool ok);

  virtual ~FileDialogs();

private:
  typedef map<uint32_t, Ptr<FileDialogRequest>> Requests;
  // Steps 1 to 6 of every request: close the pending ones, then start the thread.
  FileDialogRequest* newRequest(EventListener* listener, int32_t kind);
  uint32_t start(FileDialogRequest* request);
  void fillOpen(FileDialogRequest* request, const string& title, const string& filter, uint32_t flags);
  // Ends the dialog's modal loop and drops the request; tells nobody.
  void close(Requests::iterator it);
  void closeAll(bool tellListeners);
  HWND hookWindow(FileDialogRequest* request);

  uint32_t lastRequestId;
  Requests requests;
  wchar_t lastDirectory[MAX_PATH];
  Ptr<EventListener> resultListener;
};

// The one instance, made on first use on the GUI thread.
FileDialogs* getFileDialogs();
// Closes the pending dialogs (nobody is told) and drops the instance; the program's exit
// calls it on the GUI thread while the system still runs (the C runtime's static
// destructors come too late for the dialogs' threads and windows).
void releaseFileDialogs();
