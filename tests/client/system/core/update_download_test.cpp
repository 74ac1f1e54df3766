// The update download's response reading and the install into the staging directory:
// responses in pieces, header case, other status codes, bodies that come with their
// header; archives made by GNU tar unpacked, damaged ones leaving nothing behind.
#include "base/files.h"
#include "client/system/core/update_download.h"
#include "message/string_map.h"
#include "tests/client/local_paths.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace update_download_test {

using clienttest::ScratchDirectory;
using clienttest::clientPathOf;

namespace {

// Takes the length along with the pointer, so that a zero byte inside the text does not cut the
// copy short.
std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

// Hands the response one piece as it might come off the connection and returns the state after it.
// Whatever add prints to cout is captured for the duration of the call, which keeps the test
// output quiet.
UpdateResponse::State feed(UpdateResponse& r, const std::string& bytes) {
  StreamCapture quiet(cout);
  return r.add((const uint8_t*)bytes.data(), (uint32_t)bytes.size());
}

// Opened as binary because archives pass through here. A file that is missing gives an empty
// string, not an error, so callers must check for that themselves.
std::string readAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(UpdateDownload, Request) {
  EXPECT_EQ(s(makeUpdateRequest("update.example", "6.49")),
            "GET /pallix/6.49/zelk-6.49.tgz HTTP/1.1\r\nHost: update.example\r\nUser-Agent: Zelk\r\n\r\n");
}

TEST(UpdateDownload, RequestNamesThePortOfAnotherServer) {
  UpdateServer server;
  server.host = "127.0.0.1";
  server.port = 8080;
  EXPECT_EQ(s(makeUpdateRequest(updateServerText(server), "1.2")),
            "GET /pallix/1.2/zelk-1.2.tgz HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nUser-Agent: Zelk\r\n\r\n");
  // Port 80 is the HTTP default and is left out of the text, so the Host line then carries the
  // bare name.
  server.port = 80;
  EXPECT_EQ(s(updateServerText(server)), "127.0.0.1");
}

// A port must be 1 to 65535 and written in plain digits. "h:000080" is refused even though its
// value, 80, is in range.
TEST(UpdateServer, TextsOfHostAndPort) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    uint16_t port;
  } cases[] = {
      {"updates.example.org", true, "updates.example.org", 80},
      {"127.0.0.1:8080", true, "127.0.0.1", 8080},
      {"h:1", true, "h", 1},
      {"h:65535", true, "h", 65535},
      {"h:0", false, "", 0},
      {"h:65536", false, "", 0},
      {"h:", false, "", 0},
      {":80", false, "", 0},
      {"", false, "", 0},
      {"h:8o", false, "", 0},
      {"h:-1", false, "", 0},
      {"h:000080", false, "", 0},
      {"a host", false, "", 0},
      {"h/x", false, "", 0},
      {"h\t", false, "", 0},
  };
  for (const Case& c : cases) {
    // Starting from the default server makes a refused text visible: the parse must leave both
    // host and port as they were.
    UpdateServer server = defaultUpdateServer();
    EXPECT_EQ(parseUpdateServer(c.text, server), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(s(server.host), c.host) << c.text;
      EXPECT_EQ(server.port, c.port) << c.text;
      UpdateServer again;
      // The text form must parse back to the same server. For port 80 the text has no port, and
      // the second parse has to supply it again.
      ASSERT_TRUE(parseUpdateServer(updateServerText(server), again)) << c.text;
      EXPECT_EQ(s(again.host), c.host);
      EXPECT_EQ(again.port, c.port);
    } else {
      EXPECT_EQ(s(server.host), UPDATE_HOST) << "untouched: " << c.text;
      EXPECT_EQ(server.port, 80) << c.text;
    }
  }
}

TEST(UpdateServer, FromTheLayoutStore) {
  StringMap::Holder store;
  StringMap::make(store);
  UpdateServer server = loadUpdateServer(*store);
  EXPECT_EQ(s(server.host), UPDATE_HOST);
  EXPECT_EQ(server.port, 80);
  StringMap::set(store, UPDATE_SERVER_KEY, string("127.0.0.1:8123"));
  server = loadUpdateServer(*store);
  EXPECT_EQ(s(server.host), "127.0.0.1");
  EXPECT_EQ(server.port, 8123);
  // 99999 is above 65535, so loading must fall back to the default and report the value on cout.
  // The capture starts just before that load.
  StringMap::set(store, UPDATE_SERVER_KEY, string("127.0.0.1:99999"));
  StreamCapture capture(cout);
  server = loadUpdateServer(*store);
  EXPECT_EQ(s(server.host), UPDATE_HOST) << "a bad value gives the default";
  EXPECT_NE(capture.text().find("is not host[:port]"), std::string::npos) << capture.text();
  // Pins the literal key: with another spelling, a value already stored under this one would no
  // longer be found.
  EXPECT_STREQ(UPDATE_SERVER_KEY, "prefs-updateServer");
}

