// The convertors, class by class: tables of texts shown, texts read (valid or not, and
// the value read), fixString, descriptions and orders.
#include "base/event.h"
#include "base/format.h"
#include "base/ipv4text.h"
#include "base/timeutil.h"
#include "message/address.h"
#include "model/address_convertors.h"
#include "model/kind_convertors.h"
#include "model/list_convertors.h"
#include "model/number_convertors.h"
#include "model/objectinterface.h"
#include "model/session_services.h"
#include "model/text_convertors.h"
#include "model/time_convertors.h"
#include "model/valuetype.h"
#include "model/version.h"
#include "tests/model/driven_time.h"
#include "tests/model/session_standin.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>

namespace convertor_test {

namespace {

std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

template <class V>
std::string show(IConvertor* c, const V& v) {
  // The output starts out non-empty, so a convertor that appends to it, or leaves it alone when
  // there is nothing to show, fails the comparison.
  string out("garbage");
  c->toString(out, &v);
  return s(out);
}
std::string describe(IConvertor* c) { return s(c->description()); }
bool valid(IConvertor* c, const char* text) { return c->isValidString(string(text)); }
// Reads without asking isValidString first, so tests can see what a refused text does to the
// value. The start value shows whether the old content was kept, replaced or partly overwritten.
template <class V>
V read(IConvertor* c, const char* text, V start = V()) {
  V v = start;
  c->fromString(&v, string(text));
  return v;
}
std::string fix(IConvertor* c, const char* text, bool* changed) {
  // fixString edits its argument in place and returns whether it changed it, so both the text and
  // the answer can be checked.
  string t(text);
  *changed = c->fixString(t);
  return s(t);
}
template <class V>
bool less(IConvertor* c, const V& a, const V& b) {
  return c->less(&a, &b);
}

// A texts table: text, valid, value read when valid.
template <class V>
struct ReadCase {
  const char* text;
  bool valid;
  // Compared for valid rows alone; in the others it is a filler.
  V value;
};
template <class V>
void checkReads(IConvertor* c, std::initializer_list<ReadCase<V>> cases) {
  for (const ReadCase<V>& r : cases) {
    EXPECT_EQ(valid(c, r.text), r.valid) << "'" << r.text << "' " << describe(c);
    if (r.valid) {
      EXPECT_EQ(read<V>(c, r.text), r.value) << "'" << r.text << "'";
    }
  }
}
template <class V>
struct ShowCase {
  V value;
  const char* text;
};
template <class V>
void checkShows(IConvertor* c, std::initializer_list<ShowCase<V>> cases) {
  for (const ShowCase<V>& r : cases) EXPECT_EQ(show(c, r.value), r.text);
}

// Gives the address in the form the convertors store, so tables can be written with dotted texts.
// A text that does not parse fails the test, but 0 still comes back.
uint32_t ip(const char* text) {
  uint32_t a = 0;
  EXPECT_TRUE(parseIpv4Parts(a, text, (uint32_t)strlen(text))) << text;
  return a;
}

// Two 32-bit words without padding, the layout shared by number ranges, networks, address ranges
// and address with port. The convertors get its address as an untyped pointer, so the members must
// stay in this order.
struct Pair {
  uint32_t first, second;
  bool operator==(const Pair& o) const { return first == o.first && second == o.second; }
};
// Lets gtest print the two numbers when a comparison fails.
std::ostream& operator<<(std::ostream& o, const Pair& p) { return o << "(" << p.first << "," << p.second << ")"; }

}  // namespace

// ---- the interface's base behaviour and the kind defaults -------------------------------------

namespace {
// Overrides toString alone, so whatever else the test sees comes from the interface's own
// defaults.
class ShowOnly : public IConvertor {
public:
  void toString(string& out, const void* value) override { out = formatString("%u", *(const uint32_t*)value); }
};
}  // namespace

TEST(Convertor, BaseBehaviour) {
  Ptr<IConvertor> c(new ShowOnly);
  EXPECT_FALSE(valid(c, "1"));
  EXPECT_FALSE(valid(c, ""));
  // The base fromString leaves the value as it was: 5 stays although "7" is a number.
  uint32_t v = 5;
  c->fromString(&v, string("7"));
  EXPECT_EQ(v, 5u);
  EXPECT_TRUE(c->isSet(&v));
  bool changed;
  EXPECT_EQ(fix(c, "x", &changed), "x");
  EXPECT_FALSE(changed);
  EXPECT_EQ(describe(c), "convertor");
  EXPECT_EQ(c->getChangeSource(), nullDependee());
  EXPECT_EQ(c->queryInterface(20), nullptr);
  // Text order: "10" before "9".
  EXPECT_TRUE(less(c.get(), 10u, 9u));
  // Without an order of its own a convertor compares the shown texts, so numbers come out in
  // dictionary order.
  EXPECT_FALSE(less(c.get(), 9u, 10u));
  EXPECT_TRUE(less(c.get(), 1u, 10u));  // a proper prefix first
}

TEST(Convertor, KindDefaults) {
  struct Row {
    uint32_t kind;
    const char* description;
  } rows[] = {{1000, "boolean"},
              {1001, "decimal number in range [0;4294967295]"},
              {1003, "number"},
              {1004, "text with number of symbols in range [0;4294967295]"},
              {1005, "raw"},
              {1006, "decimal number in range [0;4294967295]"},
              {1007, "number"},
              {1008, "text with number of symbols in range [0;4294967295]"},
              {1009, "id"},
              {1010, "color hex data"},
              {1011, "date"},
              {1013, "ip address"},
              {1014, "ip address range"},
              {1015, "ip address"},
              {1016, "convertor"},
              {1017, "convertor"},
              {1018, "ipv6 address"}};
  for (const Row& r : rows) {
    Ptr<IConvertor> c(defaultConvertorFor(r.kind));
    ASSERT_TRUE(c) << r.kind;
    EXPECT_EQ(describe(c), r.description) << r.kind;
  }
  EXPECT_EQ(defaultConvertorFor(1012), nullptr);
  EXPECT_EQ(defaultConvertorFor(1002), nullptr);
  EXPECT_EQ(defaultConvertorFor(1019), nullptr);
  Ptr<IConvertor> u32(defaultConvertorFor(1001));
  EXPECT_EQ(show(u32.get(), 0u), "0");
  Ptr<IConvertor> ref(defaultConvertorFor(1016));
  // The value of this kind is itself a pointer, so the convertor gets the address of a null
  // pointer, not null.
  BaseObject* none = nullptr;
  EXPECT_EQ(show(ref.get(), none), "NULL");
  EXPECT_FALSE(valid(ref, "NULL"));
}

// ---- numbers ----------------------------------------------------------------------------------

TEST(NumberConvertors, Bool) {
  Ptr<IConvertor> c(newBoolConvertor("yes", "no"));
  // The values are bytes and not bools, so that 2 can be passed: a nonzero byte counts as true.
  checkShows<uint8_t>(c, {{1, "yes"}, {0, "no"}, {2, "yes"}});
  // The text must match in full, letter case and trailing blank included.
  checkReads<bool>(c, {{"yes", true, true}, {"no", true, false}, {"Yes", false, false}, {"1", false, false},
                       {"", false, false}, {"yes ", false, false}});
  EXPECT_EQ(describe(c), "boolean");
  EXPECT_TRUE(less(c.get(), false, true));
  EXPECT_FALSE(less(c.get(), true, false));
  EXPECT_FALSE(less(c.get(), true, true));
  // Here the words are swapped: true is "no" and false is "yes", in showing and in reading.
  Ptr<IConvertor> noYes(newNoYesConvertor());
  checkShows<uint8_t>(noYes, {{1, "no"}, {0, "yes"}});
  EXPECT_TRUE(read<bool>(noYes, "no"));
  Ptr<IConvertor> mark(newMarkConvertor());
  checkShows<uint8_t>(mark, {{1, "!"}, {0, ""}});
  // False is shown as an empty text, so the empty text must be readable too.
  EXPECT_TRUE(valid(mark, ""));
}

TEST(NumberConvertors, Integer) {
  // The arguments are base, minimum, maximum and default.
  Ptr<IConvertor> any(newIntegerConvertor(10, 0, 0xFFFFFFFF, 0));
  checkShows<uint32_t>(any, {{0, "0"}, {4294967295u, "4294967295"}});
  // A leading blank or plus passes, as with strtoul, but the number must end the text and fit 32
  // bits: 4294967296 is one too many.
  checkReads<uint32_t>(any, {{"0", true, 0}, {"4294967295", true, 4294967295u}, {"4294967296", false, 0},
                             {"-1", false, 0}, {"1x", false, 0}, {" 7", true, 7}, {"+7", true, 7}, {"x", false, 0}});
  EXPECT_EQ(describe(any), "decimal number in range [0;4294967295]");
  EXPECT_EQ(read<uint32_t>(any, "12abc"), 12u);  // the rest is ignored
  // The comparison is unsigned; as a signed number 0x80000000 would come first.
  EXPECT_TRUE(less(any.get(), 1u, 0x80000000u));
  // The cast binds a temporary to a const reference, which gives it an address for the length of
  // the call. A value equal to the default counts as not set.
  EXPECT_FALSE(any->isSet(&(const uint32_t&)0u));

  Ptr<IConvertor> ranged(newIntegerConvertor(10, 100, 200, 0));
  bool changed;
  EXPECT_EQ(fix(ranged, "5", &changed), "5");
  EXPECT_FALSE(changed);  // the minimum 100 is above 9
  EXPECT_EQ(fix(ranged, "300", &changed), "200");
  EXPECT_TRUE(changed);
  // A number too large even for 32 bits is still brought down to the maximum.
  EXPECT_EQ(fix(ranged, "99999999999", &changed), "200");
  EXPECT_TRUE(changed);
  EXPECT_EQ(fix(ranged, "150", &changed), "150");
  EXPECT_FALSE(changed);
  // The default 0 lies below the minimum and is shown as 100. The value 5 is just as far out of
  // range but is not the default, so it is shown as it stands.
  checkShows<uint32_t>(ranged, {{0, "100"}, {150, "150"}, {5, "5"}});
  checkReads<uint32_t>(ranged, {{"100", true, 100}, {"200", true, 200}, {"99", false, 0}, {"201", false, 0},
                                {"", false, 0}});
  uint32_t v = 7;
  // The stored default is the plain 0, not the 100 it is shown as.
  ranged->setDefault(&v);
  EXPECT_EQ(v, 0u);
  EXPECT_FALSE(ranged->isSet(&v));

  Ptr<IConvertor> small(newIntegerConvertor(10, 1, 5, 1));
  // The minimum has one digit here, so a number below it is raised, where the 5 under a minimum of
  // 100 was left alone.
  EXPECT_EQ(fix(small, "0", &changed), "1");
  EXPECT_TRUE(changed);
  // A default of 0xFFFFFFFF, outside the limits 3 to 5, makes setDefault store the minimum.
  Ptr<IConvertor> minDefault(newIntegerConvertor(10, 3, 5, 0xFFFFFFFF));
  v = 0;
  minDefault->setDefault(&v);
  EXPECT_EQ(v, 3u);

  Ptr<IConvertor> hex(newIntegerConvertor(16, 0, 0xFFFFFFFF, 0));
  EXPECT_EQ(describe(hex), "hexadecimal number in range [0;4294967295]");
  checkShows<uint32_t>(hex, {{255, "ff"}, {0, "0"}});
  // In base 16 both letter cases and the 0x prefix are read; "fg" fails at the g.
  checkReads<uint32_t>(hex, {{"ff", true, 255}, {"FF", true, 255}, {"0x10", true, 16}, {"fg", false, 0}});
  Ptr<IConvertor> bin(newIntegerConvertor(2, 0, 255, 0));
  EXPECT_EQ(describe(bin), "binary number in range [0;255]");
  checkShows<uint32_t>(bin, {{5, "101"}, {0, "0"}});
  // "102" has a digit that base 2 lacks, and "100000000" is 256, one above the maximum.
  checkReads<uint32_t>(bin, {{"101", true, 5}, {"102", false, 0}, {"100000000", false, 0}});
  Ptr<IConvertor> oct(newIntegerConvertor(8, 0, 0xFFFFFFFF, 0));
  EXPECT_EQ(describe(oct), "octal number in range [0;4294967295]");
  checkShows<uint32_t>(oct, {{8, "10"}});
  Ptr<IConvertor> seven(newIntegerConvertor(7, 0, 0xFFFFFFFF, 0));
  EXPECT_EQ(describe(seven), "7 base number in range [0;4294967295]");
  // In this base the value 8 is shown in decimal, while reading goes by the base: "11" is 7 + 1 =
  // 8.
  checkShows<uint32_t>(seven, {{8, "8"}});
  EXPECT_EQ(read<uint32_t>(seven, "11"), 8u);
}

TEST(NumberConvertors, IntegerInRange) {
  Ptr<IConvertor> c(newIntegerInRangeConvertor(-5, 5, 2147483647));
  // Values outside the limits are shown unchanged, since the limits bear on reading.
  checkShows<int32_t>(c, {{-5, "-5"}, {3, "3"}, {-100, "-100"}});
  checkReads<int32_t>(c, {{"-5", true, -5}, {"5", true, 5}, {"6", false, 0}, {"-6", false, 0}, {"x", false, 0},
                          {"1.5", false, 0}, {"-9999999999", false, 0}});
  EXPECT_EQ(describe(c), "integer in range [-5;5]");
  EXPECT_TRUE(less(c.get(), -1, 1));
  EXPECT_FALSE(less(c.get(), 1, -1));
  int32_t v = 3;
  c->setDefault(&v);
  // The largest int32 given as default leads to the minimum, as 0xFFFFFFFF does for unsigned
  // numbers.
  EXPECT_EQ(v, -5);
  EXPECT_FALSE(c->isSet(&v));
  Ptr<IConvertor> d(newIntegerInRangeConvertor(10, 20, 0));
  EXPECT_EQ(show(d.get(), 0), "10");  // the default shown clamped
  EXPECT_EQ(show(d.get(), 5), "5");
  // A number beyond 32 bits reads as the nearest limit in every build, not wrapped around.
  EXPECT_EQ(read<int32_t>(c, "3000000000"), INT32_MAX);
  EXPECT_EQ(read<int32_t>(c, "-3000000000"), INT32_MIN);
  // This is 2^32 + 1, which would come out as 1 if its low 32 bits were kept.
  EXPECT_EQ(read<int32_t>(c, "4294967297"), INT32_MAX);
}

TEST(NumberConvertors, Id) {
  Ptr<IConvertor> c(newIdConvertor());
  // 0xFFFFFFFF marks the absence of an id, so 0 is an ordinary id and counts as set.
  checkShows<uint32_t>(c, {{0xFFFFFFFF, "badid"}, {12, "12"}, {0, "0"}});
  // Unlike the integer convertor, this one accepts "12x" and takes the leading number.
  checkReads<uint32_t>(c, {{"badid", true, 0xFFFFFFFF}, {"12", true, 12}, {"12x", true, 12}, {"x", false, 0}});
  // A text without a number stores the "badid" value; the old 5 is not kept.
  EXPECT_EQ(read<uint32_t>(c, "x", 5), 0xFFFFFFFFu);
  EXPECT_EQ(describe(c), "id");
  uint32_t v = 0;
  EXPECT_TRUE(c->isSet(&v));
  c->setDefault(&v);
  EXPECT_EQ(v, 0xFFFFFFFFu);
  EXPECT_FALSE(c->isSet(&v));
}

TEST(NumberConvertors, RangeIn) {
  Ptr<IConvertor> c(newRangeInConvertor(10, 1, 4094));
  // Equal ends are shown as a single number, and a single number reads back as both ends.
  checkShows<Pair>(c, {{{7, 7}, "7"}, {{1, 5}, "1-5"}});
  // Both ends must lie in 1 to 4094, the second may not be the smaller, and a dash needs a number
  // after it.
  checkReads<Pair>(c, {{"7", true, {7, 7}}, {"1-4094", true, {1, 4094}}, {"5-3", false, {}}, {"0", false, {}},
                       {"4095", false, {}}, {"1-", false, {}}, {"x", false, {}}});
  // An unreadable text clears both ends, whatever they held.
  EXPECT_EQ(read<Pair>(c, "x", Pair{9, 9}), (Pair{0, 0}));
  EXPECT_EQ(describe(c), "range in [1;4094]");
  Pair p{3, 3};
  c->setDefault(&p);
  // The default is the whole allowed range, and a value equal to it counts as not set.
  EXPECT_EQ(p, (Pair{1, 4094}));
  EXPECT_FALSE(c->isSet(&p));
  // The first number decides, and the second counts when the first ones are equal.
  EXPECT_TRUE(less(c.get(), Pair{1, 9}, Pair{2, 3}));
  EXPECT_TRUE(less(c.get(), Pair{1, 3}, Pair{1, 4}));
  Ptr<IConvertor> h(newRangeInConvertor(16, 0, 0xFFFF));
  // The base applies to both ends: 10 and 255 become "a-ff".
  checkShows<Pair>(h, {{{10, 255}, "a-ff"}, {{16, 16}, "10"}});
  EXPECT_EQ(read<Pair>(h, "a-ff"), (Pair{10, 255}));
}

TEST(NumberConvertors, U64AndReals) {
  Ptr<IConvertor> u(newU64NumberConvertor());
  checkShows<uint64_t>(u, {{~0ull, "18446744073709551615"}, {0, "0"}});
  // A leading number is enough here, so "12abc" is valid and reads as 12, but some digit must be
  // there.
  checkReads<uint64_t>(u, {{"00", true, 0}, {"12abc", true, 12}, {"", false, 0}, {"x", false, 0},
                           {"18446744073709551615", true, ~0ull}});
  EXPECT_EQ(describe(u), "number");
  EXPECT_TRUE(less(u.get(), 1ull, 1ull << 63));

  Ptr<IConvertor> r(newRealNumberConvertor());
  // MISSING_VALUE stands for "no number" and is shown as an empty text, while 0.0 is a number and
  // shows as "0".
  checkShows<double>(r, {{1.5, "1.5"}, {1e20, "1E+20"}, {MISSING_VALUE, ""}, {0.0, "0"}});
  checkReads<double>(r, {{"1.5", true, 1.5}, {"2e3", true, 2000.0}, {"abc", false, 0}, {"", false, 0}});
  EXPECT_EQ(describe(r), "real number");
  EXPECT_TRUE(less(r.get(), -1.0, 0.5));

  Ptr<IConvertor> sc(newScaledNumberConvertor());
  // The number is scaled by powers of 1000 and gets a blank and a prefix; 12 needs no scaling and
  // gets neither.
  checkShows<double>(sc, {{1500.0, "1.5 K"}, {0.0015, "1.5 m"}, {12.0, "12"}});
  EXPECT_EQ(describe(sc), "real number");
  EXPECT_EQ(read<double>(sc, "3.25"), 3.25);

  Ptr<IConvertor> d(newDoubleNumberConvertor());
  // Ten significant digits are shown. 1e9 has ten digits and stays plain, 1e10 has eleven and
  // turns to the exponent form.
  checkShows<double>(d, {{1.0 / 3, "0.3333333333"}, {1e9, "1000000000"}, {1e10, "1e+10"}});
  checkReads<double>(d, {{"0.5", true, 0.5}, {"x", false, 0}});
  EXPECT_EQ(describe(d), "number");
}

TEST(NumberConvertors, Count) {
  // presetFor and presetText, used further down, are not reached through the interface pointer,
  // hence the cast.
  Ptr<CountConvertor> c(static_cast<CountConvertor*>(newCountConvertor(0, 0xFFFFFFFF)));
  // One closing k or m, in either case, multiplies by a thousand or a million. The product must
  // still fit 32 bits: 4294967k is 4294967000 and passes, 4294968k is 4294968000 and does not. A
  // lone "k" reads as 0.
  checkReads<uint32_t>(c.get(), {{"2k", true, 2000}, {"2K", true, 2000}, {"3m", true, 3000000},
                                 {"3M", true, 3000000}, {"2kb", false, 0}, {"k", true, 0}, {"7", true, 7},
                                 {"4294967295", true, 4294967295u}, {"4294967296", false, 0}, {"4294968k", false, 0}, {"4294967k", true, 4294967000u},
                                 {"5000M", false, 0}, {"4294M", true, 4294000000u}, {"x", false, 0}});
  // A suffix is used when the value divides by it evenly, the larger one first: 2500000 is not
  // whole millions and shows as "2500k", and 2500 stays plain.
  checkShows<uint32_t>(c.get(), {{2000, "2k"}, {2500, "2500"}, {3000000, "3M"}, {999, "999"}, {2500000, "2500k"}});
  EXPECT_EQ(describe(c.get()), "number");
  Ptr<IConvertor> above(newCountConvertor(1, 0xFFFFFFFF));
  // With the maximum at the top of the range the description names the lower limit alone, as the
  // number just below the minimum.
  EXPECT_EQ(describe(above), "number greater then 0");
  Ptr<IConvertor> in(newCountConvertor(1, 10));
  EXPECT_EQ(describe(in), "number in range [1;10]");
  EXPECT_TRUE(valid(in, "100"));  // the limits play no part in reading
  struct Preset {
    // The preset is the first of 1000, a million and a billion that is not below the value: 1000
    // keeps 1000, 1001 goes on to a million. Above a billion it is 0xFFFFFFFF, shown as "10G".
    uint32_t value, preset;
    const char* text;
  } presets[] = {{0, 1000, "1k"},
                 {1000, 1000, "1k"},
                 {1001, 1000000, "1M"},
                 {1000000, 1000000, "1M"},
                 {1000000000, 1000000000, "1G"},
                 {1000000001, 0xFFFFFFFF, "10G"}};
  for (const Preset& p : presets) {
    EXPECT_EQ(c->presetFor(p.value), p.preset);
    EXPECT_EQ(s(c->presetText(p.value)), p.text);
  }
}

TEST(NumberConvertors, DisplayOnlySizesRatesGroups) {
  struct Row {
    // A plain pointer; the Ptr variables below own the convertors and outlive the table.
    IConvertor* c;
    uint64_t value;
    // Tells whether the convertor reads eight bytes or four, which decides the variable whose
    // address is passed.
    bool wide;
    const char* text;
    const char* description;
  };
  Ptr<IConvertor> bytes(newBytesConvertor()), bytes64(newBytes64Convertor()), rate(newBitrateConvertor()),
      rate64(newBitrate64Convertor()), grouped(newGroupedNumberConvertor()), grouped64(newGroupedNumber64Convertor());
  // Sizes go by 1024 and switch units at 5000: 5000 / 1024 is 4.88, cut to "4.8" and not rounded.
  // Rates go by 1000. Grouping splits off two groups of three at most, so the longer number keeps
  // "12345" in one piece.
  Row rows[] = {{bytes, 4999, false, "4999 B", "bytes"},
                {bytes, 5000, false, "4.8 kB", "bytes"},
                {bytes64, 5000000000ull, true, "4.6 GB", "convertor"},
                {rate, 1500, false, "1.5 kbps", "bitrate"},
                {rate64, 999, true, "999 bps", "bitrate"},
                {grouped, 1234567, false, "1 234 567", "decimal"},
                {grouped64, 12345678901ull, true, "12345 678 901", "decimal"}};
  for (const Row& r : rows) {
    uint32_t narrow = (uint32_t)r.value;
    std::string t = r.wide ? show(r.c, r.value) : show(r.c, narrow);
    EXPECT_EQ(t, r.text);
    EXPECT_EQ(describe(r.c), r.description);
    // These convertors show but do not read, so even their own text is refused.
    EXPECT_FALSE(valid(r.c, r.text));
    // Eight zero bytes serve the narrow convertors as well as the wide ones.
    uint64_t zero = 0;
    EXPECT_FALSE(r.c->isSet(&zero));
  }
  EXPECT_TRUE(less(bytes.get(), 5u, 0x80000000u));
}

TEST(NumberConvertors, FixedPointAndTimeticks) {
  Ptr<IConvertor> f(newFixedPointConvertor(100));
  // The value counts hundredths. For -5 the whole part is 0 and cannot carry the sign, which still
  // has to be shown.
  checkShows<int32_t>(f, {{1234, "12.34"}, {-5, "-0.05"}, {100, "1.00"}});
  // "1." is 100 hundredths and "-1.5" is -150. In "-0.5" the whole part is zero, so the sign must
  // be taken from the text to give -50.
  checkReads<int32_t>(f, {{"12.34", true, 1234}, {"1.", true, 100}, {"-1.5", true, -150}, {"1,5", false, 0},
                          {"-0.5", true, -50}});
  EXPECT_EQ(describe(f), "fixed point decimal");
  // Ordered as the signed numbers they are.
  EXPECT_TRUE(less(f.get(), -5, 1234));
  EXPECT_FALSE(less(f.get(), 1234, -5));
  EXPECT_TRUE(less(f.get(), -150, -5));
  Ptr<IConvertor> t(newTimeticksConvertor());
  // Ticks are hundredths of a second: 8640001 is one day, 8640000 ticks, and one more.
  checkShows<uint32_t>(t, {{8640001, "1d 00:00:00.01"}, {0, "00:00:00.00"}});
  checkReads<uint32_t>(t, {{"1d 00:00:00.01", true, 8640001}, {"00:01:00.00", true, 6000}, {"x", false, 0}});
  EXPECT_EQ(describe(t), "timeticks");
  uint32_t v = 9;
  t->setDefault(&v);
  EXPECT_EQ(v, 0u);
  // Zero is the default here and yet counts as set, unlike in the integer convertor.
  EXPECT_TRUE(t->isSet(&v));
}

TEST(NumberConvertors, DoubleAdaptor) {
  Ptr<IConvertor> c(newDoubleAdaptorConvertor(newIntegerConvertor(10, 0, 100, 7)));
  // The inner convertor takes a uint32_t, so the double is first cut to a whole number. -3.5
  // becomes -3 and wraps to 2^32 - 3, 1e300 stops at the largest value and NaN gives 0. A plain
  // cast of such values would be undefined in C++.
  checkShows<double>(c, {{42.9, "42"}, {0.0, "0"}, {-3.5, "4294967293"}, {1e300, "4294967295"}, {NAN, "0"}});
  // The inner convertor judges the text, so its maximum of 100 holds for the double too.
  checkReads<double>(c, {{"50", true, 50.0}, {"101", false, 0}});
  EXPECT_EQ(describe(c), "decimal number in range [0;100]");
  double d = 1;
  c->setDefault(&d);
  EXPECT_EQ(d, 7.0);
  EXPECT_FALSE(c->isSet(&d));
  // Cut to whole numbers both would be 1, so the order must come from the doubles themselves.
  EXPECT_TRUE(less(c.get(), 1.25, 1.5));
}

// ---- texts and bytes ------------------------------------------------------------------------

TEST(TextConvertors, Text) {
  Ptr<IConvertor> c(newTextConvertor(1, 32));
  std::string x32(32, 'x'), x33(33, 'x');
  EXPECT_FALSE(valid(c, ""));
  EXPECT_TRUE(valid(c, x32.c_str()));
  EXPECT_FALSE(valid(c, x33.c_str()));
  std::string twoByte;
  // Eleven two-byte characters make 22 bytes. The limits count bytes, although the description
  // speaks of symbols.
  for (int i = 0; i < 11; ++i) twoByte += "\xc3\xa9";
  EXPECT_TRUE(valid(c, twoByte.c_str()));
  Ptr<IConvertor> c21(newTextConvertor(1, 21));
  EXPECT_FALSE(valid(c21, twoByte.c_str()));  // 22 bytes
  EXPECT_EQ(describe(c), "text with number of symbols in range [1;32]");
  string v;
  c->fromString(&v, string("abc"));
  EXPECT_EQ(s(v), "abc");
  EXPECT_EQ(show(c.get(), v), "abc");
  EXPECT_TRUE(c->isSet(&v));
  c->setDefault(&v);
  EXPECT_TRUE(v.empty());
  EXPECT_TRUE(less(c.get(), string("ab"), string("abc")));
  // Plain byte order without case folding: 'B' is 0x42 and 'a' is 0x61.
  EXPECT_TRUE(less(c.get(), string("B"), string("a")));
  EXPECT_TRUE(less(c.get(), string("a"), string("\xc3\xa9")));  // unsigned bytes
}

TEST(TextConvertors, PlainOneLineEscaped) {
  Ptr<IConvertor> e(newEmailConvertor()), d(newDnsNameConvertor()), o(newOneLineTextConvertor());
  EXPECT_EQ(describe(e), "email address");
  EXPECT_EQ(describe(d), "dns name");
  // These two differ from a plain text in their description: an address without an @ and an empty
  // name are both accepted.
  EXPECT_TRUE(valid(e, "not an address"));
  EXPECT_TRUE(valid(d, ""));
  // Carriage return and line feed each become a blank, so the pair leaves two.
  EXPECT_EQ(show(o.get(), string("a\r\nb\nc")), "a  b c");
  EXPECT_EQ(describe(o), "convertor");
  EXPECT_TRUE(valid(o, "x"));
  // The text is accepted, yet reading leaves the value alone: "old" stays.
  EXPECT_EQ(s(read<string>(o, "new", string("old"))), "old");

  Ptr<IConvertor> esc(newEscapedTextConvertor());
  // A tab has a short escape; other control bytes are written as \x and two hex digits.
  EXPECT_EQ(show(esc.get(), string("\t\x01")), "\\t\\x01");
  // Backslashes are doubled, and bytes above 0x7F are escaped one at a time, so one accented
  // letter becomes two escapes.
  EXPECT_EQ(show(esc.get(), string("a\\b\xc3\xa9")), "a\\\\b\\xc3\\xa9");
  // An unknown escape and a backslash at the very end are both refused.
  EXPECT_FALSE(valid(esc, "\\q"));
  EXPECT_FALSE(valid(esc, "abc\\"));
  EXPECT_TRUE(valid(esc, "\\x41\\n"));
  EXPECT_EQ(s(read<string>(esc, "\\x41\\n")), "A\n");
  EXPECT_EQ(describe(esc), "escape sequence string");

  Ptr<IConvertor> re(newRegexConvertor());
  EXPECT_TRUE(valid(re, "a.*b"));
  // An open group, an open bracket and an unknown escape are refused before the expression is
  // used.
  EXPECT_FALSE(valid(re, "(ab"));
  EXPECT_FALSE(valid(re, "[ab"));
  EXPECT_FALSE(valid(re, "\\q"));
  EXPECT_EQ(describe(re), "regular expression");
  // Reading resolves escapes, so the stored text has a real tab.
  EXPECT_EQ(s(read<string>(re, "a\\tb")), "a\tb");

  Ptr<IConvertor> xml(newXmlStringConvertor());
  // Markup characters become entities, a backslash is doubled, and a control byte is written as a
  // backslash with two hex digits.
  EXPECT_EQ(show(xml.get(), string("<a&b>\\\x01")), "&lt;a&amp;b&gt;\\\\\\01");
  // The escape is a doubled backslash or a backslash with exactly two hex digits: "\41" is 'A',
  // "\4" is cut short and "\q1" is not hex.
  checkReads<string>(xml, {{"\\41\\\\", true, string("A\\")}, {"\\4", false, string()}, {"\\q1", false, string()},
                           {"plain", true, string("plain")}});
  EXPECT_EQ(describe(xml), "xml string");
}

TEST(TextConvertors, TextList) {
  Ptr<IConvertor> c(newTextListConvertor());
  EXPECT_EQ(show(c.get(), vector<string>({string(""), string("b")})), "b");
  // A separator is written once something has been shown, so an empty text in the middle leaves ",
  // ," while one at the front leaves nothing.
  EXPECT_EQ(show(c.get(), vector<string>({string("a"), string(""), string("c")})), "a, , c");
  EXPECT_EQ(show(c.get(), vector<string>()), "");
  EXPECT_FALSE(valid(c, "a"));
  EXPECT_EQ(describe(c), "text");
  vector<string> v({string("x")});
  EXPECT_TRUE(c->isSet(&v));
  c->setDefault(&v);
  EXPECT_TRUE(v.empty());
}

TEST(TextConvertors, RawHexColor) {
  Ptr<IConvertor> raw(newRawConvertor());
  // Two digits make a byte, so an odd count is refused, and so are blanks. The empty text is a
  // valid empty value.
  checkReads<vector<uint8_t>>(raw, {{"a1B2", true, vector<uint8_t>({0xA1, 0xB2})},
                                    {"a1B", false, {}},
                                    {"", true, {}},
                                    {"zz", false, {}},
                                    {"a1 b2", false, {}}});
  EXPECT_EQ(show(raw.get(), vector<uint8_t>({0xA1, 0xB2})), "A1B2");
  EXPECT_EQ(describe(raw), "raw");
  EXPECT_TRUE(less(raw.get(), vector<uint8_t>({1}), vector<uint8_t>({1, 0})));
  EXPECT_TRUE(less(raw.get(), vector<uint8_t>({1, 5}), vector<uint8_t>({2})));
  // Bytes compare as unsigned; as signed chars 0x80 would come before 0x7F.
  EXPECT_TRUE(less(raw.get(), vector<uint8_t>({0x7F}), vector<uint8_t>({0x80})));

  Ptr<IConvertor> hex(newHexDataConvertor(4));
  // The value is the four bytes themselves and not a vector, so the array's own address is passed.
  uint8_t four[4] = {0xDE, 0xAD, 0xBE, 0xEF};
  string shown;
  hex->toString(shown, four);
  EXPECT_EQ(s(shown), "DEADBEEF");
  EXPECT_TRUE(valid(hex, "00112233"));
  // The length is fixed: four bytes take exactly eight digits, no fewer and no more.
  EXPECT_FALSE(valid(hex, "001122"));
  EXPECT_FALSE(valid(hex, "0011223344"));
  hex->fromString(four, string("01020304"));
  EXPECT_EQ(four[0], 1);
  EXPECT_EQ(four[3], 4);
  EXPECT_EQ(describe(hex), "hex data");

  Ptr<IConvertor> color(newColorConvertor());
  uint32_t c = 0;
  // A colour is three bytes in the order they are shown, kept in the first three bytes of a 32-bit
  // number.
  memcpy(&c, "\x12\x34\x56", 3);
  EXPECT_EQ(show(color.get(), c), "123456");
  uint32_t r = read<uint32_t>(color, "abcdef", 0xFF000000);
  // The first byte shown, ab, lands in the lowest byte on a little-endian machine. The start
  // value's FF in the fourth byte is cleared.
  EXPECT_EQ(r, 0x00EFCDABu);
  EXPECT_FALSE(valid(color, "12345"));
  EXPECT_FALSE(valid(color, "1234567890"));
  EXPECT_TRUE(valid(color, "ABCDEF"));
  EXPECT_EQ(describe(color), "color hex data");
  EXPECT_TRUE(color->isSet(&c));
  // The order is that of the numbers. By the shown texts, "010000" and "000001" on a little-endian
  // machine, it would be the reverse.
  EXPECT_TRUE(less(color.get(), 0x000001u, 0x010000u));
}

// ---- addresses -------------------------------------------------------------------------------

TEST(AddressConvertors, Ipv4) {
  Ptr<IConvertor> nz(newIpAddressConvertor(false));
  EXPECT_FALSE(valid(nz, "0.0.0.0"));
  EXPECT_EQ(describe(nz), "non zero ip address");
  // Parts may be decimal, hexadecimal or octal: 0xC0 is 192 and 0250 is 168. With fewer than four
  // parts the last one fills the final byte, so "10.1" is 10.0.0.1.
  checkReads<uint32_t>(nz, {{"10.1", true, ip("10.0.0.1")}, {"192.168.1.1", true, ip("192.168.1.1")},
                            {"0xC0.0250.1.1", true, ip("192.168.1.1")}, {"256.1.1.1", false, 0},
                            {"1.2.3.4.5", false, 0}, {"1..2", false, 0}, {"", false, 0}});
  Ptr<IConvertor> any(newIpAddressConvertor(true));
  EXPECT_TRUE(valid(any, "0.0.0.0"));
  EXPECT_EQ(describe(any), "ip address");
  EXPECT_EQ(show(any.get(), ip("10.0.0.1")), "10.0.0.1");
  EXPECT_TRUE(less(any.get(), ip("10.0.0.2"), ip("11.0.0.1")));
  EXPECT_FALSE(less(any.get(), ip("11.0.0.1"), ip("10.0.0.2")));
  uint32_t z = 0;
  // Zero passes as a text here but still counts as not set.
  EXPECT_FALSE(any->isSet(&z));
}

// The add-device wizard's "Address": an address other than 0 or a DNS name, each text
// emptying the other part; no text, blanks and malformed dotted numbers are neither.
TEST(AddressConvertors, AddressOrName) {
  Ptr<IConvertor> c(newAddressOrNameConvertor());
  EXPECT_EQ(describe(c), "ip address or dns name");
  struct Case {
    const char* text;
    bool valid;
    const char* address;
    const char* name;
  } cases[] = {{"10.1.0.7", true, "10.1.0.7", ""},       {"router-2.example.net", true, "0.0.0.0", "router-2.example.net"},
               {"fileserver", true, "0.0.0.0", "fileserver"}, {"_ldap.example", true, "0.0.0.0", "_ldap.example"},
               {"0.0.0.0", false, "", ""},                  {"10.0.0.300", false, "", ""},
               {"1.2.3.4.5", false, "", ""},                {"", false, "", ""},
               {"two words", false, "", ""},                {"bad!name", false, "", ""}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(valid(c, k.text), k.valid);
    if (!k.valid) continue;
    // Read over a value that holds the other kind: the other part is emptied.
    AddressOrName v;
    // Both parts start filled, so the checks below show that reading sets one and clears the
    // other.
    v.address = ip("192.168.7.7");
    v.name = string("old.example.net");
    c->fromString(&v, string(k.text));
    EXPECT_EQ(s(ipToText(v.address)), k.address);
    EXPECT_EQ(s(v.name), k.name);
    EXPECT_EQ(show(c.get(), v), k.text);
    EXPECT_TRUE(c->isSet(&v));
  }
  // With neither part filled the value shows as an empty text, which the table above has as
  // invalid.
  AddressOrName none;
  EXPECT_EQ(show(c.get(), none), "");
  EXPECT_FALSE(c->isSet(&none));
}

TEST(AddressConvertors, NetmaskNetworkRangePort) {
  Ptr<IConvertor> m(newNetmaskConvertor(false));
  // A mask may be typed as a prefix length or in dotted form. Without the zero option, length 0 is
  // refused.
  checkReads<uint32_t>(m, {{"24", true, ip("255.255.255.0")}, {"255.255.0.0", true, ip("255.255.0.0")},
                           {"0", false, 0}, {"x", false, 0}});
  EXPECT_EQ(show(m.get(), ip("255.255.255.0")), "24");
  // The ones are not contiguous, so there is no prefix length to show and the text is empty.
  EXPECT_EQ(show(m.get(), ip("255.0.255.0")), "");
  EXPECT_EQ(describe(m), "netmask");
  Ptr<IConvertor> m0(newNetmaskConvertor(true));
  EXPECT_TRUE(valid(m0, "0"));

  // The first argument allows a zero network, the second demands that no bits lie outside the
  // mask.
  Ptr<IConvertor> net(newNetworkAddressConvertor(false, true));
  // The last byte, 3, lies outside the /24 mask.
  EXPECT_FALSE(valid(net, "10.1.2.3/24"));
  EXPECT_TRUE(valid(net, "10.1.2.0/24"));
  EXPECT_TRUE(valid(net, "10.1.2.0/255.255.255.0"));
  EXPECT_FALSE(valid(net, "0.0.0.0/0"));
  EXPECT_FALSE(valid(net, "10.1.2.0"));
  EXPECT_EQ(read<Pair>(net, "10.1.2.0/24"), (Pair{ip("10.1.2.0"), ip("255.255.255.0")}));
  EXPECT_EQ(show(net.get(), Pair{ip("10.1.2.0"), ip("255.255.255.0")}), "10.1.2.0/24");
  EXPECT_EQ(describe(net), "network address");
  Ptr<IConvertor> host(newNetworkAddressConvertor(true, false));
  EXPECT_TRUE(valid(host, "10.1.2.3/24"));
  EXPECT_TRUE(less(host.get(), Pair{ip("10.0.0.2"), 0}, Pair{ip("11.0.0.1"), 0}));

  Ptr<IConvertor> range(newIpRangeConvertor(true, false));
  EXPECT_TRUE(less(range.get(), Pair{ip("10.0.0.2"), 0}, Pair{ip("11.0.0.1"), 0}));
  EXPECT_EQ(read<Pair>(range, "10.0.0.5/24"), (Pair{ip("10.0.0.0"), ip("10.0.0.255")}));
  EXPECT_EQ(read<Pair>(range, "10.0.0.1-10.0.0.9"), (Pair{ip("10.0.0.1"), ip("10.0.0.9")}));
  EXPECT_EQ(read<Pair>(range, "10.0.0.7"), (Pair{ip("10.0.0.7"), ip("10.0.0.7")}));
  // The end may not lie before the start.
  EXPECT_FALSE(valid(range, "10.0.0.9-10.0.0.1"));
  EXPECT_FALSE(valid(range, "10.0.0.1-"));
  EXPECT_EQ(describe(range), "ip address range");
  EXPECT_EQ(show(range.get(), Pair{ip("10.0.0.1"), ip("10.0.0.9")}), "10.0.0.1-10.0.0.9");
  Pair zero{0, 0};
  // Whether the zero range counts as set follows the first argument: yes where zero is allowed, no
  // below where it is not.
  EXPECT_TRUE(range->isSet(&zero));
  Ptr<IConvertor> rangeNz(newIpRangeConvertor(false, true));
  EXPECT_FALSE(rangeNz->isSet(&zero));
  EXPECT_FALSE(valid(rangeNz, "0.0.0.0"));
  EXPECT_FALSE(valid(rangeNz, "10.0.0.5/24"));

  Ptr<IConvertor> port(newIpPortConvertor());
  // The second word is the port as an ordinary number; 0 means no port and is left out.
  EXPECT_EQ(show(port.get(), Pair{ip("10.0.0.1"), 8291}), "10.0.0.1:8291");
  EXPECT_EQ(show(port.get(), Pair{ip("10.0.0.1"), 0}), "10.0.0.1");
  EXPECT_FALSE(valid(port, "10.0.0.1:1"));
  EXPECT_EQ(describe(port), "ip address and port");
  // The address decides first, so port 9 on the lower address comes before port 1 on the higher.
  EXPECT_TRUE(less(port.get(), Pair{ip("10.0.0.1"), 9}, Pair{ip("10.0.0.2"), 1}));
  EXPECT_TRUE(less(port.get(), Pair{ip("10.0.0.1"), 1}, Pair{ip("10.0.0.1"), 2}));
}

TEST(AddressConvertors, Ipv6MacPhysAddr) {
  Ptr<IConvertor> v6(newIpv6AddressConvertor());
  IPv6Address any = read<IPv6Address>(v6, "::");
  EXPECT_FALSE(v6->isSet(&any));
  IPv6Address mapped = read<IPv6Address>(v6, "::ffff:0.0.0.0");
  EXPECT_FALSE(v6->isSet(&mapped));
  EXPECT_FALSE(valid(v6, "10.0.0.1"));
  EXPECT_TRUE(valid(v6, "2001:db8::1"));
  IPv6Address a = read<IPv6Address>(v6, "2001:db8::1");
  EXPECT_EQ(show(v6.get(), a), "2001:db8::1");
  EXPECT_TRUE(v6->isSet(&a));
  EXPECT_TRUE(less(v6.get(), any, a));
  EXPECT_EQ(describe(v6), "ipv6 address");

  Ptr<IConvertor> mac(newMacAddressConvertor());
  vector<uint8_t> zeros(6);
  EXPECT_FALSE(mac->isSet(&zeros));
  // An empty text is read as six zero bytes, the value that counts as not set.
  EXPECT_EQ(read<vector<uint8_t>>(mac, ""), zeros);
  // The digits may run together without colons, and with colons a single digit makes a byte. Six
  // bytes are needed and no group may be empty.
  checkReads<vector<uint8_t>>(mac, {{"aabbccddeeff", true, vector<uint8_t>({0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF})},
                                    {"a:b:c:d:e:f", true, vector<uint8_t>({0xA, 0xB, 0xC, 0xD, 0xE, 0xF})},
                                    {"00:11:22:33:44", false, {}},
                                    {"00::11:22:33:44:55", false, {}}});
  EXPECT_EQ(show(mac.get(), vector<uint8_t>({0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF})), "AA:BB:CC:DD:EE:FF");
  // A value that is not six bytes long has no address to show and is masked by X's.
  EXPECT_EQ(show(mac.get(), vector<uint8_t>({1, 2})), "XX:XX:XX:XX:XX:XX");
  vector<uint8_t> v;
  mac->setDefault(&v);
  EXPECT_EQ(v, zeros);
  EXPECT_EQ(describe(mac), "MAC address");
  EXPECT_TRUE(less(mac.get(), vector<uint8_t>({1}), vector<uint8_t>({1, 0})));

  Ptr<IConvertor> phys(newPhysAddrConvertor());
  // The value is a text of raw bytes, and its length follows from the number of groups: three
  // here.
  EXPECT_EQ(s(read<string>(phys, "0a:1B:ff")), "\x0a\x1b\xff");
  EXPECT_EQ(show(phys.get(), string("\x0a\x1b\xff")), "0A:1B:FF");
  EXPECT_FALSE(valid(phys, ""));
  // Neither a trailing colon nor missing colons are accepted.
  EXPECT_FALSE(valid(phys, "0a:1B:"));
  EXPECT_FALSE(valid(phys, "0a1B"));
  EXPECT_EQ(describe(phys), "physaddr");
}

// ---- times -----------------------------------------------------------------------------------

TEST(TimeConvertors, UtcDate) {
  Ptr<IConvertor> c(newUtcDateConvertor());
  checkShows<uint32_t>(c, {{0, "Jan/01/1970 00:00:00"}, {1608892200, "Dec/25/2020 10:30:00"}});
  // The month may be a number from 1 to 12 or a name in either case, and the time of day is
  // required.
  checkReads<uint32_t>(c, {{"12/25/2020 10:30:00", true, 1608892200},
                           {"Dec/25/2020 10:30:00", true, 1608892200},
                           {"Jan/01/1970 00:00:00", true, 0},
                           {"dec/25/2020 10:30:00", true, 1608892200},
                           {"13/01/2020 00:00:00", false, 0},
                           {"0/01/2020 00:00:00", false, 0},
                           {"Foo/01/2020 00:00:00", false, 0},
                           {"12/25/2020", false, 0}});
  // Every date shown reads back.
  for (uint32_t t : {1u, 951782400u, 1234567890u, 2147483647u, 4000000000u}) {
    // The values include Feb 29 of 2000 and one above the signed 32-bit range.
    std::string text = show(c.get(), t);
    EXPECT_TRUE(valid(c, text.c_str())) << text;
    EXPECT_EQ(read<uint32_t>(c, text.c_str()), t) << text;
  }
  EXPECT_EQ(describe(c), "date");
  uint32_t z = 0;
  EXPECT_FALSE(c->isSet(&z));
}

TEST(TimeConvertors, DateInServerTime) {
  Ptr<ConfigStandIn> config(new ConfigStandIn);
  config->now = 1608892200;  // Dec/25/2020 10:30:00 UTC
  config->offset = 3600;     // server one hour ahead
  Ptr<IConvertor> c(newDateConvertor(config, false));
  // With the offset the server's clock stands at 11:30 on Dec 25. The value is 09:53:20 UTC, so
  // 10:53:20 of the same day, and the time alone is shown.
  EXPECT_EQ(show(c.get(), 1608890000u), "10:53:20");
  // Another day of the server's year adds month and day; the next case, in another year, adds the
  // year as well.
  EXPECT_EQ(show(c.get(), 1600000000u), "Sep/13 13:26:40");
  EXPECT_EQ(show(c.get(), 1500000000u), "Jul/14/2017 03:40:00");
  Ptr<IConvertor> full(newDateConvertor(config, true));
  EXPECT_EQ(show(full.get(), 1608890000u), "Dec/25/2020 10:53:20");
  EXPECT_FALSE(valid(c, "12/25/2020 10:53:20"));
  // Reading works although the validity check says no. The text is server time, so the hour is
  // taken off to give UTC.
  EXPECT_EQ(read<uint32_t>(c, "12/25/2020 10:53:20"), 1608890000u);
  // An unreadable text counts as 0, and taking the offset off wraps it around to 4294963696.
  EXPECT_EQ(read<uint32_t>(c, "junk", 5), (uint32_t)(0 - 3600));
  EXPECT_EQ(describe(c), "date");
}

TEST(TimeConvertors, Age) {
  Ptr<ConfigStandIn> config(new ConfigStandIn);
  config->now = 1000000;
  Ptr<IConvertor> c(newAgeConvertor(config));
  // 90061 seconds are 86400 + 3600 + 60 + 1.
  EXPECT_EQ(show(c.get(), 1000000u - 90061u), "1d 01:01:01");
  // A time still ahead shows its distance from now, without a sign.
  EXPECT_EQ(show(c.get(), 1000000u + 59u), "00:00:59");
  // 0xFFFFFFFF means that there is no time, hence no age.
  EXPECT_EQ(show(c.get(), 0xFFFFFFFFu), "");
  uint32_t none = 0xFFFFFFFF;
  EXPECT_FALSE(c->isSet(&none));
  EXPECT_EQ(describe(c), "age");
  EXPECT_FALSE(valid(c, "00:00:01"));
  // Without a configuration the local clock is the reference.
  Ptr<IConvertor> local(newAgeConvertor(nullptr));
  uint32_t now = (uint32_t)currentTime();
  std::string t = show(local.get(), now - 5);
  // The clock can move on between reading now and showing the age, so one second more is allowed.
  EXPECT_TRUE(t == "00:00:05" || t == "00:00:06") << t;
}

namespace {
// Counts the events, so the test can tell one tick from two.
struct Ticks : EventListener {
  int fired = 0;
  void onEvent(IEvent*) override { ++fired; }
};
}  // namespace

TEST(TimeConvertors, AgeTicksWhileListenedTo) {
  DrivenTime time;
  Ptr<IConvertor> c(newAgeConvertor(nullptr));
  // Timers that already exist are counted first, and the checks look at the difference.
  uint32_t pending = base->timerManager->size();
  EventSource* source = c->getChangeSource();
  EXPECT_EQ(base->timerManager->size(), pending + 1);  // a 0 ms tick
  EXPECT_EQ(c->getChangeSource(), source);
  EXPECT_EQ(base->timerManager->size(), pending + 1);  // no second one while it waits
  Ptr<Ticks> ticks(new Ticks);
  // The subscription lasts as long as this object, so dropping it is how the listener leaves.
  Ptr<IBase> sub(subscribe(source, ticks));
  time.advanceMs(0);
  EXPECT_EQ(ticks->fired, 1);
  EXPECT_EQ(base->timerManager->size(), pending + 1);  // then every second
  // One millisecond short of the interval nothing may have fired yet.
  time.advanceMs(999);
  EXPECT_EQ(ticks->fired, 1);
  time.advanceMs(1);
  EXPECT_EQ(ticks->fired, 2);
  sub = nullptr;  // the last listener leaves: the next tick arms nothing
  // The timer armed earlier still comes due here, but finds no listener and goes away without a
  // new one.
  time.advance(1);
  EXPECT_EQ(ticks->fired, 2);
  EXPECT_EQ(base->timerManager->size(), pending);
  time.advance(5);
  // Asked again, it starts again.
  sub = subscribe(c->getChangeSource(), ticks);
  time.advanceMs(0);
  EXPECT_EQ(ticks->fired, 3);
  sub = nullptr;
  c = nullptr;  // the pending tick goes with the convertor
  EXPECT_EQ(base->timerManager->size(), pending);
}

TEST(TimeConvertors, Interval) {
  // The arguments are minimum, maximum and the number of units in a second.
  Ptr<IConvertor> c(newTimeIntervalConvertor(0, 3600, 1));
  // A bare number is in seconds. Minutes stop at 59, a time needs all three fields, and with one
  // unit a second there is no room for a fraction. 1:00:01 is 3601 and over the maximum.
  checkReads<uint32_t>(c, {{"1:00:00", true, 3600}, {"1:00:01", false, 0}, {"0:60:00", false, 0},
                           {"90", true, 90}, {"0.5", false, 0}, {"1:2", false, 0}});
  // Two days and a second are 172800 + 1. That is above the maximum of 3600, so the text is not
  // valid, but reading does not hold it to the limit.
  EXPECT_EQ(read<uint32_t>(c, "2d 1"), 172801u);
  EXPECT_FALSE(valid(c, "2d 1"));
  EXPECT_EQ(describe(c), "time interval in range [00:00:00;01:00:00]");
  // Exactly one day is still shown as 24 hours; the day count starts one second later.
  checkShows<uint32_t>(c, {{86400, "24:00:00"}, {86401, "1d 00:00:01"}, {90061, "1d 01:01:01"}});

  Ptr<IConvertor> ms(newTimeIntervalConvertor(0, 0xFFFFFFFF, 1000));
  EXPECT_EQ(show(ms.get(), 1500u), "00:00:01.500");
  // The fraction is a decimal part, so ".5" is 500 ms. Digits finer than a unit, a dot without
  // digits and trailing letters are refused.
  checkReads<uint32_t>(ms, {{"00:00:01.500", true, 1500}, {"00:00:01.5", true, 1500}, {"1.25", true, 1250},
                            {"00:00:01.0005", false, 0}, {"00:00:01.", false, 0}, {"00:00:01.5x", false, 0},
                            {"1d 00:00:00.001", true, 86400001}});
  Ptr<IConvertor> cs(newTimeIntervalConvertor2(0, 0xFFFFFFFF, 100));
  EXPECT_EQ(show(cs.get(), 1234u), "00:00:12.34");
  EXPECT_EQ(read<uint32_t>(cs, "00:00:12.34"), 1234u);
  // A hundredth takes two digits, so the third one cannot be stored.
  EXPECT_FALSE(valid(cs, "00:00:12.345"));
  Ptr<IConvertor> ds(newTimeIntervalConvertor(0, 0xFFFFFFFF, 10));
  // Every interval shown reads back, in every unit.
  for (uint32_t units : {1u, 10u, 100u, 1000u}) {
    Ptr<IConvertor> u(newTimeIntervalConvertor(0, 0xFFFFFFFF, units));
    // The values stand around a minute and a day, where the shown form changes, and at the top of
    // the 32-bit range.
    for (uint32_t v : {0u, 1u, 59u, 61u, 999u, 86399u, 86400u, 86401u, 123456789u, 4294967295u}) {
      std::string text = show(u.get(), v);
      ASSERT_TRUE(valid(u, text.c_str())) << units << " " << text;
      EXPECT_EQ(read<uint32_t>(u, text.c_str()), v) << units << " " << text;
    }
  }
  EXPECT_FALSE(valid(ms, "49d 17:02:47.296"));  // one unit above the u32 range
}

TEST(TimeConvertors, Version) {
  Ptr<IConvertor> c(newVersionConvertor());
  struct Row {
    const char* text;
    // Major, minor, stage letter and number take one byte each from the top, so parts above 255 do
    // not fit. The letters f, c, b and a stand for a final release, rc, beta and alpha. "_ab" has
    // no letter, and "test" adds 0x80 to the last byte, so 6.41.3test ends in 0x83. 0 means the
    // text is no version.
    uint32_t value;
  } rows[] = {{"6.48", 6u << 24 | 48 << 16 | 'f' << 8},
              {"7.1beta3", 7u << 24 | 1 << 16 | 'b' << 8 | 3},
              {"6.48.2", 6u << 24 | 48 << 16 | 'f' << 8 | 2},
              {"3.0rc", 3u << 24 | 0 << 16 | 'c' << 8},
              {"7.0alpha2", 7u << 24 | 'a' << 8 | 2},
              {"7.0rc1", 7u << 24 | 'c' << 8 | 1},
              {"6.40_ab7", 6u << 24 | 40 << 16 | 7},
              {"6.41test", 6u << 24 | 41 << 16 | 'f' << 8 | 0x80},
              {"6.41.3test", 6u << 24 | 41 << 16 | 'f' << 8 | 0x83},
              {"6.42final", 6u << 24 | 42 << 16 | 'f' << 8},
              {"6", 0},
              {"6.a", 0},
              {"", 0},
              {"6.48.2beta3", 0},
              {"6.48test1", 0},
              {"6.48x", 0},
              {"256.1", 0},
              {"1.256", 0},
              {"1.2.256", 0},
              {"1.2beta256", 0}};
  for (const Row& r : rows) {
    EXPECT_EQ(parseVersion(r.text), r.value) << r.text;
    EXPECT_EQ(valid(c, r.text), r.value != 0) << r.text;
  }
  // These texts come back unchanged: a final release is shown without a stage word, and an rc
  // numbered 0 without the number.
  for (const char* t : {"6.48", "6.48.2", "7.0alpha2", "7.0beta3", "7.0rc1", "3.0rc"})
    EXPECT_EQ(s(formatVersion(parseVersion(t))), t);
  EXPECT_EQ(show(c.get(), 0u), "");
  EXPECT_EQ(describe(c), "version");
}

// ---- lists and composites --------------------------------------------------------------------

TEST(ListConvertors, ListOfNumbers) {
  // The three flags select, in order, one element a line, a single element, and sorted output.
  Ptr<IConvertor> c(newListConvertor(newU32ValueType(), newIntegerConvertor(10, 0, 0xFFFFFFFF, 0), false, false, false));
  // The separator is a comma and a blank, so "1,2" is one element and no number. After "1, " an
  // empty element follows, which reads as 0.
  checkReads<vector<uint32_t>>(c, {{"1, 2, 3", true, vector<uint32_t>({1, 2, 3})},
                                   {"1,2", false, {}},
                                   {"", true, {}},
                                   {"1, ", true, vector<uint32_t>({1, 0})},
                                   {"1, x", false, {}},
                                   {"7", true, vector<uint32_t>({7})}});
  // Reading replaces the old elements and does not append to them.
  EXPECT_EQ(read<vector<uint32_t>>(c, "", vector<uint32_t>({9})), vector<uint32_t>());
  EXPECT_EQ(show(c.get(), vector<uint32_t>({1, 2, 3})), "1, 2, 3");
  EXPECT_EQ(describe(c), "decimal number in range [0;4294967295]");
  vector<uint32_t> e;
  EXPECT_FALSE(c->isSet(&e));
  // Elements are compared from the front, the first difference decides, and a list that is the
  // start of another comes first.
  EXPECT_TRUE(less(c.get(), vector<uint32_t>({1, 2}), vector<uint32_t>({1, 3})));
  EXPECT_TRUE(less(c.get(), vector<uint32_t>({1}), vector<uint32_t>({1, 0})));
  EXPECT_FALSE(less(c.get(), vector<uint32_t>({2}), vector<uint32_t>({1, 9})));

  Ptr<IConvertor> ips(defaultConvertorFor(KIND_IP_LIST));
  EXPECT_EQ(read<vector<uint32_t>>(ips, "", vector<uint32_t>({1})), vector<uint32_t>());
  EXPECT_EQ(read<vector<uint32_t>>(ips, "10.0.0.1, 10.0.0.2"), vector<uint32_t>({ip("10.0.0.1"), ip("10.0.0.2")}));
}

TEST(ListConvertors, ListOfTexts) {
  Ptr<IConvertor> sorted(newListConvertor(newStringValueType(), newTextConvertor(0, 0xFFFFFFFF), false, false, true));
  // Sorting also drops the repeated "b" and the empty text.
  EXPECT_EQ(show(sorted.get(), vector<string>({string("b"), string("a"), string("b"), string("")})), "a, b");
  Ptr<IConvertor> plain(newListConvertor(newStringValueType(), newTextConvertor(0, 0xFFFFFFFF), false, false, false));
  // A separator only after an element whose text was not empty.
  EXPECT_EQ(show(plain.get(), vector<string>({string("a"), string(""), string("c")})), "a, c");
  EXPECT_EQ(show(plain.get(), vector<string>({string(""), string("b")})), "b");
  // Reading keeps the empty element that showing skips.
  EXPECT_EQ(read<vector<string>>(plain, "a, , c"), vector<string>({string("a"), string(""), string("c")}));
  Ptr<IConvertor> lines(newListConvertor(newStringValueType(), newTextConvertor(0, 0xFFFFFFFF), true, false, false));
  EXPECT_EQ(show(lines.get(), vector<string>({string("a"), string("b")})), "a\r\nb");
  // In line mode the break is the one separator, so "y, z" stays together.
  EXPECT_EQ(read<vector<string>>(lines, "x\r\ny, z"), vector<string>({string("x"), string("y, z")}));
  Ptr<IConvertor> single(newListConvertor(newStringValueType(), newTextConvertor(0, 0xFFFFFFFF), false, true, false));
  EXPECT_EQ(show(single.get(), vector<string>({string("a"), string("b")})), "a");
  EXPECT_FALSE(valid(single, "a, b"));
  // A second element makes the text invalid, yet reading it takes the first one.
  EXPECT_EQ(read<vector<string>>(single, "a, b"), vector<string>({string("a")}));
  Ptr<IConvertor> sortedSingle(
      newListConvertor(newStringValueType(), newTextConvertor(0, 0xFFFFFFFF), false, true, true));
  // Sorting comes before the cut to one element, so the smallest is shown and not the first
  // stored.
  EXPECT_EQ(show(sortedSingle.get(), vector<string>({string("b"), string("a")})), "a");
}

// The order of lists whatever the element storage: in place (numbers, texts) or through
// copied cells (pairs), a list before its own continuation, equal lists in neither order.
TEST(ListConvertors, OrderInPlaceAndThroughCells) {
  Ptr<IValueType> numbers(newU32ValueType()), texts(newStringValueType()), pairs(newU32PairValueType());
  vector<uint32_t> three({4, 5, 6});
  // at gives the address of the element inside the list without copying, or null when there is no
  // such cell.
  EXPECT_EQ(*static_cast<const uint32_t*>(numbers->at(&three, 2)), 6u);
  EXPECT_EQ(numbers->at(&three, 3), nullptr);
  EXPECT_EQ(pairs->at(&three, 0), nullptr);  // a pair is not kept as one cell

  Ptr<IConvertor> textList(newListConvertor(newStringValueType(), newTextConvertor(0, 0xFFFFFFFF), false, false, false));
  Ptr<IConvertor> ipList(defaultConvertorFor(KIND_IP_LIST));
  Ptr<IConvertor> pairList(newListConvertor(newU32PairValueType(), newNetworkAddressConvertor(true, true), false, false,
                                            false));
  struct Case {
    IConvertor* c;
    const char* a;
    const char* b;
    // Both false means that the lists are equal; both are checked so that an order claiming a < b
    // and b < a cannot pass.
    bool aFirst, bFirst;
  } cases[] = {
      {textList.get(), "a, b", "a, c", true, false},
      {textList.get(), "a", "a, b", true, false},
      {textList.get(), "b", "a, z", false, true},
      {textList.get(), "a, b", "a, b", false, false},
      {ipList.get(), "10.0.0.2", "10.0.0.10", true, false},
      {ipList.get(), "10.0.0.1, 10.0.0.9", "10.0.0.1", false, true},
      {ipList.get(), "", "10.0.0.1", true, false},
      {pairList.get(), "10.0.0.0/8, 10.0.0.0/8", "10.0.0.0/8, 192.168.0.0/16", true, false},
      {pairList.get(), "10.0.0.0/8", "10.0.0.0/8", false, false},
  };
  for (const Case& k : cases) {
    // less takes untyped pointers, so the vector type has to be picked by hand to match the list's
    // element storage.
    if (k.c == textList.get()) {
      vector<string> a = read<vector<string>>(k.c, k.a), b = read<vector<string>>(k.c, k.b);
      EXPECT_EQ(k.c->less(&a, &b), k.aFirst) << k.a << " < " << k.b;
      EXPECT_EQ(k.c->less(&b, &a), k.bFirst) << k.b << " < " << k.a;
    } else {
      vector<uint32_t> a = read<vector<uint32_t>>(k.c, k.a), b = read<vector<uint32_t>>(k.c, k.b);
      EXPECT_EQ(k.c->less(&a, &b), k.aFirst) << k.a << " < " << k.b;
      EXPECT_EQ(k.c->less(&b, &a), k.bFirst) << k.b << " < " << k.a;
    }
  }
}

TEST(ListConvertors, ListOfPairsAndFixedBytes) {
  Ptr<IConvertor> nets(newListConvertor(newU32PairValueType(), newNetworkAddressConvertor(true, true), false, false,
                                        false));
  vector<uint32_t> v = read<vector<uint32_t>>(nets, "10.0.0.0/8, 192.168.1.0/24");
  // Pairs lie flat in one vector, address then mask, so two networks make four numbers.
  EXPECT_EQ(v, vector<uint32_t>({ip("10.0.0.0"), ip("255.0.0.0"), ip("192.168.1.0"), ip("255.255.255.0")}));
  EXPECT_EQ(show(nets.get(), v), "10.0.0.0/8, 192.168.1.0/24");
  // The last number has no partner and is not shown.
  vector<uint32_t> odd({ip("10.0.0.0"), ip("255.0.0.0"), 5});
  EXPECT_EQ(show(nets.get(), odd), "10.0.0.0/8");

  Ptr<IConvertor> macs(newListConvertor(newFixedBytesValueType(6), newMacAddressConvertor(), false, false, false));
  vector<uint8_t> m = read<vector<uint8_t>>(macs, "00:11:22:33:44:55, aa:bb:cc:dd:ee:ff");
  // Each address takes six bytes of one flat vector, without separators.
  EXPECT_EQ(m.size(), 12u);
  EXPECT_EQ(show(macs.get(), m), "00:11:22:33:44:55, AA:BB:CC:DD:EE:FF");
  m.push_back(1);  // a partial element is not shown
  EXPECT_EQ(show(macs.get(), m), "00:11:22:33:44:55, AA:BB:CC:DD:EE:FF");
}

TEST(ListConvertors, NumberLists) {
  // The arguments are the least and greatest number of elements, the base, and the limits of each
  // number.
  Ptr<IConvertor> c(newNumberListConvertor(1, 4, 10, -5, 5));
  // Here the comma separates and blanks beside it are ignored. An empty place counts as 0, so the
  // empty text gives one zero. Five elements are over the limit of four.
  checkReads<vector<int32_t>>(c, {{"-1, 2,3", true, vector<int32_t>({-1, 2, 3})},
                                  {"6", false, {}},
                                  {"", true, vector<int32_t>({0})},
                                  {"1,2,3,4,5", false, {}},
                                  {"1;2", false, {}},
                                  {"1 ,2", true, vector<int32_t>({1, 2})},
                                  {"1,,2", true, vector<int32_t>({1, 0, 2})}});
  EXPECT_EQ(show(c.get(), vector<int32_t>({-1, 2, 3})), "-1,2,3");
  EXPECT_EQ(describe(c), "list of numbers in range [-5;5] with number of elements in range [1;4]");
  EXPECT_TRUE(less(c.get(), vector<int32_t>({-1}), vector<int32_t>({1})));
  Ptr<IConvertor> u(newUnsignedNumberListConvertor(0, 3, 16, 0, 0xFFFFFFFF));
  // The numbers are hexadecimal: "ff, 10" is 255 and 16, while "100000000" is 2^32 and does not
  // fit.
  checkReads<vector<uint32_t>>(u, {{"ff, 10", true, vector<uint32_t>({255, 16})}, {"-1", false, {}},
                                   {"100000000", false, {}}});
  EXPECT_EQ(show(u.get(), vector<uint32_t>({255, 16})), "255,16");
  EXPECT_EQ(describe(u), "list of numbers in range [0;4294967295] with number of elements in range [0;3]");
  EXPECT_TRUE(less(u.get(), vector<uint32_t>({1}), vector<uint32_t>({0x80000000})));
  vector<uint32_t> x({1});
  u->setDefault(&x);
  EXPECT_TRUE(x.empty());

  Ptr<IConvertor> r(newRangeListConvertor(10));
  // The numbers are taken two by two as first and last; equal ends are shown as one number.
  EXPECT_EQ(show(r.get(), vector<uint32_t>({1, 1, 5, 8})), "1,5-8");
  // A last number without a partner is still shown, by itself.
  EXPECT_EQ(show(r.get(), vector<uint32_t>({1, 1, 5})), "1,5");
  EXPECT_EQ(describe(r), "list of ranges");
  Ptr<IConvertor> rh(newRangeListConvertor(16));
  EXPECT_EQ(show(rh.get(), vector<uint32_t>({10, 255})), "a-ff");
}

TEST(ListConvertors, OrDoubleSplitComposite) {
  struct Two {
    // The convertors reach the members by the offsets 0 and 8 passed below, which must agree with
    // this layout.
    uint32_t address;
    string text;
  };
  Ptr<IConvertor> either(newOrConvertor(0, newIpAddressConvertor(true), 8, newTextConvertor(0, 0xFFFFFFFF)));
  EXPECT_EQ(describe(either), "ip address or text with number of symbols in range [0;4294967295]");
  Two t{0, string()};
  either->fromString(&t, string("10.0.0.1"));
  EXPECT_EQ(t.address, ip("10.0.0.1"));
  either->fromString(&t, string("host"));
  EXPECT_EQ(s(t.text), "host");
  EXPECT_EQ(show(either.get(), t), "10.0.0.1");
  EXPECT_TRUE(valid(either, "anything"));
  // The order: addresses first (by address), then the texts of the values without one; it
  // holds in both directions for every pair.
  Two values[] = {{ip("10.0.0.9"), string("z")}, {0, string("b")}, {ip("10.0.0.1"), string("a")}, {0, string("a")}};
  const char* order[4][4] = {{"-", "<", ">", "<"}, {">", "-", ">", ">"}, {"<", "<", "-", "<"}, {">", "<", ">", "-"}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      if (i == j) continue;
      bool ij = either->less(&values[i], &values[j]), ji = either->less(&values[j], &values[i]);
      // The values differ, so exactly one direction must hold; with neither or both a sort could
      // not rely on the order.
      EXPECT_NE(ij, ji) << i << " " << j;
      EXPECT_EQ(ij ? "<" : ">", std::string(order[i][j])) << i << " " << j;
    }

  struct Halves {
    // The second field is addressed at offset 8, which holds as long as a string takes eight
    // bytes.
    string a, b;
  };
  Ptr<IConvertor> dbl(newDoubleFieldConvertor(0, newTextConvertor(1, 10), 8, newTextConvertor(0, 10), " - "));
  Halves h;
  dbl->fromString(&h, string("a - b"));
  EXPECT_EQ(s(h.a), "a");
  EXPECT_EQ(s(h.b), "b");
  // Without the separator the whole text goes to the first field, and the second is emptied of its
  // old "b".
  dbl->fromString(&h, string("a"));
  EXPECT_EQ(s(h.a), "a");
  EXPECT_EQ(s(h.b), "");
  EXPECT_TRUE(valid(dbl, "a - b"));
  EXPECT_FALSE(valid(dbl, " - b"));  // the first half must be accepted
  EXPECT_EQ(show(dbl.get(), Halves{string("x"), string("y")}), "x - y");
  EXPECT_EQ(describe(dbl), "double field");

  struct Rates {
    uint32_t tx, rx;
  };
  Ptr<IConvertor> split(newSplitConvertor(0, newIntegerConvertor(10, 0, 0xFFFFFFFF, 0), 4,
                                          newIntegerConvertor(10, 0, 0xFFFFFFFF, 0), "/"));
  // Two equal halves are shown once, and a text without the separator is read into both, so "5"
  // and {5, 5} stand for each other.
  EXPECT_EQ(show(split.get(), Rates{5, 5}), "5");
  EXPECT_EQ(show(split.get(), Rates{5, 7}), "5/7");
  Rates r{0, 0};
  split->fromString(&r, string("3"));
  EXPECT_EQ(r.tx, 3u);
  EXPECT_EQ(r.rx, 3u);
  split->fromString(&r, string("1/2"));
  EXPECT_EQ(r.tx, 1u);
  EXPECT_EQ(r.rx, 2u);
  EXPECT_EQ(describe(split), "decimal number in range [0;4294967295]");
  // The first field decides, and the second counts when the first ones are equal.
  EXPECT_TRUE(less(split.get(), Rates{1, 9}, Rates{2, 0}));
  EXPECT_TRUE(less(split.get(), Rates{1, 1}, Rates{1, 2}));

  // Offsets and parts belong together by position, so both vectors need the same length and order.
  vector<uint32_t> offsets({0, 4});
  vector<IConvertor*> parts({newIpAddressConvertor(false), newIntegerConvertor(10, 1, 100, 0xFFFFFFFF)});
  Ptr<IConvertor> comp(newCompositeConvertor(offsets, parts));
  // Both parts are at their defaults: the address is 0, and the number's default of 0xFFFFFFFF
  // stands for its minimum, 1. With nothing set the text is empty.
  Rates c{0, 1};
  EXPECT_EQ(show(comp.get(), c), "");
  c.rx = 5;
  // The first part that is set gets shown: the number while the address is 0, and the address
  // alone once it is filled.
  EXPECT_EQ(show(comp.get(), c), "5");
  c.tx = ip("10.0.0.1");
  EXPECT_EQ(show(comp.get(), c), "10.0.0.1");
  comp->fromString(&c, string("42"));  // an address first: 0.0.0.42
  EXPECT_EQ(c.tx, ip("0.0.0.42"));
  comp->fromString(&c, string("+42"));  // no address, a number
  EXPECT_EQ(c.rx, 42u);
  // The parts are tried in order and the first to accept the text gets it; the others keep their
  // values.
  comp->fromString(&c, string("10.0.0.2"));
  EXPECT_EQ(c.tx, ip("10.0.0.2"));
  EXPECT_FALSE(valid(comp, "abc"));
  EXPECT_EQ(describe(comp), "non zero ip address");
  EXPECT_TRUE(comp->getChangeSource());
}

TEST(ListConvertors, SuffixSpecialCustom) {
  Ptr<IConvertor> suffix(newUnitSuffixConvertor(newIntegerConvertor(10, 0, 0xFFFFFFFF, 0), " ms"));
  EXPECT_EQ(show(suffix.get(), 5u), "5 ms");
  // The suffix is for showing only; not even the bare number is accepted.
  EXPECT_FALSE(valid(suffix, "5"));
  EXPECT_EQ(describe(suffix), "decimal number in range [0;4294967295]");
  Ptr<IConvertor> suffixEmpty(newUnitSuffixConvertor(newTextConvertor(0, 5), "%"));
  // The suffix is added even when the inner text is empty.
  EXPECT_EQ(show(suffixEmpty.get(), string()), "%");
  Ptr<IConvertor> special(newSpecialValueConvertor(newIntegerConvertor(10, 0, 0xFFFFFFFF, 0), 0xFFFFFFFF, "auto"));
  // The one special number is replaced by its word; others go to the inner convertor.
  EXPECT_EQ(show(special.get(), 0xFFFFFFFFu), "auto");
  EXPECT_EQ(show(special.get(), 3u), "3");
  EXPECT_FALSE(valid(special, "3"));
  Ptr<IConvertor> custom(newCustomCompareConvertor(
      [](string& out, const void* v) { out = formatString("<%u>", *(const uint32_t*)v); },
      [](const void* a, const void* b) { return *(const uint32_t*)a > *(const uint32_t*)b; }));
  EXPECT_EQ(show(custom.get(), 7u), "<7>");
  // The given function sorts larger numbers first, so 9 comes before 7.
  EXPECT_TRUE(less(custom.get(), 9u, 7u));
  Ptr<IConvertor> textOrder(newCustomCompareConvertor(
      [](string& out, const void* v) { out = formatString("%u", *(const uint32_t*)v); }, LessFunction()));
  // An empty comparison falls back to the order of the shown texts, where "10" comes before "9".
  EXPECT_TRUE(less(textOrder.get(), 10u, 9u));
}

}  // namespace convertor_test
