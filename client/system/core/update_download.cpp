/*
 * Fetches an update archive over plain HTTP and unpacks it into a staging directory. The server
 * comes from a stored setting or the default. A downloader resolves it, connects, sends the
 * request on the first data event and feeds all received bytes to a response parser, whose state
 * decides whether to go on, give up or hand over the body. Installing is a separate step for the
 * caller: it takes the finished bytes, saves them and unpacks them, and a failure there reports a
 * reason.
 */
#include "client/system/core/update_download.h"
#include "base/files.h"
#include "base/format.h"
#include "base/fstream.h"
#include "base/log.h"
#include "base/ostream.h"
#include "client/session/resolve.h"
#include "client/system/core/tar.h"
#include "message/address.h"
#include "message/string_map.h"
#include "net/medium.h"
#include <cstdio>

const char UPDATE_HOST[] = "update.zelk.example";
const char UPDATE_SERVER_KEY[] = "prefs-updateServer";

namespace {

const char BAD_RESPONSE[] = "bad http response from cloud";

// Changes ASCII letters alone and passes other bytes through, so the header can be searched for
// fixed lower-case names whatever case the server used.
string lowerCase(const string& s) {
  string out(s);
  for (uint32_t i = 0; i < out.length(); ++i)
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = (char)(out[i] - 'A' + 'a');
  return out;
}

// Installing and removing both take the path from here, so they act on the same directory.
string stagingDirectory(const string& programDirectory) { return appendSeparator(programDirectory) + "new"; }

// A decimal number of 1 to 10 digits after optional blanks, up to the end of its line.
bool parseLength(const char* text, uint64_t& value) {
  while (*text == ' ' || *text == '\t') ++text;
  uint32_t digits = 0;
  value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    // Ten digits give at most 9999999999, which fits 64 bits, so the sum below cannot overflow.
    // Leading zeros count as digits too.
    if (++digits > 10) return false;
    value = value * 10 + (uint64_t)(*text - '0');
  }
  while (*text == ' ' || *text == '\t') ++text;
  // "12 " followed by a line end is accepted, "12x" is not, and neither is a line without digits.
  // On failure value may already hold the digits read so far.
  return digits > 0 && (*text == 0 || *text == '\r' || *text == '\n');
}

}  // namespace

UpdateServer defaultUpdateServer() {
  UpdateServer server;
  server.host = UPDATE_HOST;
  server.port = 80;
  return server;
}

// Splits at the first colon, so "a:b:80" fails because "b:80" is no number. Both results are
// written at the very end, which lets loadUpdateServer pass in the defaults and keep them when the
// text is bad.
bool parseUpdateServer(const string& text, UpdateServer& out) {
  int64_t colon = text.find(":");
  string host = colon < 0 ? text : text.substr(0, (uint32_t)colon);
  if (!host.length()) return false;
  // The cast to unsigned lets bytes from 0x80 up pass; as negative chars they would compare below
  // the blank and be refused.
  for (uint32_t i = 0; i < host.length(); ++i)
    if ((uint8_t)host[i] <= ' ' || host[i] == '/' || host[i] == 0x7f) return false;
  uint32_t port = 80;
  if (colon >= 0) {
    string digits = text.substr((uint32_t)colon + 1);
    // "host:" with nothing after the colon is refused. Five digits keep the sum at 99999 or less,
    // so the range check below sees the true number.
    if (!digits.length() || digits.length() > 5) return false;
    port = 0;
    for (uint32_t i = 0; i < digits.length(); ++i) {
      if (digits[i] < '0' || digits[i] > '9') return false;
      port = port * 10 + (uint32_t)(digits[i] - '0');
    }
    if (port < 1 || port > 65535) return false;
  }
  out.host = host;
  out.port = (uint16_t)port;
  return true;
}

string updateServerText(const UpdateServer& server) {
  // This text also becomes the Host line of the request, where port 80 is left out.
  if (server.port == 80) return server.host;
  return formatString("%s:%u", server.host.c_str(), (unsigned)server.port);
}

