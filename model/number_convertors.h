// Convertors of numeric members: unsigned and signed integers with bases and limits, ids,
// 64-bit numbers, doubles, counts with K/M suffixes, byte counts, bit rates, grouped
// digits, fixed-point decimals, SNMP time ticks, id ranges, numbers named by an
// enumeration, and the two-word form of a bool. u32 values compare unsigned unless a class
// says signed. Every factory returns a new convertor with count 0.
#pragma once
#include "base/event.h"
#include "model/convertor.h"
#include <cstdint>

class IEnum;

// bool byte: trueText or falseText; exactly those two texts are valid.
class BoolConvertor : public IConvertor {
public:
  BoolConvertor(const char* trueText, const char* falseText) : trueText(trueText), falseText(falseText) {}
  void toString(string& out, const void* value) override;
  void fromString(void* value, const string& text) override;
  bool isValidString(const string& text) override;
  void getDescription(string& out) override { out = "boolean"; }
  bool less(const void* a, const void* b) override;

private:
  const char* trueText;
  const char* falseText;
};
IConvertor* newBoolConvertor(const char* trueText, const char* falseText);
// The two fixed bool convertors: true reads "no" (false "yes"), and the mark column ("!"
// for true, nothing for false).
IConvertor* newNoYesConvertor();
IConvertor* newMarkConvertor();

// u32 in a base (2, 8, 10, 16; any other reads in that base and shows decimally) within
// [minimum; maximum]; a default of 0xFFFFFFFF given to the factory becomes the minimum.
class IntegerConvertor : public IConvertor {
public:
  IntegerConvertor(uint32_t base, uint32_t minimum, uint32_t maximum, uint32_t def);
  void toString(string& out, const void* value) override;
  void fromString(void* value, const string& text) override;
  bool isValidString(const string& text) override;
  bool isSet(const void* value) override;
  void setDefault(void* value) override;
  bool fixString(string& text) override;
  void getDescription(string& out) override;
  bool less(const void* a, const void* b) override;
  bool sortKey(const void* value, uint64_t& key) override;

  uint32_t base, minimum, maximum, def;
};
IConvertor* newIntegerConvertor(uint32_t base, uint32_t minimum, uint32_t maximum, uint32_t def);

// Signed 32-bit decimal within [minimum; maximum]; a default of 2147483647 given to the
// factory becomes the minimum.
class IntegerInRangeConvertor : public IConvertor {
public:
  IntegerInRangeConvertor(int32_t minimum, int32_t maximum, int32_t def);
  void toString(string& out, const void* value) override;
  void fromString(void* value, const string& text) override;
  bool isValidString(const string& text) override;
  bool isSet(const void* value) override;
  void setDefault(void* value) override;
  void getDescription(string& out) override;
  bool less(const void* a, const void* b) override;
  bool sortKey(const void* value, uint64_t& key) override;

  int32_t minimum, maximum, def;
};
IConvertor* newIntegerInRangeConvertor(int32_t minimum, int32_t maximum, int32_t def);

// u32 object id: "badid" for 0xFFFFFFFF.
IConvertor* newIdConvertor();
// {u32 first, u32 last}: "a" or "a-b" in the base within [minimum; maximum].
IConvertor* newRangeInConvertor(uint32_t base, uint32_t minimum, uint32_t maximum);

// u32 shown as the name of the enumeration item with that id (else the number in the
// base); a name or the number of an existing item reads back. Fires its change source
// whenever the enumeration changes.
class NamedNumberConvertor : public IConvertor {
public:
  NamedNumberConvertor(IEnum* names, uint32_t base, uint32_t minimum, uint32_t maximum, bool idForm);
  ~NamedNumberConvertor() override;
  void toString(string& out, const void* value) override;
  void fromString(void* value, const string& text) override;
  bool isValidString(const string& text) override;
  bool isSet(const void* value) override;
  void setDefault(void* value) override;
  void getDescription(string& out) override { out = "number"; }
  EventSource* getChangeSource() override;
  bool less(const void* a, const void* b) override;
  // The number: it orders by number, not by name.
  bool sortKey(const void* value, uint64_t& key) override;

private:
  void onNamesChanged(uint32_t code, void* item);
  Ptr<IEnum> names;
  Ptr<Dependee> changed;
  Ptr<IBase> subscription;
  uint32_t base, minimum, maximum;
  bool idForm;
};
IConvertor* newNamedNumberConvertor(IEnum* names, uint32_t base, uint32_t minimum, uint32_t maximum);
// "%u (%s)" of the id and its name, the plain number when the id is unknown.
IConvertor* newNamedIdConvertor(IEnum* names);
// The first item whose name equals the text exactly, else a "%u" number that the
// enumeration holds.
bool parseUnsignedOrName(const string& text, IEnum* names, uint32_t& value);

IConvertor* newU64NumberConvertor();
// double: "%G" (the missing-value mark shows empty); sscanf "%lG".
IConvertor* newRealNumberConvertor();
// double: formatScaled with 6 digits; reads like the real number convertor.
IConvertor* newScaledNumberConvertor();
// double: "%.10g"; sscanf "%lg".
IConvertor* newDoubleNumberConvertor();

// u32 count: "2k", "3M"; reads a decimal number with an optional K or M.
class CountConvertor : public IConvertor {
public:
  CountConvertor(uint32_t minimum, uint32_t maximum) : minimum(minimum), maximum(maximum) {}
  void toString(string& out, const void* value) override;
  void fromString(void* value, const string& text) override;
  bool isValidString(const string& text) override;
  bool isSet(const void* value) override;
  void setDefault(void* value) override;
  void getDescription(string& out) override;
  bool less(const void* a, const void* b) override;
  // The preset of a count's range: 1000, 1,000,000, 1,000,000,000 or 0xFFFFFFFF; and its
  // text "1k", "1M", "1G" or "10G".
  virtual uint32_t presetFor(uint32_t value);
  virtual string presetText(uint32_t value);

  uint32_t minimum, maximum;
};
IConvertor* newCountConvertor(uint32_t minimum, uint32_t maximum);

// Display-only sizes, rates and grouped digits.
IConvertor* newBytesConvertor();
IConvertor* newBytes64Convertor();
IConvertor* newBitrateConvertor();
IConvertor* newBitrate64Convertor();
IConvertor* newGroupedNumberConvertor();
IConvertor* newGroupedNumber64Convertor();
// Signed 32-bit scaled by a divisor: "12.34" for 1234 over 100.
IConvertor* newFixedPointConvertor(uint32_t divisor);
// u32 hundredths of a second: "[%ud ]HH:MM:SS.hh".
IConvertor* newTimeticksConvertor();
// A double lent to a u32 convertor (truncated toward zero).
IConvertor* newDoubleAdaptorConvertor(IConvertor* inner);
