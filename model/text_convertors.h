// Convertors of string members (plain, length-limited, e-mail, DNS name, one-line display,
// C-escaped, regular expression, XML-escaped), of string lists shown on one line, and of
// bytes shown as hexadecimal (byte vectors, fixed-size byte arrays, colours). Lengths are
// bytes of the UTF-8 text. Every factory returns a new convertor with count 0.
#pragma once
#include "model/convertor.h"
#include <cstdint>

// Any text of minimum to maximum bytes; (0, 0xFFFFFFFF) is any length.
IConvertor* newTextConvertor(uint32_t minimum, uint32_t maximum);
IConvertor* newEmailConvertor();
IConvertor* newDnsNameConvertor();
// Display: CR and LF shown as blanks.
IConvertor* newOneLineTextConvertor();
// C escapes both ways.
IConvertor* newEscapedTextConvertor();
// C escapes both ways; valid when the unescaped pattern compiles.
IConvertor* newRegexConvertor();
// escapeXml shown, unescapeText read.
IConvertor* newXmlStringConvertor();
// Display: vector<string> joined with ", ".
IConvertor* newTextListConvertor();
// vector<uint8_t> as upper-case hex pairs.
IConvertor* newRawConvertor();
// A byte array of `size` bytes inside the object as hex pairs.
IConvertor* newHexDataConvertor(uint32_t size);
// u32 colour (red in the lowest byte) as six hex digits "RRGGBB".
IConvertor* newColorConvertor();
