// The entry of every test program, in both configurations.
//
// Several test files share one program (a link per room, not per file); ctest runs the
// program once per file, naming the file:
//
//   program --zelk_file=device_window_test.cpp [gtest options]
//
// runs only the tests defined in that file (as GoogleTest records their source), together
// with any --gtest_filter given. ZELK_TEST_FILES, when set, lists every file that has an entry
// of its own (separated by commas): a test defined anywhere else would never run, so the
// program then fails naming it. A run without --zelk_file runs what --gtest_filter selects
// (as a child process started by a test does).
//
// Under wine the process ends at once with the tests' result, without Wine's process
// shut-down: there, the detaching system libraries of a program that had shown windows can
// lose the X connection, and the process then ends with code 0 whatever the tests' result
// was (or, now and then, never ends).
#include "tests/host.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// True when path names the file name (the whole path, or its last parts after a '/').
bool isFile(const std::string& path, const std::string& name) {
  if (path == name) return true;
  return path.size() > name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0 &&
         path[path.size() - name.size() - 1] == '/';
}

bool inFiles(const std::string& path, const std::vector<std::string>& files) {
  for (const std::string& f : files)
    if (isFile(path, f)) return true;
  return false;
}

// GoogleTest's filter patterns: '*' any text, '?' one character.
bool globMatch(const char* pattern, const char* text) {
  if (!*pattern) return !*text;
  if (*pattern == '*') return globMatch(pattern + 1, text) || (*text && globMatch(pattern, text + 1));
  if (!*text) return false;
  return (*pattern == '?' || *pattern == *text) && globMatch(pattern + 1, text + 1);
}

bool anyMatch(const std::vector<std::string>& patterns, const std::string& name) {
  for (const std::string& p : patterns)
    if (globMatch(p.c_str(), name.c_str())) return true;
  return false;
}

// Whether a --gtest_filter value (positive patterns, then '-' and negative ones) selects name.
bool filterSelects(const std::string& filter, const std::string& name) {
  size_t dash = filter.find('-');
  std::string positive = filter.substr(0, dash);
  std::vector<std::string> include = split(positive, ':');
  std::vector<std::string> exclude = dash == std::string::npos ? std::vector<std::string>() : split(filter.substr(dash + 1), ':');
  if (!include.empty() && !anyMatch(include, name)) return false;
  return !anyMatch(exclude, name);
}

// Narrows the run to the tests of the named files; false (with a line on stderr) when the
// files define no test or a test lies outside every file that has an entry.
bool selectFiles(const std::vector<std::string>& files) {
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  std::vector<std::string> entries;
  if (const char* all = std::getenv("ZELK_TEST_FILES")) entries = split(all, ',');
  std::string given = ::testing::GTEST_FLAG(filter);
  std::string filter;
  bool ok = true;
  size_t defined = 0;
  for (int i = 0; i < unit.total_test_suite_count(); ++i) {
    const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
    for (int j = 0; j < suite.total_test_count(); ++j) {
      const ::testing::TestInfo& test = *suite.GetTestInfo(j);
      std::string name = std::string(suite.name()) + "." + test.name();
      if (!entries.empty() && !inFiles(test.file(), entries)) {
        std::fprintf(stderr, "test_main: %s (%s) lies in no test file of this program's entries\n", name.c_str(),
                     test.file());
        ok = false;
      }
      if (!inFiles(test.file(), files)) continue;
      ++defined;
      if (!filterSelects(given, name)) continue;
      if (!filter.empty()) filter += ":";
      filter += name;
    }
  }
  if (defined == 0) {
    std::fprintf(stderr, "test_main: no test is defined in the file(s) named by --zelk_file\n");
    ok = false;
  }
  // An empty selection (the given filter excluded every test of the files) runs nothing.
  ::testing::GTEST_FLAG(filter) = filter.empty() ? "-*" : filter;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // The run's script asks for a sign that the program reached its main (ZELK_STARTED names a
  // file to create): a program that ends with an error and without it was ended by Wine
  // before it started, not by a test.
  if (const char* started = std::getenv("ZELK_STARTED")) {
    FILE* f = std::fopen(testhost::localPath(started).c_str(), "w");  // the script names it by its Unix path
    if (f) std::fclose(f);
  }
  // Written at once: a test that hangs until the run kills it still shows how far it came.
  // (The Windows runtime buffers a "line buffered" stream fully.)
#ifdef _WIN64
  std::setvbuf(stdout, nullptr, _IONBF, 0);
#else
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const char* prefix = "--zelk_file=";
    if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) {
      std::vector<std::string> named = split(argv[i] + std::strlen(prefix), ',');
      files.insert(files.end(), named.begin(), named.end());
    } else {
      std::fprintf(stderr, "test_main: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  int result = 1;
  if (files.empty() || selectFiles(files)) result = RUN_ALL_TESTS();
  std::fflush(stdout);
  std::fflush(stderr);
#ifdef _WIN64
  std::_Exit(result);
#endif
  return result;
}
