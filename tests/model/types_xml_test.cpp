// The import of the server's types from an export text: a field text that is not taken is
// logged with its field, and a password field's line never shows the text.
#include "base/globals.h"
#include "base/ostream.h"
#include "model/objectinterface.h"
#include "model/types/types.h"
#include "model/xml.h"
#include "tests/model/capture.h"
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>

namespace types_xml_test {

namespace {

std::string s(const string& t) { return std::string(t.c_str(), t.length()); }

// The password fields of the server's types.
struct PasswordField {
  const char* type;
  const char* field;
};
const PasswordField PASSWORD_FIELDS[] = {
    {"Device", "pwd"},
    {"Agent", "pwd"},
    {"Notification", "mailPassword"},
    {"Snmp Profile", "v3AuthPassword"},
    {"Snmp Profile", "v3CryptPassword"},
};

// Every field that an export carries (user and exported fields) and that is named as a
// password is one of the table's: a password field that comes later is masked and tested too.
TEST(TypesXml, TheTableHoldsEveryPasswordField) {
  std::set<std::pair<std::string, std::string>> named, listed;
  for (auto& entry : base->typeToIface) {
    ObjectInterface* i = entry.value;
    for (const Ptr<ObjectProperty>& p : i->properties) {
      std::string name = s(p->name);
      if (!p->hasFlag(FIELD_USER | FIELD_EXPORTED)) continue;
      if (name.find("pwd") != std::string::npos || name.find("assword") != std::string::npos)
        named.insert({s(i->name), name});
    }
  }
  for (const PasswordField& f : PASSWORD_FIELDS) listed.insert({f.type, f.field});
  EXPECT_EQ(named, listed);
}

// A record of each type whose password and id hold texts that cannot be read (a bad escape):
// the object is made, the password's line names its field and shows no text, the id's line
// shows its text.
TEST(TypesXml, TheImportLogShowsNoPassword) {
  for (const PasswordField& f : PASSWORD_FIELDS) {
    ObjectInterface* i = ObjectInterface::byName(f.type);
    ASSERT_TRUE(i && i->findProperty(f.field)) << f.type << "." << f.field;
    const std::string type = s(i->strippedName), field = f.field;
    const std::string text = "<zelk><" + type + "><sys-name>kept</sys-name><" + field + ">hunter2\\q</" + field +
                             "><sys-id>12\\q</sys-id></" + type + "></zelk>";
    Ptr<IXmlStore> store(newXmlStoreFromText(string(text.data(), (uint32_t)text.size())));
    Ptr<StringMap> record;
    ASSERT_TRUE(store->next(record)) << s(store->errorText());
    StreamCapture log(cout);
    Ptr<BaseObject> o(createObjectFromRecord(*record));
    ASSERT_TRUE(o) << type;
    EXPECT_EQ(s(o->name), "kept") << type;
    const std::string logged = log.text();
    const std::string prefix = "ObjectProperty(" + std::string(f.type) + "." + field + " ";
    const size_t at = logged.find(prefix);
    ASSERT_NE(at, std::string::npos) << logged;
    const std::string line = logged.substr(at, logged.find('\n', at) - at);
    EXPECT_EQ(line.substr(line.find("): ") + 3), "bad xml string: (a password, not shown)") << logged;
    EXPECT_EQ(logged.find("hunter2"), std::string::npos) << logged;
    EXPECT_NE(logged.find("bad xml string: 12\\q\n"), std::string::npos) << logged;
  }
}

}  // namespace

}  // namespace types_xml_test
