// The file copy job between a local folder and a router's file store.
#include "client/panes/routers/core/zib_file_copy.h"
#include "base/files.h"
#include "base/files_sys.h"
#include "base/format.h"
#include "base/ostream.h"
#include "base/timer.h"
#include "client/panes/routers/core/router_file_names.h"
#include "client/session/file_transfer.h"
#include "message/vocabulary.h"
#include "model/router/zib_types.h"

// Copies a tree as a chain of single steps, with "step" holding whatever is pending: a timer, a
// file transfer or a directory request. start() picks the direction; a download then repeats
// downloadStep() over the mirror's rows, an upload repeats nextUpload() and uploadStep() over the
// local walk. Callbacks of transfers and requests never go on directly but pass through later(),
// which keeps the old step alive until its own code has returned. report() with a negative code
// sets "finished", which stops any further step.
ZibFileCopy::ZibFileCopy(ZibMsng* m, const string& local, const string& remote, bool isDownload, const Listener& l,
                         const vector<uint32_t>& r)
    : messenger(m),
      route(r),
      transferPath(r),
      localPath(local),
      remotePath(remote),
      download(isDownload),
      listener(l),
      lastId(0),
      finished(false),
      files(0),
      folders(0),
      skipped(0) {
  // The route [103, 78, 2000] becomes [103, 78, 2000, 72, 1]. Only the command that makes a folder
  // uses this path; file transfers are given the plain route.
  transferPath.push_back(72);
  transferPath.push_back(1);
  step = new Timer(0, Timer::Callback(this, &ZibFileCopy::start));
}

ZibFileCopy::~ZibFileCopy() {
  // The pending step goes first, before the mirror, walk and listener that its callback would use.
  step = nullptr;
  retired = nullptr;
  ready = nullptr;
  mirror = nullptr;
  walk = nullptr;
  listener.reset();
  messenger = nullptr;
}

string ZibFileCopy::logPrefix() const {
  return formatString("ZibFileCopy(%s %s %s): ", download ? "download" : "upload", localPath.c_str(), remotePath.c_str());
}

void ZibFileCopy::later(const function<void()>& next) {
  // The caller is often still inside a callback of the object in "step"; overwriting "step" alone
  // could destroy that object while it runs.
  retired = step;
  function<void()> then(next);
  step = new Timer(0, Timer::Callback([this, then]() {
    retired = nullptr;
    // The continuation may replace "step", which destroys this timer and the captures of this
    // lambda, so it runs from a copy on the stack.
    function<void()> run(then);
    run();
  }));
}

void ZibFileCopy::report(const string& text, int32_t code) {
  if (code < 0) finished = true;
  if (!listener) return;
  // The listener may release the job from inside the call, which would destroy the member, so a
  // copy is called. For the same reason nothing after the call may touch the job's fields.
  Listener callback(listener);
  callback(text, code);
}

void ZibFileCopy::fail(const string& text) {
  cout << logPrefix() << text << endl;
  step = nullptr;
  report(text, FAILED);
}

void ZibFileCopy::start() {
  if (download) {
    vector<uint32_t> files(route);
    files.push_back(72);
    mirror = new TypedMirror<ZibFile>(messenger);
    mirror->start(files, false, -1);
    // Ready at once (no messenger) or later; the step itself always runs from a timer.
    ready = mirror->whenReady([this]() { later(function<void()>(this, &ZibFileCopy::downloadStep)); });
    if (!ready && mirror->isSynced()) later(function<void()>(this, &ZibFileCopy::downloadStep));
    return;
  }
  walk = new DirectoryIterator(localPath, true);
  // The empty name stands for the chosen file or folder itself. It goes out before the separators
  // are appended, so the folder is made as "flash" and not "flash/"; later names are simply added
  // to "flash/". The next step comes from a timer, so it finds the paths already extended.
  uploadStep(string());
  if (isDirectory(localPath)) {
    if (!localPath.endsWith("\\")) localPath.append("\\");
    if (!remotePath.endsWith("/")) remotePath.append("/");
  }
}

// Climbs from the file to the top, putting each container's name in front: "b.txt" in "logs" in
// "flash" gives "flash/logs/b.txt". The hop count, limited by the mirror's size, ends longer loops
// that the test against the file itself misses.
string ZibFileCopy::remotePathOf(ZibFile* file) {
  string path = file->name;
  uint32_t hops = 0;
  for (uint32_t parent = file->container; parent && hops <= mirror->size(); ++hops) {
    BaseObject* up = mirror->find(parent);
    if (!up || up == file || up->getInterface() != ZibFile::typeInterface()) break;
    ZibFile* folder = static_cast<ZibFile*>(up);
    path = folder->name + "/" + path;
    parent = folder->container;
  }
  return path;
}

