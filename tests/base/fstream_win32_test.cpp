// A file stream over a handle that refuses writes (opened for reading only) goes bad and
// drops further output; a file opened for writing is shared for reading.
#include "base/fstream.h"
#include "base/widestring.h"
#include "test_files.h"
#include <windows.h>
#include <gtest/gtest.h>

TEST(FileStreamWin32, ReadOnlyHandleSetsBad) {
  testfiles::TempDir dir;
  std::string path = dir.path("ro.txt");
  testfiles::writeAll(path, "original");
  WideString wide(testfiles::hostPath(path).c_str());
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  {
    fdoutbuf buf((SysHandle)h, false);
    ostream out(&buf);
    out << "small";
    EXPECT_TRUE(out.good());
    out << endl;
    EXPECT_TRUE(out.bad());
    out << "dropped" << endl;
    out.clear();
    std::string big(500, 'b');
    out.write(big.data(), 500);
    EXPECT_TRUE(out.bad());
  }
  CloseHandle(h);
  EXPECT_EQ(testfiles::readAll(path), "original");
}

TEST(FileStreamWin32, OpenFileCanBeReadMeanwhile) {
  testfiles::TempDir dir;
  std::string path = dir.path("shared.txt");
  ofstream out(testfiles::hostPath(path).c_str(), ios::binary);
  out << "line" << endl;
  ifstream in(testfiles::hostPath(path).c_str(), ios::binary);
  ASSERT_TRUE(in.good());
  string line;
  getline(in, line);
  EXPECT_EQ(std::string(line.c_str()), "line");
}
