// Convertors that look things up: MAC vendors, numbers named by an enumeration, the MAC
// addresses the session knows for an address, and the File data writer.
#include "base/files.h"
#include "base/format.h"
#include "message/address.h"
#include "model/address_convertors.h"
#include "model/collection.h"
#include "model/enum.h"
#include "model/file_writer.h"
#include "model/number_convertors.h"
#include "tests/model/capture.h"
#include "tests/model/session_standin.h"
#include "tests/model/test_types.h"
#include <gtest/gtest.h>
#include <string>

namespace convertor_lookup_test {

namespace {

// Copies by length and not up to the first zero byte, which matters for MAC bytes and binary file
// contents.
std::string s(const string& t) { return std::string(t.c_str(), t.length()); }
// The convertor gets only the address of the value, so V must be exactly the type it reads. This
// is why calls pass 6u and not 6 to convertors of unsigned numbers.
template <class V>
std::string show(IConvertor* c, const V& v) {
  string out;
  c->toString(out, &v);
  return s(out);
}

// A prefix the registry does not hold.
uint32_t unknownPrefix() {
  // Searched for at run time so that the tests do not depend on one prefix staying unregistered.
  for (uint32_t p = 0xFFFFFF; p > 0; --p)
    if (!getMacVendorEnum()->find(p)) return p;
  // Reached only if the registry held every prefix from 1 up. Prefix 0 is registered itself, so
  // the checks for an unknown vendor would then fail rather than pass by accident.
  return 0;
}
vector<uint8_t> mac(uint32_t prefix, uint8_t a, uint8_t b, uint8_t c) {
  // The prefix goes in with its highest byte first: 0x00000C becomes 00, 00, 0C. The casts are
  // needed because a braced list does not allow narrowing.
  return vector<uint8_t>({(uint8_t)(prefix >> 16), (uint8_t)(prefix >> 8), (uint8_t)prefix, a, b, c});
}
string macString(uint32_t prefix, uint8_t a, uint8_t b, uint8_t c) {
  vector<uint8_t> v = mac(prefix, a, b, c);
  // The length is given because these addresses contain zero bytes, at which a plain C string
  // would stop.
  return string(reinterpret_cast<const char*>(v.data()), 6);
}

}  // namespace

TEST(VendorConvertors, Names) {
  EXPECT_EQ(s(macVendorName(mac(0x00000C, 1, 2, 3).data(), 6)), "Cisco Systems, Inc");
  EXPECT_EQ(s(macVendorName(mac(0, 1, 2, 3).data(), 6)), "XEROX CORPORATION");
  // Two kinds of failure stay apart: a wrong length gives "unknown", while six bytes with an
  // unregistered prefix give an empty name.
  EXPECT_EQ(s(macVendorName(mac(0x00000C, 1, 2, 3).data(), 5)), "unknown");
  EXPECT_EQ(s(macVendorName(mac(unknownPrefix(), 1, 2, 3).data(), 6)), "");
  // In the short form the name loses its spaces and is cut to ten characters, so "Cisco Systems,
  // Inc" becomes "CiscoSyste", and the last three bytes follow it.
  EXPECT_EQ(s(formatMacWithVendor(mac(0x00000C, 0xAA, 0xBB, 0xCC))), "CiscoSyste:AA:BB:CC");
  // Without a vendor the text falls back to the plain address, so no part of it is lost.
  EXPECT_EQ(s(formatMacWithVendor(mac(unknownPrefix(), 0xAA, 0xBB, 0xCC))),
            s(formatMac(mac(unknownPrefix(), 0xAA, 0xBB, 0xCC))));
  EXPECT_EQ(s(formatMacWithVendor(vector<uint8_t>({0, 0, 0x0C, 1, 2}))), "unknown");

  Ptr<IConvertor> m(newManufacturerConvertor()), mb(newManufacturerBytesConvertor());
  EXPECT_EQ(show(m.get(), macString(0x00000C, 1, 2, 3)), "Cisco Systems, Inc");
  // For five bytes the convertor over strings shows nothing, whereas the one over byte lists below
  // says "unknown".
  EXPECT_EQ(show(m.get(), string("\x00\x00\x0C\x01\x02", 5)), "");
  EXPECT_EQ(show(mb.get(), mac(0x00000C, 1, 2, 3)), "Cisco Systems, Inc");
  EXPECT_EQ(show(mb.get(), vector<uint8_t>({0, 0, 0x0C, 1, 2})), "unknown");
  EXPECT_EQ(s(m->description()), "manufacturer");
  EXPECT_FALSE(m->isValidString(string("x")));
}

TEST(VendorConvertors, PhysAddrAndMacWithVendorFollowTheConfiguration) {
  Ptr<ConfigStandIn> config(new ConfigStandIn);
  Ptr<IConvertor> phys(newPhysAddrVendorConvertor(config));
  string value = macString(0x00000C, 0xAA, 0xBB, 0xCC);
  EXPECT_EQ(show(phys.get(), value), "00:00:0C:AA:BB:CC");
  // The convertor was made while the flag was off and is not rebuilt, so the changed text shows
  // that it reads the configuration each time it formats.
  config->resolveVendors = true;
  EXPECT_EQ(show(phys.get(), value), "CiscoSyste:AA:BB:CC");
  EXPECT_EQ(show(phys.get(), macString(unknownPrefix(), 0xAA, 0xBB, 0xCC)),
            s(bytesToHexColons(mac(unknownPrefix(), 0xAA, 0xBB, 0xCC))));
  // Vendors are still being resolved here, but four bytes are no MAC address and come out as plain
  // hex.
  EXPECT_EQ(show(phys.get(), string("\x00\x00\x0C\x01", 4)), "00:00:0C:01");
  EXPECT_TRUE(phys->isValidString(string("00:00:0c:aa:bb:cc")));
  EXPECT_EQ(s(phys->description()), "physaddr");

  SessionStandIn session;
  session.config = config;
  // This one is given the session and reaches the same configuration through it; switching the
  // flag back must change its text as well.
  Ptr<IConvertor> mv(newMacVendorConvertor(&session));
  EXPECT_EQ(show(mv.get(), mac(0x00000C, 0xAA, 0xBB, 0xCC)), "CiscoSyste:AA:BB:CC");
  config->resolveVendors = false;
  EXPECT_EQ(show(mv.get(), mac(0x00000C, 0xAA, 0xBB, 0xCC)), "00:00:0C:AA:BB:CC");
  vector<uint8_t> five({1, 2, 3, 4, 5});
  // A value that is not six bytes long counts as not set.
  EXPECT_FALSE(mv->isSet(&five));
  EXPECT_EQ(s(mv->description()), "convertor");
}

TEST(VendorConvertors, AddressMacs) {
  // The root list names the "Mac Mapping" table; the session's mirror of it holds the rows.
  ObjectInterface* type = TestMacMapping::typeInterface();  // registered as at start-up
  // The table is looked up by its type name, so the type has to be registered before anything
  // below can work.
  ASSERT_EQ(ObjectInterface::byName("Mac Mapping"), type);
  Ptr<TypedCollection<ObjectList>> root(new TypedCollection<ObjectList>);
  ObjectList* table = new ObjectList;
  table->id = (int32_t)type->typeId;
  table->type = "Mac Mapping";
  root->add(table);
  Ptr<TypedCollection<TestMacMapping>> mirror(new TypedCollection<TestMacMapping>);
  auto mapping = [&](const char* address, vector<uint8_t> m) {
    TestMacMapping* row = new TestMacMapping;
    EXPECT_TRUE(parseIpv4Parts(row->address, address, (uint32_t)strlen(address)));
    row->mac = m;
    mirror->add(row);
  };
  // The rows are added out of MAC order and with a repeat, so that sorting, collapsing and "first"
  // can be told apart below.
  mapping("10.0.0.1", mac(0x00000C, 0, 0, 2));
  mapping("10.0.0.1", mac(0x000000, 0, 0, 1));
  mapping("10.0.0.2", mac(0x00000C, 0, 0, 3));
  mapping("10.0.0.1", mac(0x00000C, 0, 0, 2));  // a repeat collapses
  SessionStandIn session;
  session.rootList = root;
  session.mirrorId = type->typeId;
  session.mirror = mirror;
  uint32_t a1 = 0;
  parseIpv4Parts(a1, "10.0.0.1", 8);
  Ptr<IConvertor> all(newAddressMacsConvertor(&session, false, false));
  EXPECT_EQ(show(all.get(), a1), "00:00:00:00:00:01 - XEROX CORPORATION, 00:00:0C:00:00:02 - Cisco Systems, Inc");
  Ptr<IConvertor> inline_(newAddressMacsConvertor(&session, false, true));
  // The last flag chooses the short vendor form, in which the name replaces the first three bytes.
  EXPECT_EQ(show(inline_.get(), a1), "XEROXCORPO:00:00:01, CiscoSyste:00:00:02");
  Ptr<IConvertor> first(newAddressMacsConvertor(&session, true, true));
  // The first flag stops at the first matching row of the mirror, which is 00:00:0C:00:00:02 and
  // not the lowest address.
  EXPECT_EQ(show(first.get(), a1), "CiscoSyste:00:00:02");
  uint32_t none = 0x0900000A;
  EXPECT_EQ(show(all.get(), none), "");
  // Four texts were made by three convertors at the cost of three requests: "all" was used twice
  // but asked for its mirror once.
  EXPECT_EQ(session.mirrorRequests, 3u);

  // Without the table in the root list there is nothing to show.
  Ptr<TypedCollection<ObjectList>> emptyRoot(new TypedCollection<ObjectList>);
  session.rootList = emptyRoot;
  Ptr<IConvertor> nothing(newAddressMacsConvertor(&session, false, false));
  EXPECT_EQ(show(nothing.get(), a1), "");
  // The count stays at 3: when the root list does not name the table, the session is not asked for
  // a mirror at all.
  EXPECT_EQ(session.mirrorRequests, 3u);
}

TEST(NamedConvertors, NumbersNamedByAnEnumeration) {
  Ptr<TypedCollection<Item>> names(new TypedCollection<Item>);
  names->add(new Item(1, "ether"));
  names->add(new Item(6, "tcp"));
  names->add(new Item(17, "udp"));
  // Base 10 with 255 as the largest number. The names are an aid and not a limit: 7 has none and
  // is shown and read as digits.
  Ptr<IConvertor> c(newNamedNumberConvertor(names, 10, 0, 255));
  EXPECT_EQ(show(c.get(), 6u), "tcp");
  EXPECT_EQ(show(c.get(), 7u), "7");
  struct Row {
    const char* text;
    bool valid;
    uint32_t value;
  } rows[] = {{"tcp", true, 6}, {"17", true, 17}, {"7", true, 7}, {"255", true, 255},
              {"256", false, 0}, {"TCP", false, 0}, {"x", false, 0}};
  // Names are compared with their case, so "TCP" is refused, and 256 fails because it is above the
  // limit. Only accepted texts are read back.
  for (const Row& r : rows) {
    EXPECT_EQ(c->isValidString(string(r.text)), r.valid) << r.text;
    if (r.valid) {
      uint32_t v = 0;
      c->fromString(&v, string(r.text));
      EXPECT_EQ(v, r.value) << r.text;
    }
  }
  EXPECT_EQ(s(c->description()), "number");
  // Starts from a value other than 0, so that the 0 below can only come from setDefault.
  uint32_t v = 5;
  c->setDefault(&v);
  EXPECT_EQ(v, 0u);
  EXPECT_FALSE(c->isSet(&v));
  uint32_t value;
  EXPECT_TRUE(parseUnsignedOrName(string("udp"), names, value));
  EXPECT_EQ(value, 17u);
  EXPECT_FALSE(parseUnsignedOrName(string("5"), names, value));  // a number must be an item
  EXPECT_TRUE(parseUnsignedOrName(string("17"), names, value));
  // A parser that let the number wrap at 32 bits would get 17 here and wrongly find "udp".
  EXPECT_FALSE(parseUnsignedOrName(string("4294967313"), names, value));  // 2^32 + 17 is no item

  Ptr<IConvertor> hex(newNamedNumberConvertor(names, 16, 0, 0xFFFF));
  // 255 has no name, so the digits appear, in base 16 this time.
  EXPECT_EQ(show(hex.get(), 255u), "ff");
  EXPECT_TRUE(hex->isValidString(string("ff")));

  Ptr<IConvertor> id(newNamedIdConvertor(names));
  // The id form keeps the number in front of the name, and an id without a name is the bare
  // number.
  EXPECT_EQ(show(id.get(), 6u), "6 (tcp)");
  EXPECT_EQ(show(id.get(), 9u), "9");

  // The change source fires whenever the names change.
  int fired = 0;
  // Counts through a pointer to fired, which is declared before the subscription and so outlives
  // it.
  struct Count : EventListener {
    int* n;
    explicit Count(int* n) : n(n) {}
    void onEvent(IEvent*) override { ++*n; }
  };
  Ptr<IBase> sub(subscribe(c->getChangeSource(), new Count(&fired)));
  names->add(new Item(50, "esp"));
  names->remove(1);
  EXPECT_EQ(fired, 2);
  // The convertor made before the change already knows 50: it looks into the live collection and
  // holds no copy of the names.
  EXPECT_EQ(show(c.get(), 50u), "esp");
}

// ---- the File data writer ---------------------------------------------------------------------

namespace {

// The field list stands in one macro because it is expanded twice, in the class to declare the
// members and in the type definition below to describe them. Adding a field here keeps the two in
// step.
#define TEST_FILE_FIELDS(F)                                                                 \
  F(String, "fullName", fullName, 0x1DD6F9, KIND_DEFAULT, nullptr, FIELD_STATUS, "")         \
  F(U32, "type", type, 0x1DD6FB, KIND_DEFAULT, nullptr, FIELD_STATUS, 0)

class TestFile : public BaseObject {
  ZELK_OBJECT_CLASS(TestFile)
  TEST_FILE_FIELDS(ZELK_DECLARE_FIELD)
};

#ifdef ZELK_NATIVE
std::string readAll(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  // A text instead of an empty result, so that a file that was not written cannot be taken for an
  // empty one.
  if (!f) return "<missing>";
  std::string t;
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) t.append(buf, n);
  fclose(f);
  return t;
}
#endif

}  // namespace

