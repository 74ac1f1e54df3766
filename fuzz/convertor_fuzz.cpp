// fromString of every convertor on arbitrary text: the first byte picks the convertor, the
// rest is the text. Every text is checked, read, shown, clamped and ordered; where a
// convertor reads what it shows, a valid text must come back as the same value.
#include "base/globals.h"
#include "message/address.h"
#include "model/address_convertors.h"
#include "model/collection.h"
#include "model/file_writer.h"
#include "model/kind_convertors.h"
#include "model/list_convertors.h"
#include "model/number_convertors.h"
#include "model/objecttype.h"
#include "model/text_convertors.h"
#include "model/time_convertors.h"
#include "model/valuetype.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Every value layout a convertor works on, at fixed places.
struct Box {
  // u32a and u32b sit side by side, so a convertor that works on two 32-bit words starting at u32a
  // stays inside the box. Keep them adjacent and in this order.
  uint32_t u32a = 0;
  uint32_t u32b = 0;
  uint64_t u64 = 0;
  double d = 0;
  bool b = false;
  uint8_t fixed[4] = {0, 0, 0, 0};
  string s1, s2;
  vector<uint8_t> bytes;
  vector<uint32_t> u32s;
  vector<int32_t> i32s;
  vector<uint64_t> u64s;
  vector<string> strings;
  IPv6Address ip6;
  AddressOrName addressOrName;
};

// The offset is counted from the start of a Box, the same base check() adds it to. The combined
// convertors below also receive such offsets, one for each part.
#define AT(member) ((uint32_t)offsetof(Box, member))

struct Entry {
  // A plain function pointer, so the lambdas in the table must capture nothing. It returns a new
  // convertor on each call and the caller owns it, which keeps state in one convertor from
  // reaching the next input.
  IConvertor* (*make)();
  // Where in the Box the value lies. It is 0 for the convertors that are given member offsets
  // themselves: they need the start of the box and find their own parts from there.
  uint32_t offset;
  // Shown text reads back as the same value (compared through the shown text again).
  bool roundTrip;
};

