/*
 * Streams a table into a temporary file and puts it in place at the end. Columns must all be added
 * first, since addColumn writes its title straight into the header line; the destructor then walks
 * the source, runs the getters on each item and finishes the file.
 */
#include "gui/core/csv_export.h"
#include "base/files.h"
#include "base/log.h"

CsvWriter::CsvWriter(const string& path, IEnum* source)
    : path(path), tempPath(makeTempFileName(string(), string())), source(source) {
  stream.open(tempPath, ios::out);
}

CsvWriter::~CsvWriter() {
  BaseObject* item = nullptr;
  for (bool first = true;; first = false) {
    // The first pass ends the header line and each later one ends a row, so the last row is
    // terminated too; a null source leaves the header alone.
    stream << "\n";
    atLineStart = true;
    item = source ? source->next(first ? nullptr : item) : nullptr;
    if (!item) break;
    for (Getter& g : getters) writeField(g(item));
  }
  // Closing flushes the buffer and can itself fail, so the stream state is tested only afterwards.
  stream.close();
  // A file that could not be written whole (a full disk, a size limit) never replaces the
  // chosen one: the earlier file stays as it was and the partial copy is removed.
  if (stream.fail()) {
    logLine("csv export: writing " + tempPath + " failed; " + path + " left unchanged");
    deleteFile(tempPath);
  } else {
    moveFile(tempPath, path);
  }
  getters.clear();
  source = nullptr;
}

void CsvWriter::addColumn(const Getter& getter, const string& title) {
  getters.push_back(getter);
  writeField(title);
}

string CsvWriter::escapeField(const string& text) {
  string escaped;
  const char* s = text.c_str();
  uint32_t n = text.length();
  bool quote = false;
  for (uint32_t i = 0; i < n; ++i) {
    char c = s[i];
    if (c == '"') escaped.append("\"");
    escaped.append(&c, 1);
    if (c == '\n' || c == '\r' || c == '"' || c == ',') quote = true;
  }
  if (n && (s[0] == ' ' || s[0] == '\t' || s[n - 1] == ' ' || s[n - 1] == '\t')) quote = true;
  if (!quote) return escaped;
  string out("\"");
  out.append(escaped);
  out.append("\"");
  return out;
}

void CsvWriter::writeField(const string& text) {
  if (!atLineStart) stream << ",";
  atLineStart = false;
  // The comma is already out, so an empty text still holds its column.
  if (!text.length()) return;
  stream << escapeField(text);
}

CsvWriter* newCsvWriter(const string& path, IEnum* source) { return new CsvWriter(path, source); }
