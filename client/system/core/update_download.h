// The download and unpacking of the client version that the server asks for: one plain
// HTTP GET of "/pallix/<version>/zelk-<version>.tgz" from the update server, the response
// read as it arrives (status line, Content-Length, the body with its progress), and the
// archive unpacked into the staging directory "new" below the program directory, from
// where the new program is started with "--do-update".
//
//   UpdateServer server = loadUpdateServer(store);      // UPDATE_HOST:80 unless configured
//   Ptr<UpdateDownloader> d = new UpdateDownloader(onStatus, onDone);
//   d->start(server.host, server.port, "6.49");          // "resolving ...", "connecting to ..."
//   ... onDone(archive bytes) -> installUpdate(programDirectory, bytes, newDirectory, &problem)
//
// Only a whole response is installed: status 200, a Content-Length from 1 byte to
// UPDATE_MAX_ARCHIVE, exactly that many bytes of body, and an archive that unpacks
// completely (gzip trailer included).
#pragma once
#include "base/function.h"
#include "base/ibase.h"
#include "base/string.h"
#include <cstdint>

class Medium;
class StringMap;

// The update server's host name.
extern const char UPDATE_HOST[];
// The largest archive taken (it is held in memory while it arrives).
const uint32_t UPDATE_MAX_ARCHIVE = 512u << 20;

// Where the update archive comes from. The layout store may name another server than
// the maker's under UPDATE_SERVER_KEY as "host" or "host:port".
struct UpdateServer {
  string host;
  uint16_t port;
};
extern const char UPDATE_SERVER_KEY[];
// UPDATE_HOST, port 80.
UpdateServer defaultUpdateServer();
// "host" (port 80) or "host:port" (1 to 65535); false, with out untouched, for an empty
// host, blanks or control characters, or a bad port.
bool parseUpdateServer(const string& text, UpdateServer& out);
// The text parseUpdateServer reads: "host", or "host:port" for a port other than 80.
string updateServerText(const UpdateServer& server);
// The server named in the store, else the default; a value that does not parse is logged.
UpdateServer loadUpdateServer(const StringMap& store);

// "GET /pallix/<v>/zelk-<v>.tgz HTTP/1.1", Host, User-Agent "Zelk", and the empty line. The
// host is sent as given ("name:port" for a port other than 80).
string makeUpdateRequest(const string& host, const string& version);

// An HTTP response as its bytes arrive.
class UpdateResponse {
public:
  enum State { WAITING_HEADER, DOWNLOADING, COMPLETE, FAILED };
  UpdateResponse() : state(WAITING_HEADER), contentLength(0), progress(0) {}
  // Takes the next bytes; the state, status text and progress follow. Anything but a 200
  // response with a Content-Length of 1 to UPDATE_MAX_ARCHIVE bytes is "bad http response
  // from cloud" (FAILED); a body that arrives with its header completes at once; bytes
  // beyond the length are dropped.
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
  // False (with the status shown) when the host does not resolve. A connection that ends
  // before the whole body came is reported as "download incomplete: ..." with the counts.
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

// Writes the archive to "<program directory>\new\zelk.tgz" (a "new" already there is
// removed first, so only this archive's files are installed) and unpacks it there. False
// when the directory or the file cannot be made or the archive is damaged: then "new" is
// removed again, so no half-unpacked version can be started, and problem (when given)
// receives a text for the operator. newDirectory receives the staging directory.
bool installUpdate(const string& programDirectory, const string& archive, string& newDirectory,
                   string* problem = nullptr);
// Removes the staging directory with everything in it (a cancelled or failed update).
void removeUpdateStaging(const string& programDirectory);
