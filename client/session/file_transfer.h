// One file copied between the client's disk and the server (or a router reached through
// it) in chunks of 4096 bytes over the messenger, each chunk waiting for the reply to the
// one before. Progress, failure and completion go to one callback (text, code):
//
//   0..100  progress in whole percent, text "%u%%", reported only when the number changes
//   -1      failure, with its text ("could not open file for writing", the server's error...)
//   -2      done, text "done"
//
//   Ptr<ZibFileTrans> t = new ZibFileTrans(messenger, "C:\\x\\a.png", "data/files/a.png",
//                                          true, [](const string& text, int32_t code) { ... },
//                                          vector<uint32_t>());     // path [72, 1]
//   ... keep t until the callback reports -1 or -2; releasing it earlier aborts the
//   transfer (the server hears command 5, a partial download is deleted)
//
// The transfer starts from a 0 ms timer, so the caller can take its reference first. A
// download never leaves a partial local file behind: a failure or an abort deletes it.
// An upload opens its local file for reading only and never deletes it. GUI thread only.
#pragma once
#include "base/fileio.h"
#include "base/function.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/timer.h"
#include "base/vector.h"
#include "net/zibmsng.h"
#include <cstdint>

class ZibFileTrans : public IBase {
public:
  typedef function<void(const string&, int32_t)> Progress;
  static constexpr uint32_t CHUNK = 4096;
  static constexpr uint32_t NO_HANDLE = 0xFFFFFFFFu;
  // The commands on [route..., 72, 1] and their keys (namespace 0).
  enum Command : uint32_t { OPEN_UPLOAD = 1, WRITE_CHUNK = 2, OPEN_DOWNLOAD = 3, READ_CHUNK = 4, CLOSE = 5 };
  static constexpr uint32_t KEY_NAME = 1;        // string: the remote name
  static constexpr uint32_t KEY_WANTED = 2;      // u32: the bytes a chunk request asks for
  static constexpr uint32_t KEY_DATA = 5;        // raw: the bytes of a chunk
  static constexpr uint32_t KEY_LAST = 6;        // bool: the last chunk
  static constexpr uint32_t KEY_SIZE = 14;       // u64: the size of a download
  static constexpr int32_t FAILED = -1;
  static constexpr int32_t DONE = -2;

  // Stores everything and arms the start timer. route: the path to the router (empty for
  // the server itself), followed by 72 and 1.
  ZibFileTrans(ZibMsng* messenger, const string& localPath, const string& remoteName, bool download,
               const Progress& progress, const vector<uint32_t>& route);
  // Closes the local file; while the server still holds a handle, sends command 5; an
  // unfinished download deletes its local file; the pending step is withdrawn.
  ~ZibFileTrans() override;

  // "%sZibFileTrans(%s %s %s %s): " with the messenger's prefix, the path ("[72, 1]"),
  // "read" or "write", the local path and the remote name.
  string logPrefix() const;

  // The steps, public for tests.
  void open();
  void onOpen(nv::message& reply);
  void writeChunk();
  void onWritten(nv::message& reply);
  void readChunk();
  void onRead(nv::message& reply);
  // While a handle is held: command 5 (not awaited), no handle, and a download's local
  // file deleted.
  void close();

  uint32_t getHandle() const { return handle; }
  uint64_t getTotal() const { return total; }
  uint64_t getTransferred() const { return transferred; }
  bool isDownload() const { return download; }
  bool isFinished() const { return finished; }
  const vector<uint32_t>& getPath() const { return path; }

private:
  ZibFileTrans(const ZibFileTrans&) = delete;
  ZibFileTrans& operator=(const ZibFileTrans&) = delete;

  nv::message request(uint32_t command) const;
  void send(nv::message& msg, void (ZibFileTrans::*onReply)(nv::message&));
  void report(const string& text, int32_t code);
  void fail(const char* logText, const string& text);
  void progressTo(uint64_t moved);
  void closeLocal();
  void deleteLocal();

  Ptr<ZibMsng> messenger;
  vector<uint32_t> path;
  string localPath;
  string remoteName;
  bool download;
  Progress progress;
  Ptr<IBase> step;  // the pending request or the start timer
  uint32_t handle;
  uint64_t total;
  uint64_t transferred;
  uint32_t lastPercent;
  SysHandle localFile;
  // The local file was made by this download (so it may be deleted).
  bool created;
  // -1 or -2 was reported; -2 was.
  bool finished;
  bool succeeded;
};
