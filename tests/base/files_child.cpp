// A helper program of the file tests, run as a separate client process (it writes its lines
// as the program does, through the program's cout, which writes them as they are):
//   files_child record <unix out file> args...   writes each argument on a line (for the
//                                                 program-start tests)
//   files_child clean <temp dir> <unix stop file> sets the temp directory, cleans it, prints
//                                                 "cleaned", then keeps running (holding the
//                                                 lock file) until the stop file exists
//   files_child clean-twice <temp dir>            cleans, makes a leftover-looking file,
//                                                 cleans again and prints whether it stayed
#include "base/files.h"
#include "base/ostream.h"
#include "base/widestring.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#ifndef ZELK_NATIVE
#include <windows.h>
#include <shellapi.h>
#endif

namespace {
void setTempDirectory(const char* dir) {
#ifdef ZELK_NATIVE
  setenv("TMPDIR", dir, 1);
#else
  WideString wide(dir);
  SetEnvironmentVariableW(L"TMP", (const WCHAR*)wide.c_str());
  SetEnvironmentVariableW(L"TEMP", (const WCHAR*)wide.c_str());
#endif
}
}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && strcmp(argv[1], "record") == 0) {
    FILE* f = fopen(argv[2], "wb");
    if (!f) return 2;
#ifdef ZELK_NATIVE
    for (int i = 3; i < argc; ++i) fprintf(f, "%s\n", argv[i]);
#else
    // The arguments as the system passed them, in UTF-8 whatever the Unix locale.
    int n = 0;
    WCHAR** wide = CommandLineToArgvW(GetCommandLineW(), &n);
    for (int i = 3; i < n; ++i) fprintf(f, "%s\n", utf16ToUtf8((const wchar16*)wide[i]).c_str());
    LocalFree(wide);
#endif
    fclose(f);
    return 0;
  }
  if (argc == 4 && strcmp(argv[1], "clean") == 0) {
    setTempDirectory(argv[2]);
    cleanTempDirectory();
    cout << "cleaned" << endl;
    for (int i = 0; i < 600 && !std::ifstream(argv[3]).good(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 0;
  }
  if (argc == 3 && strcmp(argv[1], "clean-twice") == 0) {
    setTempDirectory(argv[2]);
    cleanTempDirectory();
    string name = makeTempFileName(string(), string("own"));
    createDirectory(name);
    cleanTempDirectory();
    cout << (exists(name) ? "kept" : "removed") << endl;
    return 0;
  }
  fprintf(stderr, "usage: files_child record|clean|clean-twice ...\n");
  return 2;
}
