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

// The password fields of the server's types (a device's and an agent's "pwd", a mail
// notification's, the SNMP v3 ones): a record may carry them, a log never shows their text.
bool holdsPassword(const ObjectProperty& p) {
  static const char* const PASSWORDS[] = {"pwd", "mailPassword", "v3AuthPassword", "v3CryptPassword"};
  for (const char* name : PASSWORDS)
    if (p.name == name) return true;
  return false;
}

// What the log shows of a field's text that was not taken.
string shownText(const ObjectProperty& p, const string& text) {
  return holdsPassword(p) ? string("(a password, not shown)") : text;
}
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
      cout << p->logPrefix() << "bad xml string: " << shownText(*p, *raw) << endl;
      continue;
    }
    IConvertor* c = p->convertor;
    if (c && c->isValidString(text)) {
      c->fromString(p->member(object), text);
    } else {
      cout << p->logPrefix() << (c ? c->description() : string()) << ": not valid value: " << shownText(*p, text)
           << endl;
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
