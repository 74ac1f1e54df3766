// The download and unpacking of the client version that the server asks for: one plain
// HTTP GET of "/pallix/<version>/zelk-<version>.tgz" from the update server, the response
// read as it arrives (status line, Content-Length, the body with its progress), and the
// archive unpacked into the staging directory "new" below the program directory, from
// where the new program is started with "--do-update".
//
//   Ptr<UpdateDownloader> d = new UpdateDownloader(onStatus, onDone);
//   d->start(UPDATE_HOST, 80, "6.49");                 // "resolving ...", "connecting to ..."
//   ... onDone(archive bytes) -> installUpdate(programDirectory, bytes, newDirectory)
#pragma once
#include "base/function.h"
#include "base/ibase.h"
#include "base/string.h"
#include <cstdint>

class Medium;

// The update server's host name.
extern const char UPDATE_HOST[];

// "GET /pallix/<v>/zelk-<v>.tgz HTTP/1.1", Host, User-Agent "Zelk", and the empty line.
string makeUpdateRequest(const string& host, const string& version);

// An HTTP response as its bytes arrive.
class UpdateResponse {
public:
  enum State { WAITING_HEADER, DOWNLOADING, COMPLETE, FAILED };
  UpdateResponse() : state(WAITING_HEADER), contentLength(0), progress(0) {}
  // Takes the next bytes; the state, status text and progress follow. A response other
  // than 200 with a Content-Length is "bad http response from cloud" (FAILED); a body
  // that arrives with its header completes at once; bytes beyond the length are dropped.
  State add(const uint8_t* data, uint32_t length);

  State state;
  string header;  // lower-cased, without the empty line
  uint32_t contentLength;
  uint32_t progress;  // percent
  string status;
  string body;
};

// Resolves, connects, sends the request and reads the response. The status callback gets
// every status text; the completion gets the archive bytes once they are all there.
class UpdateDownloader : public IBase {
public:
  typedef function<void(const string&)> StatusCallback;
  typedef function<void(const string&)> DoneCallback;

  UpdateDownloader(const StatusCallback& status, const DoneCallback& done);
  ~UpdateDownloader() override;
  // False (with the status shown) when the host does not resolve.
  bool start(const string& host, uint16_t port, const string& version);
  // Drops the connection; nothing more is reported.
  void cancel();
  const UpdateResponse& getResponse() const { return response; }

private:
  void setStatus(const string& text);
  void onData(const uint8_t* data, uint32_t length);
  void onFailure(const string& text);

  StatusCallback statusCallback;
  DoneCallback doneCallback;
  Ptr<Medium> medium;
  string request;
  bool sent;
  UpdateResponse response;
};

// Writes the archive to "<program directory>\new\zelk.tgz" and unpacks it there. False
// when the directory or the file cannot be made or the archive is damaged: then "new" is
// removed again, so no half-unpacked version can be started. newDirectory receives the
// staging directory.
bool installUpdate(const string& programDirectory, const string& archive, string& newDirectory);
// Removes the staging directory with everything in it (a cancelled or failed update).
void removeUpdateStaging(const string& programDirectory);
