// Number, count and yes/no convertors.
#include "model/number_convertors.h"
#include "base/displaytext.h"
#include "base/format.h"
#include "base/parse.h"
#include "base/sizetext.h"
#include "model/enum.h"
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace {

// Values arrive as untyped pointers, so the convertor chosen must match the type stored: these
// read 4 or 8 bytes with no check, and a null pointer is not tolerated.
int32_t i32Of(const void* v) { return *static_cast<const int32_t*>(v); }
uint64_t u64Of(const void* v) { return *static_cast<const uint64_t*>(v); }
double doubleOf(const void* v) { return *static_cast<const double*>(v); }

// strtoul over the whole text: the 64-bit value, and whether the text was consumed to its
// end (an embedded NUL ends the reading early and so fails).
bool readWholeUnsigned(const string& text, uint32_t base, uint64_t& out) {
  char* end = nullptr;
  errno = 0;
  unsigned long long v = strtoull(text.c_str(), &end, (int)base);
  // Overflow gives the largest value instead of a failure. The range checks then reject it against
  // a 32-bit maximum, and fixString still sees it as above the maximum.
  if (errno == ERANGE) v = ~0ull;
  out = v;
  return end == text.c_str() + text.length();
}
bool readWholeSigned(const string& text, int64_t& out) {
  char* end = nullptr;
  errno = 0;
  long long v = strtoll(text.c_str(), &end, 10);
  out = v;
  if (errno == ERANGE) return false;
  return end == text.c_str() + text.length();
}

// For other bases the returned pointer points into scratch, so scratch must outlive its use and
// stay unchanged: base 7 gives "7 base".
const char* baseWord(uint32_t base, string& scratch) {
  switch (base) {
    case 2: return "binary";
    case 8: return "octal";
    case 10: return "decimal";
    case 16: return "hexadecimal";
    default: scratch = formatString("%d base", (int)base); return scratch.c_str();
  }
}

}  // namespace

// ---- BoolConvertor --------------------------------------------------------------------------

void BoolConvertor::toString(string& out, const void* value) {
  out = *static_cast<const uint8_t*>(value) ? trueText : falseText;
}
// Text that is neither of the two stores false; isValidString is what tells it apart from the real
// false text.
void BoolConvertor::fromString(void* value, const string& text) { *static_cast<bool*>(value) = text == trueText; }
bool BoolConvertor::isValidString(const string& text) { return text == trueText || text == falseText; }
bool BoolConvertor::less(const void* a, const void* b) {
  return !*static_cast<const uint8_t*>(a) && *static_cast<const uint8_t*>(b);
}
IConvertor* newBoolConvertor(const char* trueText, const char* falseText) { return new BoolConvertor(trueText, falseText); }
IConvertor* newNoYesConvertor() { return new BoolConvertor("no", "yes"); }
IConvertor* newMarkConvertor() { return new BoolConvertor("!", ""); }

// ---- IntegerConvertor ------------------------------------------------------------------------

IntegerConvertor::IntegerConvertor(uint32_t base, uint32_t minimum, uint32_t maximum, uint32_t def)
    : base(base), minimum(minimum), maximum(maximum), def(def == 0xFFFFFFFF ? minimum : def) {}

