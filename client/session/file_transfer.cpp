// File transfer with the server in chunks of 4096 bytes.
#include "client/session/file_transfer.h"
#include "base/files.h"
#include "base/format.h"
#include "base/ostream.h"
#include "client/session/local_file.h"
#include "message/vocabulary.h"

// Copies one file as a chain of steps: the timer runs open, whose reply leads to onOpen, and then
// writeChunk and onWritten, or readChunk and onRead, take turns until report passes on a negative
// code. The member step holds the one timer or request being waited for, so clearing it ends the
// chain. The handle differs from NO_HANDLE only while the server is taken to hold the transfer
// open, and close relies on that. The reply handlers hold a reference to the object, because the
// progress callback may release the last outside one.
ZibFileTrans::ZibFileTrans(ZibMsng* m, const string& local, const string& remote, bool isDownload,
                           const Progress& callback, const vector<uint32_t>& route)
    : messenger(m),
      path(route),
      localPath(local),
      remoteName(remote),
      download(isDownload),
      progress(callback),
      handle(NO_HANDLE),
      total(0),
      transferred(0),
      lastPercent(0),
      localFile(SYS_NO_HANDLE),
      created(false),
      finished(false),
      succeeded(false) {
  path.push_back(72);
  path.push_back(1);
  step = new Timer(0, Timer::Callback(this, &ZibFileTrans::open));
}

ZibFileTrans::~ZibFileTrans() {
  // The step goes first so that no reply reaches an object being torn down. The messenger goes
  // last because close still sends through it.
  step = nullptr;
  closeLocal();
  close();
  // An unfinished download leaves no partial file, also when no handle was held yet.
  if (download && !succeeded) deleteLocal();
  progress.reset();
  messenger = nullptr;
}

string ZibFileTrans::logPrefix() const {
  string p("[");
  for (uint32_t i = 0; i < path.size(); ++i) {
    if (i) p.append(", ");
    p.append(decimalText(path[i]));
  }
  p.append("]");
  return formatString("%sZibFileTrans(%s %s %s %s): ", messenger ? messenger->logPrefix().c_str() : "", p.c_str(),
                      download ? "read" : "write", localPath.c_str(), remoteName.c_str());
}

// ---- helpers ----------------------------------------------------------------------------------

nv::message ZibFileTrans::request(uint32_t command) const {
  nv::message msg;
  msg.setU32Array(nv::SYS_TO, path);
  msg.setU32(nv::SYS_CMD, command);
  return msg;
}

void ZibFileTrans::send(nv::message& msg, void (ZibFileTrans::*onReply)(nv::message&)) {
  step = messenger ? messenger->send(msg, PendingRequest::Callback(this, onReply), 0) : nullptr;
}

// The flags are set before the callback runs: if it releases the transfer on DONE, the destructor
// must already see succeeded, or it would delete the finished download.
void ZibFileTrans::report(const string& text, int32_t code) {
  if (code < 0) finished = true;
  if (code == DONE) succeeded = true;
  if (!progress) return;
  Progress callback(progress);
  callback(text, code);
}

void ZibFileTrans::fail(const char* logText, const string& text) {
  cout << logPrefix() << logText << endl;
  report(text, FAILED);
}

// Takes the new running total, not an increment. With a total of 10000, 4096 bytes give 40 and
// 8192 give 81. With 1000000, the first chunk gives 0, which equals the initial lastPercent, so
// nothing is reported. A total of 0 counts as 100 percent.
void ZibFileTrans::progressTo(uint64_t moved) {
  transferred = moved;
  uint64_t percent = total ? transferred * 100 / total : 100;
  // A server that reported a size too small sends more than it announced.
  if (percent > 100) percent = 100;
  if (percent == lastPercent) return;
  lastPercent = (uint32_t)percent;
  if (download) cout << logPrefix() << "read prog " << lastPercent << endl;
  report(formatString("%u%%", lastPercent), (int32_t)lastPercent);
}

void ZibFileTrans::closeLocal() {
  if (localFile == SYS_NO_HANDLE) return;
  sysCloseFile(localFile);
  localFile = SYS_NO_HANDLE;
}

// The created flag protects the source of an upload and makes a second call harmless. The file is
// closed first because Windows can refuse to delete an open one.
void ZibFileTrans::deleteLocal() {
  if (!created) return;
  closeLocal();
  created = false;
  deleteFile(localPath);
}

// Clearing the handle keeps a later call, such as the destructor's, from sending the command
// twice. A finished download must clear its handle before this can run, or its file would be
// deleted here.
void ZibFileTrans::close() {
  if (handle == NO_HANDLE) return;
  nv::message msg = request(CLOSE);
  msg.setU32(nv::STD_ID, handle);
  if (messenger) messenger->send(msg, PendingRequest::Callback(), 0);
  handle = NO_HANDLE;
  if (download) deleteLocal();
}

// ---- the steps --------------------------------------------------------------------------------

