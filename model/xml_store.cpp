// The reader of export texts and files over expat.
#include "base/format.h"
#include "base/fstream.h"
#include "base/istream.h"
#include "model/xml.h"
#include <cstdlib>
#include <cstring>
#include <expat.h>

namespace {
// Pulls input in chunks, feeds each to expat, and lets the handlers build one StringMap per
// record, which waits in queue until next() hands it out. The handlers find their place by depth:
// 0 outside the root, 1 inside it, 2 inside a record, 3 inside a field. A text is parsed to its
// end in one call; a file is parsed only until a chunk has completed some records, and next()
// resumes it when the queue runs dry. The first error or the end of input leads to finish(), after
// which nothing more is parsed.
const uint32_t CHUNK = 4096;
}  // namespace

// Takes ownership of input; a null input makes readChunk serve the copied text instead. The expat
// parser is created by the first parse().
XmlStore::XmlStore(istream* input, const string& text)
    : input(input), parser(nullptr), finished(false), depth(0), text(nullptr), textLength(0), textCapacity(0),
      bytesRead(0), source(text), sourcePos(0), inHandler(false) {}

XmlStore::~XmlStore() {
  if (parser) XML_ParserFree(parser);
  free(text);
  delete input;
}

// The null encoding leaves expat to detect it from the document itself.
void XmlStore::start() {
  parser = XML_ParserCreate(nullptr);
  depth = 0;
  bytesRead = 0;
  textLength = 0;
  fieldName.clear();
  free(text);
  text = nullptr;
  textCapacity = 0;
  record = nullptr;
  StringMap::make(record);
  if (!parser) return;
  XML_SetUserData(parser, this);
  XML_SetElementHandler(parser, &XmlStore::onStartElement, &XmlStore::onEndElement);
  XML_SetCharacterDataHandler(parser, &XmlStore::onCharacterData);
  // An export never declares a document type; refusing one keeps entity definitions (and
  // their expansion) out of reach.
  XML_SetStartDoctypeDeclHandler(parser, &XmlStore::onDoctype);
}

// Returns 0 at the end of input. A text of 10000 bytes comes as 4096, 4096, 1808 and then 0. A
// stream that is not good from the start gives 0 at once, which parse() reports as an empty store.
uint32_t XmlStore::readChunk(char* buffer, uint32_t capacity) {
  if (!input) {
    uint32_t n = source.length() - sourcePos;
    if (n > capacity) n = capacity;
    memcpy(buffer, source.data() + sourcePos, n);
    sourcePos += n;
    return n;
  }
  if (!input->good()) return 0;
  input->read(buffer, capacity);
  return input->gcount();
}

// Must run before finish() frees the parser, since the line and column come from it. Only a
// handler needs to stop the parser; outside one, XML_Parse has already returned.
void XmlStore::fail(const char* message) {
  unsigned long line = parser ? (unsigned long)XML_GetCurrentLineNumber(parser) : 0;
  unsigned long column = parser ? (unsigned long)XML_GetCurrentColumnNumber(parser) : 0;
  error = formatString("%s (%lu:%lu)", message, line, column);
  if (parser && inHandler) XML_StopParser(parser, XML_FALSE);
}

// Called only after XML_Parse has returned, because expat forbids freeing a parser inside its own
// handlers. Queued records stay, so next() can still hand them out.
void XmlStore::finish() {
  if (parser) XML_ParserFree(parser);
  parser = nullptr;
  finished = true;
  // Nothing more is read: the file is let go (under Windows an open file cannot be
  // removed) and the text's copy freed.
  delete input;
  input = nullptr;
  source = string();
  sourcePos = 0;
}

void XmlStore::parse() {
  if (finished) return;
  if (!parser) {
    start();
    if (!parser) {
      error = formatString("%s (%lu:%lu)", "xml parse failed", 0ul, 0ul);
      finish();
      return;
    }
  }
  char buffer[CHUNK];
  for (;;) {
    uint32_t n = readChunk(buffer, CHUNK);
    if (n == 0) break;
    bytesRead += n;
    if (XML_Parse(parser, buffer, (int)n, 0) == XML_STATUS_ERROR) {
      fail("xml parse failed");
      break;
    }
    if (!error.empty()) {
      fail("xml content error");
      break;
    }
    // A file pauses here with its parser alive, so a large export is never held in memory as a
    // whole.
    if (input && !queue.empty()) return;
  }
  if (bytesRead == 0) {
    fail("xml store empty");
  } else if (error.empty()) {
    // The final call has no data; it lets expat report a document that stops early, such as one
    // with an unclosed element.
    if (XML_Parse(parser, "", 0, 1) == XML_STATUS_ERROR) fail("xml final parse failed");
  }
  finish();
}

