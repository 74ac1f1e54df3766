#include "client/system/core/update_download.h"
#include "base/files.h"
#include "base/format.h"
#include "base/fstream.h"
#include "base/log.h"
#include "base/ostream.h"
#include "client/session/resolve.h"
#include "client/system/core/tar.h"
#include "message/address.h"
#include "net/medium.h"
#include <cstdio>

const char UPDATE_HOST[] = "update.zelk.example";

namespace {

const char BAD_RESPONSE[] = "bad http response from cloud";

string lowerCase(const string& s) {
  string out(s);
  for (uint32_t i = 0; i < out.length(); ++i)
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = (char)(out[i] - 'A' + 'a');
  return out;
}

string stagingDirectory(const string& programDirectory) { return appendSeparator(programDirectory) + "new"; }

}  // namespace

string makeUpdateRequest(const string& host, const string& version) {
  return "GET /pallix/" + version + "/zelk-" + version + ".tgz HTTP/1.1\r\nHost: " + host +
         "\r\nUser-Agent: Zelk\r\n\r\n";
}

UpdateResponse::State UpdateResponse::add(const uint8_t* data, uint32_t length) {
  if (state == COMPLETE || state == FAILED) return state;
  body.append((const char*)data, length);
  if (state == WAITING_HEADER) {
    int64_t end = body.find("\r\n\r\n");
    if (end < 0) return state;
    header = lowerCase(body.substr(0, (uint32_t)end));
    body = body.substr((uint32_t)end + 4);
    cout << "update header: " << header << endl;
    // Only a whole "200" response carries the archive; anything else (a 404 page, a
    // redirect) must not be unpacked and started.
    unsigned code = 0;
    bool ok = sscanf(header.c_str(), "http/%*u.%*u %u", &code) == 1 && code == 200;
    int64_t at = header.find("content-length:");
    unsigned long announced = 0;
    if (at >= 0) sscanf(header.c_str() + at + 15, "%lu", &announced);
    if (!ok || at < 0 || announced == 0 || announced > 0xFFFFFFFFul) {
      status = BAD_RESPONSE;
      state = FAILED;
      return state;
    }
    contentLength = (uint32_t)announced;
    state = DOWNLOADING;
  }
  if (body.length() >= contentLength) body = body.substr(0, contentLength);
  progress = (uint32_t)((uint64_t)body.length() * 100 / contentLength);
  status = formatString("downloading %u%% complete", progress);
  if (body.length() == contentLength) state = COMPLETE;
  return state;
}

UpdateDownloader::UpdateDownloader(const StatusCallback& status, const DoneCallback& done)
    : statusCallback(status), doneCallback(done), sent(false) {}

UpdateDownloader::~UpdateDownloader() { cancel(); }

void UpdateDownloader::setStatus(const string& text) {
  if (statusCallback) statusCallback(text);
}

bool UpdateDownloader::start(const string& host, uint16_t port, const string& version) {
  setStatus("resolving " + host);
  uint32_t address = 0;
  if (!resolveHostName(host, address)) {
    setStatus("cannot resolve address, check your internet connection");
    return false;
  }
  setStatus("connecting to " + host);
  request = makeUpdateRequest(host, version);
  sent = false;
  response = UpdateResponse();
  medium = new Medium;
  medium->dataCallback = Medium::DataCallback(this, &UpdateDownloader::onData);
  medium->errorCallback = Medium::ErrorCallback(this, &UpdateDownloader::onFailure);
  medium->connect(address, port);
  return true;
}

void UpdateDownloader::cancel() {
  if (!medium) return;
  Ptr<Medium> m = medium;
  medium = nullptr;
  m->dataCallback = Medium::DataCallback();
  m->errorCallback = Medium::ErrorCallback();
  m->close("cancelled");
}

void UpdateDownloader::onData(const uint8_t* data, uint32_t length) {
  Ptr<UpdateDownloader> hold(this);
  if (!sent) {  // the connection stands: the request goes out
    sent = true;
    medium->send(request.c_str(), request.length(), true);
  }
  if (!length) return;
  UpdateResponse::State state = response.add(data, length);
  if (response.status.length()) setStatus(response.status);
  if (state == UpdateResponse::FAILED) {
    cancel();
  } else if (state == UpdateResponse::COMPLETE) {
    cancel();
    if (doneCallback) doneCallback(response.body);
  }
}

void UpdateDownloader::onFailure(const string& text) {
  cout << "on medium fail " << text << endl;
  setStatus(text);
  medium = nullptr;
}

bool installUpdate(const string& programDirectory, const string& archive, string& newDirectory) {
  cout << "downloaded, lets install" << endl;
  string dir = stagingDirectory(programDirectory);
  newDirectory = dir;
  if (!isDirectory(dir) && !createDirectory(dir)) return false;
  string path = appendSeparator(dir) + "zelk.tgz";
  cout << "save tgz " << archive.length() << endl;
  {
    ofstream out(path, ios::out | ios::binary);
    if (!out.is_open()) {
      cout << "could not open" << endl;
      deleteNode(dir);
      return false;
    }
    out.write(archive.c_str(), archive.length());
    out.close();
    if (out.bad()) {
      cout << "could not write" << endl;
      deleteNode(dir);
      return false;
    }
  }
  cout << "untar" << endl;
  if (!untarArchive(path, dir, true, TarProgress())) {
    cout << "update archive is damaged; nothing is installed" << endl;
    deleteNode(dir);
    return false;
  }
  return true;
}

void removeUpdateStaging(const string& programDirectory) {
  string dir = stagingDirectory(programDirectory);
  if (exists(dir)) deleteNode(dir);
}
