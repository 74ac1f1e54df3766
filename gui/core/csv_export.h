// The CSV export of a table: one line of column titles, then one line per item of an
// enumeration in its own order, one field per column getter. The file is written to a
// temporary file first and moved onto the chosen path when complete, so that an existing
// file is replaced whole.
//
//   Ptr<CsvWriter> w(newCsvWriter(path, rows));
//   w->addColumn(CsvWriter::Getter([cell](BaseObject* o) { return cell->text(o); }), "Name");
//   w = nullptr;                                  // writes the rows and moves the file
//
// Texts are the program's UTF-8 as they are, without a byte-order mark; every line ends
// with CR LF (a text-mode stream). A field is quoted when it starts or ends with a blank
// or a tab or holds a line feed, a carriage return, a double quote or a comma; double
// quotes inside are doubled in every case. A temporary file that cannot be opened or
// written whole is never moved: it is deleted, one line "csv export: writing ... failed"
// is logged and the chosen path keeps what it held. A failed move logs its own line.
#pragma once
#include "base/fstream.h"
#include "base/function.h"
#include "base/ibase.h"
#include "base/string.h"
#include "base/vector.h"
#include "model/enum.h"

class CsvWriter : public IBase {
public:
  typedef function<string(BaseObject*)> Getter;

  // Makes the temporary name in the system's temporary directory and opens it.
  CsvWriter(const string& path, IEnum* source);
  // Writes the rows, closes the stream and moves the temporary file onto the path (only
  // when every byte was written).
  ~CsvWriter() override;
  // Appends a column and writes its title as the next field of the header line.
  virtual void addColumn(const Getter& getter, const string& title);

  // One field: "," unless at a line start, then the text, quoted when needed.
  void writeField(const string& text);
  // The text as written into a field.
  static string escapeField(const string& text);

  string path;
  string tempPath;
  Ptr<IEnum> source;
  vector<Getter> getters;
  ofstream stream;
  bool atLineStart = true;
};

CsvWriter* newCsvWriter(const string& path, IEnum* source);
