// Convertors built from other convertors or holding several values: lists through an
// element convertor, lists of numbers and of ranges, structured values shown through the
// first fitting part, either-or values, two members shown as one text, a text with a
// unit, a special value with a fixed text, and a convertor made of two functions. A
// "part" is (member offset, sub-convertor): the sub-convertor works on the value's address
// plus the offset. Every factory returns a new convertor with count 0 and holds the
// convertors it is given.
#pragma once
#include "base/function.h"
#include "base/vector.h"
#include "model/convertor.h"
#include <cstdint>

class IValueType;

// A vector described by the element type, one element convertor per element; ", "
// separated (or "\r\n" with newlineSeparated). single: only the first element; sortedUnique:
// shown sorted by text without repeats. The empty text is the empty list.
IConvertor* newListConvertor(IValueType* elements, IConvertor* element, bool newlineSeparated, bool single,
                             bool sortedUnique);
// vector<int32_t> / vector<uint32_t> of minCount to maxCount numbers in [minimum; maximum],
// read in the base, shown decimal and joined with ",".
IConvertor* newNumberListConvertor(uint32_t minCount, uint32_t maxCount, uint32_t base, int32_t minimum,
                                   int32_t maximum);
IConvertor* newUnsignedNumberListConvertor(uint32_t minCount, uint32_t maxCount, uint32_t base, uint32_t minimum,
                                           uint32_t maximum);
// Display: vector<uint32_t> of (first, last) pairs: "1,5-8".
IConvertor* newRangeListConvertor(uint32_t base);
// A structure shown and read through its first fitting part.
IConvertor* newCompositeConvertor(const vector<uint32_t>& offsets, const vector<IConvertor*>& convertors);
// Part 1 or part 2.
IConvertor* newOrConvertor(uint32_t offset1, IConvertor* part1, uint32_t offset2, IConvertor* part2);
// Part 1's text, the separator, part 2's text.
IConvertor* newDoubleFieldConvertor(uint32_t offset1, IConvertor* part1, uint32_t offset2, IConvertor* part2,
                                    const char* separator);
// As the double field, but one text when both are equal and a one-byte separator.
IConvertor* newSplitConvertor(uint32_t offset1, IConvertor* part1, uint32_t offset2, IConvertor* part2,
                              const char* separator);
// Display: the inner's text followed by the suffix.
IConvertor* newUnitSuffixConvertor(IConvertor* inner, const char* suffix);
// Display: the text for the special u32 value, else the inner's text.
IConvertor* newSpecialValueConvertor(IConvertor* inner, uint32_t special, const char* text);
// Display: a format function and an optional order.
typedef function<void(string&, const void*)> FormatFunction;
typedef function<bool(const void*, const void*)> LessFunction;
IConvertor* newCustomCompareConvertor(const FormatFunction& format, const LessFunction& less);
