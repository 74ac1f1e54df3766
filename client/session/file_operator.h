// Local copies of the server's files ("File" objects, type id 5). The FileOperator of a
// connection downloads a file once into the temporary cache directory "fileop", hands the
// local path to every caller that asked for it, and drops the copy when the File object
// changes on the server. A FileCache keeps every file of one kind downloaded and tells its
// listeners when the set is complete (hot) and whenever it changes afterwards.
//
//   Ptr<FileOperator> files = new FileOperator(session);
//   Ptr<IBase> h = files->read(id, [](const string& path) { ... });  // "" when it failed
//   ... releasing h before the call means no call
//
//   Ptr<FileCache> fonts = new FileCache(session, FILE_KIND_FONT);
//   Ptr<IBase> w = fonts->whenReady([] { ... fonts->getPaths() ... });
//
// Readers waiting for a download whose File object changes keep waiting for the new
// contents (the download starts again); a removed file tells them the empty path. GUI
// thread only.
#pragma once
#include "base/callback_list.h"
#include "base/files.h"
#include "base/function.h"
#include "base/ibase.h"
#include "base/map.h"
#include "base/string.h"
#include "client/session/file_transfer.h"
#include "common/mirror.h"
#include "model/marks.h"
#include <cstdint>

class Session;
class File;

class FileOperator : public IBase {
public:
  typedef function<void(string)> ReadCallback;
  typedef callback_list<void(string)> Waiters;

  // Cleans the temporary files of earlier runs, follows the session's File mirror.
  explicit FileOperator(Session* session);
  // Drops every transfer (unfinished downloads are closed and deleted) and the cache
  // directory with everything in it.
  ~FileOperator() override;

  // The local copy of a File: null without a call when the File mirror lacks the id; a
  // call at once (and null) when the copy is complete; otherwise the handle of a waiter
  // that is called with the local path, or with "" when the download failed or the file
  // was removed. A released handle is not called any more.
  IBase* read(uint32_t fileId, const ReadCallback& callback);
  // The local path of a complete copy ("" when none): what read would give at once, found
  // without starting a download.
  string cachedPath(uint32_t fileId) const;

  // The steps, public for tests.
  void onTransfer(uint32_t fileId, const string& text, int32_t code);
  void onFileChanged(uint32_t code, void* object);

  // For tests and diagnostics.
  bool isDownloading(uint32_t fileId) const;
  uint32_t entryCount() const { return entries.size(); }
  // The cache directory ("" before the first download).
  string cacheDirectory() const { return directory ? directory->path() : string(); }
  AMirror* getFiles() const { return files; }

private:
  struct Entry {
    Ptr<ZibFileTrans> transfer;
    string localPath;
    Ptr<Waiters> waiters;
  };
  File* fileOf(uint32_t fileId);
  // A new download of the file into a new temporary file of the entry.
  void startDownload(uint32_t fileId, File* file, Entry& entry);

  Ptr<Session> session;
  Ptr<MirrorRefresher> refresher;
  Ptr<AMirror> files;
  Ptr<TempDirectory> directory;
  map<uint32_t, Entry> entries;
};

class FileCache : public IBase {
public:
  typedef function<void()> Listener;

  // Logs "new"; follows the session's File mirror and uses the session's FileOperator
  // (made and kept in the session's helper slot when there is none yet).
  FileCache(Session* session, uint32_t fileType);
  ~FileCache() override;

  // Hot: the callback runs at once. A non-empty callback is also called at every later
  // change; the returned handle keeps it connected.
  IBase* whenReady(const Listener& callback);

  // "FileCache(%u): " with the file type.
  string logPrefix() const;

  // The steps, public for tests.
  void onFresh();
  void fetch(uint32_t fileId);
  void onFile(uint32_t fileId, uint32_t readId, const string& localPath);
  void checkHot();
  void onChanged(uint32_t code, void* object);
  void forget(uint32_t fileId);

  bool isHot() const { return hot; }
  uint32_t pendingCount() const { return pending; }
  // File id -> local path of the files at hand.
  const map<uint32_t, string>& getPaths() const { return paths; }
  // The read handles still held (finished reads are dropped).
  uint32_t readCount() const { return reads.size(); }
  uint32_t getFileType() const { return fileType; }

private:
  void start(Session* session);
  void fireListeners();

  uint32_t fileType;
  Ptr<callback_list<void()>> listeners;
  Ptr<AMirror> files;
  Ptr<FileOperator> fileOperator;
  // Running reads by their own number, so that a finished read drops exactly its handle.
  map<uint32_t, Ptr<IBase>> reads;
  uint32_t lastReadId;
  Ptr<MirrorRefresher> refresher;
  bool hot;
  uint32_t pending;
  map<uint32_t, string> paths;
};
