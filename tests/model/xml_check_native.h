// Checks of export texts by parsers nobody here wrote (native tests only): xmllint for
// well-formedness and Python's xml.etree for the records and fields.
#pragma once
#include "model/objectinterface.h"
#include "tests/model/xml_fixture.h"
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace xmlcheck {

inline std::string str(const string& t) { return std::string(t.c_str(), t.length()); }

inline std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

inline std::string run(const std::string& command, int& status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  status = pclose(p);
  return out;
}

const char* const PYTHON_READER = R"(
import sys, re, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == 'zelk', root.tag
def unescape(t):
    out = bytearray(); i = 0; b = t.encode('ascii')
    while i < len(b):
        if b[i:i+1] == b'\\':
            if b[i+1:i+2] == b'\\': out += b'\\'; i += 2
            else: out.append(int(b[i+1:i+3], 16)); i += 3
        else: out.append(b[i]); i += 1
    return bytes(out)
for record in root:
    for field in record:
        print(record.tag, field.tag, unescape(field.text or '').hex())
    print(record.tag, '-')
)";

// What Python must print for the objects: per record one line per exported field (type,
// field, the convertor's text in hex) and a closing line.
inline std::string expectedLines(const vector<BaseObject*>& objects) {
  std::string expected;
  for (BaseObject* o : objects) {
    ObjectInterface* i = o->getInterface();
    for (const Ptr<ObjectProperty>& p : i->properties) {
      if (!p->hasFlag(FIELD_USER | FIELD_EXPORTED)) continue;
      string text = p->toString(o);
      if (text == p->toString(i->prototype)) continue;
      expected += str(i->strippedName) + " " + str(p->name) + " " + hex(str(text)) + "\n";
    }
    expected += str(i->strippedName) + " -\n";
  }
  return expected;
}

// Writes the export of the objects to a temporary file and reads it with xmllint and with
// Python; their outputs and exit statuses come back.
struct ExternalRead {
  int lintStatus = -1, pythonStatus = -1;
  std::string lint, python;
  string text;
};
inline ExternalRead readExternally(const vector<BaseObject*>& objects) {
  ExternalRead r;
  char dir[] = "/tmp/zelk-xml-XXXXXX";
  if (!mkdtemp(dir)) return r;
  std::string path = std::string(dir) + "/export.xml", script = std::string(dir) + "/read.py";
  r.text = exportText(objects);
  {
    std::ofstream f(path, std::ios::binary);
    f.write(r.text.data(), r.text.length());
    std::ofstream py(script);
    py << PYTHON_READER;
  }
  r.lint = run("xmllint --noout '" + path + "' 2>&1", r.lintStatus);
  r.python = run("python3 '" + script + "' '" + path + "' 2>&1", r.pythonStatus);
  unlink(path.c_str());
  unlink(script.c_str());
  rmdir(dir);
  return r;
}

}  // namespace xmlcheck