// Clamps only the default, which may lie outside the range to mark an unset value. With the range
// 1 to 10 and default 0, 0 shows as "1", while 20 shows as "20".
void IntegerConvertor::toString(string& out, const void* value) {
  uint32_t v = u32Of(value);
  if (v == def) v = v < minimum ? minimum : v > maximum ? maximum : v;
  out = formatBase(v, base);
}
void IntegerConvertor::fromString(void* value, const string& text) {
  *static_cast<uint32_t*>(value) = parseUnsignedBase(text, base);
}
bool IntegerConvertor::isValidString(const string& text) {
  uint64_t v;
  // The comparison is made on 64 bits, so "4294967296" is rejected instead of wrapping to 0.
  return readWholeUnsigned(text, base, v) && v >= minimum && v <= maximum;
}
bool IntegerConvertor::isSet(const void* value) { return u32Of(value) != def; }
void IntegerConvertor::setDefault(void* value) { *static_cast<uint32_t*>(value) = def; }
// Reads the leading number and ignores whether the text went on after it: with maximum 255 in base
// 10, both "300" and "300x" become "255", while "12x" is left alone and gives false.
bool IntegerConvertor::fixString(string& text) {
  uint64_t v;
  readWholeUnsigned(text, base, v);
  uint32_t fixed;
  // Too small a number is raised only when the minimum is a single digit: for minimum 5, "3"
  // becomes "5", but for minimum 100 "3" stays, which leaves "300" reachable by further typing.
  if (v < minimum && minimum <= 9)
    fixed = minimum;
  else if (v > maximum)
    fixed = maximum;
  else
    return false;
  toString(text, &fixed);
  return true;
}
void IntegerConvertor::getDescription(string& out) {
  string scratch;
  out = formatString("%s %s [%u;%u]", baseWord(base, scratch), "number in range", minimum, maximum);
}
bool IntegerConvertor::less(const void* a, const void* b) { return u32Of(a) < u32Of(b); }
// Must give the same order as less; zero extension to 64 bits does that.
bool IntegerConvertor::sortKey(const void* value, uint64_t& key) {
  key = u32Of(value);
  return true;
}
IConvertor* newIntegerConvertor(uint32_t base, uint32_t minimum, uint32_t maximum, uint32_t def) {
  return new IntegerConvertor(base, minimum, maximum, def);
}

// ---- IntegerInRangeConvertor ------------------------------------------------------------------

IntegerInRangeConvertor::IntegerInRangeConvertor(int32_t minimum, int32_t maximum, int32_t def)
    : minimum(minimum), maximum(maximum), def(def == 2147483647 ? minimum : def) {}

void IntegerInRangeConvertor::toString(string& out, const void* value) {
  int32_t v = i32Of(value);
  if (v == def) v = v < minimum ? minimum : v > maximum ? maximum : v;
  out = formatInt(v);
}
void IntegerInRangeConvertor::fromString(void* value, const string& text) {
  *static_cast<int32_t*>(value) = strtol32(text.c_str(), nullptr, 10);
}
bool IntegerInRangeConvertor::isValidString(const string& text) {
  int64_t v;
  return readWholeSigned(text, v) && v >= minimum && v <= maximum;
}
bool IntegerInRangeConvertor::isSet(const void* value) { return i32Of(value) != def; }
void IntegerInRangeConvertor::setDefault(void* value) { *static_cast<int32_t*>(value) = def; }
void IntegerInRangeConvertor::getDescription(string& out) {
  out = formatString("%s [%d;%d]", "integer in range", minimum, maximum);
}
bool IntegerInRangeConvertor::less(const void* a, const void* b) { return i32Of(a) < i32Of(b); }
// Flipping the sign bit turns -1 into 0x7FFFFFFF, 0 into 0x80000000 and 1 into 0x80000001, so the
// keys rise as the values do, in step with less.
bool IntegerInRangeConvertor::sortKey(const void* value, uint64_t& key) {
  key = (uint32_t)i32Of(value) ^ 0x80000000u;  // the signed order as an unsigned one
  return true;
}
IConvertor* newIntegerInRangeConvertor(int32_t minimum, int32_t maximum, int32_t def) {
  return new IntegerInRangeConvertor(minimum, maximum, def);
}

// ---- IdConvertor --------------------------------------------------------------------------------

