// The CSV export: the exact bytes of quoted and plain fields, empty fields, empty sources,
// the replacement of an existing file, and (natively) the file read back by Python's csv
// module, which nobody here wrote.
#include "base/files.h"
#include "base/fstream.h"
#include "gui/core/csv_export.h"
#include "model/collection.h"
#include "base/stringstream.h"
#include <gtest/gtest.h>
#include <cstdio>
#ifdef ZELK_NATIVE
#include <csignal>
#include <sys/resource.h>
#endif
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::vector<std::string>> Table;

class Row : public BaseObject {
public:
  Row(int32_t id, std::vector<std::string> cells) : BaseObject(id, ""), cells(std::move(cells)) {}
  std::vector<std::string> cells;
};

// The file's bytes through the program's own file layer (Windows paths under wine).
std::string readAll(const string& path) {
  if (!exists(path)) return "<missing>";
  ifstream f(path, ios::in | ios::binary);
  std::string s;
  for (int c = f.get(); c >= 0; c = f.get()) s += (char)c;
  return s;
}

class CsvExportTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = makeTempDirectory("csvtest");
    path = dir + "out.csv";
  }
  void TearDown() override { deleteDirectory(dir); }

  // Writes the titles and the rows (one column per title) and reads the file back.
  std::string write(const std::vector<std::string>& titles, const Table& rows) {
    Ptr<TypedCollection<Row>> items(new TypedCollection<Row>);
    for (const auto& r : rows) items->add(new Row(-1, r));
    Ptr<CsvWriter> w(newCsvWriter(path, items));
    for (size_t c = 0; c < titles.size(); ++c)
      w->addColumn(CsvWriter::Getter([c](BaseObject* o) {
                     const std::string& s = static_cast<Row*>(o)->cells[c];
                     return string(s.data(), (uint32_t)s.size());
                   }),
                   string(titles[c].c_str()));
    w = nullptr;
    return readAll(path);
  }

  string dir;
  string path;
};

TEST_F(CsvExportTest, FieldsAreQuotedOnlyWhenTheyMustBe) {
  struct Case {
    const char* text;
    const char* field;
  } cases[] = {
      {"abc", "abc"},
      {"a\"b", "\"a\"\"b\""},
      {"a,b", "\"a,b\""},
      {"a\nb", "\"a\r\nb\""},
      {"a\rb", "\"a\rb\""},
      {" a", "\" a\""},
      {"a ", "\"a \""},
      {"\ta", "\"\ta\""},
      {"a\t", "\"a\t\""},
      {"a b", "a b"},
      {"\xc3\xa4\xe2\x82\xac", "\xc3\xa4\xe2\x82\xac"},
  };
  for (const Case& c : cases) {
    std::string file = write({"T"}, {{c.text}});
    EXPECT_EQ(file, std::string("T\r\n") + c.field + "\r\n") << c.text;
  }
}

TEST_F(CsvExportTest, EmptyTextsLeaveEmptyFields) {
  EXPECT_EQ(write({"A", "B", "C"}, {{"", "", ""}, {"x", "", "z"}}), "A,B,C\r\n,,\r\nx,,z\r\n");
}

TEST_F(CsvExportTest, ASourceWithoutItemsGivesTheHeaderLineOnly) {
  EXPECT_EQ(write({"Name", "Address"}, {}), "Name,Address\r\n");
  // A writer without a source or columns still ends its one line.
  Ptr<CsvWriter> w(newCsvWriter(path, nullptr));
  w = nullptr;
  EXPECT_EQ(readAll(path), "\r\n");
}

TEST_F(CsvExportTest, AnExistingFileIsReplacedWhole) {
  {
    ofstream old(path, ios::out | ios::binary);
    old << string(10000, 'x');
  }
  EXPECT_EQ(write({"A"}, {{"1"}}), "A\r\n1\r\n");
}