TEST(UpdateResponse, ArrivesInPieces) {
  UpdateResponse r;
  // This piece ends after a complete header line but without the blank line that closes the
  // header, so no body is expected yet.
  EXPECT_EQ(feed(r, "HTTP/1.1 200 OK\r\nConTent-LENGTH: 10\r\n"), UpdateResponse::WAITING_HEADER);
  // The blank line closes the header and the four bytes behind it already count as body: 4 of 10
  // is 40%.
  EXPECT_EQ(feed(r, "Server: x\r\n\r\n0123"), UpdateResponse::DOWNLOADING);
  EXPECT_EQ(r.contentLength, 10u);
  EXPECT_EQ(r.progress, 40u);
  EXPECT_EQ(s(r.status), "downloading 40% complete");
  EXPECT_EQ(feed(r, "45678"), UpdateResponse::DOWNLOADING);
  EXPECT_EQ(feed(r, "9 and more"), UpdateResponse::COMPLETE);  // bytes beyond the length are dropped
  EXPECT_EQ(s(r.body), "0123456789");
  EXPECT_EQ(s(r.status), "downloading 100% complete");
  // The name was sent as "ConTent-LENGTH"; the kept header has it in lower case, which is how
  // header case stops mattering.
  EXPECT_NE(s(r.header).find("content-length: 10"), std::string::npos);
}

TEST(UpdateResponse, BodyWithItsHeaderCompletesAtOnce) {
  UpdateResponse r;
  EXPECT_EQ(feed(r, "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabc"), UpdateResponse::COMPLETE);
  EXPECT_EQ(s(r.body), "abc");
}

TEST(UpdateResponse, BadResponses) {
  // The oversized lengths are picked to catch wrapping: 18446744073709551619 is 2^64 + 3 and
  // 4294967299 is 2^32 + 3, so either would wrap to 3 and match the body "abc". 536870913 is 2^29
  // + 1, which fits 32 bits but is refused for its size. Status 2000 catches a check that compares
  // just the first three digits.
  const char* cases[] = {
      "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found",
      "HTTP/1.1 302 Found\r\nLocation: x\r\nContent-Length: 0\r\n\r\n",
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
      "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n",
      "garbage\r\n\r\n",
      "HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\nabc",
      "HTTP/1.1 200 OK\r\nContent-Length: 3x\r\n\r\nabc",
      "HTTP/1.1 200 OK\r\nContent-Length: -3\r\n\r\nabc",
      "HTTP/1.1 200 OK\r\nContent-Length: 18446744073709551619\r\n\r\nabc",
      "HTTP/1.1 200 OK\r\nContent-Length: 4294967299\r\n\r\nabc",
      "HTTP/1.1 200 OK\r\nContent-Length: 536870913\r\n\r\nabc",
      "HTTP/1.1 2000 OK\r\nContent-Length: 3\r\n\r\nabc",
      "HTTP/1.1 4294967496 OK\r\nContent-Length: 3\r\n\r\nabc",  // 2^32 + 200
  };
  for (const char* c : cases) {
    UpdateResponse r;
    EXPECT_EQ(feed(r, c), UpdateResponse::FAILED) << c;
    EXPECT_EQ(s(r.status), "bad http response from cloud") << c;
    // Failure is final: later bytes must not bring the response back to life.
    EXPECT_EQ(feed(r, "more"), UpdateResponse::FAILED);
  }
}

