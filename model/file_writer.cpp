// The File data convertor, the contents it keeps waiting and the confined writes of
// imported files.
#include "model/file_writer.h"
#include "base/files.h"
#include "base/fstream.h"
#include "base/map.h"
#include "base/ostream.h"
#include "model/baseobject.h"
#include "model/objectinterface.h"
#include <strings.h>

namespace {

// Null when the object has no interface or the interface lacks the property, so callers test the
// pointer before reading through it.
const void* fieldOf(BaseObject* o, const char* name) {
  ObjectInterface* i = o->getInterface();
  ObjectProperty* p = i ? i->findProperty(name) : nullptr;
  return p ? p->member(o) : nullptr;
}

struct Pending {
  // The map's key is a bare address. This reference keeps the object alive while its text waits,
  // so the address cannot come to mean another object.
  Ptr<BaseObject> file;
  string root;
  string text;
};

map<BaseObject*, Pending>& pending() {
  static map<BaseObject*, Pending> waiting;
  return waiting;
}

// A name Windows would take for a device, whatever its extension.
bool isDeviceName(const string& part) {
  static const char* const DEVICES[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  int64_t dot = part.find('.');
  // Cut at the first dot, then stripped of trailing blanks: "nul .tar.gz" gives "nul", which the
  // caseless comparison below finds.
  string stem = dot < 0 ? part : part.substr(0, (uint32_t)dot);
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (const char* d : DEVICES)
    if (strcasecmp(stem.c_str(), d) == 0) return true;
  if (stem.length() == 4 && (strncasecmp(stem.c_str(), "COM", 3) == 0 || strncasecmp(stem.c_str(), "LPT", 3) == 0)) {
    char n = stem[3];
    // COM1-9, LPT1-9 and the superscript digits Windows treats alike.
    if (n >= '0' && n <= '9') return true;
  }
  // The superscript digits take two bytes each in UTF-8, so such a stem is five bytes long.
  if (stem.length() == 5 && (strncasecmp(stem.c_str(), "COM", 3) == 0 || strncasecmp(stem.c_str(), "LPT", 3) == 0) &&
      (uint8_t)stem[3] == 0xC2 && ((uint8_t)stem[4] == 0xB9 || (uint8_t)stem[4] == 0xB2 || (uint8_t)stem[4] == 0xB3))
    return true;
  return false;
}

// Every part is a plain name: not empty, not "." or "..", no device, no character that
// Windows refuses or reads specially, and no trailing dot or blank (which Windows drops).
bool isConfined(const string& relative) {
  if (relative.empty()) return false;
  uint32_t start = 0;
  // Runs one step past the last character so that the final part is checked too: in "a\b" the
  // parts end at 1 and 3. A leading, doubled or trailing backslash yields an empty part and is
  // refused.
  for (uint32_t i = 0; i <= relative.length(); ++i) {
    if (i < relative.length() && relative[i] != '\\') {
      uint8_t c = (uint8_t)relative[i];
      if (c < 0x20 || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
        return false;
      continue;
    }
    string part(relative.c_str() + start, i - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (part.back() == '.' || part.back() == ' ') return false;
    if (isDeviceName(part)) return false;
    start = i + 1;
  }
  return true;
}

// The path as the file streams of this build take it.
string systemPath(const string& path) {
#ifdef ZELK_NATIVE
  string p = path;
  for (uint32_t i = 0; i < p.length(); ++i)
    if (p[i] == '\\') p[i] = '/';
  return p;
#else
  return path;
#endif
}

class FileWriterConvertor : public IConvertor {
public:
  explicit FileWriterConvertor(const string& root) : root(root) {}
  void toString(string& out, const void* value) override { out.clear(); }
  bool isValidString(const string& text) override { return true; }
  // Keeps the text with the object until the import is carried out or dropped.
  void fromString(void* value, const string& text) override {
    // The cast holds only for a property at offset 0, where the member's address is also the
    // object's.
    BaseObject* file = static_cast<BaseObject*>(value);
    // Makes the entry or reuses it, so a second text for the same object replaces the first.
    Pending& p = pending()[file];
    p.file = file;
    p.root = root;
    p.text = text;
  }

private:
  string root;
};

}  // namespace

string importedFilesDirectory() { return string("data\\files"); }

IConvertor* newFileWriterConvertor(const string& root) { return new FileWriterConvertor(root); }

bool importedFilePath(BaseObject* file, string& relative) {
  const string* fullName = static_cast<const string*>(fieldOf(file, "fullName"));
  string path = fullName && !fullName->empty() ? *fullName : file->name;
  for (uint32_t i = 0; i < path.length(); ++i)
    if (path[i] == '/') path[i] = '\\';
  // Checked after the slashes are turned, since isConfined refuses '/': "docs/a.txt" passes as
  // "docs\a.txt". The output is assigned only on success.
  if (!isConfined(path)) return false;
  relative = path;
  return true;
}

bool hasPendingFileData(BaseObject* file) { return pending().contains(file); }

void discardPendingFileData(BaseObject* file) { pending().erase(file); }

bool takeImportedFile(BaseObject* file, ImportedContents& taken) {
  Pending* p = pending().get(file);
  if (!p) return false;
  taken.root = p->root;
  taken.contents = p->text;
  // p points into the map, so the root and the text are copied out before the entry goes.
  pending().erase(file);
  // importedFilePath leaves its output alone on refusal, so a path from an earlier use of taken
  // must be cleared here. A refusal still returns true: the text has been taken, and
  // writeImportedFile turns it away by the empty path.
  taken.relative.clear();
  if (!importedFilePath(file, taken.relative))
    cout << objectLogPrefix(file) << "refused to import file outside " << taken.root << ": " << file->name << endl;
  const uint32_t* type = static_cast<const uint32_t*>(fieldOf(file, "type"));
  // An object without a "type" property counts as a plain file.
  taken.directory = type && *type == 11;
  return true;
}

uint32_t pendingFileDataCount() { return pending().size(); }

bool writeImportedFile(const ImportedContents& file) {
  if (file.relative.empty()) {
    cout << "refused to import file outside " << file.root << endl;
    return false;
  }
  string path = appendSeparator(file.root) + file.relative;
  bool ok;
  if (file.directory) {
    ok = createDirectoryParents(path);
  } else {
    // ok carries each result into the next step: the stream is opened only when the parent
    // directories exist, and written only when it is open.
    ok = createDirectoryParents(parentDirectory(path));
    ofstream out;
    if (ok) out.open(systemPath(path), ios::out | ios::binary | ios::trunc);
    ok = ok && out.is_open();
    if (ok) {
      out.write(file.contents.data(), file.contents.length());
      out.close();
      ok = !out.bad();
    }
  }
  if (!ok) cout << "cannot write " << path << endl;
  return ok;
}