ZELK_DEFINE_OBJECT_TYPE(TestFile, BaseObject, 907, "Test File", TEST_FILE_FIELDS)

TEST(FileWriter, ConfinedNames) {
  // Accepted names come out with backslashes. Refused are steps up or to the same directory,
  // absolute and drive paths, empty parts, characters Windows forbids, a dot or space at the end,
  // and device names in any part, whatever their case or extension, even with superscript digits.
  // COM10 and console.txt pass because they merely begin like a device name.
  struct Row {
    const char* fullName;
    bool ok;
    const char* relative;
  } rows[] = {{"pkg/pallix.pxp", true, "pkg\\pallix.pxp"},
              {"a\\b\\c.txt", true, "a\\b\\c.txt"},
              {"caf\xc3\xa9.txt", true, "caf\xc3\xa9.txt"},
              {"../outside.txt", false, ""},
              {"a/../../outside.txt", false, ""},
              {"..", false, ""},
              {"./x", false, ""},
              {"/etc/passwd", false, ""},
              {"\\Windows\\win.ini", false, ""},
              {"\\\\server\\share\\x", false, ""},
              {"C:\\x.txt", false, ""},
              {"C:x.txt", false, ""},
              {"a//b", false, ""},
              {"a/", false, ""},
              {"CON", false, ""},
              {"con.txt", false, ""},
              {"dir/NUL.log", false, ""},
              {"COM1", false, ""},
              {"lpt9.dat", false, ""},
              {"COM10", true, "COM10"},
              {"CONIN$", false, ""},
              {"conout$.txt", false, ""},
              {"dir/CONOUT$", false, ""},
              {"COM\xc2\xb9", false, ""},
              {"lpt\xc2\xb2.dat", false, ""},
              {"dir/LPT\xc2\xb3.log", false, ""},
              {"console.txt", true, "console.txt"},
              {"name.", false, ""},
              {"name ", false, ""},
              {"a:stream", false, ""},
              {"what?.txt", false, ""},
              {"tab\there", false, ""}};
  for (const Row& r : rows) {
    Ptr<TestFile> f(new TestFile);
    f->fullName = r.fullName;
    string relative;
    EXPECT_EQ(importedFilePath(f, relative), r.ok) << r.fullName;
    if (r.ok) {
      EXPECT_EQ(s(relative), r.relative);
    }
  }
  // Without a full name the object's name is the path; with neither, nothing.
  Ptr<TestFile> named(new TestFile);
  // The fallback applies because fullName was left at its empty default.
  named->name = "plain.txt";
  string relative;
  EXPECT_TRUE(importedFilePath(named, relative));
  EXPECT_EQ(s(relative), "plain.txt");
  Ptr<TestFile> none(new TestFile);
  EXPECT_FALSE(importedFilePath(none, relative));
}

