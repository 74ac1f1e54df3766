// The file operator (local copies of server files) and the file cache of one file kind.
#include "client/session/file_operator.h"
#include "base/format.h"
#include "base/ostream.h"
#include "client/session/session.h"
#include "model/types/file.h"

// ---- FileOperator -----------------------------------------------------------------------------

FileOperator::FileOperator(Session* s) : session(s) {
  cleanTempDirectory();
  files = session ? session->mirrorOf<File>() : nullptr;
  if (!files) {
    cout << "FileOperator: " << "the server lists no File list" << endl;
    return;
  }
  refresher = new MirrorRefresher;
  refresher->add(files, EnumCallback(this, &FileOperator::onFileChanged));
  refresher->start(function<void()>());
}

FileOperator::~FileOperator() {
  refresher = nullptr;
  // Each transfer still running closes its handle and deletes its partial file.
  entries.clear();
  directory = nullptr;
  files = nullptr;
  session = nullptr;
}

File* FileOperator::fileOf(uint32_t fileId) {
  BaseObject* o = files ? files->find(fileId) : nullptr;
  if (!o || o->getInterface() != File::typeInterface()) return nullptr;
  return static_cast<File*>(o);
}

void FileOperator::startDownload(uint32_t fileId, File* file, Entry& entry) {
  if (!directory) directory = new TempDirectory(string("fileop"));
  entry.localPath = makeTempFileName(directory->path(), sanitizeFileName(file->name));
  string remote = session->getDataPath() + "files/" + file->fullName;
  entry.transfer = new ZibFileTrans(session->getMessenger(), entry.localPath, remote, true,
                                    ZibFileTrans::Progress([this, fileId](const string& text, int32_t code) {
                                      onTransfer(fileId, text, code);
                                    }),
                                    vector<uint32_t>());
}

IBase* FileOperator::read(uint32_t fileId, const ReadCallback& callback) {
  File* file = fileOf(fileId);
  if (!file) return nullptr;
  cout << "FileOperator: " << "read " << fileId << " " << file->fullName << endl;
  auto it = entries.find(fileId);
  if (it == entries.end()) {
    Entry& entry = entries[fileId];
    Waiters::create(entry.waiters);
    startDownload(fileId, file, entry);
    return entry.waiters->connect(callback);
  }
  if (it->value.transfer) return it->value.waiters->connect(callback);
  if (callback) {
    string path(it->value.localPath);
    callback(path);
  }
  return nullptr;
}

void FileOperator::onTransfer(uint32_t fileId, const string& text, int32_t code) {
  Ptr<FileOperator> self(this);
  auto it = entries.find(fileId);
  if (it == entries.end()) return;
  if (code == ZibFileTrans::DONE) {
    // The transfer is reporting from its own reply handler, which holds it.
    it->value.transfer = nullptr;
    Ptr<Waiters> waiters(it->value.waiters);
    string path(it->value.localPath);
    waiters->emitOnce(path);
    return;
  }
  if (code == ZibFileTrans::FAILED) {
    cout << "FileOperator: " << "failed " << fileId << endl;
    Ptr<Waiters> waiters(it->value.waiters);
    Ptr<ZibFileTrans> transfer(it->value.transfer);
    entries.erase(it);
    waiters->emitOnce(string());
  }
}

void FileOperator::onFileChanged(uint32_t code, void* object) {
  if (!object) return;
  Ptr<FileOperator> self(this);
  uint32_t fileId = static_cast<BaseObject*>(object)->getId();
  auto it = entries.find(fileId);
  if (it == entries.end()) return;
  Entry& entry = it->value;
  File* file = code == ENUM_REMOVED ? nullptr : fileOf(fileId);
  if (entry.transfer && file && !entry.waiters->empty()) {
    // Readers are waiting: they get the new contents instead of the old.
    cout << "FileOperator: " << "changed while downloading, again: " << fileId << endl;
    Ptr<ZibFileTrans> old(entry.transfer);
    entry.transfer = nullptr;
    old = nullptr;  // closes the old download and deletes its partial file
    startDownload(fileId, file, entry);
    return;
  }
  Ptr<Waiters> waiters(entry.waiters);
  entry.transfer = nullptr;
  if (!entry.localPath.empty()) {
    cout << "FileOperator: " << "delete from cache: " << entry.localPath << endl;
    deleteFile(entry.localPath);
  }
  entries.erase(it);
  // Readers of a file that is gone learn it (an empty path) instead of waiting for ever.
  waiters->emitOnce(string());
}

