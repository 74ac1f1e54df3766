// Objects as XML text: the record of one object, the reader that turns an export text or
// file into records, and the rebuilding of objects from records.
//
// Export text (the frame is written by whoever exports: the XML declaration, the root
// element "zelk" with the client's version in "version", the records, the closing root):
//
//   <zelk version="...">
//    <Device>
//     <sys-name>a&lt;b</sys-name>
//    </Device>
//   </zelk>
//
// A record lists the user fields whose text differs from the type's prototype; field
// texts are escaped (escapeXml: "\\" doubled, bytes outside 0x20-0x7E as "\\%02x").
//
//   iface->writeXml(object, out);                        // one record
//   Ptr<IXmlStore> store(newXmlStoreFromText(text));
//   Ptr<StringMap> record;
//   while (store->next(record)) {
//     Ptr<BaseObject> object(createObjectFromRecord(*record));   // null: unknown type
//     ...
//   }
//   if (!store->errorText().empty()) show it ("... (line:column)")
//
// Imported File objects keep their contents waiting until the import is carried out or
// dropped (see model/file_writer.h).
#pragma once
#include "base/ibase.h"
#include "base/list.h"
#include "base/string.h"
#include "message/string_map.h"
#include <cstdint>

class BaseObject;
class istream;
struct XML_ParserStruct;

// The key of a record that holds its element's name (a type's name without blanks).
extern const char* const XML_TYPE_KEY;  // "sys-type-name-stripped"

// The reader of an export: hands out one record (a StringMap of the field texts, still
// escaped, and XML_TYPE_KEY) at a time.
class IXmlStore : public IBase {
public:
  // The next record; false when there is none, and at once (also with records still
  // queued) once an error occurred.
  virtual bool next(Ptr<StringMap>& out) = 0;
  // Empty while all is well; else "<what> (<line>:<column>)".
  virtual string errorText() = 0;
};

// An export text read in full at once.
IXmlStore* newXmlStoreFromText(const string& text);
// An export file read in chunks of 4096 bytes: up to the first record now, the rest as
// records are asked for. A file that cannot be opened reads as empty.
IXmlStore* newXmlStoreFromFile(const string& path);

// The reader over expat. Every error ends reading, with a text followed by the parser's
// line and column: "xml parse failed" (not well-formed, or stopped by a handler because
// of a root other than "zelk", an element inside a field, a document type declaration, or
// a field text over XML_FIELD_TEXT_LIMIT bytes), "xml content error", "xml final parse
// failed" (a truncated text) and "xml store empty".
class XmlStore : public IXmlStore {
public:
  // Reads the stream (owned) or, without one, the text.
  XmlStore(istream* input, const string& text);
  ~XmlStore() override;
  XmlStore(const XmlStore&) = delete;
  XmlStore& operator=(const XmlStore&) = delete;

  bool next(Ptr<StringMap>& out) override;
  string errorText() override { return error; }
  static string logPrefix() { return "XmlStore: "; }

  // Parses until a record is queued (file) or the input ends.
  void parse();

private:
  void start();
  uint32_t readChunk(char* buffer, uint32_t capacity);
  void fail(const char* message);
  void finish();
  static void onStartElement(void* self, const char* name, const char** attributes);
  static void onEndElement(void* self, const char* name);
  static void onCharacterData(void* self, const char* data, int length);
  static void onDoctype(void* self, const char* name, const char* sysid, const char* pubid, int internal);

  istream* input;
  XML_ParserStruct* parser;
  bool finished;
  uint32_t depth;
  string fieldName;
  char* text;
  uint32_t textLength;
  uint32_t textCapacity;
  Ptr<StringMap> record;
  uint32_t bytesRead;
  string error;
  list<Ptr<StringMap>> queue;
  // The text being read (without a stream) and how much of it was handed to the parser.
  string source;
  uint32_t sourcePos;
  bool inHandler;
};

// The longest field text a record takes (bytes of character data).
const uint32_t XML_FIELD_TEXT_LIMIT = 0x10000000;

// A new object of the record's type (its factory's defaults) filled from the record;
// null when the type is missing or not registered. No reference taken.
BaseObject* createObjectFromRecord(const StringMap& record);