UpdateServer loadUpdateServer(const StringMap& store) {
  UpdateServer server = defaultUpdateServer();
  const string* text = store.find(UPDATE_SERVER_KEY);
  if (text && !parseUpdateServer(*text, server))
    cout << "update server \"" << *text << "\" is not host[:port]; " << UPDATE_HOST << " is used" << endl;
  return server;
}

string makeUpdateRequest(const string& host, const string& version) {
  return "GET /pallix/" + version + "/zelk-" + version + ".tgz HTTP/1.1\r\nHost: " + host +
         "\r\nUser-Agent: Zelk\r\n\r\n";
}

UpdateResponse::State UpdateResponse::add(const uint8_t* data, uint32_t length) {
  // Both end states are final: later bytes change neither the body nor the status.
  if (state == COMPLETE || state == FAILED) return state;
  body.append((const char*)data, length);
  if (state == WAITING_HEADER) {
    // The header may come in several pieces. Until its empty line is found, body collects
    // everything, and each call searches it from the start, so a separator split between two calls
    // is still found.
    int64_t end = body.find("\r\n\r\n");
    if (end < 0) return state;
    header = lowerCase(body.substr(0, (uint32_t)end));
    body = body.substr((uint32_t)end + 4);
    cout << "update header: " << header << endl;
    // Only a whole "200" response carries the archive; anything else (a 404 page, a
    // redirect) must not be unpacked and started.
    // (Read 64 bits wide: the runtimes' "%u" of a number beyond 32 bits differ, and glibc's
    // wraps around to any code.)
    unsigned long long code = 0;
    // The version numbers are skipped and not counted, so a result of 1 means the code was read:
    // "http/1.1 200 ok" gives 200.
    bool ok = sscanf(header.c_str(), "http/%*u.%*u %llu", &code) == 1 && code == 200;
    // The length must be there and a plain number: 0 would announce nothing to install,
    // and an archive beyond the limit is not held in memory.
    int64_t at = header.find("content-length:");
    uint64_t announced = 0;
    // The 15 skips "content-length:" itself. A failed parse can leave a partial number, such as 12
    // from "12x", so it is set back to 0 and refused below.
    if (at >= 0 && !parseLength(header.c_str() + at + 15, announced)) announced = 0;
    if (!ok || at < 0 || announced == 0 || announced > UPDATE_MAX_ARCHIVE) {
      status = BAD_RESPONSE;
      state = FAILED;
      return state;
    }
    // The limit check above makes this narrowing exact, and the refusal of 0 keeps the percentage
    // below from dividing by zero.
    contentLength = (uint32_t)announced;
    state = DOWNLOADING;
  }
  if (body.length() >= contentLength) body = body.substr(0, contentLength);
  // Multiplied in 64 bits, because a body of hundreds of megabytes times 100 exceeds 32 bits. 300
  // of 400 bytes give 75.
  progress = (uint32_t)((uint64_t)body.length() * 100 / contentLength);
  status = formatString("downloading %u%% complete", progress);
  if (body.length() == contentLength) state = COMPLETE;
  return state;
}

UpdateDownloader::UpdateDownloader(const StatusCallback& status, const DoneCallback& done)
    : statusCallback(status), doneCallback(done), sent(false) {}

// The connection's callbacks are bound to this object, so they must be emptied before it goes.
UpdateDownloader::~UpdateDownloader() { cancel(); }

void UpdateDownloader::setStatus(const string& text) {
  if (statusCallback) statusCallback(text);
}

