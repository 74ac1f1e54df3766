// The XML record of an object, its reading, and objects made from records.
#include "model/xml.h"
#include "base/format.h"
#include "base/ostream.h"
#include "base/parse.h"
#include "model/baseobject.h"
#include "model/convertor.h"
#include "model/objectinterface.h"

const char* const XML_TYPE_KEY = "sys-type-name-stripped";

namespace {
// Fields that XML carries: user fields and those exported like them.
const uint32_t XML_MASK = FIELD_USER | FIELD_EXPORTED;
}  // namespace

void ObjectInterface::writeXml(BaseObject* object, ostream& out) {
  out << " <" << strippedName << ">\r\n";
  for (const Ptr<ObjectProperty>& p : properties) {
    if (!p->hasFlag(XML_MASK)) continue;
    string value = p->toString(object);
    if (prototype && value == p->toString(prototype)) continue;
    out << "  <" << p->name << ">" << escapeXml(value) << "</" << p->name << ">\r\n";
  }
  out << " </" << strippedName << ">\r\n";
}

void ObjectInterface::readXml(BaseObject* object, const StringMap& record) {
  for (const Ptr<ObjectProperty>& p : properties) {
    if (!p->hasFlag(XML_MASK)) continue;
    const string* raw = record.find(p->name);
    if (!raw) continue;
    string text;
    if (!unescapeText(*raw, text)) {
      cout << p->logPrefix() << "bad xml string: " << *raw << endl;
      continue;
    }
    IConvertor* c = p->convertor;
    if (c && c->isValidString(text)) {
      c->fromString(p->member(object), text);
    } else {
      cout << p->logPrefix() << (c ? c->description() : string()) << ": not valid value: " << text << endl;
    }
  }
}

BaseObject* createObjectFromRecord(const StringMap& record) {
  const string* type = record.find(XML_TYPE_KEY);
  if (!type) return nullptr;
  ObjectInterface* iface = ObjectInterface::byStrippedName(*type);
  if (!iface || !iface->factory) return nullptr;
  // The new object stays at count 0 for the caller; reading takes no passing references.
  BaseObject* object = iface->factory();
  iface->readXml(object, record);
  return object;
}
