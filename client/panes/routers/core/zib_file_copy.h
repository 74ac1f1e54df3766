// Copies a file tree between a local folder and a router's file store, one file at a time,
// through the session's file transfer (ZibFileTrans) over the router's route
// ([103, 78, device]):
//
//   Ptr<ZibFileCopy> job = new ZibFileCopy(messenger, "C:\\backup\\r1", "flash", true,
//       [](const string& text, int32_t code) { ... }, nv::makePath(103, 78, 2000, -1));
//   ... keep job until the listener hears -1 or -2
//
// Download: the router's "Pallix File" rows under [route, 72] are read; every file under
// the remote folder (its path rebuilt from the rows' containers) is fetched in id order
// into the same place under the local folder, and its folders (type 5) are made. A name
// that cannot be a safe local name (a ".." level, an absolute start, a drive letter, a
// separator or a colon inside a level ...) is skipped with a log line: nothing is ever
// written outside the local folder, whatever the router lists.
// Upload: the local file, or the folder and everything under it, goes to the remote path;
// a folder becomes a remote folder (command 6 on [route, 72, 1], string 1 the name) before
// what it holds. Links (symbolic links, junctions) under the folder are skipped: only what
// lies under the chosen folder is sent.
//
// Reports to the listener (text, code): the transfers' progress (0..100) as they give it,
// "could not create directory" or the server's error text with -1 (the job stops), "done"
// with -2. The job starts from a 0 ms timer, so the caller can take its reference first;
// every step after that also runs from a timer, never inside the callback of the step
// before it. Release the job after -1 or -2, or to abort it (a running transfer is
// closed). GUI thread only.
#pragma once
#include "base/function.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include "common/mirror.h"
#include "net/zibmsng.h"
#include <cstdint>

class DirectoryIterator;
class ZibFile;

class ZibFileCopy : public IBase {
public:
  typedef function<void(const string&, int32_t)> Listener;
  static constexpr int32_t FAILED = -1;
  static constexpr int32_t DONE = -2;
  // The command that makes a remote folder, on the transfer path.
  static constexpr uint32_t MAKE_DIRECTORY = 6;
  static constexpr uint32_t KEY_NAME = 1;
  // The file type of a folder.
  static constexpr uint32_t TYPE_DIRECTORY = 5;

  ZibFileCopy(ZibMsng* messenger, const string& localPath, const string& remotePath, bool download,
              const Listener& listener, const vector<uint32_t>& route);
  ~ZibFileCopy() override;

  // "ZibFileCopy(<download|upload> <local> <remote>): "
  string logPrefix() const;

  // The steps, public for tests.
  void start();
  void downloadStep();
  void uploadStep(const string& name);
  void nextUpload();

  bool isFinished() const { return finished; }
  // Files started, folders made, and names skipped as unsafe or links.
  uint32_t filesCopied() const { return files; }
  uint32_t foldersMade() const { return folders; }
  uint32_t namesSkipped() const { return skipped; }
  const vector<uint32_t>& getTransferPath() const { return transferPath; }

private:
  ZibFileCopy(const ZibFileCopy&) = delete;
  ZibFileCopy& operator=(const ZibFileCopy&) = delete;

  // Runs the continuation from a 0 ms timer; the step that asked for it is kept until then.
  void later(const function<void()>& next);
  void onTransfer(const string& text, int32_t code);
  void onDirectoryMade(nv::message& reply);
  void report(const string& text, int32_t code);
  void fail(const string& text);
  // The file's path on the router: the names of its containers and its own, joined by
  // "/" (a container chain that loops or leaves the list ends the path there).
  string remotePathOf(ZibFile* file);

  Ptr<ZibMsng> messenger;
  vector<uint32_t> route;
  vector<uint32_t> transferPath;
  string localPath;
  string remotePath;
  bool download;
  Listener listener;
  Ptr<AMirror> mirror;
  Ptr<IBase> ready;
  Ptr<DirectoryIterator> walk;
  uint32_t lastId;
  Ptr<IBase> step;
  Ptr<IBase> retired;
  bool finished;
  uint32_t files;
  uint32_t folders;
  uint32_t skipped;
};