// True means that connecting has begun, not that it succeeded; later results arrive through onData
// and onFailure. The request and a fresh response are prepared before the connection exists.
bool UpdateDownloader::start(const string& host, uint16_t port, const string& version) {
  setStatus("resolving " + host);
  uint32_t address = 0;
  if (!resolveHostName(host, address)) {
    setStatus("cannot resolve address, check your internet connection");
    return false;
  }
  setStatus("connecting to " + host);
  UpdateServer server;
  server.host = host;
  server.port = port;
  request = makeUpdateRequest(updateServerText(server), version);
  sent = false;
  response = UpdateResponse();
  medium = new Medium;
  // Set before connect, so that no event of the connection finds them empty.
  medium->dataCallback = Medium::DataCallback(this, &UpdateDownloader::onData);
  medium->errorCallback = Medium::ErrorCallback(this, &UpdateDownloader::onFailure);
  medium->connect(address, port);
  return true;
}

void UpdateDownloader::cancel() {
  if (!medium) return;
  // The local reference keeps the connection alive after the member is cleared. The callbacks are
  // emptied before close, so closing cannot come back as a failure report.
  Ptr<Medium> m = medium;
  medium = nullptr;
  m->dataCallback = Medium::DataCallback();
  m->errorCallback = Medium::ErrorCallback();
  m->close("cancelled");
}

void UpdateDownloader::onData(const uint8_t* data, uint32_t length) {
  // A status or completion callback may drop the last outside reference; this one keeps the object
  // alive until the method returns.
  Ptr<UpdateDownloader> hold(this);
  if (!sent) {  // the connection stands: the request goes out
    sent = true;
    medium->send(request.c_str(), request.length(), true);
  }
  // The first call sends the request even when it brings no bytes; there is then nothing to parse.
  if (!length) return;
  UpdateResponse::State state = response.add(data, length);
  if (response.status.length()) setStatus(response.status);
  if (state == UpdateResponse::FAILED) {
    cancel();
  } else if (state == UpdateResponse::COMPLETE) {
    // Disconnected before the completion runs, so the receiver finds no transfer still open. The
    // body belongs to response, which cancel leaves alone.
    cancel();
    if (doneCallback) doneCallback(response.body);
  }
}

void UpdateDownloader::onFailure(const string& text) {
  cout << "on medium fail " << text << endl;
  medium = nullptr;
  // Before the header is complete there are no counts to give, so the plain failure text is shown
  // instead.
  if (response.state == UpdateResponse::DOWNLOADING) {
    // The body came short: what arrived is never installed.
    response.state = UpdateResponse::FAILED;
    setStatus(formatString("download incomplete: %u of %u bytes (%s)", response.body.length(), response.contentLength,
                           text.c_str()));
    return;
  }
  setStatus(text);
}

bool installUpdate(const string& programDirectory, const string& archive, string& newDirectory, string* problem) {
  cout << "downloaded, lets install" << endl;
  string dir = stagingDirectory(programDirectory);
  // Filled in before anything can fail, so the caller gets the path in either case.
  newDirectory = dir;
  string why;
  // What an earlier attempt left there must not be installed with this version.
  if (exists(dir) && !deleteNode(dir)) {
    why = "cannot remove the old " + dir;
  } else if (!createDirectory(dir)) {
    why = "cannot create " + dir;
  } else {
    string path = appendSeparator(dir) + "zelk.tgz";
    cout << "save tgz " << archive.length() << endl;
    ofstream out(path, ios::out | ios::binary);
    if (!out.is_open()) {
      cout << "could not open" << endl;
      why = "cannot save the update archive";
    } else {
      out.write(archive.c_str(), archive.length());
      // Closed before the check, so that an error in writing out buffered bytes counts, and before
      // untarArchive opens the same file.
      out.close();
      if (out.bad()) {
        cout << "could not write" << endl;
        why = "cannot save the update archive";
      } else {
        cout << "untar" << endl;
        if (untarArchive(path, dir, true, TarProgress())) return true;
        cout << "update archive is damaged; nothing is installed" << endl;
        why = "the update archive is damaged; nothing was installed";
      }
    }
    // Failures after the directory was created end here; success has already returned above.
    deleteNode(dir);
  }
  if (problem) *problem = why;
  return false;
}

void removeUpdateStaging(const string& programDirectory) {
  string dir = stagingDirectory(programDirectory);
  if (exists(dir)) deleteNode(dir);
}