TEST(FileWriter, ReadingKeepsTheTextUntilTakenAndATakenFileIsWrittenOnlyBelowItsRoot) {
  string temp = makeTempDirectory(string("model"));
  // Everything below builds on this path, and with an empty one the test would work somewhere
  // other than in its own directory.
  ASSERT_FALSE(temp.empty());
  // The root is a directory inside temp that does not exist yet. Any early write would make it
  // appear, and a file that escaped by one step up would land in temp, where the test can look for
  // it.
  std::string root = s(appendSeparator(temp)) + "files";
#ifdef ZELK_NATIVE
  std::string unixRoot = s(toSlashPath(string(root.c_str())));
#endif
  Ptr<IConvertor> data(newFileWriterConvertor(string(root.c_str())));
  EXPECT_TRUE(data->isValidString(string("anything")));
  EXPECT_EQ(show(data.get(), 0), "");
  // Waiting contents are counted for the whole process, so the test compares with this baseline
  // and not with 0.
  const uint32_t before = pendingFileDataCount();

  Ptr<TestFile> f(new TestFile);
  f->fullName = "dir/sub/file.bin";
  data->fromString(f.get(), string("first"));
  // The length 9 counts the two leading bytes and the seven of "payload"; without it the text
  // would end at the first zero byte. The object stays one entry, so the count rises by 1 and not
  // by 2.
  data->fromString(f.get(), string("\x00\x01payload", 9));  // read again: the last text waits
  EXPECT_TRUE(hasPendingFileData(f));
  EXPECT_EQ(pendingFileDataCount(), before + 1);
  EXPECT_FALSE(exists(string(root.c_str())));  // reading wrote nothing
  ImportedContents taken;
  ASSERT_TRUE(takeImportedFile(f, taken));
  EXPECT_FALSE(hasPendingFileData(f));
  EXPECT_EQ(pendingFileDataCount(), before);
  EXPECT_FALSE(takeImportedFile(f, taken));  // nothing waits any more
  EXPECT_EQ(s(taken.root), root);
  EXPECT_EQ(s(taken.relative), "dir\\sub\\file.bin");
  EXPECT_FALSE(taken.directory);
  EXPECT_EQ(s(taken.contents), std::string("\x00\x01payload", 9));
  EXPECT_FALSE(exists(string(root.c_str())));  // taking wrote nothing
  // This is the first step that touches the disk. The root, "dir" and "sub" do not exist yet, so
  // writing has to create them along the way.
  EXPECT_TRUE(writeImportedFile(taken));
#ifdef ZELK_NATIVE
  EXPECT_EQ(readAll(unixRoot + "/dir/sub/file.bin"), std::string("\x00\x01payload", 9));
#endif
  EXPECT_EQ(fileSize(string((root + "\\dir\\sub\\file.bin").c_str())), 9);
  // Written again: truncated.
  taken.contents = "x";
  // The file held 9 bytes and must now hold 1; writing over the start without truncating would
  // leave it at 9.
  EXPECT_TRUE(writeImportedFile(taken));
  EXPECT_EQ(fileSize(string((root + "\\dir\\sub\\file.bin").c_str())), 1);

  // A directory record: the directory alone.
  Ptr<TestFile> d(new TestFile);
  d->fullName = "made/here";
  // Type 11 makes the record a directory, and the text read for it does not end up in any file.
  d->type = 11;
  data->fromString(d.get(), string("ignored"));
  ASSERT_TRUE(takeImportedFile(d, taken));
  EXPECT_TRUE(taken.directory);
  EXPECT_TRUE(writeImportedFile(taken));
  EXPECT_TRUE(isDirectory(string((root + "\\made\\here").c_str())));

  // A name that would leave the root is taken off all the same, with no place and a word,
  // and writing it writes nothing and says so.
  Ptr<TestFile> evil(new TestFile);
  evil->fullName = "../escaped.txt";
  // Reading accepts the bad name without complaint; the refusal comes when the contents are taken.
  data->fromString(evil.get(), string("boom"));
  {
    StreamCapture c(cout);
    ASSERT_TRUE(takeImportedFile(evil, taken));
    EXPECT_NE(c.text().find("refused to import file outside " + root), std::string::npos) << c.text();
  }
  // The empty relative path is what marks the contents as refused, and the write below must stop
  // on it rather than use the root itself.
  EXPECT_EQ(s(taken.relative), "");
  EXPECT_FALSE(hasPendingFileData(evil));
  {
    StreamCapture c(cout);
    EXPECT_FALSE(writeImportedFile(taken));
    EXPECT_NE(c.text().find("refused to import file outside " + root), std::string::npos) << c.text();
  }
  // This is where "../escaped.txt" would have landed, one step above the root.
  EXPECT_FALSE(exists(appendSeparator(temp) + "escaped.txt"));

  // A file where a directory stands cannot be written: said, and false.
  Ptr<TestFile> blocked(new TestFile);
  // Relies on the directory "made" created by the directory record above, so this part must come
  // after it.
  blocked->fullName = "made";
  data->fromString(blocked.get(), string("no"));
  ASSERT_TRUE(takeImportedFile(blocked, taken));
  {
    StreamCapture c(cout);
    EXPECT_FALSE(writeImportedFile(taken));
    EXPECT_NE(c.text().find("cannot write " + s(string(root.c_str())) + "\\made"), std::string::npos) << c.text();
  }

  // A dropped import leaves nothing to take, and nothing holds its object.
  Ptr<TestFile> dropped(new TestFile);
  dropped->fullName = "dropped.txt";
  data->fromString(dropped.get(), string("no"));
  // Taken while the contents still wait, because the waiting entry holds a reference. After the
  // discard the count must be lower, which shows that the reference was given back.
  const uint32_t held = dropped->refCount();
  discardPendingFileData(dropped);
  EXPECT_LT(dropped->refCount(), held);
  EXPECT_FALSE(takeImportedFile(dropped, taken));
  EXPECT_EQ(pendingFileDataCount(), before);
  EXPECT_FALSE(exists(string((root + "\\dropped.txt").c_str())));
  // Removes the whole tree written above, so it has to come after the last check of a file.
  EXPECT_TRUE(deleteNode(temp));
  EXPECT_EQ(s(importedFilesDirectory()), "data\\files");
}

}  // namespace convertor_lookup_test