namespace {
class IdConvertor : public IConvertor {
public:
  void toString(string& out, const void* value) override { out = formatObjectId(u32Of(value)); }
  void fromString(void* value, const string& text) override {
    uint32_t id;
    parseObjectId(text, id);
    *static_cast<uint32_t*>(value) = id;
  }
  bool isValidString(const string& text) override {
    uint32_t id;
    return parseObjectId(text, id);
  }
  bool isSet(const void* value) override { return u32Of(value) != 0xFFFFFFFF; }
  void setDefault(void* value) override { *static_cast<uint32_t*>(value) = 0xFFFFFFFF; }
  void getDescription(string& out) override { out = "id"; }
  bool less(const void* a, const void* b) override { return u32Of(a) < u32Of(b); }
  bool sortKey(const void* value, uint64_t& key) override {
    key = u32Of(value);
    return true;
  }
};

// ---- RangeInConvertor ---------------------------------------------------------------------------

class RangeInConvertor : public IConvertor {
public:
  // The full span from minimum to maximum doubles as the default, so a choice of exactly that span
  // cannot be told from no choice.
  RangeInConvertor(uint32_t base, uint32_t minimum, uint32_t maximum) : base(base), minimum(minimum), maximum(maximum) {}
  void toString(string& out, const void* value) override {
    out = formatIdRange(*static_cast<const U32Range*>(value), base);
  }
  void fromString(void* value, const string& text) override {
    U32Range r;
    // Text that does not parse stores 0 to 0, replacing the old value. A range that parses is
    // stored without the checks of isValidString, so order and limits hold only for text that
    // passed it.
    if (!parseRange(text, base, r)) r.first = r.last = 0;
    *static_cast<U32Range*>(value) = r;
  }
  bool isValidString(const string& text) override {
    U32Range r;
    // parseRange runs first because it fills r. With first not above last, one test at each end
    // bounds the whole range: for 1 to 100, 20 to 30 passes, and 30 to 20 or 0 to 5 fails.
    return parseRange(text, base, r) && r.first <= r.last && r.first >= minimum && r.last <= maximum;
  }
  bool isSet(const void* value) override {
    const U32Range& r = *static_cast<const U32Range*>(value);
    return r.first != minimum || r.last != maximum;
  }
  void setDefault(void* value) override { *static_cast<U32Range*>(value) = U32Range{minimum, maximum}; }
  void getDescription(string& out) override { out = formatString("%s [%u;%u]", "range in", minimum, maximum); }
  bool less(const void* a, const void* b) override {
    const U32Range& x = *static_cast<const U32Range*>(a);
    const U32Range& y = *static_cast<const U32Range*>(b);
    // Orders by start, then by end: 10 to 20, 10 to 30, 11 to 12.
    return x.first != y.first ? x.first < y.first : x.last < y.last;
  }

private:
  uint32_t base, minimum, maximum;
};

// ---- 64-bit and real numbers --------------------------------------------------------------------

class U64NumberConvertor : public IConvertor {
public:
  void toString(string& out, const void* value) override { out = formatU64(u64Of(value)); }
  void fromString(void* value, const string& text) override {
    // Starts at 0 because the result of the parse is ignored; a parse that leaves v alone then
    // stores 0.
    uint64_t v = 0;
    parseU64(text, v);
    *static_cast<uint64_t*>(value) = v;
  }
  bool isValidString(const string& text) override {
    uint64_t v;
    return parseU64(text, v);
  }
  bool isSet(const void* value) override { return u64Of(value) != 0; }
  void setDefault(void* value) override { *static_cast<uint64_t*>(value) = 0; }
  void getDescription(string& out) override { out = "number"; }
  bool less(const void* a, const void* b) override { return u64Of(a) < u64Of(b); }
  bool sortKey(const void* value, uint64_t& key) override {
    key = u64Of(value);
    return true;
  }
};

class RealNumberConvertor : public IConvertor {
public:
  void toString(string& out, const void* value) override { out = formatReal(doubleOf(value)); }
  void fromString(void* value, const string& text) override {
    double v = 0;
    parseDouble(text, v);
    *static_cast<double*>(value) = v;
  }
  bool isValidString(const string& text) override {
    double v;
    return parseDouble(text, v);
  }
  // Minus zero equals 0.0 and counts as not set, while a NaN is unequal to it and counts as set.
  bool isSet(const void* value) override { return doubleOf(value) != 0.0; }
  void setDefault(void* value) override { *static_cast<double*>(value) = 0.0; }
  void getDescription(string& out) override { out = "real number"; }
  bool less(const void* a, const void* b) override { return doubleOf(a) < doubleOf(b); }
};

// Changes the display alone; reading, validity and order stay those of RealNumberConvertor, so
// sorting uses the full value and not the shown text.
class ScaledNumberConvertor : public RealNumberConvertor {
public:
  void toString(string& out, const void* value) override { out = formatScaled(doubleOf(value), 6); }
};

class DoubleNumberConvertor : public IConvertor {
public:
  void toString(string& out, const void* value) override { out = formatDouble(doubleOf(value)); }
  void fromString(void* value, const string& text) override {
    double v = 0;
    parseDoubleLg(text, v);
    *static_cast<double*>(value) = v;
  }
  bool isValidString(const string& text) override {
    double v;
    return parseDoubleLg(text, v);
  }
  bool isSet(const void* value) override { return doubleOf(value) != 0.0; }
  void setDefault(void* value) override { *static_cast<double*>(value) = 0.0; }
  void getDescription(string& out) override { out = "number"; }
  bool less(const void* a, const void* b) override { return doubleOf(a) < doubleOf(b); }
};

// ---- display-only sizes, rates and grouped digits -----------------------------------------------

class BytesConvertor : public IConvertor {
public:
  // No fromString is given for the display-only convertors down to GroupedNumber64Convertor, so
  // what typed text does is decided by IConvertor.
  void toString(string& out, const void* value) override { out = formatBytes(u32Of(value)); }
  bool isSet(const void* value) override { return u32Of(value) != 0; }
  void getDescription(string& out) override { out = "bytes"; }
  bool less(const void* a, const void* b) override { return u32Of(a) < u32Of(b); }
};
class Bytes64Convertor : public IConvertor {
public:
  void toString(string& out, const void* value) override { out = formatBytes64(u64Of(value)); }
  bool isSet(const void* value) override { return u64Of(value) != 0; }
  bool less(const void* a, const void* b) override { return u64Of(a) < u64Of(b); }
};
class BitrateConvertor : public IConvertor {
public:
  void toString(string& out, const void* value) override { out = formatBitRate((double)u32Of(value)); }
  bool isSet(const void* value) override { return u32Of(value) != 0; }
  void getDescription(string& out) override { out = "bitrate"; }
  bool less(const void* a, const void* b) override { return u32Of(a) < u32Of(b); }
};
class Bitrate64Convertor : public IConvertor {
public:
  // Above 2^53 the conversion rounds, so 9007199254740993 is passed on as 9007199254740992; less
  // compares the integers and still tells them apart.
  void toString(string& out, const void* value) override { out = formatBitRate((double)u64Of(value)); }
  bool isSet(const void* value) override { return u64Of(value) != 0; }
  void getDescription(string& out) override { out = "bitrate"; }
  bool less(const void* a, const void* b) override { return u64Of(a) < u64Of(b); }
};
class GroupedNumberConvertor : public IConvertor {
public:
  void toString(string& out, const void* value) override { out = formatGrouped(u32Of(value)); }
  bool isSet(const void* value) override { return u32Of(value) != 0; }
  void getDescription(string& out) override { out = "decimal"; }
  bool less(const void* a, const void* b) override { return u32Of(a) < u32Of(b); }
};
class GroupedNumber64Convertor : public IConvertor {
public:
  void toString(string& out, const void* value) override { out = formatGrouped64(u64Of(value)); }
  bool isSet(const void* value) override { return u64Of(value) != 0; }
  void getDescription(string& out) override { out = "decimal"; }
  bool less(const void* a, const void* b) override { return u64Of(a) < u64Of(b); }
};

// ---- fixed point, time ticks, the double adaptor ------------------------------------------------

class FixedPointConvertor : public IConvertor {
public:
  explicit FixedPointConvertor(uint32_t divisor) : divisor(divisor) {}
  void toString(string& out, const void* value) override { out = formatFraction(i32Of(value), divisor); }
  void fromString(void* value, const string& text) override {
    int32_t v;
    // On failure the old value stays, unlike in the number convertors above that store something
    // for any text.
    if (parseScaledInt(text, v, divisor)) *static_cast<int32_t*>(value) = v;
  }
  bool isValidString(const string& text) override {
    int32_t v;
    return parseScaledInt(text, v, divisor);
  }
  void getDescription(string& out) override { out = "fixed point decimal"; }
  // The values are signed: -0.05 comes before 12.34.
  bool less(const void* a, const void* b) override { return i32Of(a) < i32Of(b); }

private:
  uint32_t divisor;
};

class TimeticksConvertor : public IConvertor {
public:
  void toString(string& out, const void* value) override { out = formatTimeTicks(u32Of(value)); }
  void fromString(void* value, const string& text) override {
    uint32_t v;
    if (parseTimeTicks(text, v)) *static_cast<uint32_t*>(value) = v;
  }
  bool isValidString(const string& text) override {
    uint32_t v;
    return parseTimeTicks(text, v);
  }
  void setDefault(void* value) override { *static_cast<uint32_t*>(value) = 0; }
  void getDescription(string& out) override { out = "timeticks"; }
  bool less(const void* a, const void* b) override { return u32Of(a) < u32Of(b); }
};

// The double truncated toward zero, as the u32 the inner convertor sees (values outside the
// u32 range saturate, NaN gives 0).
uint32_t truncatedU32(double d) {
  // The negated test also catches NaN, which then fails d <= -1.0 and gives 0. Negative values go
  // through int32_t because converting -1.0 or less straight to unsigned is undefined: -1.0 gives
  // 0xFFFFFFFF, -2.7 gives 0xFFFFFFFE, and -0.5 or anything below -2147483648.0 gives 0.
  if (!(d > 0)) return d <= -1.0 && d >= -2147483648.0 ? (uint32_t)(int32_t)d : 0;
  // Tested before the cast, which is undefined for a double beyond the target's range.
  if (d >= 4294967295.0) return 0xFFFFFFFF;
  return (uint32_t)d;
}

// Lets a convertor for u32 values serve a double member: values pass through a temporary u32,
// because the inner convertor reads and writes 4 bytes as an integer. inner must not be null, as
// it is called untested.
class DoubleAdaptorConvertor : public IConvertor {
public:
  explicit DoubleAdaptorConvertor(IConvertor* inner) : inner(inner) {}
  void toString(string& out, const void* value) override {
    uint32_t u = truncatedU32(doubleOf(value));
    inner->toString(out, &u);
  }
  void fromString(void* value, const string& text) override {
    // The 0 matters with an inner convertor that leaves its target alone on failure, such as
    // TimeticksConvertor: bad text then stores 0.0, and the old double is lost.
    uint32_t u = 0;
    inner->fromString(&u, text);
    *static_cast<double*>(value) = u;
  }
  bool isValidString(const string& text) override { return inner->isValidString(text); }
  bool isSet(const void* value) override {
    uint32_t u = truncatedU32(doubleOf(value));
    return inner->isSet(&u);
  }
  void setDefault(void* value) override {
    uint32_t u = 0;
    // An inner default of 0xFFFFFFFF, as IdConvertor has, is stored as 4294967295.0, which
    // truncatedU32 turns back into 0xFFFFFFFF, so isSet then gives false.
    inner->setDefault(&u);
    *static_cast<double*>(value) = u;
  }
  void getDescription(string& out) override { inner->getDescription(out); }
  // Compares the untruncated values, so 1.2 sorts before 1.7 although the inner convertor is
  // handed 1 for both.
  bool less(const void* a, const void* b) override { return doubleOf(a) < doubleOf(b); }

private:
  Ptr<IConvertor> inner;
};

}  // namespace