// The position of an entry is its selector, taken modulo the table size: with 67 entries byte 70
// picks index 3, the base 2 integer. Inserting or removing an entry changes what stored inputs
// test. The offset must name a member of the type the convertor writes, since only raw memory is
// handed over.
const Entry ENTRIES[] = {
    {[] { return newBoolConvertor("yes", "no"); }, AT(b), true},
    {[] { return newIntegerConvertor(10, 0, 0xFFFFFFFF, 0); }, AT(u32a), true},
    {[] { return newIntegerConvertor(16, 5, 1000, 0); }, AT(u32a), false},
    {[] { return newIntegerConvertor(2, 0, 255, 0xFFFFFFFF); }, AT(u32a), false},
    {[] { return newIntegerInRangeConvertor(-100, 100, 2147483647); }, AT(u32a), false},
    {[] { return newIdConvertor(); }, AT(u32a), true},
    {[] { return newRangeInConvertor(10, 1, 4094); }, AT(u32a), true},
    {[] { return newRangeInConvertor(16, 0, 0xFFFFFFFF); }, AT(u32a), true},
    {[] { return newU64NumberConvertor(); }, AT(u64), true},
    {[] { return newRealNumberConvertor(); }, AT(d), false},
    {[] { return newScaledNumberConvertor(); }, AT(d), false},
    {[] { return newDoubleNumberConvertor(); }, AT(d), false},
    {[] { return newCountConvertor(0, 0xFFFFFFFF); }, AT(u32a), true},
    {[] { return newFixedPointConvertor(100); }, AT(u32a), true},
    {[] { return newFixedPointConvertor(1000); }, AT(u32a), true},
    {[] { return newTimeticksConvertor(); }, AT(u32a), false},
    {[] { return newDoubleAdaptorConvertor(newIntegerConvertor(10, 0, 1000, 0)); }, AT(d), false},
    {[] { return newTextConvertor(1, 32); }, AT(s1), true},
    {[] { return newEmailConvertor(); }, AT(s1), true},
    {[] { return newOneLineTextConvertor(); }, AT(s1), false},
    {[] { return newEscapedTextConvertor(); }, AT(s1), true},
    {[] { return newRegexConvertor(); }, AT(s1), true},
    {[] { return newXmlStringConvertor(); }, AT(s1), false},
    {[] { return newRawConvertor(); }, AT(bytes), true},
    {[] { return newHexDataConvertor(4); }, AT(fixed), true},
    {[] { return newColorConvertor(); }, AT(u32a), true},
    {[] { return newIpAddressConvertor(false); }, AT(u32a), true},
    {[] { return newNetmaskConvertor(true); }, AT(u32a), false},
    {[] { return newNetworkAddressConvertor(true, true); }, AT(u32a), false},
    {[] { return newIpRangeConvertor(false, false); }, AT(u32a), false},
    {[] { return newIpv6AddressConvertor(); }, AT(ip6), true},
    {[] { return newMacAddressConvertor(); }, AT(bytes), true},
    {[] { return newPhysAddrConvertor(); }, AT(s1), true},
    {[] { return newUtcDateConvertor(); }, AT(u32a), true},
    {[] { return newTimeIntervalConvertor(0, 0xFFFFFFFF, 1); }, AT(u32a), true},
    {[] { return newTimeIntervalConvertor(0, 0xFFFFFFFF, 1000); }, AT(u32a), true},
    {[] { return newTimeIntervalConvertor(0, 3600, 100); }, AT(u32a), true},
    {[] { return newVersionConvertor(); }, AT(u32a), false},
    {[] { return newListConvertor(newU32ValueType(), newIntegerConvertor(10, 0, 0xFFFFFFFF, 0), false, false, false); },
     AT(u32s), true},
    {[] { return newListConvertor(newStringValueType(), newTextConvertor(1, 0xFFFFFFFF), true, false, false); },
     AT(strings), false},
    {[] { return newListConvertor(newU32PairValueType(), newIpRangeConvertor(true, true), false, false, false); },
     AT(u32s), false},
    {[] { return newListConvertor(newFixedBytesValueType(6), newMacAddressConvertor(), false, false, false); },
     AT(bytes), true},
    {[] { return newListConvertor(newU64ValueType(), newU64NumberConvertor(), false, true, true); }, AT(u64s), false},
    {[] { return newNumberListConvertor(0, 16, 10, -1000, 1000); }, AT(i32s), true},
    {[] { return newUnsignedNumberListConvertor(1, 8, 16, 0, 0xFFFFFFFF); }, AT(u32s), false},
    {[] { return newDoubleFieldConvertor(AT(s1), newTextConvertor(0, 10), AT(s2), newTextConvertor(0, 10), " - "); }, 0,
     false},
    {[] { return newSplitConvertor(AT(u32a), newIntegerConvertor(10, 0, 0xFFFFFFFF, 0), AT(u32b),
                                   newIntegerConvertor(10, 0, 0xFFFFFFFF, 0), "/"); },
     0, false},
    {[] { return newOrConvertor(AT(u32a), newIpAddressConvertor(true), AT(s1), newTextConvertor(0, 100)); }, 0, false},
    {[] {
       // The two lists run in parallel: the address convertor works at u32a and the number
       // convertor at u64. They need the same length and order.
       return newCompositeConvertor(vector<uint32_t>({AT(u32a), AT(u64)}),
                                    vector<IConvertor*>({newIpAddressConvertor(false), newU64NumberConvertor()}));
     },
     0, false},
    {[] { return newUnitSuffixConvertor(newIntegerConvertor(10, 0, 100, 0), " ms"); }, AT(u32a), false},
    {[] { return newSpecialValueConvertor(newIdConvertor(), 0, "none"); }, AT(u32a), false},
    {[] { return newNamedNumberConvertor(getMacVendorEnum(), 16, 0, 0xFFFFFF); }, AT(u32a), false},
    {[] { return newNamedIdConvertor(getMacVendorEnum()); }, AT(u32a), false},
    {[] { return newDateConvertor(nullptr, false); }, AT(u32a), false},
    {[] { return newAgeConvertor(nullptr); }, AT(u32a), false},
    {[] { return newBytesConvertor(); }, AT(u32a), false},
    {[] { return newBytes64Convertor(); }, AT(u64), false},
    {[] { return newBitrateConvertor(); }, AT(u32a), false},
    {[] { return newGroupedNumber64Convertor(); }, AT(u64), false},
    {[] { return newIpPortConvertor(); }, AT(u32a), false},
    {[] { return newTextListConvertor(); }, AT(strings), false},
    {[] { return newRangeListConvertor(16); }, AT(u32s), false},
    {[] { return newManufacturerConvertor(); }, AT(s1), false},
    {[] { return newManufacturerBytesConvertor(); }, AT(bytes), false},
    {[] { return newPhysAddrVendorConvertor(nullptr); }, AT(s1), false},
    {[] { return newNullConvertor(); }, AT(u64), false},
    {[] { return newAddressOrNameConvertor(); }, AT(addressOrName), true},
};
const size_t ENTRY_COUNT = sizeof(ENTRIES) / sizeof(*ENTRIES);

