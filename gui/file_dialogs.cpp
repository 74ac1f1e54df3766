// The common dialogs on threads of their own, and their hand-over to the GUI thread.
#include "gui/file_dialogs.h"
#include "base/diag.h"
#include "base/member_listener.h"
#include "base/ostream.h"
#include "base/thread_messages.h"
#include "base/widestring.h"
#include "gui/shell_headers.h"

static_assert(sizeof(OPENFILENAMEW) == 152, "OPENFILENAMEW of the 64-bit system");
static_assert(sizeof(CHOOSECOLORW) == 72, "CHOOSECOLORW of the 64-bit system");

namespace {

// Serves the messages that other threads send to this thread's windows (a dialog that
// activates itself or ends may send to the GUI thread's windows) without taking posted ones.
void serveSentMessages() {
  MSG m;
  // The peek itself delivers waiting sent messages to their window procedures; m is never read.
  PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

// Waits until the thread has ended, serving sent messages meanwhile, so that releasing
// the Thread afterwards does not block.
void waitForThread(Thread* thread) {
  HANDLE h = thread ? (HANDLE)thread->getHandle() : nullptr;
  if (!h) return;
  for (;;) {
    // WAIT_OBJECT_0 stands for the thread's handle, one more for a sent message in the queue,
    // which is served before the next wait.
    DWORD r = MsgWaitForMultipleObjects(1, &h, FALSE, INFINITE, QS_SENDMESSAGE);
    if (r != WAIT_OBJECT_0 + 1) return;  // ended, or a failed wait (the release waits then)
    serveSentMessages();
  }
}

// The UTF-16 form of a text into a zero-filled buffer of capacity units; what does not fit
// is cut (logged), keeping two terminating zeros for NUL-separated lists.
void copyWide(wchar_t* buffer, uint32_t capacity, const string& text, const char* what) {
  memset(buffer, 0, capacity * sizeof(wchar_t));
  if (text.empty()) return;
  // A null target only measures. When the answer is 0xFFFFFFFF the buffer stays all zeros.
  uint32_t need = utf8ToUtf16(text, nullptr);
  if (need == 0xFFFFFFFFu) return;
  // One terminator is enough for a text that fits: with a capacity of 260, 259 units are copied
  // whole, while 260 units are cut to 258 and two zeros.
  if (need + 1 <= capacity) {
    utf8ToUtf16(text, (wchar16*)buffer);
    return;
  }
  cout << "ERROR: FileDialogs: " << what << " too long (" << need << " units), cut" << endl;
  vector<wchar16> whole;
  whole.resize(need);
  utf8ToUtf16(text, whole.data());
  memcpy(buffer, whole.data(), (capacity - 2) * sizeof(wchar_t));
}

// The text up to and including the last backslash ("" without one).
string directoryOf(const string& path) {
  // The backslash stays: "Z:\tmp\a.png" has its last one at 6, so the first 7 units, "Z:\tmp\",
  // are answered.
  int64_t slash = path.rfind('\\');
  return slash < 0 ? string() : path.substr(0, (uint32_t)slash + 1);
}

UINT_PTR CALLBACK fileDialogHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);
UINT_PTR CALLBACK colorDialogHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam);

// The actions of both hooks on the dialog window.
void hookAction(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_FILE_DIALOG_SHOW) return;
  ShowWindow(dialog, lParam ? SW_SHOW : SW_HIDE);
  if (wParam) {
    // Going topmost and straight back lifts the dialog above the ordinary windows without pinning
    // it there.
    SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(dialog, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
}

// The hook of an explorer-style file dialog runs in a child of the dialog.
UINT_PTR CALLBACK fileDialogHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    OPENFILENAMEW* ofn = (OPENFILENAMEW*)lParam;
    // Runs on the dialog's thread. lCustData holds the Worker that start stored; recording the
    // window here ends a join that waits on the GUI thread.
    if (ofn && ofn->lCustData) ((Worker*)ofn->lCustData)->finish(hook);
    return 0;
  }
  hookAction(GetParent(hook), message, wParam, lParam);
  return 0;
}

UINT_PTR CALLBACK colorDialogHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    CHOOSECOLORW* cc = (CHOOSECOLORW*)lParam;
    if (cc && cc->lCustData) ((Worker*)cc->lCustData)->finish(hook);
    return 0;
  }
  // The colour dialog passes its own window to the hook, so no GetParent is needed here.
  hookAction(hook, message, wParam, lParam);
  return 0;
}

}  // namespace