IConvertor* newIdConvertor() { return new IdConvertor(); }
IConvertor* newRangeInConvertor(uint32_t base, uint32_t minimum, uint32_t maximum) {
  return new RangeInConvertor(base, minimum, maximum);
}
IConvertor* newU64NumberConvertor() { return new U64NumberConvertor(); }
IConvertor* newRealNumberConvertor() { return new RealNumberConvertor(); }
IConvertor* newScaledNumberConvertor() { return new ScaledNumberConvertor(); }
IConvertor* newDoubleNumberConvertor() { return new DoubleNumberConvertor(); }
IConvertor* newBytesConvertor() { return new BytesConvertor(); }
IConvertor* newBytes64Convertor() { return new Bytes64Convertor(); }
IConvertor* newBitrateConvertor() { return new BitrateConvertor(); }
IConvertor* newBitrate64Convertor() { return new Bitrate64Convertor(); }
IConvertor* newGroupedNumberConvertor() { return new GroupedNumberConvertor(); }
IConvertor* newGroupedNumber64Convertor() { return new GroupedNumber64Convertor(); }
IConvertor* newFixedPointConvertor(uint32_t divisor) { return new FixedPointConvertor(divisor); }
IConvertor* newTimeticksConvertor() { return new TimeticksConvertor(); }
IConvertor* newDoubleAdaptorConvertor(IConvertor* inner) { return new DoubleAdaptorConvertor(inner); }

