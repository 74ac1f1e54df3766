// StringMap: a counted, copy-on-write dictionary from names to byte strings with typed
// setters and getters and two byte forms (blobs). The client keeps its whole local
// configuration, the layout store "zelk.viw", in one current-form blob.
//
// Current form: entries in unsigned byte order of their names, each [1-byte name length]
// [name][value length, little-endian base 128, 1 to 5 bytes][value]; nothing else.
// Old form: the same entries as [1-byte name length][name][2-byte big-endian length][value].
//
// Writers take the holder's pointer and make the store private first (a store held twice is
// copied), so a copy of the pointer keeps what it saw:
//
//   Ptr<StringMap> s;
//   StringMap::make(s);
//   StringMap::set(s, "width", 640);
//   int32_t w = s->getInt("width", 0);
#pragma once
#include "base/ibase.h"
#include "base/map.h"
#include "base/string.h"
#include "base/vector.h"
#include <cstdint>

class ostream;

class StringMap : public IBase {
public:
  typedef Ptr<StringMap> Holder;
  typedef vector<Ptr<StringMap>> List;

  // The longest name and the longest old-form value.
  static const uint32_t MAX_NAME = 255;
  static const uint32_t MAX_OLD_VALUE = 0xFFFF;

  // Puts a new empty store into a null holder.
  static void make(Holder& holder);

  // Setters; a name longer than 255 bytes is refused with a log line (no blob could hold it).
  static bool set(Holder& holder, const string& name, const string& value);
  static bool set(Holder& holder, const string& name, bool value);
  static bool set(Holder& holder, const string& name, char value);
  static bool set(Holder& holder, const string& name, int32_t value);
  static bool set(Holder& holder, const string& name, uint32_t value);
  static bool set(Holder& holder, const string& name, double value);
  static bool set(Holder& holder, const string& name, uint64_t value);
  static bool set(Holder& holder, const string& name, const char* text);
  static bool set(Holder& holder, const string& name, const void* data, uint32_t length);
  static bool set(Holder& holder, const string& name, const vector<uint32_t>& values);
  static bool set(Holder& holder, const string& name, const vector<uint64_t>& values);
  static bool setPair(Holder& holder, const string& name, uint32_t first, uint32_t second);
  // Nested stores and lists of them, in the current form or the old form. An old-form
  // nested value longer than 65535 bytes is refused with a log line.
  static bool setMap(Holder& holder, const string& name, const StringMap& nested);
  static bool setMapOld(Holder& holder, const string& name, const StringMap& nested);
  static bool setMapList(Holder& holder, const string& name, const List& list);
  static bool setMapListOld(Holder& holder, const string& name, const List& list);
  static void erase(Holder& holder, const string& name);

  // The value of a name, or null.
  const string* find(strview name) const;
  const string* find(const string& name) const { return find(strview(name)); }
  const string* find(const char* name) const { return find(strview(name)); }

  // Getters: the default when the name is absent or the value has the wrong length.
  bool getBool(strview name, bool def) const;
  int32_t getInt(strview name, int32_t def) const;
  uint64_t getU64(strview name, uint64_t def) const;
  double getDouble(strview name, double def) const;
  bool getPair(strview name, uint32_t& first, uint32_t& second) const;
  string getString(strview name, const string& def) const;
  vector<uint8_t> getBytes(strview name, const vector<uint8_t>& def) const;
  vector<uint32_t> getU32Vector(strview name, const vector<uint32_t>& def) const;
  vector<uint64_t> getU64Vector(strview name, const vector<uint64_t>& def) const;
  // A new store read from the value; the default when absent or when the read fails.
  Holder getMap(strview name, const Holder& def) const;
  Holder getMapOld(strview name, const Holder& def) const;
  // The nested stores of a list value (current form); an empty element reads as an empty
  // store; the default list when the name is absent.
  List getMapList(strview name, const List& def) const;

  // Exact blob sizes.
  uint32_t size() const;
  uint32_t sizeOld() const;
  // Writes the blob; the bytes written, or -1 (with a log line) when it does not fit.
  int64_t write(void* buffer, uint32_t capacity) const;
  int64_t writeOld(void* buffer, uint32_t capacity) const;
  vector<uint8_t> blob() const;
  vector<uint8_t> blobOld() const;
  // Reads entries into the store (entries of other names stay); false for a malformed or
  // empty blob, keeping the entries read before the failure.
  static bool read(Holder& holder, const void* data, uint32_t length);
  static bool readOld(Holder& holder, const void* data, uint32_t length);

  uint32_t entryCount() const { return entries.size(); }
  const map<string, string>& all() const { return entries; }

  // One line per entry: blanks for the depth plus 2, the name, "=", the value in hex.
  string dumpText(uint32_t depth = 0) const;

private:
  map<string, string> entries;
  static StringMap& privateOf(Holder& holder);
  static bool setBytes(Holder& holder, const string& name, const void* data, uint32_t length);
  // size, write, blob and read of the current form, or of the old one.
  uint32_t sizeOf(bool old) const;
  int64_t writeForm(void* buffer, uint32_t capacity, bool old) const;
  vector<uint8_t> blobOf(bool old) const;
  static bool readForm(Holder& holder, const void* data, uint32_t length, bool old);
};

ostream& operator<<(ostream& out, const StringMap& store);
