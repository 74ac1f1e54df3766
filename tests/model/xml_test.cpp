// XML export and import: the record format and its escaping, the reader over well-formed
// and malformed texts and files, objects rebuilt from records, and imported file contents
// that wait until the import is carried out.
#include "base/files.h"
#include "base/format.h"
#include "base/fstream.h"
#include "model/file_writer.h"
#include "model/objecttype.h"
#include "model/router/zib_types.h"
#include "model/snmp/snmp_types.h"
#include "model/text_convertors.h"
#include "model/xml.h"
#include "tests/model/capture.h"
#include "tests/model/test_types.h"
#include "tests/model/xml_fixture.h"
#include <gtest/gtest.h>
#include <regex>
#include <string>

namespace xml_test {

namespace {

// Checks the way of an object out to XML and back: the interface writes a record, a store reads
// the text into string maps, and createObjectFromRecord builds an object from such a map. The
// helpers cover the first two steps, recordOf for writing and readAll and readText for reading.
// Types must be registered before records can become objects, which the fixture does for the
// shared types and single tests do for the types defined here. Refused field texts do not fail the
// import, so tests capture cout to see them. File contents take a longer way, waiting beside their
// object until they are taken and written.
std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

// Registration runs before each test in the same process, so repeating these calls has to leave
// the types already registered as they are.
class Xml : public ::testing::Test {
protected:
  void SetUp() override {
    registerSnmpTableTypes();
    registerZibObjectTypes();
    Item::typeInterface();
  }
};

// Gives the bare record without the outer zelk element, so it must be wrapped before the reader
// accepts it.
std::string recordOf(BaseObject* o) {
  ostringstream out;
  o->getInterface()->writeXml(o, out);
  return s(out.str());
}

// Every record of a text, or the error.
struct ReadResult {
  // Counted pointers keep the records alive after the store that made them is gone.
  vector<Ptr<StringMap>> records;
  // Empty when the text was read to its end without trouble.
  std::string error;
};
// The end of the records and a failure both make next return false, so the error text is what
// tells them apart. It is read after the loop for that reason. The store must hand out a new map
// on each call, or the collected entries would all be the same record.
ReadResult readAll(IXmlStore* store) {
  ReadResult r;
  Ptr<StringMap> record;
  while (store->next(record)) r.records.push_back(record);
  r.error = s(store->errorText());
  return r;
}
// The length is passed along instead of being measured, so a text with a zero byte inside reaches
// the reader whole.
ReadResult readText(const std::string& text) {
  Ptr<IXmlStore> store(newXmlStoreFromText(string(text.data(), (uint32_t)text.size())));
  return readAll(store);
}

// Accepts errors that end in a space and line:column in parentheses, such as (1:27).
bool endsWithPosition(const std::string& error) { return std::regex_search(error, std::regex(" \\(\\d+:\\d+\\)$")); }

// ---- the record ------------------------------------------------------------------------------

TEST_F(Xml, RecordListsOnlyFieldsAwayFromTheirDefaults) {
  // Only the name differs from the defaults at first, so the id and the group leave no line.
  Ptr<Item> item(new Item);
  item->name = "a<b";
  EXPECT_EQ(recordOf(item), " <TestItem>\r\n  <sys-name>a&lt;b</sys-name>\r\n </TestItem>\r\n");
  item->id = 7;
  item->group = 3;
  // The lines follow the order of the type's fields, not the order of assignment: the id comes
  // first although it was set after the name.
  EXPECT_EQ(recordOf(item),
            " <TestItem>\r\n  <sys-id>7</sys-id>\r\n  <sys-name>a&lt;b</sys-name>\r\n  <group>3</group>\r\n"
            " </TestItem>\r\n");
  // Status and internal fields are never written.
  Ptr<KitchenSink> sink(new KitchenSink);
  sink->status = 5;
  sink->scratch = "x";
  EXPECT_EQ(recordOf(sink), " <KitchenSink>\r\n </KitchenSink>\r\n");
}

// Since the writer skips fields equal to the prototype's, an empty record shows that the factory
// gives each written field its default. A member left unset by a constructor would show up here as
// an extra line.
TEST_F(Xml, EveryNewRowEqualsItsPrototype) {
  for (const char* type : {"Pallix Object", "Pallix File", "Pallix Package", "Pallix Interface", "Pallix Traffic",
                           "Pallix Ip", "Pallix Resources", "Pallix Torch", "Pallix Neighbor",
                           "Pallix Wireless Registration", "Pallix Simple Queue", "Pallix Arp", "Pallix Route",
                           "Pallix Dhcp Lease", "Snmp Object", "Snmp Interface", "Snmp Ip", "Snmp Route", "Snmp Arp",
                           "Snmp Bridge Fdb Entry", "Snmp Storage", "Snmp Cpu", "Snmp Wireless Station",
                           "Snmp Registration Table Entry", "Snmp Wifi Station",
                           "Snmp Wifi Registration Table Entry", "Snmp Queue", "Snmp Dhcp Lease"}) {
    ObjectInterface* i = ObjectInterface::byName(type);
    ASSERT_TRUE(i) << type;
    Ptr<BaseObject> o(i->factory());
    // The element is named by the type name without its spaces, as XML names cannot hold any:
    // Pallix Arp becomes PallixArp.
    std::string stripped = s(i->strippedName);
    EXPECT_EQ(recordOf(o), " <" + stripped + ">\r\n </" + stripped + ">\r\n");
  }
}

// Two layers are at work. Backslashes are doubled and bytes outside printable ASCII become a
// backslash with two hex digits; the characters special to XML become entities. The tilde, 0x7E,
// is the last byte that stays as it is, and 0x7F is already escaped.
TEST_F(Xml, Escaping) {
  Ptr<Item> item(new Item);
  item->name = string("\xc3\xa9");
  item->note = string("tab\there \\ & > \x7f\x1f~");
  std::string r = recordOf(item);
  EXPECT_NE(r.find("<sys-name>\\c3\\a9</sys-name>"), std::string::npos) << r;
  EXPECT_NE(r.find("<note>tab\\09here \\\\ &amp; &gt; \\7f\\1f~</note>"), std::string::npos) << r;
  ReadResult back = readText("<zelk>" + r + "</zelk>");
  ASSERT_EQ(back.records.size(), 1u) << back.error;
  // The reader undoes just the XML entities; the backslash escapes are undone here, when the field
  // texts are converted.
  Ptr<BaseObject> o(createObjectFromRecord(*back.records[0]));
  ASSERT_TRUE(o);
  Item* copy = static_cast<Item*>(o.get());
  EXPECT_EQ(s(copy->name), "\xc3\xa9");
  EXPECT_EQ(s(copy->note), s(item->note));
}

// ---- the reader ------------------------------------------------------------------------------

TEST_F(Xml, TwoRecordsInOrder) {
  // Attributes of the root and text between the elements must not disturb the records, and the
  // repeated group tests which value wins.
  ReadResult r = readText(
      "<?xml version=\"1.0\"?>\n<zelk version=\"x\" other=\"y\">\n text outside\n"
      " <TestItem>\n  <sys-name>first</sys-name>\n  <group>1</group>\n  <group>2</group>\n </TestItem>\n"
      " <PallixArp><ip>10.0.0.1</ip><mac>AABBCCDDEEFF</mac></PallixArp>\n</zelk>\n");
  ASSERT_EQ(r.records.size(), 2u) << r.error;
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(s(r.records[0]->getString(XML_TYPE_KEY, string())), "TestItem");
  EXPECT_EQ(s(r.records[0]->getString("sys-name", string())), "first");
  EXPECT_EQ(s(r.records[0]->getString("group", string())), "2");  // the last text counts
  // The three entries are the type, the name and the group; the repeated field replaces its entry
  // instead of adding one.
  EXPECT_EQ(r.records[0]->entryCount(), 3u);
  EXPECT_EQ(s(r.records[1]->getString(XML_TYPE_KEY, string())), "PallixArp");
  Ptr<BaseObject> arp(createObjectFromRecord(*r.records[1]));
  ASSERT_TRUE(arp);
  ZibArp* a = static_cast<ZibArp*>(arp.get());
  EXPECT_EQ(s(ipv4ToText(a->ip)), "10.0.0.1");
  // Twelve hex digits without separators make the six bytes.
  EXPECT_EQ(a->mac, vector<uint8_t>({0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}));
  // An empty field element gives an empty text; an empty record only its type.
  ReadResult e = readText("<zelk><TestItem><note></note><group/></TestItem><TestItem/></zelk>");
  ASSERT_EQ(e.records.size(), 2u);
  // An empty element still leaves an entry, so a field given as empty can be told from one that is
  // absent.
  EXPECT_TRUE(e.records[0]->find("note"));
  EXPECT_EQ(s(*e.records[0]->find("group")), "");
  EXPECT_EQ(e.records[1]->entryCount(), 1u);
}

TEST_F(Xml, MalformedTextsEndWithAPositionedError) {
  std::string deep = "<zelk><a><b>";
  for (int n = 0; n < 20000; ++n) deep += "<c>";
  std::string laughs =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE zelk [\n <!ENTITY a \"aaaaaaaaaa\">\n"
      " <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
      " <!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n <!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n"
      " <!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">\n <!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">\n"
      " <!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">\n <!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">\n"
      "]>\n<zelk><TestItem><note>&i;</note></TestItem></zelk>\n";
  // A prefix ending in "(1:" also fixes the line of the error; the shorter ones leave the position
  // open. The separate wording with "final" belongs to texts that stop before their elements are
  // closed.
  struct Row {
    const char* what;
    std::string text;
    const char* prefix;
    uint32_t records;
  } rows[] = {
      {"empty", "", "xml store empty", 0},
      {"wrong root", "<export><TestItem/></export>", "xml parse failed (1:", 0},
      {"nested field", "<zelk><TestItem><group>1</group></TestItem><TestItem><note><b>x</b></note></TestItem></zelk>",
       "xml parse failed (1:", 0},
      {"truncated", "<zelk><TestItem><note>abc", "xml final parse failed", 0},
      {"truncated after a record", "<zelk><TestItem/><TestItem>", "xml final parse failed", 0},
      {"invalid utf-8", "<zelk><TestItem><note>\xc3\x28</note></TestItem></zelk>", "xml parse failed (1:", 0},
      {"overlong utf-8", "<zelk><TestItem><note>\xc0\xaf</note></TestItem></zelk>", "xml parse failed", 0},
      {"deep nesting", deep, "xml parse failed (1:", 0},
      {"billion laughs", laughs, "xml parse failed (2:", 0},
      {"external entity",
       "<?xml version=\"1.0\"?><!DOCTYPE zelk [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
       "<zelk><TestItem><note>&x;</note></TestItem></zelk>",
       "xml parse failed (1:", 0},
      {"undeclared entity", "<zelk><TestItem><note>&x;</note></TestItem></zelk>", "xml parse failed (1:", 0},
      {"two roots", "<zelk/><zelk/>", "xml parse failed (1:", 0},
      {"not xml", "just text", "xml parse failed (1:", 0},
      {"nul byte", std::string("<zelk>\0</zelk>", 14), "xml parse failed (1:", 0},
      {"control character reference", "<zelk><TestItem><note>&#1;</note></TestItem></zelk>", "xml parse failed", 0},
  };
  for (const Row& r : rows) {
    ReadResult got = readText(r.text);
    // No row yields a record, not even those with a complete record ahead of the mistake.
    EXPECT_EQ(got.records.size(), r.records) << r.what;
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(got.error.rfind(r.prefix, 0), 0u) << r.what << ": " << got.error;
    EXPECT_TRUE(endsWithPosition(got.error)) << r.what << ": " << got.error;
  }
}

TEST_F(Xml, AnErrorHidesRecordsReadBeforeIt) {
  // Two complete records come before the nested element. The closing tag of the root is missing
  // too, but the nested element is met first and its error is the one reported.
  Ptr<IXmlStore> store(newXmlStoreFromText(string("<zelk><TestItem/><TestItem/><TestItem><x><y/></x></TestItem>")));
  Ptr<StringMap> record;
  EXPECT_FALSE(store->next(record));
  // A store that has failed stays failed, and asking again does not bring out the earlier records.
  EXPECT_FALSE(store->next(record));
  EXPECT_EQ(s(store->errorText()).rfind("xml parse failed (1:", 0), 0u);
}

TEST_F(Xml, FilesAreReadInChunks) {
  vector<Ptr<BaseObject>> rows;
  vector<BaseObject*> objects;
  for (uint32_t n = 0; n < 300; ++n) {
    Ptr<SnmpInterface> r(new SnmpInterface);
    // A different seed for each row gives different values, so records that were swapped or mixed
    // would be noticed.
    fillUserFields(r, n + 1);
    // The row list shares ownership of the object, while the list beside it holds plain pointers
    // that are good only as long as the rows live.
    rows.push_back(Ptr<BaseObject>(r.get()));
    objects.push_back(r);
  }
  string text = exportText(objects);
  // Guards the purpose of the test: the file must be long enough that reading it in pieces cuts
  // through tags and texts.
  ASSERT_GT(text.length(), 40000u);
  string dir = makeTempDirectory(string("xml"));
  string path = appendSeparator(dir) + "export.xml";
  {
    // Binary mode keeps the CR LF line ends as they were written.
    ofstream f(path, ios::out | ios::binary);
    f.write(text.data(), text.length());
    // Closed before the check, so that a failure while flushing the last bytes is seen as well.
    f.close();
    ASSERT_FALSE(f.bad());
  }
  Ptr<IXmlStore> store(newXmlStoreFromFile(path));
  ReadResult r = readAll(store);
  EXPECT_EQ(r.error, "");
  ASSERT_EQ(r.records.size(), 300u);
  for (uint32_t n = 0; n < 300; ++n) {
    Ptr<BaseObject> o(createObjectFromRecord(*r.records[n]));
    ASSERT_TRUE(o);
    // All fields are compared, not only the exported ones; the others were never filled, so both
    // sides must still hold their defaults.
    for (const Ptr<ObjectProperty>& p : SnmpInterface::typeInterface()->properties)
      EXPECT_TRUE(p->equal(o, rows[n])) << n << " " << s(p->name);
  }
  // A missing file reads as empty.
  Ptr<IXmlStore> missing(newXmlStoreFromFile(appendSeparator(dir) + "missing.xml"));
  Ptr<StringMap> none;
  EXPECT_FALSE(missing->next(none));
  // A file that cannot be found gives the same error as an empty text, not one of its own.
  EXPECT_EQ(s(missing->errorText()).rfind("xml store empty", 0), 0u);
  EXPECT_TRUE(deleteNode(dir));
}

// ---- objects from records ---------------------------------------------------------------------

TEST_F(Xml, MixOfTypesRoundTrip) {
  // Owns the objects that the plain pointers in the next list refer to.
  vector<Ptr<BaseObject>> made;
  vector<BaseObject*> objects;
  uint32_t seed = 1;
  for (const char* type : {"Pallix File", "Pallix Package", "Pallix Interface", "Pallix Traffic", "Pallix Ip",
                           "Pallix Resources", "Pallix Torch", "Pallix Neighbor", "Pallix Wireless Registration",
                           "Pallix Simple Queue", "Pallix Arp", "Pallix Route", "Pallix Dhcp Lease", "Snmp Interface",
                           "Snmp Ip", "Snmp Route", "Snmp Arp", "Snmp Bridge Fdb Entry", "Snmp Storage", "Snmp Cpu",
                           "Snmp Wireless Station", "Snmp Registration Table Entry", "Snmp Wifi Station",
                           "Snmp Wifi Registration Table Entry", "Snmp Queue", "Snmp Dhcp Lease", "Test Item"}) {
    ObjectInterface* i = ObjectInterface::byName(type);
    ASSERT_TRUE(i) << type;
    Ptr<BaseObject> o(i->factory());
    fillUserFields(o, seed++);
    made.push_back(o);
    objects.push_back(o);
  }
  // Started before the objects are rebuilt, since a field text that is refused is reported only on
  // cout.
  StreamCapture log(cout);
  ReadResult r = readText(s(exportText(objects)));
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.records.size(), made.size());
  for (uint32_t n = 0; n < made.size(); ++n) {
    Ptr<BaseObject> copy(createObjectFromRecord(*r.records[n]));
    ASSERT_TRUE(copy);
    ObjectInterface* i = made[n]->getInterface();
    // The type name in the record must lead back to the very same interface object, which also
    // makes the field comparison below valid.
    EXPECT_EQ(copy->getInterface(), i);
    for (const Ptr<ObjectProperty>& p : i->properties) {
      // Fields without the user flag were not filled. Kinds that the filling leaves alone are
      // still compared, default against default.
      if (!p->hasFlag(FIELD_USER)) continue;
      EXPECT_TRUE(p->equal(copy, made[n])) << s(i->name) << "." << s(p->name) << ": " << s(p->toString(copy))
                                           << " vs " << s(p->toString(made[n]));
    }
  }
  EXPECT_EQ(log.text(), "");  // nothing was rejected
}

TEST_F(Xml, UnknownTypesAndRejectedTexts) {
  // The second record mixes two bad texts, a good one and a field its type does not know, to show
  // that none of them stops the object from being made.
  ReadResult r = readText(
      "<zelk><NoSuchType><sys-name>x</sys-name></NoSuchType>"
      "<PallixInterface><mtu>abc</mtu><type>5</type><comment>bad \\q escape</comment><sys-nextID>3</sys-nextID>"
      "<unknownField>1</unknownField></PallixInterface></zelk>");
  ASSERT_EQ(r.records.size(), 2u) << r.error;
  // An unknown type is noticed only here; the reader takes the record without looking the type up.
  EXPECT_EQ(createObjectFromRecord(*r.records[0]), nullptr);
  Ptr<StringMap> typeless;
  StringMap::make(typeless);
  EXPECT_EQ(createObjectFromRecord(*typeless), nullptr);
  StreamCapture log(cout);
  Ptr<BaseObject> o(createObjectFromRecord(*r.records[1]));
  ASSERT_TRUE(o);
  ZibInterface* i = static_cast<ZibInterface*>(o.get());
  // A refused text leaves the default in place, and the type after it is still read as 5.
  EXPECT_EQ(i->mtu, 0u);
  EXPECT_EQ(i->type, 5u);
  EXPECT_EQ(s(i->comment), "");
  std::string text = log.text();
  // The match ends at "off:" because the number that follows depends on the layout of the class.
  EXPECT_NE(text.find("ObjectProperty(Pallix Interface.mtu type:1001 off:"), std::string::npos) << text;
  EXPECT_NE(text.find(": not valid value: abc\n"), std::string::npos) << text;
  EXPECT_NE(text.find("ObjectProperty(Pallix Interface.comment type:1004 off:"), std::string::npos) << text;
  EXPECT_NE(text.find("bad xml string: bad \\q escape\n"), std::string::npos) << text;
}

// A record with a password whose convertor can refuse a text, and another field alike.
#define GUARDED_RECORD_FIELDS(F)                                                          \
  F(String, "pwd", pwd, 0x1DE4A1, KIND_DEFAULT, newTextConvertor(1, 8), FIELD_USER, "")   \
  F(String, "note", note, 0x1DE4A2, KIND_DEFAULT, newTextConvertor(1, 8), FIELD_USER, "")

// Both fields have the same convertor and limits, so the field name alone accounts for a
// difference between their log lines.
class GuardedRecord : public BaseObject {
  ZELK_OBJECT_CLASS(GuardedRecord)
  GUARDED_RECORD_FIELDS(ZELK_DECLARE_FIELD)
};

}  // namespace

ZELK_DEFINE_OBJECT_TYPE(GuardedRecord, BaseObject, 909, "Guarded Record", GUARDED_RECORD_FIELDS)

namespace {

// The line of the log that begins with the text.
std::string lineFrom(const std::string& log, const std::string& start) {
  size_t at = log.find(start);
  // When the line is the last one and has no line break, the length becomes larger than the rest
  // of the log, and substr then cuts at the end.
  return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
}

// A password that its convertor refuses is logged with the field and the reason, not the
// text; the field keeps its default and the rest of the record is read. Another field's
// line shows its text.
TEST_F(Xml, ARefusedPasswordIsLoggedWithoutItsText) {
  // The fixture does not register this type, and without that the record below would give no
  // object.
  GuardedRecord::typeInterface();
  // Both texts break the limit of 8 characters: the password has 19 and the note 12.
  ReadResult r = readText(
      "<zelk><GuardedRecord><sys-name>kept</sys-name><pwd>hunter2-is-too-long</pwd><note>far-too-long</note>"
      "</GuardedRecord></zelk>");
  ASSERT_EQ(r.records.size(), 1u) << r.error;
  StreamCapture log(cout);
  Ptr<BaseObject> o(createObjectFromRecord(*r.records[0]));
  ASSERT_TRUE(o);
  GuardedRecord* g = static_cast<GuardedRecord*>(o.get());
  EXPECT_EQ(s(g->name), "kept");
  EXPECT_EQ(s(g->pwd), "");
  EXPECT_EQ(s(g->note), "");
  std::string text = log.text();
  std::string pwd = lineFrom(text, "ObjectProperty(Guarded Record.pwd type:1004 off:");
  std::string note = lineFrom(text, "ObjectProperty(Guarded Record.note type:1004 off:");
  ASSERT_TRUE(!pwd.empty() && !note.empty()) << text;
  // The field's description ends in a closing parenthesis, a colon and a space; skipping these 3
  // characters leaves the reason alone.
  EXPECT_EQ(pwd.substr(pwd.find("): ") + 3),
            "text with number of symbols in range [1;8]: not valid value: (a password, not shown)")
      << text;
  EXPECT_EQ(note.substr(note.find("): ") + 3),
            "text with number of symbols in range [1;8]: not valid value: far-too-long")
      << text;
  // The whole log is searched, so the password may not turn up on another line either.
  EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
}

// ---- imported file contents -------------------------------------------------------------------

string& importRoot() {
  // Created on first use and returned by reference, so a test can set it before the field list
  // below is evaluated.
  static string root;
  return root;
}

// "data" covers the whole object (offset 0), as the File type's does.
#define ZELK_FIELD_DECL_WholeObject(m, d)
// The offset, key and kind handed in by the field list are ignored; the field is always added at
// offset 0 as an opaque one. Its convertor therefore receives the object itself and can tie the
// contents to it.
template <class M>
ObjectProperty* zelkField_WholeObject(ObjectInterface* i, const char* n, uint32_t off, uint32_t key, uint32_t kind,
                                      IConvertor* c, uint32_t flags) {
  return i->add(n, 0, nullptr, KIND_OPAQUE, c, flags);
}

// The id in the first row just fills the place of a member; no member is declared for data, and
// the contents are not stored in the object.
#define IMPORTED_FILE_FIELDS(F)                                                                \
  F(WholeObject, "data", id, 0, KIND_OPAQUE, newFileWriterConvertor(importRoot()), FIELD_USER, 0) \
  F(String, "fullName", fullName, 0x1DE0C1, KIND_DEFAULT, nullptr, FIELD_USER, "")            \
  F(U32, "type", type, 0x1DE0C2, KIND_DEFAULT, nullptr, FIELD_USER, 0)

class ImportedFile : public BaseObject {
  ZELK_OBJECT_CLASS(ImportedFile)
  IMPORTED_FILE_FIELDS(ZELK_DECLARE_FIELD)
};

}  // namespace

ZELK_DEFINE_OBJECT_TYPE(ImportedFile, BaseObject, 908, "Imported File", IMPORTED_FILE_FIELDS)

namespace {

TEST_F(Xml, FileContentsWaitUntilTheImportIsCarriedOut) {
  string temp = makeTempDirectory(string("xmlfiles"));
  // Must come before the type is registered, because the convertor is made with this directory.
  // The directory does not exist yet, which lets the checks below detect any early write.
  importRoot() = appendSeparator(temp) + "files";
  ImportedFile::typeInterface();
  // The count may include contents left by others in the same process, so later checks compare
  // with this value instead of zero.
  const uint32_t before = pendingFileDataCount();
  // One file goes into a subdirectory, one will be dropped, and one tries to climb out of the
  // import directory.
  ReadResult r = readText(
      "<zelk><ImportedFile><fullName>dir/a.txt</fullName><data>hello\\0a</data></ImportedFile>"
      "<ImportedFile><fullName>b.txt</fullName><data>dropped</data></ImportedFile>"
      "<ImportedFile><fullName>../escape.txt</fullName><data>x</data></ImportedFile></zelk>");
  ASSERT_EQ(r.records.size(), 3u) << r.error;
  Ptr<BaseObject> a(createObjectFromRecord(*r.records[0]));
  Ptr<BaseObject> b(createObjectFromRecord(*r.records[1]));
  Ptr<BaseObject> evil(createObjectFromRecord(*r.records[2]));
  EXPECT_TRUE(hasPendingFileData(a));
  EXPECT_TRUE(hasPendingFileData(b));
  // The climbing path is counted too: names are not judged while records are read, only when the
  // file is written.
  EXPECT_EQ(pendingFileDataCount(), before + 3);
  EXPECT_FALSE(exists(importRoot()));  // reading wrote nothing
  ImportedContents taken, refused;
  // Taking moves the contents out of the waiting store into taken; writing is a separate step that
  // needs only what was taken.
  ASSERT_TRUE(takeImportedFile(a, taken));
  EXPECT_FALSE(exists(importRoot()));  // taking wrote nothing
  EXPECT_TRUE(writeImportedFile(taken));
  // Contents that are not wanted have to be discarded, or they would stay in the count.
  discardPendingFileData(b);
  StreamCapture log(cout);
  // Taking succeeds even for the bad path; it is the write that refuses it and logs the reason.
  ASSERT_TRUE(takeImportedFile(evil, refused));
  EXPECT_FALSE(writeImportedFile(refused));
  EXPECT_NE(log.text().find("refused to import file"), std::string::npos);
  EXPECT_FALSE(hasPendingFileData(a));
  EXPECT_FALSE(hasPendingFileData(b));
  EXPECT_FALSE(hasPendingFileData(evil));
  EXPECT_EQ(pendingFileDataCount(), before);
  // Five letters and the escaped line feed, which was turned back into one byte, make 6. The
  // backslashes here reach the file whose name was given with a slash.
  EXPECT_EQ(fileSize(importRoot() + "\\dir\\a.txt"), 6);
  EXPECT_FALSE(exists(importRoot() + "\\b.txt"));
  // This is where the climbing path would have ended up, one level above the import directory.
  EXPECT_FALSE(exists(appendSeparator(temp) + "escape.txt"));
  EXPECT_FALSE(takeImportedFile(a, taken));  // nothing waits any more
  EXPECT_TRUE(deleteNode(temp));
}

}  // namespace

}  // namespace xml_test
