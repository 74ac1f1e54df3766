// The texts the code editor puts into a template, without any window: a variable in square
// brackets, an SNMP identifier wrapped in the server's oid call, and the replacement of an
// edit box's selection by an inserted text with the caret after it.
//
//   string code = variableCode("Device.Name");            // "[Device.Name]"
//   string result;
//   int32_t caret;
//   replaceSelection(text, start, end, code, result, caret);
//
// Positions are counted as an edit box counts them: UTF-16 units of the text, which itself
// is UTF-8.
#pragma once
#include "base/string.h"
#include <cstdint>

// "[" + name + "]".
string variableCode(const string& name);

// '[oid("' + identifier + '")]'.
string oidCallCode(const string& identifier);

// The UTF-16 length of a UTF-8 text (a four-byte sequence counts 2). Malformed bytes count
// one unit each, as the conversion of the edit box would never give them.
uint32_t utf16Length(strview text);

// The byte offset at which the given number of UTF-16 units of the text ends, clamped to
// the text; an offset inside a character (or between the halves of a surrogate pair) goes
// back to the character's start, so a text is never split inside a character.
uint32_t byteOffsetOfUnits(strview text, int64_t units);

// The text with the selection [start, end) replaced by inserted: start and end in either
// order, negative ones as 0 and ones past the end as the end (the edit box's conventions).
// caret: the position right after the inserted text, in UTF-16 units.
void replaceSelection(const string& text, int32_t start, int32_t end, const string& inserted, string& result,
                      int32_t& caret);