TEST(UpdateResponse, LargeArchivesCountTheirProgressWithoutOverflow) {
  // 100 MB announced: received x 100 passes 2^32 long before the end.
  UpdateResponse r;
  // The space after the number is deliberate; trailing blanks are accepted, unlike the "3x" among
  // the bad responses.
  EXPECT_EQ(feed(r, "HTTP/1.1 200 OK\r\nContent-Length: 100000000 \r\n\r\n"), UpdateResponse::DOWNLOADING);
  EXPECT_EQ(r.contentLength, 100000000u);
  std::string chunk(1 << 20, 'z');
  // 50 pieces of 1048576 bytes make 52428800. Times 100 that is 5242880000, beyond 2^32; a 32-bit
  // product would wrap to 947912704 and show 9% instead of 52%.
  for (int i = 0; i < 50; ++i) feed(r, chunk);
  EXPECT_EQ(r.progress, 52u) << "52428800 of 100000000";
  EXPECT_EQ(s(r.status), "downloading 52% complete");
  // The largest length taken.
  UpdateResponse big;
  // The limit itself is still accepted. Feeding just the header is enough to show it, without
  // sending a body of that size.
  EXPECT_EQ(feed(big, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(UPDATE_MAX_ARCHIVE) + "\r\n\r\n"),
            UpdateResponse::DOWNLOADING);
}

TEST(UpdateInstall, UnpacksIntoTheStagingDirectory) {
  ScratchDirectory dir;
  // tar runs inside src, so the members have relative names and land directly under the staging
  // directory. echo ends each file with a newline, hence "program\n" below.
  std::system(("mkdir -p '" + (dir / "src/sub") + "' && echo program > '" + (dir / "src/zelk.exe") +
               "' && echo lib > '" + (dir / "src/sub/lib.dll") + "' && cd '" + (dir / "src") +
               "' && tar -czf ../zelk.tgz zelk.exe sub")
                  .c_str());
  // A staging directory left by an earlier attempt: its files are not installed.
  std::system(("mkdir -p '" + (dir / "program/new/old") + "' && echo stale > '" + (dir / "program/new/stale.dll") + "'")
                  .c_str());
  std::string archive = readAll(dir / "zelk.tgz");
  // Catches a failed shell command above, whose exit status is not checked.
  ASSERT_FALSE(archive.empty());
  string staging;
  StreamCapture capture(cout);
  ASSERT_TRUE(installUpdate(clientPathOf(dir / "program"), string(archive.data(), (uint32_t)archive.size()), staging))
      << capture.text();
  EXPECT_EQ(readAll(dir / "program/new/zelk.exe"), "program\n");
  EXPECT_EQ(readAll(dir / "program/new/sub/lib.dll"), "lib\n");
  // The downloaded archive stays in the staging directory next to its unpacked files.
  EXPECT_EQ(readAll(dir / "program/new/zelk.tgz"), archive);
  EXPECT_FALSE(exists(clientPathOf(dir / "program/new/stale.dll")));
  EXPECT_FALSE(exists(clientPathOf(dir / "program/new/old")));
  for (const char* line : {"downloaded, lets install", "save tgz ", "untar"})
    EXPECT_NE(capture.text().find(line), std::string::npos) << line;
  // A successful install leaves the staging directory in place; it goes away through this separate
  // call.
  removeUpdateStaging(clientPathOf(dir / "program"));
  EXPECT_FALSE(exists(clientPathOf(dir / "program/new")));
}

TEST(UpdateInstall, DamagedArchiveLeavesNothing) {
  ScratchDirectory dir;
  // Random bytes hardly compress, so the archive stays near 20000 bytes and cutting it in half
  // ends it in the middle of the file's data.
  std::system(("mkdir -p '" + (dir / "program") + "' && head -c 20000 /dev/urandom > '" + (dir / "big") +
               "' && cd '" + dir.path() + "' && tar -czf a.tgz big")
                  .c_str());
  std::string archive = readAll(dir / "a.tgz");
  archive.resize(archive.size() / 2);
  string staging, problem;
  StreamCapture capture(cout);
  EXPECT_FALSE(installUpdate(clientPathOf(dir / "program"), string(archive.data(), (uint32_t)archive.size()), staging,
                             &problem));
  EXPECT_NE(capture.text().find("update archive is damaged"), std::string::npos) << capture.text();
  EXPECT_EQ(s(problem), "the update archive is damaged; nothing was installed");
  // The directory created for the attempt must be gone too, not just the partly unpacked files.
  EXPECT_FALSE(exists(clientPathOf(dir / "program/new")));
  // A program directory that does not exist: no staging directory can be made.
  EXPECT_FALSE(installUpdate(clientPathOf(dir / "missing"), string("x"), staging, &problem));
  // problem still holds the text of the damaged archive, so this also shows that a new failure
  // replaces the old message.
  EXPECT_EQ(s(problem), "cannot create " + s(appendSeparator(clientPathOf(dir / "missing"))) + "new");
}

}  // namespace update_download_test
