// Object model checks that need the build machine: byte forms against Python's struct,
// the assertion reports of registration mistakes (in child processes), and the type
// registry's tear-down with BaseGlobals.
#include "base/globals.h"
#include "base/ostream.h"
#include "model/baseobject.h"
#include "model/objectinterface.h"
#include "model/objecttype.h"
#include "tests/model/test_types.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string hex(const string& b) {
  std::string out;
  char two[3];
  for (uint32_t i = 0; i < b.length(); ++i) {
    // The cast matters for bytes from 0x80 up. A signed char 0xC3 would widen to ffffffc3, and the
    // cut to two digits would leave "ff".
    snprintf(two, sizeof two, "%02x", (uint8_t)b[i]);
    out += two;
  }
  return out;
}

// Writes the program to a temporary file, runs it and returns what it prints. mkstemp fills in the
// X letters in place, so the path has to be a writable array.
std::string python(const std::string& program) {
  char path[] = "/tmp/zelk-struct-XXXXXX";
  int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, program.data(), program.size()), (ssize_t)program.size());
  close(fd);
  std::string command = std::string("python3 ") + path;
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // A script error or a missing python3 gives a status other than 0, so it is reported here and
  // not just as a difference in the output.
  if (p) EXPECT_EQ(pclose(p), 0);
  unlink(path);
  return out;
}

}  // namespace

// The fixture: one value per field; Python's struct packs the same values.
TEST(ByteForms, LittleEndianFormsAgreeWithPythonStruct) {
  Ptr<KitchenSink> k(new KitchenSink);
  k->id = 42;
  k->name = "sink";
  k->flag = true;
  // The low byte comes first, so this value must read efbeadde in hexadecimal.
  k->count = 0xDEADBEEF;
  k->bytes = 0x0123456789ABCDEFull;
  k->label = "caf\xc3\xa9";
  k->blob = vector<uint8_t>({0, 1, 0xFE, 0xFF});
  k->ids = {1, 2, 0xFFFFFFFF};
  k->counters = {7, 0xFFFFFFFFFFFFFFFFull};
  k->words = {string("a"), string(""), string("word")};
  k->ownerId = 5;
  k->color = 0x563412;
  k->created = 1608892200;
  k->address = 0x0100000A;
  k->addresses = {0x0100000A, 0xFFFFFFFF};
  k->limit = 0x80000001;
  std::string ours;
  // Fields come in registration order with the parent's two first, and the rows of the script must
  // keep the same order. A field without bytes leaves a blank at the end of its line, as Python's
  // print does with an empty second argument.
  for (const Ptr<ObjectProperty>& p : KitchenSink::typeInterface()->properties)
    ours += std::string(p->name.c_str()) + " " + hex(p->toBytes(k)) + "\n";

  // In a string list each text follows its 4-byte length. The range itself gives no bytes, as its
  // two halves carry them, and limit is four bytes here although messages carry it as 64 bits.
  std::string theirs = python(R"PY(
import struct
def words(ws):
    return b"".join(struct.pack("<I", len(w)) + w for w in ws)
rows = [
    ("sys-id", struct.pack("<i", 42)),
    ("sys-name", b"sink"),
    ("flag", struct.pack("<?", True)),
    ("count", struct.pack("<I", 0xDEADBEEF)),
    ("bytes", struct.pack("<Q", 0x0123456789ABCDEF)),
    ("label", "café".encode()),
    ("blob", bytes([0, 1, 0xFE, 0xFF])),
    ("ids", struct.pack("<3I", 1, 2, 0xFFFFFFFF)),
    ("counters", struct.pack("<2Q", 7, 0xFFFFFFFFFFFFFFFF)),
    ("words", words([b"a", b"", b"word"])),
    ("ownerID", struct.pack("<I", 5)),
    ("color", struct.pack("<I", 0x563412)),
    ("created", struct.pack("<I", 1608892200)),
    ("data", b""),
    ("address", struct.pack("<I", 0x0100000A)),
    ("range", b""),
    ("range.first", struct.pack("<I", 0)),
    ("range.second", struct.pack("<I", 0)),
    ("addresses", struct.pack("<2I", 0x0100000A, 0xFFFFFFFF)),
    ("parent", b""),
    ("children", b""),
    ("address6", b""),
    ("limit", struct.pack("<I", 0x80000001)),
    ("status", struct.pack("<I", 0)),
    ("scratch", b""),
]
for name, b in rows:
    print(name, b.hex())
)PY");
  EXPECT_EQ(ours, theirs);
}