// ---- CountConvertor --------------------------------------------------------------------------

void CountConvertor::toString(string& out, const void* value) { out = formatCount(u32Of(value)); }
void CountConvertor::fromString(void* value, const string& text) {
  uint32_t v;
  if (parseCountSuffix(text, v)) *static_cast<uint32_t*>(value) = v;
}
bool CountConvertor::isValidString(const string& text) {
  uint32_t v;
  return parseCountSuffix(text, v);
}
bool CountConvertor::isSet(const void* value) { return u32Of(value) != 0; }
void CountConvertor::setDefault(void* value) { *static_cast<uint32_t*>(value) = 0; }
void CountConvertor::getDescription(string& out) {
  // The order of the cases keeps minimum - 1 from wrapping: a minimum of 0 with the open maximum
  // has already gone to "number". A minimum of 1 gives "number greater then 0".
  if (minimum == 0 && maximum == 0xFFFFFFFF)
    out = "number";
  else if (maximum == 0xFFFFFFFF)
    out = formatString("number greater then %u", minimum - 1);
  else
    out = formatString("number in range [%u;%u]", minimum, maximum);
}
bool CountConvertor::less(const void* a, const void* b) { return u32Of(a) < u32Of(b); }
// Picks the smallest preset not below the value: 1000 stays 1000, 1001 gives 1000000. Above
// 1000000000 it is the largest u32, since ten times that does not fit 32 bits.
uint32_t CountConvertor::presetFor(uint32_t value) {
  if (value <= 1000) return 1000;
  if (value <= 1000000) return 1000000;
  if (value <= 1000000000) return 1000000000;
  return 0xFFFFFFFF;
}
// Uses the thresholds of presetFor, and the two must change together: 1001 gives "1M" here and
// 1000000 there.
string CountConvertor::presetText(uint32_t value) {
  if (value <= 1000) return string("1k");
  if (value <= 1000000) return string("1M");
  if (value <= 1000000000) return string("1G");
  return string("10G");
}
IConvertor* newCountConvertor(uint32_t minimum, uint32_t maximum) { return new CountConvertor(minimum, maximum); }

