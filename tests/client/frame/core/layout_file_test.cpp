// The layout store file: missing, empty, whole, cut short at every length, with trailing
// bytes and with a malformed record; the write goes through a temporary file, and a
// target that cannot be written leaves nothing behind and is reported.
#include "client/frame/core/layout_file.h"
#include "tests/client/local_paths.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <fstream>
#include <string>

using clienttest::ScratchDirectory;
using clienttest::clientPathOf;

namespace {

StringMap::Holder sample() {
  StringMap::Holder store;
  StringMap::make(store);
  StringMap::set(store, "prefs-autoConnect", false);
  StringMap::Holder nested;
  StringMap::make(nested);
  StringMap::set(nested, "address", "10.0.0.1");
  StringMap::setMap(store, "info-def", *nested);
  StringMap::set(store, "window-placement", std::string(44, '\x07').c_str());
  return store;
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f << bytes;
}

std::string readBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(LayoutFile, MissingFileGivesAnEmptyStoreSilently) {
  ScratchDirectory dir;
  StreamCapture log(cout);
  StringMap::Holder store = readLayoutFile(clientPathOf(dir.path() + "/zelk.viw"));
  ASSERT_TRUE(store);
  EXPECT_EQ(store->entryCount(), 0u);
  EXPECT_EQ(log.text(), "");
}

TEST(LayoutFile, WriteThenRead) {
  ScratchDirectory dir;
  string path = clientPathOf(dir.path() + "/zelk.viw");
  StringMap::Holder store = sample();
  ASSERT_TRUE(writeLayoutFile(path, *store));
  vector<uint8_t> blob = store->blob();
  EXPECT_EQ(readBytes(dir.path() + "/zelk.viw"), std::string(blob.begin(), blob.end()));
  EXPECT_FALSE(std::ifstream(dir.path() + "/zelk.viw.new").good()) << "the temporary file is gone";
  StringMap::Holder read = readLayoutFile(path);
  vector<uint8_t> again = read->blob();
  EXPECT_EQ(std::string(again.begin(), again.end()), std::string(blob.begin(), blob.end()));
  // Writing again replaces the file.
  StringMap::Holder oneEntry;
  StringMap::make(oneEntry);
  StringMap::set(oneEntry, "x", true);
  ASSERT_TRUE(writeLayoutFile(path, *oneEntry));
  EXPECT_EQ(readLayoutFile(path)->entryCount(), 1u);
}

// The byte size of each entry of a store, in file order.
std::vector<size_t> entrySizes(const StringMap& store) {
  std::vector<size_t> sizes;
  for (const auto& e : store.all()) {
    StringMap::Holder one;
    StringMap::make(one);
    StringMap::set(one, e.key, e.value);
    sizes.push_back(one->blob().size());
  }
  return sizes;
}

TEST(LayoutFile, DamagedFilesGiveAnEmptyStoreAndALogLine) {
  ScratchDirectory dir;
  StringMap::Holder whole = sample();
  vector<uint8_t> blob = whole->blob();
  std::string bytes(blob.begin(), blob.end());
  std::string unixPath = dir.path() + "/zelk.viw";
  string path = clientPathOf(unixPath);
  // Every cut of the file: one that ends between two entries is a smaller store (its
  // entries whole); any other is damaged and gives nothing of it.
  std::vector<size_t> sizes = entrySizes(*whole);
  for (size_t n = 1; n < bytes.size(); ++n) {
    writeBytes(unixPath, bytes.substr(0, n));
    size_t boundary = 0, entries = 0;
    while (entries < sizes.size() && boundary + sizes[entries] <= n) boundary += sizes[entries++];
    StreamCapture log(cout);
    StringMap::Holder store = readLayoutFile(path);
    if (boundary == n) {
      EXPECT_EQ(store->entryCount(), entries) << n << " bytes";
      EXPECT_EQ(log.text(), "") << n;
    } else {
      EXPECT_EQ(store->entryCount(), 0u) << n << " bytes";
      EXPECT_NE(log.text().find("is damaged, starting with the defaults"), std::string::npos) << n;
    }
  }
  // Bytes added after the last entry, or none that form an entry.
  for (const std::string& damaged : {bytes + "\x01", std::string("\xff", 1), std::string("\x05" "ab", 3)}) {
    writeBytes(unixPath, damaged);
    StreamCapture log(cout);
    EXPECT_EQ(readLayoutFile(path)->entryCount(), 0u) << damaged.size();
    EXPECT_NE(log.text().find("is damaged, starting with the defaults"), std::string::npos);
  }
  // An empty file is an empty store, no damage.
  writeBytes(unixPath, "");
  StreamCapture log(cout);
  EXPECT_EQ(readLayoutFile(path)->entryCount(), 0u);
  EXPECT_EQ(log.text(), "");
}

TEST(LayoutFile, AnUnwritableTargetIsReported) {
  ScratchDirectory dir;
  StreamCapture log(cout);
  EXPECT_FALSE(writeLayoutFile(clientPathOf(dir.path() + "/missing/zelk.viw"), *sample()));
  EXPECT_NE(log.text().find("cannot be written"), std::string::npos) << log.text();
}

}  // namespace