// ---- FileFilter --------------------------------------------------------------------------------

FileFilter& FileFilter::add(const string& name, const string& extension) {
  // add("All Files", "*") appends "All Files (*.*)" NUL "*.*" NUL. The extra NUL that ends the
  // whole list comes from the zero-filled buffer of copyWide.
  filter.append(name).append(" (*.").append(extension).append(")");
  filter.push_back('\0');
  filter.append("*.").append(extension);
  filter.push_back('\0');
  return *this;
}

// ---- Worker ------------------------------------------------------------------------------------

Worker::Worker() : argument(0), ownThreadId(0), done(false), result(nullptr) {}

Worker::~Worker() {}

int32_t Worker::threadMain(void* worker, uint32_t argument) {
  Worker* w = static_cast<Worker*>(worker);
  w->argument = argument;
  w->ownThreadId = GetCurrentThreadId();
  int32_t code = w->run();
  // Replaces the window that the hook recorded, so that a later join answers null and not the
  // handle of a destroyed window. It also frees a waiter when the dialog never came up.
  w->finish(nullptr);
  return code;
}

void Worker::finish(void* value) {
  // A dialog's worker finishes twice, first from the hook with the window and then from threadMain
  // with null; the later value wins.
  MutexGuard guard(lock);
  done = true;
  result = value;
}

bool Worker::isDone() {
  MutexGuard guard(lock);
  return done;
}

// Waits for the first finish, not for the end of the thread: for a dialog that is usually the
// moment its window is initialised.
void* Worker::join() {
  for (;;) {
    lock.lock();
    if (done) {
      void* r = result;
      lock.unlock();
      return r;
    }
    // Released before messages are served and before the sleep, because the worker needs the lock
    // to finish.
    lock.unlock();
    serveSentMessages();
    Sleep(1);
  }
}

int32_t Worker::runLoop() {
  int32_t code;
  while ((code = loop.runOnce()) == -1) {
  }
  return code;
}

// ---- DialogThread ------------------------------------------------------------------------------

DialogThread::DialogThread(uint32_t id, int32_t k, OPENFILENAMEW* o, CHOOSECOLORW* c)
    : requestId(id), kind(k), ofn(o), cc(c) {}

int32_t DialogThread::run() {
  BOOL answer;
  // Each of these calls blocks this thread in the dialog's own message loop until the user answers
  // or close ends it.
  if (kind == FileDialogs::SAVE)
    answer = GetSaveFileNameW(ofn);
  else if (kind == FileDialogs::OPEN)
    answer = GetOpenFileNameW(ofn);
  else
    answer = ChooseColorW(cc);
  // argument is the id of the thread that started the dialog. The message leaves while this thread
  // is still running, which is why onResult waits for its end before it reads the buffers.
  PostThreadMessageW(argument, WM_FILE_DIALOG_DONE, requestId, answer);
  return 0;
}

// ---- FileDialogRequest -------------------------------------------------------------------------

FileDialogRequest::FileDialogRequest(EventListener* l, int32_t k) : listener(l), kind(k) {
  memset(&ofn, 0, sizeof ofn);
  ofn.lStructSize = sizeof ofn;
  memset(title, 0, sizeof title);
  memset(filter, 0, sizeof filter);
  memset(fileName, 0, sizeof fileName);
  memset(initialDirectory, 0, sizeof initialDirectory);
  memset(&cc, 0, sizeof cc);
  cc.lStructSize = sizeof cc;
  memset(customColors, 0, sizeof customColors);
}

FileDialogRequest::~FileDialogRequest() {
  // The thread ends before the buffers it writes go.
  waitForThread(thread);
  thread = nullptr;
}

// ---- FileDialogs -------------------------------------------------------------------------------

FileDialogs::FileDialogs() : lastRequestId(0) {
  memset(lastDirectory, 0, sizeof lastDirectory);
  SHGetSpecialFolderPathW(nullptr, lastDirectory, CSIDL_DESKTOP, FALSE);
  resultListener = makeMemberListener(this, &FileDialogs::onResult);
  getThreadMessageRegistry().add(resultListener, WM_FILE_DIALOG_DONE);
}

FileDialogs::~FileDialogs() {
  // Unregistered first, so that answers of the dialogs closed next can no longer reach this
  // object.
  getThreadMessageRegistry().remove(resultListener);
  closeAll(false);
}

string FileDialogs::getLastDirectory() const { return utf16ToUtf8((const wchar16*)lastDirectory); }