bool XmlStore::next(Ptr<StringMap>& out) {
  if (!finished && queue.empty()) parse();
  // An error withholds records still in the queue. For a file, records from earlier chunks may
  // already have been handed out.
  if (!error.empty() || queue.empty()) return false;
  out = queue.front();
  queue.pop_front();
  return true;
}

// ---- handlers ----------------------------------------------------------------------------------

void XmlStore::onStartElement(void* self, const char* name, const char** attributes) {
  XmlStore* s = static_cast<XmlStore*>(self);
  s->inHandler = true;
  switch (s->depth) {
    case 0:
      if (strcmp(name, "zelk") != 0) s->fail("not a zelk export file");
      break;
    case 1:
      s->record = nullptr;
      StringMap::make(s->record);
      // The record's element name is stored beside its fields under XML_TYPE_KEY; attributes are
      // not read.
      StringMap::set(s->record, XML_TYPE_KEY, name);
      break;
    case 2:
      s->fieldName = name;
      s->textLength = 0;
      break;
    default: s->fail("too deep"); break;
  }
  ++s->depth;
  s->inHandler = false;
}

void XmlStore::onEndElement(void* self, const char* name) {
  XmlStore* s = static_cast<XmlStore*>(self);
  if (s->depth) --s->depth;
  // Depth is already lowered here: 1 means that a record has just ended, 2 that a field has.
  if (s->depth == 1) {
    s->queue.push_back(s->record);
    // Lets go of the queued map, so that nothing later is written into it through record.
    s->record = nullptr;
    StringMap::make(s->record);
  } else if (s->depth == 2) {
    StringMap::set(s->record, s->fieldName, s->text ? s->text : "", s->textLength);
    s->textLength = 0;
    s->fieldName.clear();
  }
}

void XmlStore::onCharacterData(void* self, const char* data, int length) {
  XmlStore* s = static_cast<XmlStore*>(self);
  // Expat may split one field's text over several calls, so the pieces are appended. Text outside
  // a field, such as the indentation between elements, is dropped.
  if (s->depth != 3 || length <= 0) return;
  uint32_t n = (uint32_t)length;
  // Subtracting from the limit avoids an overflow in the sum; textLength never exceeds the limit.
  if (n > XML_FIELD_TEXT_LIMIT - s->textLength) {
    s->inHandler = true;
    s->fail("field text too long");
    s->inHandler = false;
    return;
  }
  uint32_t needed = s->textLength + n;
  if (needed > s->textCapacity) {
    // Doubling while small, then an eighth more each time.
    uint64_t grown = s->textLength < 0x100000 ? (uint64_t)s->textLength * 2 : s->textLength + s->textLength / 8;
    // The largest of needed, 16 and grown wins: with 3000 bytes held, a capacity of 4000 and 2000
    // more arriving, needed is 5000, grown 6000, and the buffer becomes 6000.
    uint64_t size = needed;
    if (size < 16) size = 16;
    if (size < grown) size = grown;
    char* bigger = static_cast<char*>(realloc(s->text, (size_t)size));
    if (!bigger) {
      s->inHandler = true;
      s->fail("field text too long");
      s->inHandler = false;
      return;
    }
    s->text = bigger;
    s->textCapacity = (uint32_t)size;
  }
  memcpy(s->text + s->textLength, data, n);
  s->textLength = needed;
}

void XmlStore::onDoctype(void* self, const char* name, const char* sysid, const char* pubid, int internal) {
  XmlStore* s = static_cast<XmlStore*>(self);
  s->inHandler = true;
  s->fail("document type declarations are not allowed");
  s->inHandler = false;
}

// ---- factories ---------------------------------------------------------------------------------

IXmlStore* newXmlStoreFromText(const string& text) {
  XmlStore* store = new XmlStore(nullptr, text);
  store->parse();
  return store;
}

IXmlStore* newXmlStoreFromFile(const string& path) {
  XmlStore* store = new XmlStore(new ifstream(path, ios::in | ios::binary), string());
  // Reads only as far as the first records, so an error before them is already known when the
  // store is returned.
  store->parse();
  return store;
}