void ZibFileTrans::open() {
  Ptr<ZibFileTrans> self(this);
  step = nullptr;
  if (!messenger) {
    fail("no connection", string("not connected"));
    return;
  }
  if (download) {
    localFile = createLocalFile(localPath);
    if (localFile == SYS_NO_HANDLE) {
      fail("could not open for writing", string("could not open file for writing"));
      return;
    }
    // Set only after the file was opened, so a failed open never leads to deleting whatever
    // already lies at that path.
    created = true;
  } else {
    int64_t size = fileSize(localPath);
    // Read-only: a file the user may not change can still be sent.
    localFile = size < 0 ? SYS_NO_HANDLE : openLocalFileForReading(localPath);
    if (localFile == SYS_NO_HANDLE) {
      fail("could not open for reading", string("could not open file for reading"));
      return;
    }
    total = (uint64_t)size;
  }
  nv::message msg = request(download ? OPEN_DOWNLOAD : OPEN_UPLOAD);
  msg.setString(KEY_NAME, remoteName);
  send(msg, &ZibFileTrans::onOpen);
}

void ZibFileTrans::onOpen(nv::message& reply) {
  Ptr<ZibFileTrans> self(this);
  step = nullptr;
  if (reply.isError()) {
    closeLocal();
    if (download) deleteLocal();
    string text = nv::errorText(reply);
    cout << logPrefix() << "onOpen " << text << endl;
    report(text, FAILED);
    return;
  }
  handle = reply.getU32(nv::STD_ID, NO_HANDLE);
  if (download) {
    // Without a size in the reply the total stays 0, and the first chunk that is not the last
    // reports 100 percent.
    total = reply.getU64(KEY_SIZE, 0);
    readChunk();
  } else {
    writeChunk();
  }
}

// Short reads are gathered until the buffer is full, so fewer than 4096 bytes can only mean the
// end of the file. A file of 10000 bytes goes out as 4096, 4096 and 1808; one of 8192 bytes needs
// a third, empty chunk to carry KEY_LAST.
void ZibFileTrans::writeChunk() {
  uint8_t buffer[CHUNK];
  uint32_t got = 0;
  while (got < CHUNK) {
    int64_t n = sysRead(localFile, buffer + got, CHUNK - got);
    if (n < 0) {
      closeLocal();
      close();
      fail("read failed", string("read local file failed"));
      return;
    }
    if (n == 0) break;
    got += (uint32_t)n;
  }
  nv::message msg = request(WRITE_CHUNK);
  msg.setU32(nv::STD_ID, handle);
  msg.setRaw(KEY_DATA, nv::bytes(buffer, buffer + got));
  if (got < CHUNK) {
    msg.setBool(KEY_LAST, true);
    // The closed file is also the signal to onWritten that the last chunk is on its way.
    closeLocal();
  }
  send(msg, &ZibFileTrans::onWritten);
  // Upload progress counts bytes as they are sent, before the server has confirmed them.
  progressTo(transferred + got);
}

void ZibFileTrans::onWritten(nv::message& reply) {
  Ptr<ZibFileTrans> self(this);
  step = nullptr;
  if (reply.isError()) {
    // The handle stays: the destructor tells the server.
    closeLocal();
    string text = nv::errorText(reply);
    cout << logPrefix() << "writeChunk: " << text << endl;
    report(text, FAILED);
    return;
  }
  if (localFile != SYS_NO_HANDLE) {
    writeChunk();
    return;
  }
  // The last chunk ended the transfer, so the destructor has no handle to close.
  handle = NO_HANDLE;
  report(string("done"), DONE);
}

void ZibFileTrans::readChunk() {
  nv::message msg = request(READ_CHUNK);
  msg.setU32(nv::STD_ID, handle);
  msg.setU32(KEY_WANTED, CHUNK);
  send(msg, &ZibFileTrans::onRead);
}

void ZibFileTrans::onRead(nv::message& reply) {
  Ptr<ZibFileTrans> self(this);
  step = nullptr;
  if (reply.isError()) {
    // The server may still hold the handle (an error reply need not end the transfer):
    // close it there too; the partial local file goes with it.
    closeLocal();
    close();
    // Needed when no handle was held, since close then returns before deleting anything.
    deleteLocal();
    string text = nv::errorText(reply);
    cout << logPrefix() << "readChunk: " << text << endl;
    report(text, FAILED);
    return;
  }
  nv::bytes data = reply.getRaw(KEY_DATA);
  uint32_t written = 0;
  // A write may take only part of the data, so it is repeated for the rest. An empty chunk skips
  // the loop and counts as fully written.
  while (written < data.size()) {
    int64_t n = sysWrite(localFile, data.data() + written, data.size() - written);
    if (n <= 0) break;
    written += (uint32_t)n;
  }
  if (written < data.size()) {
    closeLocal();
    close();
    deleteLocal();
    fail("write failed", string("write to local file failed"));
    return;
  }
  if (reply.getBool(KEY_LAST)) {
    // Cleared before the report, so that a release from the callback neither sends CLOSE nor
    // deletes the complete file.
    handle = NO_HANDLE;
    closeLocal();
    transferred += data.size();
    report(string("done"), DONE);
    return;
  }
  progressTo(transferred + data.size());
  readChunk();
}