void FileDialogs::setLastDirectory(const string& directory) {
  copyWide(lastDirectory, MAX_PATH, directory, "directory");
}

FileDialogRequest* FileDialogs::newRequest(EventListener* listener, int32_t kind) {
  // The same listener may belong to a pending request; closeAll would then drop what could be its
  // last reference before the new request takes one.
  Ptr<EventListener> hold(listener);
  closeAll(true);
  return new FileDialogRequest(listener, kind);
}

uint32_t FileDialogs::start(FileDialogRequest* request) {
  Ptr<FileDialogRequest> hold(request);
  // Counting from the constructor's 0, ids run from 1 to 0xFFFFFFFE and then start again at 1.
  uint32_t id = lastRequestId == 0xFFFFFFFEu ? 1 : lastRequestId + 1;
  lastRequestId = id;
  request->dialogThread = new DialogThread(id, request->kind, &request->ofn, &request->cc);
  // The hook flag is added to the flags the caller has set, so those must be assigned before
  // start. Hook, worker and flags have to be in place before the thread is made, since the dialog
  // reads them there.
  if (request->kind == COLOR) {
    request->cc.Flags |= CC_ENABLEHOOK;
    request->cc.lpfnHook = &colorDialogHook;
    // The hook casts this number back to Worker*, so it must be stored as exactly that pointer
    // type and not as DialogThread*.
    request->cc.lCustData = (LPARAM)(Worker*)request->dialogThread.get();
  } else {
    request->ofn.Flags |= OFN_ENABLEHOOK;
    request->ofn.lpfnHook = &fileDialogHook;
    request->ofn.lCustData = (LPARAM)(Worker*)request->dialogThread.get();
  }
  // The thread gets a bare pointer without a reference. It stays valid because the request owns
  // the worker and its destructor waits for the thread.
  request->thread = new Thread(Thread::Body(&Worker::threadMain, (Worker*)request->dialogThread.get()));
  // Entering the request after the thread was made loses no answer: the posted message is only
  // taken later, by the GUI thread that is still busy here.
  requests[id] = request;
  return id;
}

uint32_t FileDialogs::saveFile(const string& typeName, const string& extension, const string& suggestedPath,
                               EventListener* listener) {
  FileDialogRequest* r = newRequest(listener, SAVE);
  Ptr<FileDialogRequest> hold(r);
  r->defaultExtension = extension;
  // "Z:\tmp\picture" with extension "png" gives the directory "Z:\tmp" and the name "picture.png";
  // a plain "picture" gets the last directory.
  int64_t slash = suggestedPath.rfind('\\');
  string directory = slash < 0 ? string() : suggestedPath.substr(0, (uint32_t)slash);
  string name = slash < 0 ? suggestedPath : suggestedPath.substr((uint32_t)slash + 1);
  if (directory.empty()) directory = getLastDirectory();
  if (name.find("." + extension) < 0) name += "." + extension;
  copyWide(r->initialDirectory, FileDialogRequest::PATH_SIZE, directory, "directory");
  copyWide(r->fileName, FileDialogRequest::PATH_SIZE, name, "file name");
  FileFilter filter;
  if (!typeName.empty()) filter.add(typeName, extension);
  filter.add("All Files", "*");
  copyWide(r->filter, FileDialogRequest::FILTER_SIZE, filter.text(), "filter");
  copyWide(r->title, FileDialogRequest::TITLE_SIZE, "Save " + typeName, "title");
  OPENFILENAMEW& o = r->ofn;
  // The structure points into the request's own arrays, so the request must stay alive until the
  // dialog has returned.
  o.lpstrFilter = r->filter;
  o.nFilterIndex = 1;
  o.lpstrFile = r->fileName;
  // Counted in UTF-16 units, not in bytes.
  o.nMaxFile = FileDialogRequest::PATH_SIZE;
  o.lpstrInitialDir = r->initialDirectory;
  o.lpstrTitle = r->title;
  o.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  return start(r);
}

void FileDialogs::fillOpen(FileDialogRequest* r, const string& title, const string& filter, uint32_t flags) {
  // Copies only MAX_PATH units into the larger array; the rest is still zero from the constructor.
  memcpy(r->initialDirectory, lastDirectory, sizeof lastDirectory);
  copyWide(r->filter, FileDialogRequest::FILTER_SIZE, filter, "filter");
  copyWide(r->title, FileDialogRequest::TITLE_SIZE, title, "title");
  OPENFILENAMEW& o = r->ofn;
  o.lpstrFilter = r->filter;
  o.nFilterIndex = 1;
  o.lpstrFile = r->fileName;
  o.nMaxFile = FileDialogRequest::PATH_SIZE;
  o.lpstrInitialDir = r->initialDirectory;
  o.lpstrTitle = r->title;
  o.Flags = flags;
}