// ---- numbers named by an enumeration --------------------------------------------------------

bool parseUnsignedOrName(const string& text, IEnum* names, uint32_t& value) {
  // Without an enumeration nothing is read, not even a plain number, and the callers fall back to
  // their own base.
  if (!names) return false;
  // Names are tried before numbers, so an item named "5" wins over the item with id 5. Of several
  // items with the same name the first in enumeration order is taken.
  for (BaseObject* item = names->next(nullptr); item; item = names->next(item))
    if (names->itemName(item) == text) {
      value = item->getId();
      return true;
    }
  char* end = nullptr;
  uint32_t v = strtoul32(text.c_str(), &end, 10);
  // A number counts here only if some item has it as its id. What follows the digits is not looked
  // at, so the "7 (web)" that toString writes in id form reads back as 7. On false, value is
  // untouched.
  if (end == text.c_str() || !names->find(v)) return false;
  value = v;
  return true;
}

NamedNumberConvertor::NamedNumberConvertor(IEnum* n, uint32_t base, uint32_t minimum, uint32_t maximum, bool idForm)
    : names(n), changed(new Dependee), base(base), minimum(minimum), maximum(maximum), idForm(idForm) {
  // The callback is bound to this object, so the subscription must not outlive it; without names
  // there is nothing to watch and changed is not fired from here.
  if (names) subscription = names->subscribe(EnumCallback(this, &NamedNumberConvertor::onNamesChanged));
}