// Works on two boxes: box takes the input text, while other keeps its defaults until the shown
// text is read into it. Up to the roundTrip test the results are ignored and only a crash or a
// sanitizer report can fail the run; after it, disagreement aborts.
void check(const Entry& e, const string& text) {
  Ptr<IConvertor> c(e.make());
  Box box, other;
  char* v = reinterpret_cast<char*>(&box) + e.offset;
  char* w = reinterpret_cast<char*>(&other) + e.offset;
  // The verdict is only remembered here. Rejected text still goes through fromString and
  // everything after it, so a convertor has to cope with text it has called invalid.
  bool valid = c->isValidString(text);
  c->fromString(v, text);
  string shown;
  c->toString(shown, v);
  c->isSet(v);
  // Both argument orders are run, because either side may hold the odd value. At this point w is
  // still a default value, so this compares the input with an untouched member.
  c->less(v, w);
  c->less(w, v);
  // fixString changes its argument in place, so it gets a copy of the const text.
  string fixed(text);
  c->fixString(fixed);
  string description;
  c->getDescription(description);
  if (!valid || !e.roundTrip) return;
  // The shown text reads back, and shows the same again.
  if (!c->isValidString(shown)) abort();
  // The second reading goes into the other box, so a fromString that stores nothing leaves a
  // default there and cannot pass by finding the first value still in place.
  c->fromString(w, shown);
  string again;
  c->toString(again, w);
  // Shown text is compared with shown text, never with the input. If "007" were shown as "7", the
  // second pass would only have to show "7" again.
  if (!(again == shown)) abort();
  // Neither value may order before the other. This catches a difference that the shown text hides
  // but the ordering sees.
  if (c->less(v, w) || c->less(w, v)) abort();
}

// The File data convertor keeps the text for its object; the name of the object decides
// where it may go: an accepted name never climbs out, names no drive or device, and has no
// empty part.
#define FUZZ_FILE_FIELDS(F) F(String, "fullName", fullName, 0x1E2001, KIND_DEFAULT, nullptr, FIELD_STATUS, "")
// The field list is expanded twice, here for the members and in ZELK_DEFINE_OBJECT_TYPE below for
// the type, so a field added to the list reaches both.
class FuzzFile : public BaseObject {
  ZELK_OBJECT_CLASS(FuzzFile)
  FUZZ_FILE_FIELDS(ZELK_DECLARE_FIELD)
};

// The same text serves as the object's name and as its file data. The data must be pending after
// fromString whatever the text is, even when empty; only then is the name judged.
void checkFileName(const string& text) {
  Ptr<FuzzFile> f(new FuzzFile);
  f->fullName = text;
  Ptr<IConvertor> data(newFileWriterConvertor(string("root")));
  data->fromString(f.get(), text);
  if (!hasPendingFileData(f)) abort();
  // Dropped before the early return below, so that no input leaves pending data behind for the
  // next one.
  discardPendingFileData(f);
  string relative;
  if (!importedFilePath(f, relative)) return;
  // The empty test has to come first: the two tests after it look at the first and last character.
  if (relative.empty() || relative[0] == '\\' || relative.back() == '\\') abort();
  // The cast matters where char is signed: byte 0xE9 would be -23 there and count as a control
  // character, while as uint8_t it is 233 and passes.
  for (uint32_t i = 0; i < relative.length(); ++i)
    if (relative[i] == ':' || relative[i] == '/' || (uint8_t)relative[i] < 0x20) abort();
  if (relative.find("\\\\") >= 0) abort();
  // With a separator added at both ends, one search finds a dot part at the start, in the middle
  // or at the end: "..\a" becomes "\..\a\" and matches, while "a..b" does not.
  string wrapped = string("\\") + relative + string("\\");
  if (wrapped.find("\\..\\") >= 0 || wrapped.find("\\.\\") >= 0) abort();
}

}  // namespace

ZELK_DEFINE_OBJECT_TYPE(FuzzFile, BaseObject, 0xFFFFFFFF, "Fuzz File", FUZZ_FILE_FIELDS)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Runs once, on the first input, and the object is never freed, so the registered types stay
  // available to all later inputs.
  static BaseGlobals* globals = [] {
    BaseGlobals* g = new BaseGlobals;
    registerCoreObjectTypes();
    return g;
  }();
  (void)globals;
  // An empty input has no selector byte, and size - 1 below would wrap around.
  if (size == 0) return 0;
  string text(reinterpret_cast<const char*>(data + 1), (uint32_t)(size - 1));
  // 255 is set aside for the file name check and tested before the modulo. No convertor is lost by
  // it: 255 % 67 is 54, which bytes 54, 121 and 188 also reach.
  if (data[0] == 255) {
    checkFileName(text);
    return 0;
  }
  check(ENTRIES[data[0] % ENTRY_COUNT], text);
  return 0;
}