static const uint32_t OPEN_FLAGS =
    OFN_DONTADDTORECENT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;

uint32_t FileDialogs::openFile(const string& typeName, const string& extension, EventListener* listener) {
  FileDialogRequest* r = newRequest(listener, OPEN);
  Ptr<FileDialogRequest> hold(r);
  FileFilter filter;
  filter.add(typeName, extension).add("All Files", "*");
  fillOpen(r, "Open " + typeName, filter.text(), OPEN_FLAGS);
  return start(r);
}

uint32_t FileDialogs::openFiles(const string& title, const string& filter, bool multiple, EventListener* listener) {
  FileDialogRequest* r = newRequest(listener, OPEN);
  Ptr<FileDialogRequest> hold(r);
  // buildResult looks at this flag again to tell a list of names from a single path.
  fillOpen(r, title, filter, OPEN_FLAGS | (multiple ? OFN_ALLOWMULTISELECT : 0));
  return start(r);
}

uint32_t FileDialogs::chooseColor(COLORREF initial, const COLORREF* custom, EventListener* listener) {
  FileDialogRequest* r = newRequest(listener, COLOR);
  Ptr<FileDialogRequest> hold(r);
  // Copies all 16 entries, so a given array must hold that many; without one the custom colours
  // stay 0, which is black.
  if (custom) memcpy(r->customColors, custom, sizeof r->customColors);
  r->cc.rgbResult = initial;
  r->cc.lpCustColors = r->customColors;
  r->cc.Flags = CC_SOLIDCOLOR | CC_FULLOPEN | CC_RGBINIT;
  return start(r);
}

FileDialogResult FileDialogs::buildResult(FileDialogRequest* r, bool ok) {
  FileDialogResult result;
  result.ok = ok;
  if (r->kind == COLOR) {
    // Colours are filled in even when the dialog was cancelled; the listener has to look at isOk.
    result.color = r->cc.rgbResult;
    for (COLORREF c : r->customColors) result.customColors.push_back(c);
    return result;
  }
  // The dialog leaves a terminated text (or a list ended by two zeros) in the buffer; the
  // last unit stays 0 whatever it wrote.
  r->fileName[FileDialogRequest::PATH_SIZE - 1] = 0;
  string fileName = utf16ToUtf8((const wchar16*)r->fileName);
  if (r->kind == OPEN) {
    // A cancelled open dialog gives no files and leaves the last directory alone.
    if (!ok) return result;
    if (r->ofn.Flags & OFN_ALLOWMULTISELECT) {
      // For a.txt and b.txt in Z:\tmp the buffer holds "Z:\tmp" NUL "a.txt" NUL "b.txt" NUL NUL
      // and the offset is 7: the first 6 units are the directory, the names start at 7. A single
      // choice, "Z:\tmp\a.txt", has the same offset and takes the same path.
      uint32_t offset = r->ofn.nFileOffset;
      // With 0 the subtraction below would wrap, and from the last unit on there is no name to
      // read. The result then stays ok but lists no files.
      if (offset == 0 || offset >= FileDialogRequest::PATH_SIZE - 1) return result;
      string directory = utf16ToUtf8((const wchar16*)r->fileName, offset - 1);
      // A drive's root may already end in a backslash, other directories do not.
      if (directory.empty() || directory.back() != '\\') directory.push_back('\\');
      setLastDirectory(directory);
      const wchar_t* end = r->fileName + FileDialogRequest::PATH_SIZE - 1;
      // An empty name, meaning the second of two zeros, ends the list; end guards against a list
      // that fills the buffer.
      for (const wchar_t* p = r->fileName + offset; p < end && *p;) {
        const wchar_t* q = p;
        while (q < end && *q) ++q;
        result.files.push_back(directory + utf16ToUtf8((const wchar16*)p, (int)(q - p)));
        p = q + 1;
      }
      if (!result.files.empty()) result.file = result.files[0];
    } else {
      result.file = fileName;
      if (!fileName.empty()) result.files.push_back(fileName);
      setLastDirectory(directoryOf(fileName));
    }
    return result;
  }
  // Save.
  result.file = fileName;
  string extension = "." + r->defaultExtension;
  // Appended whichever filter was chosen: with "png", a typed "x.jpg" becomes "x.jpg.png". This
  // also runs for a cancelled dialog, where ok is false.
  if (!result.file.endsWith(extension)) result.file += extension;
  // A dialog that kept only a name (a cancelled one) leaves the last directory as it was.
  string directory = directoryOf(fileName);
  if (!directory.empty()) setLastDirectory(directory);
  return result;
}