// Lets go of the subscription while the other members are still whole, since its callback uses
// changed.
NamedNumberConvertor::~NamedNumberConvertor() { subscription = nullptr; }

void NamedNumberConvertor::onNamesChanged(uint32_t code, void* item) {
  // A listener may drop the last reference to this convertor during the fire. The local reference
  // keeps the Dependee alive until fire returns, and no member is touched after it.
  Ptr<Dependee> hold(changed);
  hold->fire(nullptr);
}

void NamedNumberConvertor::toString(string& out, const void* value) {
  uint32_t v = u32Of(value);
  BaseObject* item = names ? names->find(v) : nullptr;
  // Id form shows "7 (web)" for a named value and "7" for an unknown one; the plain form shows
  // "web", or the number in base.
  if (idForm)
    out = item ? formatString("%u (%s)", v, names->itemName(item).c_str()) : formatString("%u", v);
  else
    out = item ? names->itemName(item) : formatBase(v, base);
}

void NamedNumberConvertor::fromString(void* value, const string& text) {
  uint32_t v;
  // The lookup reads numbers as decimal, so the base applies only after it has failed: with base
  // 16 and no item 10, "10" stores 16.
  if (!parseUnsignedOrName(text, names, v)) v = parseUnsignedBase(text, base);
  *static_cast<uint32_t*>(value) = v;
}

bool NamedNumberConvertor::isValidString(const string& text) {
  uint32_t v;
  // An item's name or id is valid even outside minimum to maximum; the limits bind numbers that no
  // item has. The order matches fromString, so the text is judged by the value it would store.
  if (parseUnsignedOrName(text, names, v)) return true;
  uint64_t n;
  return readWholeUnsigned(text, base, n) && n >= minimum && n <= maximum;
}

bool NamedNumberConvertor::isSet(const void* value) { return u32Of(value) != 0; }
void NamedNumberConvertor::setDefault(void* value) { *static_cast<uint32_t*>(value) = 0; }
EventSource* NamedNumberConvertor::getChangeSource() { return changed; }
bool NamedNumberConvertor::less(const void* a, const void* b) { return u32Of(a) < u32Of(b); }

bool NamedNumberConvertor::sortKey(const void* value, uint64_t& key) {
  key = u32Of(value);
  return true;
}

IConvertor* newNamedNumberConvertor(IEnum* names, uint32_t base, uint32_t minimum, uint32_t maximum) {
  return new NamedNumberConvertor(names, base, minimum, maximum, false);
}
// The limits cover all of u32, so isValidString accepts any decimal number that fits 32 bits,
// known to the enumeration or not.
IConvertor* newNamedIdConvertor(IEnum* names) { return new NamedNumberConvertor(names, 10, 0, 0xFFFFFFFF, true); }