// ---- registration mistakes end in the assertion report -----------------------------------------

namespace {
// The report goes to cout; the death tests read stderr.
void reportOnStderr() { cout.rdbuf(cerr.rdbuf()); }
}  // namespace

TEST(RegistrationDeathTest, SecondTypeOfTheSameName) {
  // Registers the name first, so that the constructor in the child process meets it a second time.
  Item::typeInterface();
  // The block runs in a child process, so neither the redirected cout nor the half-made interface
  // reaches the tests that follow.
  EXPECT_DEATH(
      {
        reportOnStderr();
        new ObjectInterface(&createObject<Item>, BaseObject::typeInterface(), 1, "Test Item");
      },
      "BUG in zelk version .*: ASSERT !base->typeToIface.count\\(type\\) failed in .*ObjectInterface");
}

TEST(RegistrationDeathTest, NameThatDiffersOnlyByBlanks) {
  Item::typeInterface();
  // "TestItem" is new as a full name and passes the first check. With its blank removed "Test
  // Item" gives the same text, so the check on stripped names stops it.
  EXPECT_DEATH(
      {
        reportOnStderr();
        new ObjectInterface(&createObject<Item>, BaseObject::typeInterface(), 1, "TestItem");
      },
      "ASSERT !base->strippedTypeToIface.count\\(xtype\\) failed");
}

TEST(RegistrationDeathTest, KindOutsideTheTable) {
  ObjectInterface* i = Item::typeInterface();
  // The kinds run from 1000 to 1018 with a gap at 1002, so a check of the two ends alone would let
  // this one through.
  EXPECT_DEATH(
      {
        reportOnStderr();
        i->add("odd", 8, nullptr, 1002, nullptr, FIELD_USER);
      },
      "ASSERT 0 failed in .*ObjectInterface::add");
  // 1019 is one past the last kind.
  EXPECT_DEATH(
      {
        reportOnStderr();
        i->add("odd", 8, nullptr, 1019, nullptr, FIELD_USER);
      },
      "ASSERT 0 failed");
}

// ---- the registry lives as long as BaseGlobals ---------------------------------------------------

TEST(TypeRegistry, GoesWithBaseGlobalsAndIsBuiltAgain) {
  // This pointer is compared only before base is deleted; after that it must not be used.
  ObjectInterface* before = KitchenSink::typeInterface();
  ASSERT_EQ(ObjectInterface::byName("Kitchen Sink"), before);
  EXPECT_EQ(interfaceOf<KitchenSink>(), before);
  delete base;
  EXPECT_EQ(base, nullptr);
  // The constructor sets base itself, so the result is not assigned. This instance stays for the
  // tests that follow, and the environment deletes it at the end.
  new BaseGlobals;
  registerCoreObjectTypes();
  // Kitchen Sink is not a core type, so it stays unknown until its typeInterface is called again.
  EXPECT_EQ(ObjectInterface::byName("Kitchen Sink"), nullptr);
  // The call has to notice that the earlier interface is gone and build a new one, not return a
  // remembered pointer.
  ObjectInterface* again = KitchenSink::typeInterface();
  EXPECT_EQ(ObjectInterface::byName("Kitchen Sink"), again);
  EXPECT_EQ(ObjectInterface::byName("Base Object"), OrderedObject::typeInterface());
  // The new type shares the property objects of the root that exists now, and not those of the
  // earlier registry.
  EXPECT_EQ(again->properties.front().get(), BaseObject::typeInterface()->properties.front().get());
  Ptr<KitchenSink> k(new KitchenSink);
  EXPECT_EQ(k->getInterface(), again);
}
