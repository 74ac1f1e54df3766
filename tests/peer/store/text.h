// Words, numbers, paths and typed values as the seed file and the control port write them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire/m2.h"

namespace peer {

// Splits a line into words at blanks. Double quotes keep blanks inside a word and stay in
// the word (values unquote themselves); a word starting with '#' ends the line.
bool splitWords(const std::string& line, std::vector<std::string>& words, std::string* why);

// Removes one level of double quotes anywhere in the text, reading \" \\ \n \r \t and \xHH
// inside them. Text outside quotes is kept as it is.
bool unquote(const std::string& text, std::string& out, std::string* why);

// Splits at commas outside double quotes; every item is unquoted. The empty text is no item.
bool splitList(const std::string& text, std::vector<std::string>& items, std::string* why);

// Decimal, 0x hexadecimal, or negative (two's complement: -1 is 0xffffffff).
bool parseU32(const std::string& text, uint32_t& out);
bool parseU64(const std::string& text, uint64_t& out);
// Dotted quad into the u32 the protocol uses: the first byte in memory is the first number.
bool parseIpv4(const std::string& text, uint32_t& out);
std::string ipv4Text(uint32_t v);

// A path: numbers separated by commas ("103,78,7,10,1"), optionally in brackets. A lone number
// N without brackets stands for the list [103, N]; "[34]" is the path [34].
bool parseListPath(const std::string& text, std::vector<uint32_t>& path);
std::string pathText(const std::vector<uint32_t>& path);  // "[103,15]"

// A command: a number or a name (get, getobj, setobj, getall, addobj, removeobj, moveobj,
// notify, subscribe, unsubscribe, set, noop).
bool parseCommand(const std::string& text, uint32_t& out);

// An OID in dotted decimal, at least one component.
bool parseOid(const std::string& text, std::vector<uint32_t>& out);
std::string oidText(const std::vector<uint32_t>& oid);

// A value of the given type (ValueType) from its text:
//   bool  1 0 true false yes no on off      u32, u64  numbers (u32 also a dotted quad)
//   string  bare or "quoted"                raw  hex digits, or "quoted" text taken as bytes
//   addr6  32 hex digits or IPv6 text       arrays  items separated by commas; a u32 item
//   "a.b.c.d/len" gives two entries (address, netmask); the empty text is the empty array.
bool parseValue(uint32_t type, const std::string& text, Value& out, std::string* why);

// A value written back as text in the same forms (for control answers).
std::string valueText(const Value& v);

// One line of a message: "KEY=VALUE" pairs in key order, keys in hex (protocol names for the
// SYS_ and STD_ keys), nested messages in braces.
std::string messageLine(const Msg& m);

std::string hexKey(uint32_t key);

}  // namespace peer