bool FileOperator::isDownloading(uint32_t fileId) const {
  auto it = entries.find(fileId);
  return it != entries.end() && it->value.transfer;
}

string FileOperator::cachedPath(uint32_t fileId) const {
  auto it = entries.find(fileId);
  if (it == entries.end() || it->value.transfer) return string();
  return it->value.localPath;
}

// ---- FileCache --------------------------------------------------------------------------------

FileCache::FileCache(Session* session, uint32_t type) : fileType(type), lastReadId(0), hot(false), pending(0) {
  // A loaded File mirror fills the cache within the constructor, whose steps hold
  // references to it: a count of its own keeps it from going before the caller has it.
  ++count;
  start(session);
  --count;
}

void FileCache::start(Session* session) {
  cout << logPrefix() << "new" << endl;
  callback_list<void()>::create(listeners);
  files = session ? session->mirrorOf<File>() : nullptr;
  if (session) {
    fileOperator = session->fileOperator();
  }
  if (!files || !fileOperator) {
    // Nothing can ever come: the set is complete as it is.
    cout << logPrefix() << "no File list" << endl;
    checkHot();
    return;
  }
  refresher = new MirrorRefresher;
  refresher->add(files, EnumCallback(this, &FileCache::onChanged));
  refresher->start(function<void()>(this, &FileCache::onFresh));
}

FileCache::~FileCache() {
  refresher = nullptr;
  reads.clear();
  fileOperator = nullptr;
  files = nullptr;
  listeners = nullptr;
}

string FileCache::logPrefix() const { return formatString("FileCache(%u): ", fileType); }

IBase* FileCache::whenReady(const Listener& callback) {
  if (!callback) return nullptr;
  if (hot) callback();
  return listeners->connect(callback);
}

void FileCache::fireListeners() {
  Ptr<callback_list<void()>> hold(listeners);
  hold->emit();
}

void FileCache::onFresh() {
  Ptr<FileCache> self(this);
  cout << logPrefix() << "onFresh" << endl;
  if (files)
    for (BaseObject* o = files->next(nullptr); o; o = files->next(o)) fetch(o->getId());
  checkHot();
}

void FileCache::fetch(uint32_t fileId) {
  BaseObject* o = files ? files->find(fileId) : nullptr;
  if (!o || o->getInterface() != File::typeInterface() || static_cast<File*>(o)->type != fileType) return;
  uint32_t readId = ++lastReadId;
  // A copy at hand calls back at once (and gives no handle): such a read is not counted.
  Ptr<IBase> handle(fileOperator->read(fileId, FileOperator::ReadCallback([this, fileId, readId](string path) {
    onFile(fileId, readId, path);
  })));
  if (!handle) return;
  reads[readId] = handle;
  ++pending;
}

void FileCache::onFile(uint32_t fileId, uint32_t readId, const string& localPath) {
  Ptr<FileCache> self(this);
  auto read = reads.find(readId);
  bool counted = read != reads.end();
  if (counted) reads.erase(read);  // the list holds the node while it calls it
  if (!localPath.empty()) {
    paths[fileId] = localPath;
    if (hot) fireListeners();
  }
  if (!counted) return;
  --pending;
  checkHot();
}

void FileCache::checkHot() {
  if (pending != 0 || hot) return;
  cout << logPrefix() << "hot" << endl;
  hot = true;
  fireListeners();
}

void FileCache::onChanged(uint32_t code, void* object) {
  Ptr<FileCache> self(this);
  BaseObject* o = static_cast<BaseObject*>(object);
  cout << logPrefix() << "onChanged " << code << " " << o << endl;
  switch (code) {
    case ENUM_RESET: onFresh(); break;
    case ENUM_REMOVED: if (o) forget(o->getId()); break;
    case ENUM_CHANGED:
      if (o) {
        forget(o->getId());
        fetch(o->getId());
      }
      break;
    case ENUM_ADDED: if (o) fetch(o->getId()); break;
    default: break;
  }
}

void FileCache::forget(uint32_t fileId) {
  auto it = paths.find(fileId);
  if (it == paths.end()) return;
  paths.erase(it);
  fireListeners();
}
