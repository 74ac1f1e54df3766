// Objects of many types with every exported field away from its default, and the export
// text of a list of objects, for the XML tests.
#pragma once
#include "base/stringstream.h"
#include "message/address.h"
#include "model/baseobject.h"
#include "model/objectinterface.h"
#include <cstring>
#include <string>

// A name with every kind of byte the escaping handles.
inline string formatName(uint32_t seed) {
  return string("row <") + string(std::to_string(seed).c_str()) + string("> & \\ \x01\xff\xc3\xa9");
}

// Sets every user field of the object to a value other than its type's default, chosen
// from the seed, in a form its convertor reads back (kinds without a text form of their own
// are left alone).
inline void fillUserFields(BaseObject* o, uint32_t seed) {
  ObjectInterface* i = o->getInterface();
  uint32_t n = 0;
  for (const Ptr<ObjectProperty>& p : i->properties) {
    ++n;
    if (!p->hasFlag(FIELD_USER)) continue;
    void* m = p->member(o);
    uint32_t v = seed * 1000 + n;
    switch (p->kind) {
      case KIND_BOOL: *static_cast<bool*>(m) = !*static_cast<const bool*>(p->member(i->prototype)); break;
      case KIND_U32:
      case KIND_ID:
      case KIND_COLOR:
        *static_cast<uint32_t*>(m) = v;
        break;
      case KIND_DATE: *static_cast<uint32_t*>(m) = 1600000000u + v; break;
      case KIND_IP: *static_cast<uint32_t*>(m) = 0x0100000A + (v << 8); break;
      case KIND_U64: *static_cast<uint64_t*>(m) = 0x100000000ull * v + 7; break;
      case KIND_STRING:
        if (p->name == "sys-name")
          *static_cast<string*>(m) = formatName(seed);
        else
          *static_cast<string*>(m) = string("t<e>x&t \\ \"q\" \xc3\xa9\r\n") + string(std::to_string(v).c_str());
        break;
      case KIND_BYTES: *static_cast<vector<uint8_t>*>(m) = vector<uint8_t>({0, 1, 0x7F, 0x80, 0xFE, (uint8_t)v}); break;
      case KIND_U32_LIST: *static_cast<vector<uint32_t>*>(m) = vector<uint32_t>({v, 0, 0xFFFFFFFF}); break;
      case KIND_STRING_LIST:
        *static_cast<vector<string>*>(m) = vector<string>({string("one"), string("two & <three>")});
        break;
      case KIND_IP_LIST: *static_cast<vector<uint32_t>*>(m) = vector<uint32_t>({0x0100000A, 0x0201A8C0}); break;
      default: break;
    }
  }
}

// The export frame around the records of the objects.
inline string exportText(const vector<BaseObject*>& objects) {
  ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<zelk version=\"1.0\">\r\n";
  for (BaseObject* o : objects) o->getInterface()->writeXml(o, out);
  out << "</zelk>\r\n";
  return out.str();
}