TEST_F(CsvExportTest, AnUnwritableTargetLosesNothingElse) {
  string target = dir + "missing-dir" + "/" + "out.csv";
#ifndef ZELK_NATIVE
  target = dir + "missing-dir\\out.csv";
#endif
  Ptr<TypedCollection<Row>> items(new TypedCollection<Row>);
  items->add(new Row(-1, {"a"}));
  Ptr<CsvWriter> w(newCsvWriter(target, items));
  string temp = w->tempPath;
  w->addColumn(CsvWriter::Getter([](BaseObject*) { return string("a"); }), string("T"));
  w = nullptr;  // the move fails (and logs); the finished temporary file stays
  EXPECT_FALSE(exists(target));
  EXPECT_EQ(readAll(temp), "T\r\na\r\n");
  deleteFile(temp);
}

#ifdef ZELK_NATIVE
// A write that fails part way (here the process's file size limit, as a full disk would)
// leaves the operator's earlier file whole, deletes the partial copy and says so in the log.
TEST_F(CsvExportTest, AWriteThatFailsPartWayKeepsTheEarlierFile) {
  {
    ofstream old(path, ios::out | ios::binary);
    old << "earlier\r\n";
  }
  Ptr<TypedCollection<Row>> items(new TypedCollection<Row>);
  for (int i = 0; i < 200; ++i) items->add(new Row(-1, {std::string(100, 'x')}));
  Ptr<CsvWriter> w(newCsvWriter(path, items));
  string temp = w->tempPath;
  w->addColumn(CsvWriter::Getter([](BaseObject* o) {
                 const std::string& s = static_cast<Row*>(o)->cells[0];
                 return string(s.data(), (uint32_t)s.size());
               }),
               string("T"));
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  stringbuf log(string(), ios::out);
  streambuf* console = cout.rdbuf(&log);
  w = nullptr;
  cout.rdbuf(console);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(readAll(path), "earlier\r\n");
  EXPECT_FALSE(exists(temp));
  std::string text(log.str().c_str());
  EXPECT_EQ(text.find("csv export: writing "), 0u) << text;
  EXPECT_NE(text.find("left unchanged\n"), std::string::npos) << text;
}

// Python's csv module reads the file back into the same table.
TEST_F(CsvExportTest, PythonsCsvModuleReadsBackEveryField) {
  Table rows = {
      {"plain", "with, comma", "quote \" inside", "line\nbreak"},
      {"", " leading", "trailing\t", "\"\""},
      {"\xc3\xbc\x62\x65r", "\xe2\x82\xac 5,00", "multi\nline\n\"text\"", "a  b"},
  };
  std::vector<std::string> titles = {"Name", "Note, long", "Quote", "Last"};
  write(titles, rows);
  std::string script =
      "import csv, json, sys\n"
      "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
      "    print(json.dumps(list(csv.reader(f))))\n";
  std::string scriptPath = std::string(toSlashPath(dir).c_str()) + "read.py";
  {
    std::ofstream s(scriptPath);
    s << script;
  }
  std::string cmd = "python3 " + scriptPath + " " + std::string(toSlashPath(path).c_str());
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ASSERT_EQ(pclose(p), 0) << out;
  // The expected table as JSON, made by Python too from the same texts (passed as hex).
  std::string hex;
  auto addHex = [&hex](const std::string& s) {
    static const char* digits = "0123456789abcdef";
    for (unsigned char c : s) {
      hex += digits[c >> 4];
      hex += digits[c & 15];
    }
  };
  std::vector<std::vector<std::string>> all = {titles};
  all.insert(all.end(), rows.begin(), rows.end());
  for (auto& r : all) {
    for (auto& c : r) {
      // The text-mode stream writes every line feed as CR LF, inside quoted fields too.
      std::string crlf;
      for (char ch : c) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
      addHex(crlf);
      hex += ".";
    }
    hex += "/";
  }
  std::string expectCmd =
      "python3 -c \"import json,sys; print(json.dumps([[bytes.fromhex(c).decode('utf-8') for c in r.split('.')[:-1]] "
      "for r in sys.argv[1].split('/')[:-1]]))\" " + hex;
  FILE* q = popen(expectCmd.c_str(), "r");
  ASSERT_NE(q, nullptr);
  std::string expected;
  while ((n = fread(buf, 1, sizeof buf, q)) > 0) expected.append(buf, n);
  ASSERT_EQ(pclose(q), 0);
  EXPECT_EQ(out, expected);
}
#endif

}  // namespace
