// The fields of an object read straight from the flat bytes of a record, without a parsed
// message in between: a mirror loading a list of a million devices would otherwise build a
// message of each record (its tables, nodes, texts and lists) only to copy every value out
// of it again. Each value goes from the bytes into its member once: a text is assigned from
// the bytes (a member holding a shared text keeps it when the text is the same), a list is
// filled in place.
//
// The reader is made from an interface's properties and gives the same members as
// ObjectInterface::getFields over the parse of the same bytes, malformed bytes included (the
// records before the fault are read). It serves only interfaces whose every binding is one of
// the plain kinds of model/zibfield.h and whose members are bound to one key each; for
// others usable() is false.
//
//   FlatFieldReader reader(Device::typeInterface());
//   if (reader.usable()) reader.read(device, data, length, MASK_APPLY);
//
// readRecordFields is what a mirror calls: the reader of the object's interface (made once
// and kept), then getFields over an empty message, so that a class that fixes itself up
// after reading (a device's password placeholder, a service's durations, the router rows)
// does so as after a read of the parse. Such fix-ups work on the members only; a class
// whose getFields drew more from the message would need its own way here.
#pragma once
#include "base/ibase.h"
#include "base/vector.h"
#include <cstdint>

class BaseObject;
class ObjectInterface;
class ObjectProperty;

class FlatFieldReader {
public:
  explicit FlatFieldReader(const ObjectInterface* iface);
  ~FlatFieldReader();
  FlatFieldReader(const FlatFieldReader&) = delete;
  FlatFieldReader& operator=(const FlatFieldReader&) = delete;

  // Whether it was made from the properties the interface has now.
  bool madeFrom(const ObjectInterface* iface) const;

  // Whether every binding of the interface can be read from flat bytes.
  bool usable() const { return canRead; }
  // Reads the fields whose flags share a bit with the mask from the record into the object;
  // absent keys leave members as they are. False for malformed bytes.
  bool read(BaseObject* object, const void* data, uint32_t length, uint32_t mask) const;

  // How a binding's value goes into its member.
  enum Form : uint8_t { NONE, U32, U64, U64_AS_32, BOOL, ADDR6, STRING, RAW, U32_LIST, STRING_LIST };
  struct Entry {
    uint32_t key;  // typed key, as the parse stores it
    Form form;
    const ObjectProperty* property;
  };

private:
  vector<Entry> entries;  // by key
  // The properties it was made from, held so that none of them can be freed and another
  // take its address while the reader is kept.
  vector<ObjectProperty*> from;
  bool canRead = true;
};

// The record's fields, selected by the mask, from its flat bytes into the object: as
// object->getFields over their parse, without the parse where the interface allows.
void readRecordFields(BaseObject* object, const void* data, uint32_t length, uint32_t mask);