void FileDialogs::onResult(ThreadMessageEvent* event) {
  Requests::iterator it = requests.find(event->wParam);
  // The answer of a request that was closed in the meantime ends here.
  if (it == requests.end()) return;
  Ptr<FileDialogRequest> r = it->value;
  // Only after the thread has ended are the buffers no longer written to.
  waitForThread(r->thread);
  r->thread = nullptr;
  FileDialogResult result = buildResult(r, event->lParam != 0);
  // Erased before the listener is called, because the listener may start another dialog, and
  // newRequest would find this one still pending and tell the listener a second time. r keeps the
  // request alive until the end.
  requests.erase(it);
  Ptr<EventListener> listener = r->listener;
  if (listener) listener->onEvent(&result);
}

HWND FileDialogs::hookWindow(FileDialogRequest* r) {
  // A thread that never started never records a window: nothing to wait for.
  if (!r->thread || !r->thread->getHandle()) return nullptr;
  // May block until the dialog has been initialised; null means that its thread's run has already
  // ended.
  return (HWND)r->dialogThread->join();
}

HWND FileDialogs::dialogWindow(uint32_t requestId) {
  Requests::iterator it = requests.find(requestId);
  // Asking isDone first keeps this query from waiting for a dialog that is still opening.
  if (it == requests.end() || !it->value->dialogThread->isDone()) return nullptr;
  HWND h = hookWindow(it->value);
  // For file dialogs the recorded window is the hook's child window, so the dialog is its parent.
  return h && it->value->kind != COLOR ? GetParent(h) : h;
}

void FileDialogs::close(Requests::iterator it) {
  // Keeps the request past the erase; letting go of it at the end is what may wait for the thread.
  Ptr<FileDialogRequest> r = it->value;
  HWND h = hookWindow(r);
  if (h) PostMessageW(h, WM_QUIT, 0, 0);
  requests.erase(it);
  // The request's release waits for its thread; the late WM_APP+200 finds nothing.
}

void FileDialogs::closeAll(bool tellListeners) {
  // Listeners are gathered first and told once the map is empty, so one that starts a new dialog
  // does not disturb this loop. The default result they get has ok = false.
  vector<Ptr<EventListener>> told;
  while (!requests.empty()) {
    Requests::iterator it = requests.begin();
    if (tellListeners && it->value->listener) told.push_back(it->value->listener);
    close(it);
  }
  for (Ptr<EventListener>& l : told) {
    FileDialogResult result;
    l->onEvent(&result);
  }
}

void FileDialogs::cancel(uint32_t requestId) {
  Requests::iterator it = requests.find(requestId);
  if (it != requests.end()) close(it);
}

void FileDialogs::cancelFor(EventListener* listener) {
  for (Requests::iterator it = requests.begin(); it != requests.end();) {
    Requests::iterator next = it;
    // Stepped on before close, which erases the element that it points to.
    ++next;
    if (it->value->listener.get() == listener) close(it);
    it = next;
  }
}

void FileDialogs::bringToFront(uint32_t requestId) {
  Requests::iterator it = requests.find(requestId);
  if (it == requests.end()) return;
  // Posted, not sent, so the GUI thread does not wait for the dialog to react.
  if (HWND h = hookWindow(it->value)) PostMessageW(h, WM_FILE_DIALOG_SHOW, 1, 1);
}

void FileDialogs::setAllVisible(bool raise, bool hide) {
  for (auto& e : requests)
    if (HWND h = hookWindow(e.value)) PostMessageW(h, WM_FILE_DIALOG_SHOW, raise ? 1 : 0, hide ? 0 : 1);
}

namespace {
FileDialogs* theFileDialogs = nullptr;
}

FileDialogs* getFileDialogs() {
  // There is no lock, so first use has to stay on the GUI thread, which also receives the answers.
  if (!theFileDialogs) theFileDialogs = new FileDialogs;
  return theFileDialogs;
}

void releaseFileDialogs() {
  delete theFileDialogs;
  // Cleared so that a later getFileDialogs makes a new instance instead of answering a deleted
  // one.
  theFileDialogs = nullptr;
}