// Each call scans from the first row and passes over ids up to lastId, so it resumes after the
// last file. A lower id met after a higher one is never fetched, so the rows must come in rising
// id order. Folders are made within the loop; a file ends the call until its transfer reports.
void ZibFileCopy::downloadStep() {
  if (finished || !mirror) return;
  for (BaseObject* o = mirror->next(nullptr); o; o = mirror->next(o)) {
    if (o->getId() <= lastId || o->getInterface() != ZibFile::typeInterface()) continue;
    ZibFile* file = static_cast<ZibFile*>(o);
    lastId = file->getId();
    string name = remotePathOf(file);
    string relative;
    RouterNameMatch match = routerLocalName(remotePath, name, relative);
    if (match == ROUTER_NAME_OUTSIDE) continue;
    if (match == ROUTER_NAME_UNSAFE) {
      ++skipped;
      cout << logPrefix() << "skipped " << name << ": no safe local name" << endl;
      continue;
    }
    // The relative name brings its own leading backslash. It is empty when the remote path names a
    // single file, which is then written to localPath itself.
    string local = localPath + relative;
    if (file->type == TYPE_DIRECTORY) {
      if (!isDirectory(local) && !createDirectory(local)) {
        fail(string("could not create directory"));
        return;
      }
      ++folders;
      continue;
    }
    ++files;
    step = new ZibFileTrans(messenger, local, name, true, ZibFileTrans::Progress(this, &ZibFileCopy::onTransfer), route);
    return;
  }
  step = nullptr;
  report(string("done"), DONE);
}

void ZibFileCopy::onTransfer(const string& text, int32_t code) {
  if (code >= 0) {
    if (listener) {
      Listener callback(listener);
      callback(text, code);
    }
    return;
  }
  // The transfer is still running its own code: it is released from the timer.
  if (code == ZibFileTrans::DONE) {
    later(download ? function<void()>(this, &ZibFileCopy::downloadStep) : function<void()>(this, &ZibFileCopy::nextUpload));
    return;
  }
  string failure(text);
  later([this, failure]() { fail(failure); });
}

void ZibFileCopy::uploadStep(const string& name) {
  if (finished) return;
  string local = localPath + name;
  string remote = remotePath;
  // The walk gives local separators: "a\b.txt" under "flash/" becomes "flash/a/b.txt".
  for (char c : name) remote += c == '\\' ? '/' : c;
  if (!name.empty()) {
    // Only what lies under the folder: no link, and no level that is no plain name.
    if ((sysPathKind(local) & SYS_PATH_LINK) || !isSafeRelativeName(name)) {
      ++skipped;
      cout << logPrefix() << "skipped " << local << ": not a plain file or folder under the folder" << endl;
      later(function<void()>(this, &ZibFileCopy::nextUpload));
      return;
    }
  }
  if (isDirectory(local)) {
    nv::message msg;
    msg.setU32Array(nv::SYS_TO, transferPath);
    msg.setU32(nv::SYS_CMD, MAKE_DIRECTORY);
    msg.setString(KEY_NAME, remote);
    // The walk goes on only from onDirectoryMade(), so nothing more is sent before the router has
    // answered for this folder.
    step = messenger ? messenger->send(msg, PendingRequest::Callback(this, &ZibFileCopy::onDirectoryMade), 0) : nullptr;
    if (!step) fail(string("no connection"));
    return;
  }
  ++files;
  step = new ZibFileTrans(messenger, local, remote, false, ZibFileTrans::Progress(this, &ZibFileCopy::onTransfer), route);
}

void ZibFileCopy::onDirectoryMade(nv::message& reply) {
  // Any error reply stops the whole job, not just this folder.
  if (reply.isError()) {
    string failure = nv::errorText(reply);
    later([this, failure]() { fail(failure); });
    return;
  }
  ++folders;
  later(function<void()>(this, &ZibFileCopy::nextUpload));
}

void ZibFileCopy::nextUpload() {
  if (finished) return;
  // An empty name marks the end of the walk, and a missing walk ends the same way.
  string name = walk ? walk->next() : string();
  if (name.empty()) {
    step = nullptr;
    report(string("done"), DONE);
    return;
  }
  uploadStep(name);
}
